/*
 * Sends the statistics and attribution requests as HTTP GETs and hands the callback either the
 * reply text or QUORVEL_NETWORK_FAIL. sendHttp() unpacks gzip replies, checks their status and, on
 * a failure with retries left, goes through sendHttpDyTime(), which calls sendHttp() again later
 * with one retry fewer. Around this sit gzip, scramble, random and download helpers. Random values
 * come from two separate sources: rand(), and the generator state kept in this file.
 */
#include "sdk/statistics/GameToolNet.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/codec/ZipUtils.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "json11/json11.hpp"
#include "sdk/Tool/QuorvelTool.h"
#include "sdk/Tool/Scramble.h"

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

namespace {

// 2^31 - 1, the prime modulus of the minimal-standard generator, which randomIntEx() uses with the
// multiplier 48271.
const uint64_t kModulus = 2147483647u;
// 62 characters, so the valid indexes are 0 to 61; randomString() has that upper bound written out
// and must change along with this table.
const char kRandomChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The state must not be a multiple of kModulus: the next product would be 0 modulo kModulus and
// stay 0 from then on.
uint64_t s_state = 1;

bool isGzipKind(NET_ACT act) {
    switch (act) {
        case NET_ACT_USER_STATISTICS_109:
        case NET_ACT_USER_RECORD:
        case NET_ACT_ITEM_COUNTS:
        case NET_ACT_PURCHASE:
        case NET_ACT_NETWORK_CHECK:
            return true;
        default:
            return false;
    }
}

// The text of a gzip reply, inflated to its end (up to a first zero byte); "" when the reply is
// not a complete gzip stream.
std::string inflateReply(const std::string& body) {
    const auto* data = reinterpret_cast<const unsigned char*>(body.data());
    // Anything that is not gzip yields "". For the kinds with a status rule that text then fails
    // to parse and counts as a failed attempt; for the other gzip kinds it reaches the callback as
    // an empty reply.
    if (engine::ZipUtils::detectWrapper(data, body.size()) != engine::ZipUtils::Wrapper::GZIP) return "";
    std::string out;
    if (!engine::ZipUtils::inflateMemory(data, body.size(), out)) return "";
    return std::string(out.c_str());
}

}  // namespace

int gzDecompress(const unsigned char* data, int length, unsigned char* out, int capacity) {
    z_stream stream{};
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(length < 0 ? 0 : length);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(capacity < 0 ? 0 : capacity);
    // 31 is 15 + 16: the largest window of 32 KB, with 16 added so that zlib accepts only a gzip
    // wrapper. The zeroed stream makes zlib use its default allocators.
    int status = inflateInit2(&stream, 31);
    if (status != Z_OK) return status;
    // With Z_FINISH a complete stream returns Z_STREAM_END, not Z_OK, so callers must test for
    // that value. An output buffer that is too small gives Z_BUF_ERROR.
    status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return status;
}

GameToolNet* GameToolNet::getInstance() {
    static GameToolNet* instance = new GameToolNet();
    return instance;
}

GameToolNet::GameToolNet() {
    s_state = quorvel_scramble::processSeed();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

GameToolNet::~GameToolNet() = default;

std::string GameToolNet::getUrl(NET_ACT act) {
    switch (act) {
        case NET_ACT_USER_STATISTICS_109:
        case NET_ACT_ATTRIBUTION:
        case NET_ACT_ATTRIBUTION_OPT_OUT:
        case NET_ACT_ATTRIBUTION_LOG:
        case NET_ACT_USER_RECORD:
        case NET_ACT_ITEM_COUNTS:
        case NET_ACT_PURCHASE:
        case NET_ACT_NETWORK_CHECK:
            return netActUrl(act);
        default:
            return "";
    }
}

bool GameToolNet::checkResponeDataStatus(NET_ACT act, const std::string& body) {
    if (act != NET_ACT_USER_STATISTICS_109 && act != NET_ACT_USER_RECORD) return true;
    std::string error;
    const json11::Json reply = json11::Json::parse(body, error);
    // The status must be a JSON number: {"status":1} passes, while {"status":"1"} fails because
    // int_value() gives 0 for a string.
    return error.empty() && reply["status"].int_value() == 1;
}

// `retries` counts the attempts after the first, so 2 allows up to three requests. The callback
// may be empty, in which case the outcome is dropped, though retries still happen.
void GameToolNet::sendHttp(NET_ACT act, const std::string& data, const QuorvelNetCallback& callback,
                           int retries, int delay) {
    const std::string base = getUrl(act);
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(base + data);
    // The count itself is stored in the pointer value, so there is no memory behind it to free and
    // it must not be dereferenced.
    request->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(retries)));
    QuorvelTool::AdLog("sendHttp_url:%s", request->getUrl());
    // The lambda captures copies because the reply arrives after this call has returned, when the
    // reference arguments may be gone.
    request->setResponseCallback(
        [this, base, act, data, callback, retries, delay](HttpClient*, HttpResponse* response) {
            if (response && response->getResponseCode() == 200 && response->isSucceed()) {
                const std::vector<char>& bytes = *response->getResponseData();
                std::string body(bytes.begin(), bytes.end());
                if (isGzipKind(act)) {
                    body = inflateReply(body);
                    QuorvelTool::AdLog("sendHttp_url:网络发送返回: %s", body.c_str());
                }
                // A reply with HTTP status 200 can still fail here, and it then uses up retries
                // just like a transport error.
                if (checkResponeDataStatus(act, body)) {
                    if (callback) {
                        QuorvelTool::AdLog("sendHttp_url:网络发送成功: %s", body.c_str());
                        callback(body);
                    }
                } else if (retries > 0) {
                    QuorvelTool::AdLog("sendHttp_url:网络发送失败(自己协议通信数据格式错误)重发");
                    sendHttpDyTime(act, data, callback, retries - 1, delay);
                } else if (callback) {
                    QuorvelTool::AdLog("sendHttp_url:网络发送失败:%s", (base + data).c_str());
                    callback(QUORVEL_NETWORK_FAIL);
                }
                return;
            }
            // The null test also protects the getErrorBuffer() call below. Without a response
            // object there is no retry, even if some are left.
            if (response && retries > 0) {
                QuorvelTool::AdLog("sendHttp_url:网络发送失败(基本http通信不成功)重发: %s : %s",
                                   response->getErrorBuffer(), (base + data).c_str());
                sendHttpDyTime(act, data, callback, retries - 1, delay);
            } else if (callback) {
                QuorvelTool::AdLog("sendHttp_url:网络发送失败:%s", data.c_str());
                callback(QUORVEL_NETWORK_FAIL);
            }
        });
    HttpClient::getInstance()->send(request);
    // Gives up the reference held since new, once the request has been handed to the client.
    request->release();
}

void GameToolNet::sendHttpDyTime(NET_ACT act, const std::string& data, const QuorvelNetCallback& callback,
                                 int retries, int delay) {
    // The retry count is passed on unchanged, because sendHttp() has already lowered it before
    // calling here.
    quorvel_net::sendLater(
        this, act, delay, [this] { return randomString(5); },
        [this, act, data, callback, retries, delay] { sendHttp(act, data, callback, retries, delay); });
}

std::string GameToolNet::encrypt(const std::string& text) {
    return quorvel_scramble::encode(text, [this] { return randomString(1)[0]; });
}

std::string GameToolNet::decrypt(const std::string& text) {
    return quorvel_scramble::decode(text);
}

std::vector<unsigned char> GameToolNet::zip(const std::string& text) {
    // When packing fails gzip() returns "", so the result is an empty vector.
    const std::string bytes = gzip(text);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::string GameToolNet::gzip(const std::string& text) {
    std::string packed;
    if (!engine::ZipUtils::gzipDeflate(std::string(text.c_str()), packed)) {
        std::printf("no enough memory!\n");
        return "";
    }
    return packed;
}

int GameToolNet::randomInt(int min, int max) {
    if (min > max) return min;
    // The span is computed in 64 bits because the full int range has 4294967296 values, too many
    // for an int. For randomInt(0, 61) the span is 62, and a rand() of 130 gives 130 % 62 = 6.
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    return static_cast<int>(min + std::rand() % span);
}

int GameToolNet::randomIntEx(int min, int max) {
    if (min > max) return min;
    // The product of a state below 2^31 and 48271 stays below 2^47, so it fits in 64 bits. From a
    // state of 1 the next is 48271, and randomIntEx(1, 10) would return 1 + 48271 % 10 = 2.
    s_state = s_state * 48271u % kModulus;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min + 1);
    return static_cast<int>(min + static_cast<int64_t>(s_state % span));
}

std::string GameToolNet::randomString(int length) {
    std::string text;
    for (int i = 0; i < length; ++i) text.push_back(kRandomChars[randomInt(0, 61)]);
    return text;
}

void GameToolNet::downloadFile(const std::string& url, const std::string& storagePath,
                               const QuorvelNetCallback& callback, const std::string& /*tag*/) {
    // The tag has no influence on the download; the lambda supplies five random characters on
    // request.
    m_downloads.start(url, storagePath, callback, [this] { return randomString(5); });
}
