/*
 * Downloads URLs to files on worker threads and reports back on the engine thread.
 * createDownloadFileTask checks a request and queues a Transfer; workerLoop takes it, download
 * fetches into a temporary file that is renamed on success, and finish posts the outcome to the
 * handlers. Functions queued for the engine thread may run after the Downloader is gone, so they
 * hold the State by shared_ptr and check alive before they touch owner.
 */
#include "engine/network/Downloader.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/network/CurlSupport.h"

namespace engine {
namespace network {

namespace fs = std::filesystem;

struct Downloader::Transfer {
    std::shared_ptr<DownloadTask> task;
    DownloaderHints hints;
    bool ownsPath = false;  // engine thread

    // Progress, written by the worker and read on the engine thread.
    std::mutex progressMutex;
    int64_t received = 0;
    int64_t expected = 0;
    // Value of received at the last report; the difference between the two is the next delta.
    int64_t reported = 0;
    bool progressQueued = false;
    bool finished = false;  // engine thread

    // Outcome, written by the worker before the final notification is queued.
    int errorCode = DownloadTask::ERROR_NO_ERROR;
    // Depending on the failure this holds a system error number, a CURLcode or the HTTP status.
    int errorCodeInternal = 0;
    std::string errorText;
};

// The mutex guards the queue; alive and activePaths need no lock because they stay on the engine
// thread. stopping is atomic because onProgress reads it without the mutex.
struct Downloader::State {
    Downloader* owner = nullptr;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Transfer>> queue;
    std::atomic<bool> stopping{false};
    bool alive = true;                  // engine thread
    std::set<std::string> activePaths;  // engine thread
};

namespace {

using State = Downloader::State;
using Transfer = Downloader::Transfer;

// Engine thread: reports the bytes received since the last report, if any.
void flushProgress(State& state, Transfer& transfer) {
    int64_t delta, received, expected;
    {
        std::lock_guard<std::mutex> lock(transfer.progressMutex);
        transfer.progressQueued = false;
        delta = transfer.received - transfer.reported;
        transfer.reported = transfer.received;
        received = transfer.received;
        expected = transfer.expected;
    }
    // The lock is released by now, so a slow handler does not block onData. A report that runs
    // after finish() finds finished set or a delta of 0 and stays silent.
    if (delta > 0 && !transfer.finished && state.owner->onTaskProgress) {
        const auto handler = state.owner->onTaskProgress;
        handler(*transfer.task, delta, received, expected);
    }
}

void finish(const std::shared_ptr<State>& state, const std::shared_ptr<Transfer>& transfer) {
    detail::performInEngineThread([state, transfer] {
        if (!state->alive) return;
        // Reports the last bytes before the outcome, even if their own progress function has not
        // run yet.
        flushProgress(*state, *transfer);
        transfer->finished = true;
        // A request rejected as a duplicate does not own the path, so it must not free the running
        // transfer's entry. Freeing it before the handlers run lets a handler start a new download
        // to the same path.
        if (transfer->ownsPath) state->activePaths.erase(transfer->task->storagePath);
        if (transfer->errorCode == DownloadTask::ERROR_NO_ERROR) {
            const auto handler = state->owner->onFileTaskSuccess;
            if (handler) handler(*transfer->task);
        } else {
            const auto handler = state->owner->onTaskError;
            if (handler)
                handler(*transfer->task, transfer->errorCode, transfer->errorCodeInternal,
                        transfer->errorText);
        }
    });
}

struct WriteContext {
    State* state;
    std::shared_ptr<State> sharedState;
    std::shared_ptr<Transfer> transfer;
    CURL* curl;
    FILE* file;
    bool writeFailed = false;
};

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* context = static_cast<WriteContext*>(user);
    const size_t bytes = size * count;
    if (std::fwrite(data, 1, bytes, context->file) != bytes) {
        context->writeFailed = true;
        // Returning fewer bytes than were offered makes libcurl abort the transfer.
        return 0;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(context->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    Transfer& transfer = *context->transfer;
    bool queue = false;
    {
        std::lock_guard<std::mutex> lock(transfer.progressMutex);
        transfer.received += static_cast<int64_t>(bytes);
        // libcurl gives -1 for an unknown length; handlers then see 0 as the expected size.
        transfer.expected = length > 0 ? static_cast<int64_t>(length) : 0;
        // At most one progress function is queued per transfer. Chunks of 1000, 1000 and 500 bytes
        // that arrive before it runs become a single report with a delta of 2500.
        if (!transfer.progressQueued) {
            transfer.progressQueued = true;
            queue = true;
        }
    }
    if (queue) {
        std::shared_ptr<State> state = context->sharedState;
        std::shared_ptr<Transfer> shared = context->transfer;
        detail::performInEngineThread([state, shared] {
            if (state->alive) flushProgress(*state, *shared);
        });
    }
    return bytes;
}

// A non-zero result aborts the transfer. libcurl also calls this while no data arrives, so a
// stalled download still notices stopping.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<WriteContext*>(user)->state->stopping.load() ? 1 : 0;
}

void fail(Transfer& transfer, int code, int internal, const std::string& text) {
    transfer.errorCode = code;
    transfer.errorCodeInternal = internal;
    transfer.errorText = text;
}

// Runs on a worker thread and leaves errorCode at ERROR_NO_ERROR only when the complete file has
// been renamed to storagePath.
void download(const std::shared_ptr<State>& state, const std::shared_ptr<Transfer>& transfer) {
    const DownloadTask& task = *transfer->task;
    const fs::path target(task.storagePath);
    const std::string tempPath = task.storagePath + transfer->hints.tempFileNameSuffix;

    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) {
        fail(*transfer, DownloadTask::ERROR_FILE_OP_FAILED, ec.value(),
             "cannot create folder " + target.parent_path().string() + ": " + ec.message());
        return;
    }
    // "wb" empties a leftover temporary file, so each download starts from the first byte.
    FILE* file = std::fopen(tempPath.c_str(), "wb");
    if (!file) {
        const int error = errno;
        fail(*transfer, DownloadTask::ERROR_FILE_OP_FAILED, error,
             "cannot open " + tempPath + ": " + std::strerror(error));
        return;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        std::fclose(file);
        std::remove(tempPath.c_str());
        fail(*transfer, DownloadTask::ERROR_IMPL_INTERNAL, CURLE_FAILED_INIT, "cannot create a transfer");
        return;
    }
    char errorText[CURL_ERROR_SIZE] = {0};
    WriteContext context{state.get(), state, transfer, curl, file};
    const long timeout = static_cast<long>(transfer->hints.timeoutInSeconds);
    detail::applyCommonOptions(curl, "");
    curl_easy_setopt(curl, CURLOPT_URL, task.requestURL.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Makes statuses of 400 and above fail the transfer, so the body of an error page is not saved
    // as the file.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    // Gives up when the speed stays below 1 byte per second for the timeout. The total time has no
    // limit, so a large file may take longer as long as data keeps coming.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);
    // libcurl skips onProgress unless this is 0.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // fclose writes out what stdio still buffers, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;

    // Checked before the curl result, which would only name a general write error after onData
    // returned 0.
    if (context.writeFailed || !closed) {
        const int error = errno;
        fail(*transfer, DownloadTask::ERROR_FILE_OP_FAILED, error,
             "cannot write " + tempPath + ": " + std::strerror(error));
    } else if (result == CURLE_HTTP_RETURNED_ERROR) {
        fail(*transfer, DownloadTask::ERROR_IMPL_INTERNAL, static_cast<int>(status),
             "HTTP status " + std::to_string(status));
    } else if (result != CURLE_OK) {
        fail(*transfer, DownloadTask::ERROR_IMPL_INTERNAL, static_cast<int>(result),
             errorText[0] ? errorText : curl_easy_strerror(result));
    } else if (status < 200 || status >= 300) {
        fail(*transfer, DownloadTask::ERROR_IMPL_INTERNAL, static_cast<int>(status),
             "HTTP status " + std::to_string(status));
    } else {
        fs::rename(tempPath, target, ec);
        if (ec) {
            fail(*transfer, DownloadTask::ERROR_FILE_OP_FAILED, ec.value(),
                 "cannot rename " + tempPath + " to " + task.storagePath + ": " + ec.message());
        }
    }
    if (transfer->errorCode != DownloadTask::ERROR_NO_ERROR) std::remove(tempPath.c_str());
}

void workerLoop(std::shared_ptr<State> state) {
    for (;;) {
        std::shared_ptr<Transfer> transfer;
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping.load() || !state->queue.empty(); });
            // Stopping wins over waiting work: queued transfers are dropped, not finished.
            if (state->stopping.load()) return;
            transfer = state->queue.front();
            state->queue.pop_front();
        }
        download(state, transfer);
        finish(state, transfer);
    }
}

}  // namespace

Downloader::Downloader() : Downloader(DownloaderHints()) {}

Downloader::Downloader(const DownloaderHints& hints) : _state(std::make_shared<State>()) {
    detail::ensureCurlInitialised();
    _state->owner = this;
    _hints = hints;
    // With a limit of 0 no worker would ever start and queued tasks would wait forever.
    if (_hints.countOfMaxProcessingTasks == 0) _hints.countOfMaxProcessingTasks = 1;
}

Downloader::~Downloader() {
    _state->alive = false;
    {
        // Setting the flag under the mutex keeps a worker from missing the wake-up between testing
        // the condition and going to sleep.
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->stopping.store(true);
        _state->queue.clear();
    }
    _state->wake.notify_all();
    // Waits for running transfers, which onProgress makes libcurl abort.
    for (auto& worker : _workers) worker.join();
}

std::shared_ptr<const DownloadTask> Downloader::createDownloadFileTask(const std::string& srcUrl,
                                                                       const std::string& storagePath,
                                                                       const std::string& identifier) {
    auto transfer = std::make_shared<Transfer>();
    transfer->task = std::make_shared<DownloadTask>();
    transfer->task->requestURL = srcUrl;
    transfer->task->storagePath = storagePath;
    transfer->task->identifier = identifier;
    // The worker uses this copy and never reads _hints.
    transfer->hints = _hints;

    std::string invalid;
    if (srcUrl.empty()) {
        invalid = "empty URL";
    } else if (storagePath.empty() || storagePath.back() == '/') {
        invalid = "storage path is not a file: \"" + storagePath + "\"";
    } else if (_state->activePaths.count(storagePath) != 0) {
        invalid = "storage path already being downloaded: " + storagePath;
    }
    // Rejected requests also report through onTaskError on the engine thread, and the caller still
    // gets a task to match with it.
    if (!invalid.empty()) {
        fail(*transfer, DownloadTask::ERROR_INVALID_PARAMS, 0, invalid);
        finish(_state, transfer);
        return transfer->task;
    }
    _state->activePaths.insert(storagePath);
    transfer->ownsPath = true;
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        _state->queue.push_back(transfer);
        // Workers start on demand and stay until destruction. With a limit of 2, the first two
        // tasks each add one and a third task waits in the queue for whichever is free.
        if (_workers.size() < _hints.countOfMaxProcessingTasks) _workers.emplace_back(workerLoop, _state);
    }
    _state->wake.notify_one();
    return transfer->task;
}

}  // namespace network
}  // namespace engine
