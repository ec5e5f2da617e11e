/*
 * Holds the service's ad configuration and answers named parameters from it. init loads the stored
 * text or the packaged asset, fills serverConfig and parameters, draws the two statistics samples
 * and checks for a forced update; it must run before parameters are read.
 * requestConfigDataFromServer fetches a newer document, which handleConfigReply decrypts, checks
 * and stores. The new parameters take effect at once through updateJsonParameters, while
 * serverConfig keeps its content until init runs again.
 */
#include "sdk/config/QuorvelServerConfig.h"

#include <cstdint>
#include <cstdlib>

#include "engine/platform/FileUtils.h"
#include "sdk/Tool/QuorvelTool.h"
#include "sdk/net/QuorvelNet.h"
#include "sdk/net/UrlEncodeHelper.h"
#include "sdk/platform/QuorvelFile.h"
#include "sdk/platform/QuorvelPlatform.h"

namespace {

QuorvelServerConfig* s_instance = nullptr;

const int kSdkVersion = 2;

// The decimal integer at the start of `text` (after leading blanks), clamped to 32 bits; false
// when the text does not begin with a number.
bool leadingInt(const std::string& text, int* value) {
    // Trailing text is ignored, so "12abc" gives 12, while "abc" returns false and leaves *value
    // untouched. strtoll stops at the 64-bit limits by itself, so even an overlong number ends up
    // clamped: "99999999999" gives 2147483647.
    const char* start = text.c_str();
    char* end = nullptr;
    const long long number = std::strtoll(start, &end, 10);
    if (end == start) return false;
    if (number > INT32_MAX)
        *value = INT32_MAX;
    else if (number < INT32_MIN)
        *value = INT32_MIN;
    else
        *value = static_cast<int>(number);
    return true;
}

// A missing or non-numeric parameter counts as 0, which puts nobody in a sample and announces no
// newer version.
int decimalOrZero(const std::string& text) {
    int value = 0;
    return leadingInt(text, &value) ? value : 0;
}

// json11's operator[] gives null both for an absent member and for a null one; this tells the two
// apart.
bool hasMember(const json11::Json& value, const char* name) {
    return value.is_object() && value.object_items().count(name) > 0;
}

}  // namespace

// Only creates the object; loading is left to an explicit init call.
QuorvelServerConfig* QuorvelServerConfig::getInstance() {
    if (!s_instance) s_instance = new QuorvelServerConfig();
    return s_instance;
}

void QuorvelServerConfig::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

std::string QuorvelServerConfig::getServerConfig() {
    return QuorvelFile::getInstance()->getServerConfig();
}

void QuorvelServerConfig::setServerConfig(const std::string& text) {
    QuorvelFile::getInstance()->setServerConfig(text);
}

void QuorvelServerConfig::init() {
    std::string text = getServerConfig();
    bool fromAsset = false;
    // Any non-empty stored text wins; the asset is read only when storage is empty.
    if (!text.empty()) {
        QuorvelTool::AdLog("读取本地存储配置文件");
    } else {
        QuorvelTool::AdLog("本地无数据，读取程序内置数据ad.json");
        auto* files = engine::FileUtils::getInstance();
        const std::string path = files->findFullPath(kAssetName);
        if (!path.empty()) text = files->getStringFromFile(path);
        fromAsset = true;
    }
    QuorvelTool::AdLog("读取到配置文件:\n %s", text.c_str());

    std::string error;
    // Parsed into a local first, so text that fails to parse, including empty text, leaves
    // serverConfig as it was.
    const json11::Json document = json11::Json::parse(text, error);
    if (!error.empty()) {
        QuorvelTool::AdLog("no default cfg data or parse error!");
    } else {
        serverConfig = document;
        // The asset text is stored only after it has parsed; the next init then finds it in
        // storage.
        if (fromAsset) setServerConfig(text);
    }

    // "parameters" is a string that itself contains JSON, as in {"parameters":"{\"LSR\":\"50\"}"},
    // hence the second parse. A member of another type reads as "" and fails that parse, which
    // keeps the current parameters.
    if (hasMember(serverConfig, "parameters")) {
        std::string parametersError;
        const json11::Json parsed =
            json11::Json::parse(serverConfig["parameters"].string_value(), parametersError);
        if (parametersError.empty()) parameters = parsed;
    }

    // The draws come after the parameters are filled because their rates are read from there.
    drawSample("LSR", true);
    drawSample("GTSR", false);
    forceUpdateIfAsked();
}

// The rate counts users per thousand: with "50", draws 1 to 50 are in and 51 to 1000 are out,
// about 5 percent. A rate of 0 takes nobody, and 1000 or more takes everybody.
void QuorvelServerConfig::drawSample(const char* rateKey, bool levelStatistics) {
    auto* file = QuorvelFile::getInstance();
    const int state =
        levelStatistics ? file->getLevelStatisticsUserState() : file->getGTStatisticsUserState();
    QuorvelTool::AdLog(levelStatistics ? "关卡统计用户状态:%d" : "GT统计用户状态:%d", state);
    // Only -1 asks for a draw; a user who already has a state keeps it, whatever the rate is now.
    if (state != -1) return;
    const int rate = decimalOrZero(getParametersForKey(rateKey));
    const int draw = QuorvelTool::getInstance()->randomInt(1, 1000);
    QuorvelTool::AdLog(levelStatistics ? "随机关卡统计用户状态:%d,%d" : "随机GT统计用户状态:%d,%d", rate,
                       draw);
    if (levelStatistics)
        file->setLevelStatisticsUser(rate >= draw);
    else
        file->setGTStatisticsUser(rate >= draw);
}

// Only string members count: an absent key, or a number such as 5 without quotes, gives "".
std::string QuorvelServerConfig::getParametersForKey(const std::string& key) const {
    const json11::Json& value = parameters[key];
    return value.is_string() ? value.string_value() : std::string();
}

// Replaces the parameters as a whole, without merging, so keys missing from the new set are gone.
// This changes memory only; handleConfigReply stores the text before calling it.
void QuorvelServerConfig::updateJsonParameters(const std::string& text) {
    std::string error;
    const json11::Json document = json11::Json::parse(text, error);
    if (!error.empty()) {
        QuorvelTool::Log("更新失败，数据为nil");
        return;
    }
    if (hasMember(document, "parameters")) {
        std::string parametersError;
        const json11::Json parsed =
            json11::Json::parse(document["parameters"].string_value(), parametersError);
        if (parametersError.empty()) parameters = parsed;
    }
    // Runs even when the document brought no usable parameters, and then judges by the ones
    // already held.
    forceUpdateIfAsked();
}

void QuorvelServerConfig::forceUpdateIfAsked() {
    // Only the exact text "1" asks for an update; this is tested both in init and after each
    // parsed update.
    if (getParametersForKey("IFU") != "1") return;
    const std::string packageName = getParametersForKey("FUTPN");
    if (packageName.empty()) return;
    // The name comes from the server: only a plain package name reaches the Java side.
    if (!isPlainPackageName(packageName)) {
        QuorvelTool::AdLog("forced update ignored: not a package name");
        return;
    }
    QuorvelPlatform::getInstance()->forceUpdateGame(packageName);
}

// With version 12 installed, a "GV" of "13" prompts and "12" does not. The network is queried only
// when a newer version is announced.
bool QuorvelServerConfig::isGameUpdatePrompt() {
    auto* platform = QuorvelPlatform::getInstance();
    return platform->getAppVersion() < decimalOrZero(getParametersForKey("GV")) &&
           platform->isNetworkAvailable();
}

void QuorvelServerConfig::gameUpdateToStore() {
    auto* platform = QuorvelPlatform::getInstance();
    const std::string packageName = getParametersForKey("GVPN");
    // A missing or malformed name falls back to the running app's own package.
    platform->showUpdateGameDialog(isPlainPackageName(packageName) ? packageName
                                                                   : platform->getPackageName());
}

// Requires at least two dot-separated segments, each starting with a letter and going on with
// letters, digits or "_". "com.example_1" passes; "com" has one segment, "com.1a" starts one with
// a digit, and "com..a" has an empty one.
bool QuorvelServerConfig::isPlainPackageName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    int segments = 0;
    bool segmentStart = true;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (segmentStart) {
            if (!letter) return false;
            segmentStart = false;
            ++segments;
        } else if (c == '.') {
            segmentStart = true;
        } else if (!letter && !digit && c != '_') {
            return false;
        }
    }
    // segmentStart is still true when the name ends in a dot, so "com.app." is refused.
    return !segmentStart && segments >= 2;
}

void QuorvelServerConfig::requestConfigDataFromServer() {
    auto* platform = QuorvelPlatform::getInstance();
    auto* file = QuorvelFile::getInstance();
    // The member order is the service's; the two texts are escaped as JSON strings.
    const std::string request = "{\"sdkVersion\":\"" + std::to_string(kSdkVersion) + "\",\"appVersion\":\"" +
                                std::to_string(platform->getAppVersion()) + "\",\"adVersion\":\"" +
                                std::to_string(file->getServerConfigAdVersion()) +
                                "\",\"packname\":" + json11::Json(platform->getPackageName()).dump() +
                                ",\"uid\":" + json11::Json(file->getRandomUUID()).dump() + "}";
    QuorvelTool::AdLog("发送广告配置请求:%s", request.c_str());
    // The callback looks the instance up when the reply arrives and holds no pointer, so it still
    // works if the object was destroyed and created anew in between.
    QuorvelNet::getInstance()->sendHttp(
        NET_ACT_AD_CONFIG, UrlEncodeHelper::url_encode(request),
        [](const std::string& body) { QuorvelServerConfig::getInstance()->handleConfigReply(body); }, 1, 5);
}

// The reply is outside input: anything that does not parse, or lacks the members expected of
// it, changes nothing that is stored.
void QuorvelServerConfig::handleConfigReply(const std::string& body) {
    QuorvelTool::AdLog("发送广告配置请求回调：%s", body.c_str());
    std::string error;
    const json11::Json reply = json11::Json::parse(body, error);
    if (!error.empty()) {
        QuorvelTool::AdLog("QuorvelAd_发送失败1");
        return;
    }
    // Indexing a reply that is not an object gives null, so the check below covers that case too.
    const json11::Json& data = reply["data"];
    if (!data.is_object()) {
        QuorvelTool::AdLog("广告请求返回数据：没有data字段");
        return;
    }
    if (!data["adJson"].is_string()) {
        QuorvelTool::AdLog("广告请求返回数据：没有data.data字段");
        return;
    }
    // decrypt gives "" for text it cannot undo; that fails the parse below, and nothing is stored.
    const std::string text = QuorvelTool::getInstance()->decrypt(data["adJson"].string_value());
    QuorvelTool::AdLog("data.adJson = %s", text.c_str());
    std::string documentError;
    const json11::Json document = json11::Json::parse(text, documentError);
    // The object check is needed because a bare value such as 5 is valid JSON as well.
    if (!documentError.empty() || !document.is_object()) {
        QuorvelTool::AdLog("data.adJson不能被解析为json！！！");
        return;
    }
    // A document without "ad" stores no text but still reaches the version step below; an "ad" of
    // another type returns before it.
    if (hasMember(document, "ad")) {
        if (!document["ad"].is_object()) {
            QuorvelTool::AdLog("data.adJson: ad is not an object");
            return;
        }
        // The stored text is json11's own output, with keys in sorted order, so it can differ from
        // the received text byte for byte.
        const std::string dumped = document.dump();
        setServerConfig(dumped);
        updateJsonParameters(dumped);
    }
    // The version is saved after the text, so the early returns above keep the old number and the
    // next request reports it again. It must be a string: "7" stores 7, while a bare 7 is ignored.
    int version = 0;
    if (data["adVersion"].is_string() && leadingInt(data["adVersion"].string_value(), &version))
        QuorvelFile::getInstance()->setServerConfigAdVersion(version);
}
