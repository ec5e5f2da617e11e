#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"

namespace engine {
namespace network {

// The outcome of one HttpRequest. Succeeded means the transfer completed and the final status
// was 2xx; otherwise the error text says why.
class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : _request(request) {
        if (_request) _request->retain();
    }
    ~HttpResponse() override {
        if (_request) _request->release();
    }

    HttpRequest* getHttpRequest() const { return _request; }
    bool isSucceed() const { return _succeed; }
    // Status of the last response received (after redirects); 0 when none arrived.
    long getResponseCode() const { return _responseCode; }
    std::vector<char>* getResponseData() { return &_responseData; }
    // Raw header block of the final response, status line included.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseCode(long code) { _responseCode = code; }
    void setResponseData(const std::vector<char>& data) { _responseData = data; }
    void setResponseHeader(const std::vector<char>& header) { _responseHeader = header; }
    void setErrorBuffer(const std::string& text) { _errorBuffer = text; }

private:
    HttpRequest* _request;
    bool _succeed = false;
    long _responseCode = 0;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    std::string _errorBuffer;
};

}  // namespace network
}  // namespace engine
