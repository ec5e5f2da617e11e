/*
 * Tests the bridge between C++ and Java in both directions. Outgoing calls go through
 * QuorvelPlatform to static Java methods, and the Java side records each call and gives answers
 * that a test can set. Incoming calls start on Java threads and enter through native functions,
 * which hand them to the functions installed in QuorvelPlatformReceivers or to the engine's event
 * dispatcher. Messages that come in this way are queued until the next frame, while yes-or-no
 * questions are answered at once. Receivers, Java side and director are shared by the whole
 * process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"
#include "engine/platform/GLView.h"
#include "sdk/platform/QuorvelFile.h"
#include "sdk/platform/QuorvelPlatform.h"

using engine::JniHelper;
using sdk_test::countCalls;
using sdk_test::lastCall;
using sdk_test::setAnswer;

namespace {

// The Java class behind QuorvelPlatform. The missing-method test uses this name both to hide its
// methods and to find them in the error log.
const char* const kPlatform = "a/a/a/platform";
// Java helper whose static methods call the native entry points from Java threads, as the app
// would.
const char* const kCalls = "gamehost/JavaThreadCalls";

QuorvelPlatform* platform() {
    return QuorvelPlatform::getInstance();
}

class QuorvelPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sdk_test::startJvm()) GTEST_SKIP() << "no JVM";
        engine::Director::getInstance()->reset();
        sdk_test::resetJavaSide();
        // The receivers are one shared object, so functions installed by an earlier test would
        // otherwise still be called in this one.
        QuorvelPlatformReceivers::get() = QuorvelPlatformReceivers();
    }
    void TearDown() override {
        // Installed receivers refer to local variables of the test body, which are gone by now.
        // Dropping them first means that no later step of the teardown can call one.
        QuorvelPlatformReceivers::get() = QuorvelPlatformReceivers();
        sdk_test::resetJavaSide();
        engine::Director::getInstance()->reset();
    }
};

TEST_F(QuorvelPlatformTest, EveryCallReachesItsJavaMethod) {
    struct Row {
        std::function<void()> call;
        std::string record;
    };
    // Each call is paired with the record the Java side must show, written as name and arguments
    // without spaces. Several Java names differ from the C++ ones, such as EventUserDay1Login for
    // UserDay1Login. The float arguments 0.25 and 1.5 are exact in binary, so their text has no
    // rounding in it.
    const std::vector<Row> rows = {
        {[] { platform()->setIntForKey("k", -5); }, "platform.setIntForKey(k,-5)"},
        {[] { platform()->getIntForKey("k", 7); }, "platform.getIntForKey(k,7)"},
        {[] { platform()->setBoolForKey("b", true); }, "platform.setBoolForKey(b,true)"},
        {[] { platform()->getBoolForKey("b"); }, "platform.getBoolForKey(b)"},
        {[] { platform()->setStringForKey("s", "v w"); }, "platform.setStringForKey(s,v w)"},
        {[] { platform()->getStringForKey("s"); }, "platform.getStringForKey(s)"},
        {[] { platform()->setLongForKey("l", -9); }, "platform.setLongForKey(l,-9)"},
        {[] { platform()->getLongForKey("l", 3); }, "platform.getLongForKey(l,3)"},
        {[] { platform()->getLongForKey("l"); }, "platform.getLongForKey(l)"},
        {[] { platform()->getAppVersion(); }, "platform.getAppVersion()"},
        {[] { platform()->getPackageName(); }, "platform.getPackageName()"},
        {[] { platform()->isNetworkAvailable(); }, "platform.isNetworkAvailable()"},
        {[] { platform()->getAndroidVersion(); }, "platform.getAndroidVersion()"},
        {[] { platform()->getAndroidAPIVersion(); }, "platform.getAndroidAPIVersion()"},
        {[] { platform()->getDeviceResolution(); }, "platform.getDeviceResolution()"},
        {[] { platform()->getDeviceName(); }, "platform.getDeviceName()"},
        {[] { platform()->getCountryCode(); }, "platform.getCountryCode()"},
        {[] { platform()->getDeviceCountryCode(); }, "platform.getDeviceCountryCode()"},
        {[] { platform()->getScreenOrientation(); }, "platform.getScreenOrientation()"},
        {[] { platform()->getTotalMemory(); }, "platform.getTotalMemory()"},
        {[] { platform()->getLocalTimeZoneHour(); }, "platform.getLocalTimeZoneHour()"},
        {[] { platform()->getLocalSharedDeviceId(); }, "platform.getLocalSharedDeviceId()"},
        {[] { platform()->isInstalledApp("com.x"); }, "platform.isInstalledApp(com.x)"},
        {[] { platform()->requestDeviceId(); }, "platform.requestDeviceId()"},
        {[] { platform()->getSubChannel(); }, "platform.getSubChannel()"},
        {[] { platform()->getUserChannel(); }, "platform.getUserChannel()"},
        {[] { platform()->getUserSubChannel(); }, "platform.getUserSubChannel()"},
        {[] { platform()->getGoogleS2SAgent(); }, "platform.getGoogleS2SAgent()"},
        {[] { platform()->showMarketForQuorvel("com.p"); }, "platform.showMarketForQuorvel(com.p)"},
        {[] { platform()->showMarket("com.q"); }, "platform.showMarket(com.q)"},
        {[] { platform()->showUpdateGameDialog("com.r"); }, "platform.showUpdateGameDialog(com.r)"},
        {[] { platform()->forceUpdateGame("now"); }, "platform.forceUpdateGame(now)"},
        {[] { platform()->setLogMode(true); }, "platform.setLogMode(true)"},
        {[] { platform()->setMultipleTouchEnabled(false); }, "platform.setMultipleTouchEnabled(false)"},
        {[] { platform()->setGameLaunchFinished(); }, "platform.setGameLaunchFinished()"},
        {[] { platform()->setCanShowAdRovo(); }, "platform.setCanShowAdRovo()"},
        {[] { platform()->setLoadingFinished(); }, "platform.setLoadingFinished()"},
        {[] { platform()->SendGoogleAnalyticsEventLog(12, "{\"a\":1}"); },
         "platform.SendGoogleAnalyticsEventLog(12,{\"a\":1})"},
        {[] { platform()->SetGoogleAnalyticsUserID("uid"); }, "platform.SetGoogleAnalyticsUserID(uid)"},
        {[] { platform()->UserAdWorthEventAllIn1(3, 0.25f); },
         "platform.EventUserAdWorthEventAllIn1(3,0.25)"},
        {[] { platform()->UserAdWorthChanged(1.5f); }, "platform.EventUserAdWorthChanged(1.5)"},
        {[] { platform()->UserAdWorthLogCustomerEvent("n", "v"); },
         "platform.EventUserAdWorthLogCustomerEvent(n,v)"},
        {[] { platform()->setReturnUserGroup(24); }, "platform.setReturnUserGroup(24)"},
        {[] { platform()->UserDay0Mins20(); }, "platform.EventUserDay0Mins20()"},
        {[] { platform()->UserDay0Mins40(); }, "platform.EventUserDay0Mins40()"},
        {[] { platform()->UserDay0Mins60(); }, "platform.EventUserDay0Mins60()"},
        {[] { platform()->UserDay1Login(); }, "platform.EventUserDay1Login()"},
        {[] { platform()->UserDay1Mins120(); }, "platform.EventUserDay1Mins120()"},
        {[] { platform()->UserEvery10Mins(); }, "platform.EventUserEvery10Mins()"},
        {[] { platform()->UserAdWorthGet0005(); }, "platform.EventUserAdWorthGet0005()"},
        {[] { platform()->UserAdWorthTest11111(); }, "platform.sendEventUserAdWorthTest11111()"},
        {[] { platform()->UserAdWorthTest22222(); }, "platform.sendEventUserAdWorthTest22222()"},
        {[] { platform()->UserAdWorthTest33333(); }, "platform.sendEventUserAdWorthTest33333()"},
        {[] { platform()->UserAdWorthTest44444(); }, "platform.sendEventUserAdWorthTest44444()"},
        {[] { platform()->UserAdWorthTest55555(); }, "platform.sendEventUserAdWorthTest55555()"},
    };
    for (const auto& row : rows) {
        row.call();
        // Cuts the record at the bracket to get the method name: "platform.getIntForKey(k,7)"
        // gives "platform.getIntForKey". The check follows each call directly because the two
        // forms of getLongForKey share a name and lastCall returns just the latest.
        const std::string name = row.record.substr(0, row.record.find('('));
        EXPECT_EQ(lastCall(name), row.record);
    }
}

TEST_F(QuorvelPlatformTest, ResultsComeBackFromTheJavaSide) {
    // Answers are set as text and converted by the Java side to the type of the method. For
    // isInstalledApp the text is a comma-separated list of installed packages.
    setAnswer("platform.getAppVersion", "42");
    setAnswer("platform.getCountryCode", "DE");
    // A character of three UTF-8 bytes, to show that text crosses the bridge unchanged.
    setAnswer("platform.getLocalSharedDeviceId", "shared-\xE4\xB8\xAD");
    setAnswer("platform.isNetworkAvailable", "false");
    setAnswer("platform.isInstalledApp", "com.one,com.two");
    EXPECT_EQ(platform()->getAppVersion(), 42);
    EXPECT_EQ(platform()->getCountryCode(), "DE");
    EXPECT_EQ(platform()->getLocalSharedDeviceId(), "shared-\xE4\xB8\xAD");
    EXPECT_FALSE(platform()->isNetworkAvailable());
    EXPECT_TRUE(platform()->isInstalledApp("com.two"));
    EXPECT_FALSE(platform()->isInstalledApp("com.three"));
    EXPECT_EQ(platform()->getIOSBundleId(), platform()->getPackageName());
    EXPECT_EQ(platform()->iosURLEncode("a b&c/d"), "a b&c/d");
    EXPECT_EQ(platform()->getIOSOpenUUID(), "");
    EXPECT_EQ(platform()->getIOSDateForKey("ReturnServerLoginDate2"), 0);
}

TEST_F(QuorvelPlatformTest, KeyStoreDefaultsRoundTripsAndRestarts) {
    // A key that was never written returns the default given by the caller. The getters without
    // such an argument return false or an empty string.
    EXPECT_EQ(platform()->getIntForKey("never", 7), 7);
    EXPECT_FALSE(platform()->getBoolForKey("never"));
    EXPECT_EQ(platform()->getStringForKey("never"), "");
    EXPECT_EQ(platform()->getLongForKey("never", -1), -1);

    // Over 20000 characters long and with a letter beyond ASCII, so a fixed buffer or a wrong text
    // conversion would damage it.
    const std::string document = "{\"list\":[" + std::string(20000, '7') + "],\"t\":\"caf\xC3\xA9\"}";
    platform()->setIntForKey("i", -123);
    platform()->setBoolForKey("b", true);
    platform()->setStringForKey("s", document);
    // The lowest 32-bit value, written as a subtraction because 2147483648 by itself does not fit
    // into an int.
    platform()->setLongForKey("l", -2147483647 - 1);
    sdk_test::restartJavaSide();
    EXPECT_EQ(platform()->getIntForKey("i", 0), -123);
    EXPECT_TRUE(platform()->getBoolForKey("b"));
    EXPECT_EQ(platform()->getStringForKey("s"), document);
    EXPECT_EQ(platform()->getLongForKey("l", 0), -2147483647 - 1);
    // The form without a default returns a 64-bit value and must keep the sign of the stored
    // number.
    EXPECT_EQ(platform()->getLongForKey("l"), int64_t{-2147483647 - 1});
}

// When the Java method is missing, the caller's own default is not used: getIntForKey("k", 7)
// gives 0 and not 7. Some calls also write an error to the log while others stay silent, and the
// table fixes which does what.
TEST_F(QuorvelPlatformTest, AMissingMethodGivesItsDefaultAndReportingOnesSaySo) {
    struct Row {
        const char* method;
        std::function<bool()> givesDefault;
        bool reporting;
        const char* signature;
    };
    // A void call has nothing to compare, so the comma expression just returns true and the row
    // checks that the call comes back. The signature is part of the log text searched for below,
    // also in rows where that text must not appear.
    const std::vector<Row> rows = {
        {"getIntForKey", [] { return platform()->getIntForKey("k", 7) == 0; }, true,
         "(Ljava/lang/String;I)I"},
        {"getBoolForKey", [] { return !platform()->getBoolForKey("k"); }, true, "(Ljava/lang/String;)Z"},
        {"getStringForKey", [] { return platform()->getStringForKey("k").empty(); }, false,
         "(Ljava/lang/String;)Ljava/lang/String;"},
        {"getLongForKey",
         [] { return platform()->getLongForKey("k", 5) == 0 && platform()->getLongForKey("k") == 0; }, false,
         "(Ljava/lang/String;I)I"},
        {"getAppVersion", [] { return platform()->getAppVersion() == 0; }, true, "()I"},
        {"getPackageName", [] { return platform()->getPackageName().empty(); }, false,
         "()Ljava/lang/String;"},
        {"isNetworkAvailable", [] { return !platform()->isNetworkAvailable(); }, true, "()Z"},
        {"getDeviceCountryCode", [] { return platform()->getDeviceCountryCode().empty(); }, true,
         "()Ljava/lang/String;"},
        {"isInstalledApp", [] { return !platform()->isInstalledApp("com.x"); }, false,
         "(Ljava/lang/String;)Z"},
        {"setGameLaunchFinished", [] { return (platform()->setGameLaunchFinished(), true); }, true, "()V"},
        {"setCanShowAdRovo", [] { return (platform()->setCanShowAdRovo(), true); }, false, "()V"},
    };
    // These answers and stored values differ from the expected defaults. A call that still reached
    // Java would return 42, 9, true or "v" and fail the check.
    setAnswer("platform.getAppVersion", "42");
    setAnswer("platform.isInstalledApp", "com.x");
    platform()->setIntForKey("k", 9);
    platform()->setBoolForKey("k", true);
    platform()->setStringForKey("k", "v");
    platform()->setLongForKey("k", 9);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        // Hiding goes by name, so both forms of getLongForKey disappear together.
        JniHelper::hideStaticMethod(kPlatform, row.method);
        // Created anew for each row, so an error logged for an earlier method cannot count for
        // this one.
        engine::LogCapture capture;
        EXPECT_TRUE(row.givesDefault());
        EXPECT_EQ(countCalls(std::string("platform.") + row.method), 0);
        const std::string named = std::string(kPlatform) + "." + row.method + " " + row.signature;
        bool reported = false;
        for (const auto& record : capture.records()) {
            if (record.priority == engine::ANDROID_LOG_ERROR && record.text.find(named) != std::string::npos)
                reported = true;
        }
        EXPECT_EQ(reported, row.reporting);
        // The next row needs the other methods back. The checks in this loop do not stop the test,
        // so this line is reached after a failed row too.
        JniHelper::restoreHidden();
    }
}

TEST_F(QuorvelPlatformTest, RetentionForwardersReachTheirReceivers) {
    std::vector<std::string> heard;
    auto& receivers = QuorvelPlatformReceivers::get();
    receivers.setIntSpare = [&](int i, int v) {
        heard.push_back("spare " + std::to_string(i) + "=" + std::to_string(v));
    };
    receivers.resetSendDay = [&] { heard.push_back("reset"); };
    receivers.handSendRequest = [&] { heard.push_back("send"); };
    receivers.setLevelType = [&](int t) { heard.push_back("type " + std::to_string(t)); };
    platform()->setReturnIntSpareListForIndex(2, 40);
    // A send by hand first resets the send day and then sends, so this one call accounts for both
    // "reset" and "send" in the list below.
    platform()->handSendReturnRequest();
    platform()->setReturnLevelType(31);
    platform()->resetReturnSendDay();
    EXPECT_EQ(heard, (std::vector<std::string>{"spare 2=40", "reset", "send", "type 31", "reset"}));
    // receivers is a reference to the shared object, so this assignment removes the installed
    // functions for the whole process.
    receivers = QuorvelPlatformReceivers();
    platform()->handSendReturnRequest();  // nothing installed: nothing happens
}

// --- Native entry points, called from Java threads ----------------------------------------------

TEST_F(QuorvelPlatformTest, DeviceIdQuestionFollowsTheStoredId) {
    EXPECT_FALSE(JniHelper::callStaticBooleanMethod(kCalls, "isHasDeviceId"));
    QuorvelFile::getInstance()->setDeviceId("dev-1");
    EXPECT_TRUE(JniHelper::callStaticBooleanMethod(kCalls, "isHasDeviceId"));
    // The restart drops the cached id, so the answer that follows has to come from the store.
    sdk_test::restartJavaSide();
    EXPECT_TRUE(JniHelper::callStaticBooleanMethod(kCalls, "isHasDeviceId"));
}

TEST_F(QuorvelPlatformTest, MessagesReachTheEngineThreadOnlyWhileTheViewExists) {
    // The test's thread acts as the engine thread, because it is the one that calls frame().
    const std::thread::id engineThread = std::this_thread::get_id();
    std::vector<std::string> heard;
    bool onEngineThread = true;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "resetSendDay", [&](engine::EventCustom* event) {
            onEngineThread = onEngineThread && std::this_thread::get_id() == engineThread;
            // The event carries a pointer to a std::string, so the listener has to cast to exactly
            // that type. It copies the text instead of keeping the pointer.
            heard.push_back(*static_cast<std::string*>(event->getUserData()));
        });
    // Without a view the message is dropped and not queued: it does not turn up later either, once
    // the view exists and frames run.
    JniHelper::callStaticVoidMethod(kCalls, "sendMessage2Cpp", "resetSendDay", "before the view");
    sdk_test::frame();
    EXPECT_TRUE(heard.empty());

    engine::Director::getInstance()->setOpenGLView(engine::GLView::create("My Game"));
    JniHelper::callStaticVoidMethod(kCalls, "sendMessage2Cpp", "resetSendDay", "caf\xC3\xA9");
    // Nothing listens for this name, so the message must leave no trace in the list.
    JniHelper::callStaticVoidMethod(kCalls, "sendMessage2Cpp", "otherName", "ignored");
    EXPECT_TRUE(heard.empty());  // handed over, not run on the Java thread
    sdk_test::frame();
    EXPECT_EQ(heard, std::vector<std::string>{"caf\xC3\xA9"});
    EXPECT_TRUE(onEngineThread);
}

TEST_F(QuorvelPlatformTest, DeliveredDeviceIdReachesEveryReceiverInOrder) {
    std::vector<std::string> heard;
    auto& receivers = QuorvelPlatformReceivers::get();
    for (const char* name : {"interstitials", "icon", "list"}) {
        // name is captured by value because the loop variable changes with every round, while
        // heard outlives the receivers' calls in this test and can be taken by reference.
        receivers.deviceIdReceivers.push_back([&heard, name](const std::string& id) {
            heard.push_back(std::string(name) + ":" + id);
            // The receiver decides whether an id is stored. This check is why the empty id sent
            // further down does not erase device-77.
            if (!id.empty()) QuorvelFile::getInstance()->setDeviceId(id);
        });
    }
    setAnswer("platform.deviceId", "device-77");
    platform()->requestDeviceId();
    // Runs the answer to the request above and returns how many were waiting. The receivers are
    // not called yet, as that happens in the next frame.
    EXPECT_EQ(JniHelper::callStaticIntMethod("gamehost/Host", "deliverPending"), 1);
    EXPECT_TRUE(heard.empty());
    sdk_test::frame();
    EXPECT_EQ(heard,
              (std::vector<std::string>{"interstitials:device-77", "icon:device-77", "list:device-77"}));
    EXPECT_EQ(QuorvelFile::getInstance()->getDeviceId(), "device-77");

    heard.clear();
    // This entry point delivers a device id to the same list of receivers. An empty id is passed
    // on to each of them too, and is not filtered out on the way.
    JniHelper::callStaticVoidMethod(kCalls, "requestInterstitialAdMapCallback", "");
    sdk_test::frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"interstitials:", "icon:", "list:"}));
    EXPECT_EQ(QuorvelFile::getInstance()->getDeviceId(), "device-77");
}

TEST_F(QuorvelPlatformTest, InterstitialCallbackAndQuestionReachTheirReceivers) {
    JniHelper::callStaticVoidMethod(kCalls, "interstitialAdCallback", "dropped");  // no receiver yet
    EXPECT_FALSE(JniHelper::callStaticBooleanMethod(kCalls, "isHasInterstitialAd", "A1"));
    // Lets the queued callback run while no receiver is installed. Without this frame it could
    // still be waiting when the receiver is set below, and "dropped" would be heard.
    sdk_test::frame();

    std::vector<std::string> heard;
    auto& receivers = QuorvelPlatformReceivers::get();
    receivers.interstitialAdCallback = [&](const std::string& text) { heard.push_back(text); };
    // The question needs its answer within the Java call, so this function runs without a frame in
    // between, unlike the callback above. With no function installed the answer is false.
    receivers.hasInterstitialAd = [](const std::string& key) { return key == "A1"; };
    JniHelper::callStaticVoidMethod(kCalls, "interstitialAdCallback", "{\"closed\":1}");
    EXPECT_TRUE(heard.empty());
    sdk_test::frame();
    EXPECT_EQ(heard, std::vector<std::string>{"{\"closed\":1}"});
    EXPECT_TRUE(JniHelper::callStaticBooleanMethod(kCalls, "isHasInterstitialAd", "A1"));
    EXPECT_FALSE(JniHelper::callStaticBooleanMethod(kCalls, "isHasInterstitialAd", "B2"));
}

}  // namespace
