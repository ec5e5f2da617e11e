/*
 * Sends GET and POST requests through one routine, send(), and repeats failed ones through a timer
 * that leads back to it. Each attempt carries its own copies of the data, callback and remaining
 * retries, so no table of pending requests is kept. A reply passes the HTTP test first and the
 * status test second; either failure uses up the same retry count. Downloads take a separate path
 * through m_downloads and are not retried here.
 */
#include "sdk/net/QuorvelNet.h"

#include <cstdlib>
#include <ctime>

#include "engine/network/HttpClient.h"
#include "json11/json11.hpp"
#include "sdk/Tool/QuorvelTool.h"

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

namespace {

// The kinds this transport carries.
bool isQuorvelNetKind(NET_ACT act) {
    // Lists the kinds that are refused, so a kind newly added to NET_ACT is carried unless it is
    // named here.
    switch (act) {
        case NET_ACT_USER_STATISTICS_109:
        case NET_ACT_ATTRIBUTION:
        case NET_ACT_ATTRIBUTION_OPT_OUT:
        case NET_ACT_ATTRIBUTION_LOG:
        case NET_ACT_USER_RECORD:
        case NET_ACT_ITEM_COUNTS:
        case NET_ACT_PURCHASE:
        case NET_ACT_UNUSED_25:
        case NET_ACT_NETWORK_CHECK:
            return false;
        default:
            return true;
    }
}

}  // namespace

QuorvelNet* QuorvelNet::getInstance() {
    // Never deleted, which matters because pending replies and timers hold `this`.
    static QuorvelNet* instance = new QuorvelNet();
    return instance;
}

QuorvelNet::QuorvelNet() {
    // Affects rand() for the whole process: a sequence seeded elsewhere before the first
    // getInstance() is restarted.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

QuorvelNet::~QuorvelNet() = default;

std::string QuorvelNet::getUrl(NET_ACT act) {
    // A refused kind may well have a path: NET_ACT_PURCHASE gives a URL from netActUrl() but ""
    // here.
    return isQuorvelNetKind(act) ? netActUrl(act) : std::string();
}

bool QuorvelNet::checkResponeDataStatus(NET_ACT act, const std::string& body) {
    switch (act) {
        case NET_ACT_HOUSE_AD_LIST:
        case NET_ACT_HOUSE_AD_IMPRESSION:
        case NET_ACT_HOUSE_AD_CLICK:
        case NET_ACT_HOUSE_AD_TRACKING:
        case NET_ACT_RETENTION_GET: {
            std::string error;
            const json11::Json reply = json11::Json::parse(body, error);
            // The status must be a JSON number. A reply of {"status":"1"} fails because json11's
            // int_value() gives 0 for a string, as it does for a missing member.
            return error.empty() && reply["status"].int_value() == 1;
        }
        default:
            return true;
    }
}

void QuorvelNet::sendHttp(NET_ACT act, const std::string& data, const QuorvelNetCallback& callback,
                          int retries, int delay) {
    send(false, act, data, callback, retries, delay);
}

void QuorvelNet::post(NET_ACT act, const std::string& body, const QuorvelNetCallback& callback, int retries,
                      int delay) {
    send(true, act, body, callback, retries, delay);
}

void QuorvelNet::sendHttpDyTime(NET_ACT act, const std::string& data, const QuorvelNetCallback& callback,
                                int retries, int delay) {
    sendLater(false, act, data, callback, retries, delay);
}

void QuorvelNet::postDelayTime(NET_ACT act, const std::string& body, const QuorvelNetCallback& callback,
                               int retries, int delay) {
    sendLater(true, act, body, callback, retries, delay);
}

// `retries` counts the repeats, not the attempts. With retries 2 and delay 5, a request that keeps
// failing is sent up to three times, each repeat 5 seconds after the failure before it, and then
// the callback gets "NETWORK_FAIL".
void QuorvelNet::send(bool isPost, NET_ACT act, const std::string& data, const QuorvelNetCallback& callback,
                      int retries, int delay) {
    auto* request = new HttpRequest();
    const char* tag = isPost ? "sendHttp_post:" : "sendHttp_url:";
    if (isPost) {
        // Building from c_str() ends the body at the first zero byte, so the size passed below
        // counts only the text before it.
        const std::string body(data.c_str());
        request->setRequestType(HttpRequest::Type::POST);
        request->setUrl(getUrl(act));
        request->setRequestData(body.data(), body.size());
        QuorvelTool::AdLog("sendHttp_post:%s", (getUrl(act) + data).c_str());
    } else {
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(getUrl(act) + data);
        QuorvelTool::AdLog("sendHttp_url:%s", request->getUrl());
    }
    // The count travels as a pointer-sized number, not as an address to follow. The reply handler
    // below uses its own captured copy instead.
    request->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(retries)));
    // Captures by value because the reply arrives after send() has returned and its reference
    // parameters may be gone.
    request->setResponseCallback(
        [this, isPost, act, data, callback, retries, delay, tag](HttpClient*, HttpResponse* response) {
            // Only code 200 is accepted; another success code such as 204 takes the failure path
            // below.
            if (response && response->getResponseCode() == 200 && response->isSucceed()) {
                const std::vector<char>& bytes = *response->getResponseData();
                // The reply is a byte vector without a terminating zero, so the string is built
                // from its range.
                const std::string body(bytes.begin(), bytes.end());
                if (checkResponeDataStatus(act, body)) {
                    if (callback) {
                        QuorvelTool::AdLog("%s网络发送成功", tag);
                        callback(body);
                    }
                } else if (retries > 0) {
                    QuorvelTool::AdLog("%s网络发送失败(自己协议通信数据格式错误)重发", tag);
                    sendLater(isPost, act, data, callback, retries - 1, delay);
                } else if (callback) {
                    QuorvelTool::AdLog("%s网络发送失败(自己协议通信数据格式错误):%s", tag, data.c_str());
                    callback(QUORVEL_NETWORK_FAIL);
                }
                // Keeps a 200 reply out of the transport-failure branch, which would send the
                // request again or call the callback a second time.
                return;
            }
            // A null response is not repeated even when retries remain; it goes straight to
            // "NETWORK_FAIL".
            if (response && retries > 0) {
                QuorvelTool::AdLog("%s网络发送失败(基本http通信不成功)重发:%d", tag,
                                   static_cast<int>(response->getResponseCode()));
                sendLater(isPost, act, data, callback, retries - 1, delay);
            } else if (callback) {
                QuorvelTool::AdLog("%s网络发送失败(基本http通信不成功):%s", tag, data.c_str());
                callback(QUORVEL_NETWORK_FAIL);
            }
        });
    HttpClient::getInstance()->send(request);
    // Gives up the reference held since `new`, so the request must not be used here after this
    // point.
    request->release();
}

void QuorvelNet::sendLater(bool isPost, NET_ACT act, const std::string& data,
                           const QuorvelNetCallback& callback, int retries, int delay) {
    // The namespace has to be spelled out, since the plain name would find the member function
    // being defined. Passing `this` as target keeps the timer keys apart from those of other
    // targets.
    quorvel_net::sendLater(
        this, act, delay, [] { return QuorvelTool::getInstance()->randomString(5); },
        [this, isPost, act, data, callback, retries, delay] {
            send(isPost, act, data, callback, retries, delay);
        });
}

void QuorvelNet::downloadFile(const std::string& url, const std::string& storagePath,
                              const QuorvelNetCallback& callback, const std::string& /*tag*/) {
    // m_downloads is built with progress texts on, so a callback must expect several calls and
    // tell "DOWNLOAD_PROGRESS..." from the final outcome.
    m_downloads.start(url, storagePath, callback, [] { return QuorvelTool::getInstance()->randomString(5); });
}
