/*
 * Runs the C++ wrappers around static Java methods against a JVM and checks both directions of the
 * bridge. Towards Java, setAnswer fixes what a method returns, lastCall and countCalls tell how it
 * was called, and hideStaticMethod makes it look missing so that the wrapper must give its
 * default. From Java, a notification is sent by name and has to reach the engine's listeners when
 * the next frame runs. The Director, the Java side and the hidden methods are shared between
 * tests, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"
#include "json11/json11.hpp"
#include "sdk/platform/AppNotification.h"
#include "sdk/platform/CGConst.h"
#include "sdk/platform/NativeUtils.h"

using engine::JniHelper;
using sdk_test::countCalls;
using sdk_test::lastCall;
using sdk_test::setAnswer;

namespace {

class AppActivityBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp at once, so the Java side is not touched without a JVM. TearDown
        // still runs after a skip.
        if (!sdk_test::startJvm()) GTEST_SKIP() << "no JVM";
        engine::Director::getInstance()->reset();
        sdk_test::resetJavaSide();
    }
    void TearDown() override {
        // Undoes hiding even when a test ends before its own restore, which would otherwise make
        // the method look missing in later tests.
        JniHelper::restoreHidden();
        engine::Director::getInstance()->reset();
    }
};

TEST_F(AppActivityBridge, WrappersPassTheirArgumentsInTheJavaOrder) {
    // record is the call as the Java side notes it: class, method, then the arguments joined by
    // commas. An empty string leaves nothing between them, so onEvent_failLevel(31, 5, "", "") is
    // noted as (31,5,,).
    struct Row {
        std::function<void()> call;
        std::string record;
    };
    // Some wrappers change more than the language. setGroup1_10 calls a method with another name,
    // and createSaveMp4 and createShareMp4 pass on the folder, the name and the count in a new
    // order, while 640, 960 and the final float do not appear in the record.
    const std::vector<Row> rows = {
        {[] { NativeUtils::onEvent_startLevel(31, 4, ""); }, "NativeUtils.onEvent_startLevel(31,4,)"},
        {[] { NativeUtils::onEvent_failLevel(31, 5, "", ""); }, "NativeUtils.onEvent_failLevel(31,5,,)"},
        {[] { NativeUtils::onEvent_finishLevel(2, 6, "t"); }, "NativeUtils.onEvent_finishLevel(2,6,t)"},
        {[] { setGroup1_10(7); }, "NativeUtils.return_setGroup1_10(7)"},
        {[] { ShowHighScore(1200, "board_1"); }, "NativeUtils.showHighScore(1200,board_1)"},
        {[] { ShowShare("share me"); }, "NativeUtils.ShowShare(share me)"},
        {[] { showEvaluateDialogForDefault(); }, "NativeUtils.showEvaluateDialogForDefault()"},
        {[] { goMoreApp("more"); }, "NativeUtils.goMoreApp(more)"},
        {[] { isAppInstalled("com.x"); }, "NativeUtils.isAppInstalled(com.x)"},
        {[] { goToAppStore("com.y"); }, "NativeUtils.goToAppStore(com.y)"},
        {[] { putInt("prefs", "count", -2); }, "AppActivity.putIntForKey(prefs,count,-2)"},
        {[] { putString("prefs", "name", "v"); }, "AppActivity.putStringForKey(prefs,name,v)"},
        {[] { getInt("prefs", "count"); }, "AppActivity.getIntForKey(prefs,count)"},
        {[] { getString("prefs", "name"); }, "AppActivity.getStringForKey(prefs,name)"},
        {[] { sendGpCustomEvent("ev", 3); }, "NativeUtils.sendGpCustomEvent(ev,3)"},
        {[] { setScreenKeepOn(); }, "NativeUtils.setScreenKeepOn()"},
        {[] { createSaveImg("/w/", "a.png"); }, "NativeUtils.createSaveImg(/w/,a.png)"},
        {[] { createShareImg("/w/", "b.png"); }, "NativeUtils.createShareImg(/w/,b.png)"},
        {[] { createSaveMp4(640, 960, "frame", 99, "/w/", 0.5f); },
         "NativeUtils.createSaveMp4(/w/,frame,99)"},
        {[] { createShareMp4(640, 960, "frame", 12, "/v/", 1.f); },
         "NativeUtils.createShareMp4(/v/,frame,12)"},
        {[] { getABTestManual(); }, "AppActivity.getABTestManual()"},
        {[] { beOfferWallPlayer(); }, "AppActivity.beOfferWallPlayer()"},
    };
    for (const auto& row : rows) {
        row.call();
        // The part before the bracket is the key for lastCall: "NativeUtils.goMoreApp(more)" is
        // looked up as NativeUtils.goMoreApp. A record without a bracket would be used whole as
        // the key.
        EXPECT_EQ(lastCall(row.record.substr(0, row.record.find('('))), row.record);
    }
}

TEST_F(AppActivityBridge, ResultsAndTheDefaultsOfMissingMethods) {
    setAnswer("NativeUtils.getCurVersion", "2.3.1");
    setAnswer("NativeUtils.getSdkChannel", "store");
    setAnswer("NativeUtils.getInstallationUUID", "uuid-1");
    setAnswer("NativeUtils.getDeviceMemory", "3072");
    setAnswer("NativeUtils.getPackNameStr", "com.pkg.name");
    // The suffix .k ties the answer to the argument "k"; the call with "unknown" further down gets
    // an empty text instead.
    setAnswer("NativeUtils.GetUMConfig.k", "server");
    setAnswer("NativeUtils.isAppInstalled", "com.x");
    setAnswer("AppActivity.getABTestManual", "4");
    // The two stored values need no setAnswer: the Java side keeps them, and getInt and getString
    // read them back below.
    putInt("p", "n", 17);
    putString("p", "s", "text");
    // read turns each result into text, so one table can hold strings, numbers and flags. present
    // is expected while the Java method exists, missing once it is hidden.
    struct Row {
        const char* cls;
        const char* method;
        std::function<std::string()> read;
        std::string present, missing;
    };
    const char* N = "NativeUtils";
    const char* A = "AppActivity";
    // A missing method gives -1 for the numbers, 0 for the two flags and an empty text for most
    // strings, while GetConfig gives back the caller's fallback. beOfferWallPlayer reads 0 either
    // way, so its row relies on the call count to show that Java was not reached.
    const std::vector<Row> rows = {
        {N, "getCurVersion", [] { return getCurVersion(); }, "2.3.1", ""},
        {N, "getSdkChannel", [] { return getChannel(); }, "store", ""},
        {N, "getInstallationUUID", [] { return getOpenUUid(); }, "uuid-1", ""},
        {N, "getPackNameStr", [] { return getAppIdOrPackageName(); }, "com.pkg.name", ""},
        {N, "getDeviceMemory", [] { return std::to_string(getDeviceMemory()); }, "3072", "-1"},
        {N, "GetUMConfig", [] { return GetConfig("k", "fallback"); }, "server", "fallback"},
        {N, "isAppInstalled", [] { return std::to_string(isAppInstalled("com.x")); }, "1", "0"},
        {A, "getIntForKey", [] { return std::to_string(getInt("p", "n")); }, "17", "-1"},
        {A, "getStringForKey", [] { return getString("p", "s"); }, "text", ""},
        {A, "getABTestManual", [] { return std::to_string(getABTestManual()); }, "4", "-1"},
        {A, "beOfferWallPlayer", [] { return std::to_string(beOfferWallPlayer()); }, "0", "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        EXPECT_EQ(row.read(), row.present);
        const std::string cls = std::string(GAME_ACTIVITY_PACKAGE) + "/" + row.cls;
        JniHelper::hideStaticMethod(cls, row.method);
        // Taken after the first read, which did reach Java, so that an unchanged count proves the
        // second read did not.
        const int calls = countCalls(std::string(row.cls) + "." + row.method);
        EXPECT_EQ(row.read(), row.missing);
        EXPECT_EQ(countCalls(std::string(row.cls) + "." + row.method), calls);
        // Has to happen before the loop ends, since the GetConfig check below needs its method
        // back.
        JniHelper::restoreHidden();
    }
    // A GetConfig whose method exists returns what it gives, even an empty text.
    EXPECT_EQ(GetConfig("unknown", "fallback"), "");
    EXPECT_EQ(getSafeAeraTopPercent(), 0.f);
    // Gives no result to compare; the test only requires that the call returns.
    shakeDevice(300);
}

TEST_F(AppActivityBridge, NotificationsBecomeCustomEventsOnTheEngineThread) {
    // A global that would carry entries over from earlier notifications and upset the counts
    // below.
    g_notifyEventsMap.clear();
    std::vector<json11::Json> heard;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "channelCatched", [&](engine::EventCustom* event) {
            // Copies the value out of the event, so heard does not depend on how long the event
            // keeps its data.
            heard.push_back(*static_cast<json11::Json*>(event->getUserData()));
        });
    engine::LogCapture capture;
    JniHelper::callStaticVoidMethod("gamehost/JavaThreadCalls", "cppNotiFun", "channelCatched",
                                    "{\"channel\":\"store\"}");
    // Text that does not parse is still delivered, with a null value, so a listener must be ready
    // for one.
    JniHelper::callStaticVoidMethod("gamehost/JavaThreadCalls", "cppNotiFun", "channelCatched", "not json");
    JniHelper::callStaticVoidMethod("gamehost/JavaThreadCalls", "cppNotiFun", "nobodyListens", "[1]");
    // Nothing may arrive during the Java calls themselves: listeners run within sdk_test::frame().
    EXPECT_TRUE(heard.empty());
    sdk_test::frame();

    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0]["channel"].string_value(), "store");
    EXPECT_TRUE(heard[1].is_null());
    ASSERT_EQ(g_notifyEventsMap["channelCatched"].size(), 2u);
    EXPECT_EQ(g_notifyEventsMap["channelCatched"][0], heard[0]);
    // The map records notifications by name even if no listener is registered for them.
    EXPECT_EQ(g_notifyEventsMap["nobodyListens"], std::vector<json11::Json>{json11::Json::array{1}});
    int named = 0;
    for (const auto& record : capture.records()) {
        // Counts only debug lines with this tag whose whole text is the event's name, hence two
        // and not three.
        if (record.android && record.tag == "CPPNotiFun" && record.priority == engine::ANDROID_LOG_DEBUG &&
            record.text == "channelCatched")
            ++named;
    }
    EXPECT_EQ(named, 2);
}

TEST(SharedConstants, AreBuiltOnce) {
    initBaseDefTolv();
    ASSERT_NE(g_const, nullptr);
    // Code may hold on to this pointer, so a second initBaseDefTolv() has to keep the same object
    // and not build another.
    const CGConst* first = g_const;
    EXPECT_FLOAT_EQ(g_const->guideStartDelay, 1.f / 58.f);
    EXPECT_EQ(g_const->eventEnterBackground, "appEnterBackground");
    EXPECT_EQ(g_const->eventEnterForeground, "appEnterForeground");
    EXPECT_EQ(g_const->eventTodayRankGot, "todayRankGot");
    EXPECT_EQ(g_const->rankUrlHead + g_const->rankUrlTail, "");
    initBaseDefTolv();
    EXPECT_EQ(g_const, first);
}

}  // namespace
