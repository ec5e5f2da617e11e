/*
 * Follows the ad configuration from its sources to its effects: the packaged asset, the copy
 * stored per app version and the reply of a loopback server. launch() stands for a new process,
 * with the Java records read again and a new configuration object initialised, while
 * requestAndHandle() sends a request and steps frames until the reply is dealt with. The tests
 * then look at the stored copy, the ad version, the parameters, the sampling states and the calls
 * recorded by the Java side. Those records last from one launch to the next, so tests that loop
 * over independent cases reset them for each row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "../SdkTestSupport.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "json11/json11.hpp"
#include "sdk/Tool/QuorvelTool.h"
#include "sdk/config/QuorvelServerConfig.h"
#include "sdk/net/QuorvelHosts.h"
#include "sdk/platform/QuorvelFile.h"
#include "sdk/platform/QuorvelPlatform.h"

using sdk_test::countCalls;
using sdk_test::lastCall;
using sdk_test::setAnswer;

namespace {

const char* const kPath = "/adsaccount/www/gateway.php";
// Log text that marks a reply as handled; the tests wait for it, so it has to match the logged
// message exactly.
const char* const kReplyLog = "发送广告配置请求回调";

// Fetched anew on each use, because launch() destroys the object and a kept pointer would dangle.
QuorvelServerConfig* config() {
    return QuorvelServerConfig::getInstance();
}
QuorvelFile* file() {
    return QuorvelFile::getInstance();
}
QuorvelPlatform* platform() {
    return QuorvelPlatform::getInstance();
}

std::string assetPath() {
    return sdk_test::writableDir() + "assets/" + QuorvelServerConfig::kAssetName;
}

// Packages `text` as "ad.json"; nullptr removes it.
void packageAsset(const char* text) {
    // The error code keeps remove() from throwing when no asset exists. The cache is purged last,
    // so that the next read sees the change just made.
    std::error_code ec;
    std::filesystem::remove(assetPath(), ec);
    if (text) engine::FileUtils::getInstance()->writeStringToFile(text, assetPath());
    engine::FileUtils::getInstance()->purgeCachedEntries();
}

// A configuration document with an ad section and the given parameters (a JSON object text).
std::string document(const std::string& parametersObject, const std::string& marker = "asset") {
    // "parameters" is JSON text inside a string, not a nested object: {"LSR":"0"} appears in the
    // document as "{\"LSR\":\"0\"}".
    return json11::Json(json11::Json::object{
                            {"ad", json11::Json::object{{"global", json11::Json::object{{"showGap", 5}}},
                                                        {"marker", marker}}},
                            {"parameters", parametersObject},
                        })
        .dump();
}

// A new process: the Java side's records read again, a fresh configuration object, init().
void launch() {
    // The records and the old object have to go before init(), which would otherwise work with the
    // state of the previous launch.
    sdk_test::restartJavaSide();
    QuorvelServerConfig::destroyInstance();
    config()->init();
}

// The marker tells which document was loaded: the asset, a stored copy or one from the server.
std::string loadedMarker() {
    return config()->getJsonServerConfig()["ad"]["marker"].string_value();
}

class QuorvelServerConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sdk_test::startJvm()) GTEST_SKIP() << "no JVM";
        engine::Director::getInstance()->reset();
        // The reset also clears the answers, so it has to come before setAnswer.
        sdk_test::resetJavaSide();
        setAnswer("platform.getAppVersion", "7");
        setAnswer("platform.getPackageName", "com.example.puzzle");
        packageAsset(nullptr);
        QuorvelServerConfig::destroyInstance();
        // The handler runs on a thread of the server while the test changes the reply, hence the
        // lock.
        _server.get(kPath, [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(_mutex);
            response.status = _status;
            response.set_content(_reply, "application/json");
        });
        // Sends the ad configuration requests to the loopback server; TearDown sets the host back
        // to an empty text.
        QuorvelHosts::getInstance()->setHost(QuorvelService::AdConfig, _server.host());
    }
    void TearDown() override {
        // A test that stops early at a failed ASSERT would leave logging on for the next one.
        QuorvelTool::SetLogMode(false);
        QuorvelHosts::getInstance()->setHost(QuorvelService::AdConfig, "");
        packageAsset(nullptr);
        QuorvelServerConfig::destroyInstance();
        sdk_test::resetJavaSide();
        engine::Director::getInstance()->reset();
    }

    void serve(const std::string& reply, int status = 200) {
        // Reply and status change under one lock, so a request cannot get the new text with the
        // old status.
        std::lock_guard<std::mutex> lock(_mutex);
        _reply = reply;
        _status = status;
    }
    // A reply of the service carrying `adJson` scrambled, and the ad version text.
    static std::string replyWith(const std::string& adJson, const std::string& adVersion) {
        // adJson is encrypted text within the JSON, and adVersion is a number written as a string.
        return json11::Json(
                   json11::Json::object{
                       {"data", json11::Json::object{{"adJson", QuorvelTool::getInstance()->encrypt(adJson)},
                                                     {"adVersion", adVersion}}},
                   })
            .dump();
    }
    // Sends the request and runs frames until its reply has been handled.
    void requestAndHandle() {
        // A new capture for each call, so that the log line of an earlier reply cannot end this
        // wait. Logging has to be on, because the wait depends on that line.
        engine::LogCapture capture;
        QuorvelTool::SetLogMode(true);
        config()->requestConfigDataFromServer();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(sdk_test::waitFor([&] { return capture.contains(kReplyLog); }));
        QuorvelTool::SetLogMode(false);
    }

    sdk_test::LoopbackServer _server;
    // Guards _reply and _status, which the test thread writes and the server thread reads.
    std::mutex _mutex;
    std::string _reply;
    int _status = 200;
};

TEST_F(QuorvelServerConfigTest, FreshInstallLoadsTheAssetStoresItAndDrawsFromItsRates) {
    // A rate of 1000 picks the user for certain and 0 never does, which makes the random draw
    // predictable. LSR decides the level state and GTSR the GT state.
    const std::string asset = document("{\"LSR\":\"1000\",\"GTSR\":\"0\"}");
    packageAsset(asset.c_str());
    config()->init();
    EXPECT_EQ(loadedMarker(), "asset");
    // The key ends in the app version, 7 here, and the stored text is the asset unchanged.
    EXPECT_EQ(platform()->getStringForKey("QuorvelServerConfig7"), asset);
    EXPECT_EQ(config()->getParametersForKey("LSR"), "1000");
    EXPECT_EQ(file()->getLevelStatisticsUserState(), 1);
    EXPECT_EQ(file()->getGTStatisticsUserState(), 0);

    // Later launches read the stored copy, not the asset, and never draw again.
    packageAsset(document("{\"LSR\":\"0\",\"GTSR\":\"1000\"}", "new asset").c_str());
    // The new asset has the two rates swapped, so a second draw from it would turn both states
    // round.
    launch();
    EXPECT_EQ(loadedMarker(), "asset");
    EXPECT_EQ(file()->getLevelStatisticsUserState(), 1);
    EXPECT_EQ(file()->getGTStatisticsUserState(), 0);
}

TEST_F(QuorvelServerConfigTest, PackagedAssetHoldsEveryAdSectionAndForcesNothing) {
    const std::string packaged =
        engine::FileUtils::getInstance()->getStringFromFile(std::string(GAME_ASSETS_DIR) + "/ad.json");
    // Stops here if the file is missing, since the checks below would then say nothing about it.
    ASSERT_FALSE(packaged.empty());
    packageAsset(packaged.c_str());
    config()->init();
    const json11::Json ad = config()->getJsonServerConfig()["ad"];
    ASSERT_TRUE(ad.is_object());
    EXPECT_TRUE(ad["platform_ids"].is_array());
    EXPECT_TRUE(ad["global"]["showGap"].is_number());
    EXPECT_TRUE(ad["global"]["bci"].is_number());
    // Three sections with three members each: a section that lacks one of these objects is named
    // in the failure message.
    for (const char* section : {"banners", "interstitials", "videos"}) {
        for (const char* member : {"pools", "pools_load_strategy", "pages"})
            EXPECT_TRUE(ad[section][member].is_object()) << section << "." << member;
    }
    EXPECT_TRUE(ad["interstitials"]["pages"]["Launch"]["ctrl"]["pools"].is_array());
    EXPECT_TRUE(ad["interstitials"]["pages"]["Back"]["ctrl"]["pools"].is_array());
    // The shipped parameters must not send players of version 7 to another game or ask them to
    // update.
    EXPECT_EQ(countCalls("platform.forceUpdateGame"), 0);
    EXPECT_FALSE(config()->isGameUpdatePrompt());
}

TEST_F(QuorvelServerConfigTest, FirstLaunchDrawsAgainstTheRatesItHas) {
    struct Row {
        const char* parameters;  // nullptr: no "parameters" member
        int levelState;
        int userState;
    };
    // Rates beyond the range act like its ends: 5000 always picks and -3 never does. A rate has to
    // be a string, so the number 1000 counts as no rate, and the same goes for text that is no
    // number and for parameters that are no JSON object.
    const std::vector<Row> rows = {
        {"{\"LSR\":\"0\",\"GTSR\":\"1000\"}", 0, 1},
        {"{\"LSR\":\"5000\",\"GTSR\":\"-3\"}", 1, 0},
        {"{\"LSR\":1000,\"GTSR\":true}", 0, 0},  // not strings: read as ""
        {"{\"LSR\":\"abc\"}", 0, 0},
        {"[1000]", 0, 0},
        {"not json", 0, 0},
        {nullptr, 0, 0},
    };
    for (const auto& row : rows) {
        // The draw happens once per user and its result is kept, so the records are cleared to
        // make this row a first launch. That clears the answers too, so the app version is set
        // again.
        sdk_test::resetJavaSide();
        setAnswer("platform.getAppVersion", "7");
        const std::string asset =
            row.parameters ? document(row.parameters) : std::string("{\"ad\":{\"marker\":\"asset\"}}");
        packageAsset(asset.c_str());
        launch();
        const std::string what = row.parameters ? row.parameters : "no parameters";
        EXPECT_EQ(file()->getLevelStatisticsUserState(), row.levelState) << what;
        EXPECT_EQ(file()->getGTStatisticsUserState(), row.userState) << what;
    }
}

TEST_F(QuorvelServerConfigTest, WithoutStoredCopyOrUsableAssetNothingIsStoredAndNobodyIsSampled) {
    // No asset and an asset that does not parse have to end the same way.
    for (const char* asset : {static_cast<const char*>(nullptr), "{\"ad\": broken"}) {
        sdk_test::resetJavaSide();
        setAnswer("platform.getAppVersion", "7");
        packageAsset(asset);
        launch();
        const std::string what = asset ? asset : "no asset";
        // With nothing loaded, the configuration is an empty JSON string rather than null or an
        // object.
        EXPECT_TRUE(config()->getJsonServerConfig().is_string()) << what;
        EXPECT_EQ(config()->getJsonServerConfig().string_value(), "") << what;
        EXPECT_EQ(platform()->getStringForKey("QuorvelServerConfig7"), "") << what;
        EXPECT_EQ(file()->getLevelStatisticsUserState(), 0) << what;
        EXPECT_EQ(file()->getGTStatisticsUserState(), 0) << what;
    }
    // Whatever later configurations say, that user stays unsampled.
    packageAsset(document("{\"LSR\":\"1000\",\"GTSR\":\"1000\"}").c_str());
    // No reset comes before this launch: the states of 0 from the last failed one are still
    // recorded, so even rates of 1000 draw nothing.
    launch();
    EXPECT_EQ(loadedMarker(), "asset");
    EXPECT_EQ(file()->getLevelStatisticsUserState(), 0);
    EXPECT_EQ(file()->getGTStatisticsUserState(), 0);
}

TEST_F(QuorvelServerConfigTest, EachAppVersionHasItsOwnStoredCopy) {
    // A copy for version 7 exists before the launch, so the asset is left alone.
    platform()->setStringForKey("QuorvelServerConfig7", document("{}", "stored for 7"));
    packageAsset(document("{}", "asset of 8").c_str());
    launch();
    EXPECT_EQ(loadedMarker(), "stored for 7");

    setAnswer("platform.getAppVersion", "8");
    // Version 8 has no copy yet, so the asset is loaded and stored under a key of its own, and the
    // copy of version 7 stays.
    launch();
    EXPECT_EQ(loadedMarker(), "asset of 8");
    EXPECT_EQ(platform()->getStringForKey("QuorvelServerConfig8"), document("{}", "asset of 8"));
    EXPECT_EQ(platform()->getStringForKey("QuorvelServerConfig7"), document("{}", "stored for 7"));
}

TEST_F(QuorvelServerConfigTest, ForcedUpdateOnlyForAPlainPackageName) {
    struct Row {
        const char* ifu;
        const char* futpn;
        bool forced;
    };
    // IFU has to be exactly "1"; "true" does not count. The name needs at least two parts joined
    // by single dots, made of letters, digits and underscores. "newgame" has one part,
    // "com..example" an empty one, and in "com.9example" a part starts with a digit. Links, paths
    // and names with spaces or line breaks start no update.
    const std::vector<Row> rows = {
        {"1", "com.example.newgame", true},
        {"1", "Com.Example_2.new_Game9", true},
        {"0", "com.example.newgame", false},
        {"true", "com.example.newgame", false},
        {"1", "", false},
        {"1", "newgame", false},
        {"1", "com.example.newgame; rm -rf /", false},
        {"1", "market://details?id=com.example.newgame", false},
        {"1", "https://evil.example/app.apk", false},
        {"1", "../../data/local", false},
        {"1", "com..example", false},
        {"1", "com.example.", false},
        {"1", "com.9example", false},
        {"1", "com.example.new\ngame", false},
    };
    for (const auto& row : rows) {
        sdk_test::resetJavaSide();
        setAnswer("platform.getAppVersion", "7");
        // Built with json11 so that special characters, such as the line break in the last row,
        // are escaped properly.
        const std::string parameters =
            json11::Json(json11::Json::object{{"IFU", row.ifu}, {"FUTPN", row.futpn}}).dump();
        packageAsset(document(parameters).c_str());
        launch();
        // The reset at the top of the loop sets the counter to zero, so this counts the calls of
        // this row alone.
        EXPECT_EQ(countCalls("platform.forceUpdateGame"), row.forced ? 1 : 0) << "«" << row.futpn << "»";
        if (row.forced) {
            EXPECT_EQ(lastCall("platform.forceUpdateGame"),
                      std::string("platform.forceUpdateGame(") + row.futpn + ")");
        }
    }
}

TEST_F(QuorvelServerConfigTest, UpdatePromptAndStorePageFollowTheParameters) {
    struct Row {
        const char* gv;
        const char* network;
        const char* gvpn;
        bool prompt;
        const char* storePage;
    };
    // A prompt needs a GV above the app version 7 and a network: 8 prompts, 7 does not, and
    // "12abc" is read as 12. The store page does not depend on the prompt. It is GVPN when that is
    // a plain package name and otherwise the package name of the game itself.
    const std::vector<Row> rows = {
        {"8", "true", "com.example.other", true, "com.example.other"},
        {"7", "true", "", false, "com.example.puzzle"},
        {"8", "false", "com.example.other\")", false, "com.example.puzzle"},
        {"", "true", "intent://x#Intent;end", false, "com.example.puzzle"},
        {"12abc", "true", "javascript:alert(1)", true, "com.example.puzzle"},
    };
    for (const auto& row : rows) {
        sdk_test::resetJavaSide();
        setAnswer("platform.getAppVersion", "7");
        setAnswer("platform.getPackageName", "com.example.puzzle");
        setAnswer("platform.isNetworkAvailable", row.network);
        const std::string parameters =
            json11::Json(json11::Json::object{{"GV", row.gv}, {"GVPN", row.gvpn}}).dump();
        packageAsset(document(parameters).c_str());
        launch();
        EXPECT_EQ(config()->isGameUpdatePrompt(), row.prompt) << row.gv << " " << row.network;
        // Called even when no prompt is due, since the page has to be right in both cases.
        config()->gameUpdateToStore();
        EXPECT_EQ(lastCall("platform.showUpdateGameDialog"),
                  std::string("platform.showUpdateGameDialog(") + row.storePage + ")")
            << "«" << row.gvpn << "»";
    }
}

TEST_F(QuorvelServerConfigTest, RequestCarriesTheUrlEncodedJsonData) {
    // A preset id makes the uid in the request predictable.
    platform()->setStringForKey("RandomUUID", "u1abc");
    file()->setServerConfigAdVersion(3);
    // An empty object is enough to finish the request; its content plays no part here.
    serve("{}");
    requestAndHandle();
    const std::vector<std::string> requests = _server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Decoded, the data is
    // {"sdkVersion":"2","appVersion":"7","adVersion":"3","packname":"com.example.puzzle","uid":"u1abc"}.
    // The versions are strings too, and the order of the members is part of the comparison.
    EXPECT_EQ(requests[0],
              "GET /adsaccount/www/gateway.php?act=105&data="
              "%7B%22sdkVersion%22%3A%222%22%2C%22appVersion%22%3A%227%22%2C%22adVersion%22%3A%223%22%2C"
              "%22packname%22%3A%22com.example.puzzle%22%2C%22uid%22%3A%22u1abc%22%7D");
}

TEST_F(QuorvelServerConfigTest, ReplyWithAdIsStoredForTheNextLaunchAndItsParametersApplyAtOnce) {
    packageAsset(document("{\"LSR\":\"0\"}").c_str());
    config()->init();
    const std::string received =
        document("{\"IFU\":\"1\",\"FUTPN\":\"com.example.next\",\"GV\":\"9\"}", "server");
    serve(replyWith(received, "12"));
    requestAndHandle();

    // The text is stored as it came out of the decryption, under the key of the current app
    // version.
    EXPECT_EQ(platform()->getStringForKey("QuorvelServerConfig7"), received);
    EXPECT_EQ(file()->getServerConfigAdVersion(), 12);
    // The parameters are replaced at once, and the forced update they ask for starts without a new
    // launch, although the loaded ad section stays the old one.
    EXPECT_EQ(config()->getParametersForKey("GV"), "9");
    EXPECT_EQ(lastCall("platform.forceUpdateGame"), "platform.forceUpdateGame(com.example.next)");
    EXPECT_EQ(loadedMarker(), "asset");  // this launch keeps what it loaded
    launch();
    EXPECT_EQ(loadedMarker(), "server");
}

TEST_F(QuorvelServerConfigTest, ReplyWithoutAdUpdatesOnlyTheVersion) {
    packageAsset(document("{\"GV\":\"1\"}").c_str());
    config()->init();
    const std::string stored = platform()->getStringForKey("QuorvelServerConfig7");
    // The reply has parameters with GV 9 but no ad section. Its version 15 is kept, while the
    // stored copy and the parameters in use stay as they were.
    serve(replyWith("{\"parameters\":\"{\\\"GV\\\":\\\"9\\\"}\"}", "15"));
    requestAndHandle();
    EXPECT_EQ(file()->getServerConfigAdVersion(), 15);
    EXPECT_EQ(platform()->getStringForKey("QuorvelServerConfig7"), stored);
    EXPECT_EQ(config()->getParametersForKey("GV"), "1");
}

TEST_F(QuorvelServerConfigTest, ReplyThatDoesNotParseOrLacksItsMembersChangesNothing) {
    // Would change the stored copy, the parameters and the version and start an update if it were
    // accepted, so that any of these shows up below.
    const std::string good =
        document("{\"GV\":\"9\",\"IFU\":\"1\",\"FUTPN\":\"com.example.next\"}", "server");
    auto scrambled = [](const std::string& text) {
        // dump() adds the quotes and escapes, so the result can be put into the reply text as a
        // JSON string.
        return json11::Json(QuorvelTool::getInstance()->encrypt(text)).dump();
    };
    // The cases go from the outside in: no JSON, no usable data member, adJson missing or not a
    // string, text that does not decrypt, and content that is cut off, no object or has an ad that
    // is no object. Then the version is wrong, as "v20" or as a bare number. The last reply is a
    // good one except for the array around it.
    const std::vector<std::string> replies = {
        "<html>busy</html>",
        "{\"status\":1}",
        "{\"data\":\"x\"}",
        "{\"data\":{\"adVersion\":\"20\"}}",
        "{\"data\":{\"adJson\":42,\"adVersion\":\"20\"}}",
        "{\"data\":{\"adJson\":\"not scrambled\",\"adVersion\":\"20\"}}",
        "{\"data\":{\"adJson\":" + scrambled("{\"ad\": trunc") + ",\"adVersion\":\"20\"}}",
        "{\"data\":{\"adJson\":" + scrambled("[1,2]") + ",\"adVersion\":\"20\"}}",
        "{\"data\":{\"adJson\":" + scrambled("{\"ad\":5,\"parameters\":\"{}\"}") + ",\"adVersion\":\"20\"}}",
        "{\"data\":{\"adJson\":" + scrambled("{\"ad\":[],\"parameters\":\"{}\"}") + ",\"adVersion\":\"20\"}}",
        "{\"data\":{\"adJson\":" + scrambled("{}") + ",\"adVersion\":\"v20\"}}",
        "{\"data\":{\"adJson\":" + scrambled("{}") + ",\"adVersion\":20}}",
        "[" + replyWith(good, "20") + "]",
    };
    packageAsset(document("{\"GV\":\"1\"}").c_str());
    config()->init();
    // The replies with a version carry 20, so a stored version other than 3 means that one was
    // taken.
    file()->setServerConfigAdVersion(3);
    const std::string stored = platform()->getStringForKey("QuorvelServerConfig7");
    for (const auto& reply : replies) {
        // Nothing is reset between the replies, so a change made by one would also show in those
        // after it.
        serve(reply);
        requestAndHandle();
        EXPECT_EQ(platform()->getStringForKey("QuorvelServerConfig7"), stored) << reply;
        EXPECT_EQ(file()->getServerConfigAdVersion(), 3) << reply;
        EXPECT_EQ(config()->getParametersForKey("GV"), "1") << reply;
        EXPECT_EQ(countCalls("platform.forceUpdateGame"), 0) << reply;
    }
}

TEST_F(QuorvelServerConfigTest, FailedRequestIsSentTwiceThenLeavesEverything) {
    file()->setServerConfigAdVersion(3);
    // Status 500 makes the request fail although the server answers.
    serve("", 500);
    engine::LogCapture capture;
    QuorvelTool::SetLogMode(true);
    config()->requestConfigDataFromServer();
    // waitFor steps frames of zero length, so no game time passes and a timed second request
    // cannot go out yet: exactly one hit is expected.
    ASSERT_TRUE(sdk_test::waitFor([&] { return _server.hits(kPath) == 1; }));
    // The failed reply reaches the engine thread at a time of its own; game time then runs
    // until the re-send has failed too.
    ASSERT_TRUE(sdk_test::waitFor([&] {
        // Each try moves the game on by six frames of 1/60 s, which lets the timer of the second
        // request run.
        sdk_test::advance(0.1f);
        return capture.contains(kReplyLog);
    }));
    // The reply is logged only after the second failure, so at this point both requests have been
    // counted and no third one was sent.
    EXPECT_EQ(_server.hits(kPath), 2);
    EXPECT_TRUE(capture.contains("NETWORK_FAIL"));
    EXPECT_EQ(file()->getServerConfigAdVersion(), 3);
    // init() never ran in this test, so a stored copy could only have come from the failed
    // replies.
    EXPECT_EQ(platform()->getStringForKey("QuorvelServerConfig7"), "");
}

}  // namespace
