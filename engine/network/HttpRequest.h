#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
namespace network {

class HttpClient;
class HttpResponse;

using ccHttpRequestCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

// One HTTP exchange to be handed to HttpClient. The client copies what it needs when the
// request is sent; changing the request afterwards does not affect that exchange.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };

    HttpRequest() = default;

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    const char* getUrl() const { return _url.c_str(); }

    void setRequestData(const char* buffer, size_t length) { _requestData.assign(buffer, buffer + length); }
    char* getRequestData() { return _requestData.empty() ? nullptr : _requestData.data(); }
    size_t getRequestDataSize() const { return _requestData.size(); }

    void setTag(const std::string& tag) { _tag = tag; }
    const char* getTag() const { return _tag.c_str(); }

    // Not owned; handed back untouched with the response.
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }

    // Runs once on the engine thread when the exchange has ended, unless cancelled first.
    void setResponseCallback(const ccHttpRequestCallback& callback) { _callback = callback; }
    const ccHttpRequestCallback& getCallback() const { return _callback; }

    // Full header lines, e.g. "Content-Type: application/json".
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    std::vector<std::string> getHeaders() const { return _headers; }

    // The callback will not run after this call (engine thread); a running transfer is aborted.
    void cancel() { _cancelled.store(true); }
    bool isCancelled() const { return _cancelled.load(); }

private:
    Type _requestType = Type::GET;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    void* _userData = nullptr;
    ccHttpRequestCallback _callback;
    std::vector<std::string> _headers;
    std::atomic<bool> _cancelled{false};
};

}  // namespace network
}  // namespace engine
