#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {
namespace network {

// HTTP over libcurl. Requests run on worker threads; every response is delivered exactly once
// on the engine thread, through the request's callback, unless the request was cancelled or
// the client destroyed first. Settings are read when a request is sent.
class HttpClient {
public:
    static constexpr int kWorkerCount = 4;
    static constexpr size_t kDefaultMaxResponseSize = 64u * 1024u * 1024u;

    static HttpClient* getInstance();
    // Cancels every request (running transfers are aborted), waits for the worker threads and
    // frees the client; no callback of its requests runs afterwards.
    static void destroyInstance();

    // Queued; at most kWorkerCount requests run at once.
    void send(HttpRequest* request);
    // Started at once on a thread of its own, outside the queue.
    void sendImmediate(HttpRequest* request);

    // Every request sent so far is cancelled (see HttpRequest::cancel).
    void cancelAll();

    // Seconds allowed for connecting (default 30) and for the whole exchange (default 60).
    void setTimeoutForConnect(int seconds) { _timeoutForConnect = seconds; }
    int getTimeoutForConnect() const { return _timeoutForConnect; }
    void setTimeoutForRead(int seconds) { _timeoutForRead = seconds; }
    int getTimeoutForRead() const { return _timeoutForRead; }

    // A body larger than this fails the exchange; 0 means unbounded.
    void setMaxResponseSize(size_t bytes) { _maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return _maxResponseSize; }

    // CA bundle used to check servers' certificates; empty means the system's store.
    void setSSLVerification(const std::string& caFile) { _sslCaFile = caFile; }
    const std::string& getSSLVerification() const { return _sslCaFile; }

    struct State;
    struct Job;

private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::shared_ptr<Job> makeJob(HttpRequest* request);

    std::shared_ptr<State> _state;
    std::vector<std::thread> _workers;
    int _timeoutForConnect = 30;
    int _timeoutForRead = 60;
    size_t _maxResponseSize = kDefaultMaxResponseSize;
    std::string _sslCaFile;
};

}  // namespace network
}  // namespace engine
