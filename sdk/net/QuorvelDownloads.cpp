/*
 * Provides a one-shot timer and a wrapper around the engine's downloader. A download enters
 * through start(), which books its URL and files its callback under a freshly drawn id; the
 * downloader's handlers later find the callback again by that id. Both records are dropped when
 * the task succeeds or fails, and until then they block a second download of the URL and a reuse
 * of the id.
 */
#include "sdk/net/QuorvelDownloads.h"

#include <cstdio>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/network/Downloader.h"
#include "sdk/Tool/QuorvelTool.h"
#include "sdk/net/QuorvelNet.h"

namespace quorvel_net {

namespace {

// The format must consume exactly one floating-point argument. With the progress prefix and
// "%.2f", 37.5 becomes "DOWNLOAD_PROGRESS37.50"; snprintf would cut a text longer than 63
// characters.
std::string formatPercent(const char* format, float percent) {
    char text[64];
    std::snprintf(text, sizeof text, format, percent);
    return text;
}

}  // namespace

void sendLater(void* target, int act, int delay, const RandomText& randomText, std::function<void()> send) {
    auto* scheduler = engine::Director::getInstance()->getScheduler();
    std::string key;
    do {
        // For kind 7 the key is "7_" plus the drawn text. It has to be unique only within
        // `target`, since the scheduler is asked about that pair.
        key = std::to_string(act) + "_" + randomText();
    } while (scheduler->isScheduled(key, target));
    scheduler->schedule(
        [target, key, send](float) {
            engine::Director::getInstance()->getScheduler()->unschedule(key, target);
            send();
        },
        target, static_cast<float>(delay), 0, 0.f, false, key);
}

Downloads::Downloads(bool progressTexts)
    : m_progressTexts(progressTexts), m_downloader(new engine::network::Downloader()) {}

Downloads::~Downloads() = default;

void Downloads::start(const std::string& url, const std::string& storagePath, const ResultCallback& callback,
                      const RandomText& randomText) {
    // The refused caller's callback is not attached to the running download, so it hears neither
    // progress nor outcome.
    if (m_urls.count(url)) {
        QuorvelTool::AdLog("quorvelAd_已经存在此下载:%s", url.c_str());
        return;
    }
    m_urls[url] = 1;
    std::string id;
    do {
        // An id counts as taken even when its callback is empty, because the map entry exists all
        // the same. Reusing it would overwrite the callback of a running task.
        id = randomText();
    } while (m_callbacks.count(id));
    m_callbacks[id] = callback;
    // Handlers and both records are in place before the task is created, so its first event
    // already finds them. Repeating this on each start just assigns equivalent handlers again.
    installHandlers();
    m_downloader->createDownloadFileTask(url, storagePath, id);
}

void Downloads::installHandlers() {
    m_downloader->onTaskProgress = [this](const engine::network::DownloadTask& task, int64_t,
                                          int64_t totalReceived, int64_t totalExpected) {
        // The percent is 0 while the size is not known yet.
        const float percent =
            totalExpected > 0 ? static_cast<float>(totalReceived) * 100.f / static_cast<float>(totalExpected)
                              : 0.f;
        char message[96];
        // 524288 of 2097152 bytes gives "25.0%[total 2048 KB]".
        std::snprintf(message, sizeof message, "%.1f%%[total %d KB]", percent,
                      static_cast<int>(totalExpected / 1024));
        QuorvelTool::AdLog("identifier is %s,mes is %s", task.identifier.c_str(), message);
        if (!m_progressTexts) return;
        auto it = m_callbacks.find(task.identifier);
        if (it == m_callbacks.end() || !it->second) return;
        // Calling a copy keeps the function alive even if the call leads to changes in
        // m_callbacks. The entry itself stays, as more progress or the outcome is still to come.
        const ResultCallback callback = it->second;
        callback(formatPercent(QUORVEL_DOWNLOAD_PROGRESS "%.2f", percent));
    };
    // Shared ending of both outcomes. The callback is copied out and both records are erased
    // before it is called, so it may start the same URL again at once. Freeing the URL relies on
    // requestURL being the same text that start() was given.
    auto finish = [this](const engine::network::DownloadTask& task, const char* outcome) {
        ResultCallback callback;
        auto it = m_callbacks.find(task.identifier);
        if (it != m_callbacks.end()) {
            callback = it->second;
            m_callbacks.erase(it);
        }
        m_urls.erase(task.requestURL);
        if (callback) callback(outcome);
    };
    m_downloader->onFileTaskSuccess = [finish](const engine::network::DownloadTask& task) {
        QuorvelTool::AdLog("Download success [%s].", task.identifier.c_str());
        finish(task, QUORVEL_DOWNLOAD_SUCCESS);
    };
    m_downloader->onTaskError = [finish](const engine::network::DownloadTask& task, int errorCode,
                                         int errorCodeInternal, const std::string& errorText) {
        QuorvelTool::AdLog(
            "Download failed : %s, identifier(%s) error code(%d), internal error code(%d) desc(%s)",
            task.requestURL.c_str(), task.identifier.c_str(), errorCode, errorCodeInternal,
            errorText.c_str());
        finish(task, QUORVEL_DOWNLOAD_FAIL);
    };
}

}  // namespace quorvel_net
