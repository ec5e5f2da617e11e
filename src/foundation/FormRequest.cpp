/*
 * Converts text to and from HTML form encoding and posts an act number together with a JSON value
 * to a server. The call returns without waiting for the reply, which arrives through a lambda
 * holding its own copies of the two callbacks. The JSON is encoded before it joins the body, so
 * that an "&" or "=" inside it cannot be taken for a field separator.
 */
#include "foundation/FormRequest.h"

#include "foundation/DataFunctions.h"
#include "engine/network/HttpClient.h"

namespace {
bool isUnreserved(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}
}  // namespace

std::string UrlEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    // Reading the bytes as unsigned keeps c >> 4 within 0 to 15 for bytes from 0x80 up, which a
    // signed char would make negative.
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high half comes first: "/" is 0x2F, so 2 and 15 give "%2F".
            out += ToHexT(c >> 4);
            out += ToHexT(c & 0x0F);
        }
    }
    return out;
}

std::string UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // The bounds checks let a "%" stand at the very end: "%4" decodes as 4 * 16 + 0 = 64,
            // which is "@".
            unsigned char high = i + 1 < n ? FromHexT(static_cast<unsigned char>(text[i + 1])) : 0;
            unsigned char low = i + 2 < n ? FromHexT(static_cast<unsigned char>(text[i + 2])) : 0;
            out += static_cast<char>(static_cast<unsigned char>(high * 16 + low));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

void getStrFromServer(const std::string& url, const json11::Json& data, int act,
                      const std::function<void(const std::string&)>& onSuccess,
                      const std::function<void(const std::string&)>& onFailure) {
    using namespace engine::network;
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::POST);
    request->setUrl(url);
    request->setHeaders({"Content-Type: application/x-www-form-urlencoded"});
    const std::string body = "act=" + to_string_int(act) + "&data=" + UrlEncode(data.dump());
    request->setRequestData(body.data(), body.size());
    // The callbacks are captured by value because the caller's references may be gone when the
    // reply arrives.
    request->setResponseCallback([onSuccess, onFailure](HttpClient*, HttpResponse* response) {
        if (!response) return;
        if (response->isSucceed()) {
            const std::vector<char>* bytes = response->getResponseData();
            if (onSuccess) onSuccess(std::string(bytes->begin(), bytes->end()));
        } else if (onFailure) {
            onFailure(response->getErrorBuffer());
        }
    });
    HttpClient::getInstance()->send(request);
    request->release();
}
