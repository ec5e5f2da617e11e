#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {
namespace network {
class Downloader;
}
}  // namespace engine

// Timer and download plumbing shared by the SDK's transports.
namespace quorvel_net {

using ResultCallback = std::function<void(const std::string& result)>;
// Draws a few random characters.
using RandomText = std::function<std::string()>;

// Runs `send` once, `delay` seconds from now (0 means the next frame), on a one-shot timer of
// `target` keyed by the kind + "_" + randomText(); a key still pending would keep its first
// callback and lose this one, so another is drawn while it is taken.
void sendLater(void* target, int act, int delay, const RandomText& randomText, std::function<void()> send);

// One download per URL at a time; each task has its own id, so no download takes over another
// one's callback. The callback hears "DOWNLOAD_SCUESS" or "DOWNLOAD_FAIL" once the task ends
// (the URL is free again then) and, with progress texts, "DOWNLOAD_PROGRESS%.2f" meanwhile.
class Downloads {
public:
    explicit Downloads(bool progressTexts);
    ~Downloads();

    // A URL already being downloaded is refused (only logged). Task ids come from randomText().
    void start(const std::string& url, const std::string& storagePath, const ResultCallback& callback,
               const RandomText& randomText);

private:
    void installHandlers();

    bool m_progressTexts;
    std::unique_ptr<engine::network::Downloader> m_downloader;
    std::map<std::string, ResultCallback> m_callbacks;  // by task id
    std::map<std::string, int> m_urls;                  // used as a set
};

}  // namespace quorvel_net
