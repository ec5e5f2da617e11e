#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace network {

struct DownloaderHints {
    // Tasks that transfer at the same time; the others wait their turn.
    uint32_t countOfMaxProcessingTasks = 6;
    // Seconds allowed for connecting, and for a stall (no byte received) during the transfer.
    uint32_t timeoutInSeconds = 45;
    // The file is written to storagePath + this suffix and renamed when complete.
    std::string tempFileNameSuffix = ".tmp";
};

class DownloadTask {
public:
    static constexpr int ERROR_NO_ERROR = 0;
    static constexpr int ERROR_INVALID_PARAMS = -1;
    static constexpr int ERROR_FILE_OP_FAILED = -2;
    static constexpr int ERROR_IMPL_INTERNAL = -3;

    std::string identifier;
    std::string requestURL;
    std::string storagePath;
};

// Downloads files over libcurl on worker threads. The handlers below run on the engine thread
// and are read when each notification is delivered, so they may be replaced at any time.
// Per task: progress zero or more times, then exactly one of success or error. Nothing is
// delivered after the downloader is destroyed.
class Downloader {
public:
    Downloader();
    explicit Downloader(const DownloaderHints& hints);
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Bytes received since the last report, total received, total expected (0 while unknown).
    std::function<void(const DownloadTask& task, int64_t bytesReceived, int64_t totalBytesReceived,
                       int64_t totalBytesExpected)>
        onTaskProgress;
    std::function<void(const DownloadTask& task)> onFileTaskSuccess;
    // errorCode is one of DownloadTask::ERROR_*; errorCodeInternal is the transfer library's
    // code, the HTTP status for an HTTP error, or errno for a file error.
    std::function<void(const DownloadTask& task, int errorCode, int errorCodeInternal,
                       const std::string& errorStr)>
        onTaskError;

    // Parent folders of the storage path are created. A storage path that another task of this
    // downloader is still writing is refused with ERROR_INVALID_PARAMS.
    std::shared_ptr<const DownloadTask> createDownloadFileTask(const std::string& srcUrl,
                                                               const std::string& storagePath,
                                                               const std::string& identifier = "");

    struct State;
    struct Transfer;

private:
    DownloaderHints _hints;
    std::shared_ptr<State> _state;
    std::vector<std::thread> _workers;
};

}  // namespace network
}  // namespace engine
