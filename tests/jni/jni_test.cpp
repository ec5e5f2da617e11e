/*
 * Runs JniHelper against a real JVM living inside the test process. The first test needs the JVM
 * to be absent, and after that the JniTest suite starts one and keeps it for all its tests. Tests
 * call static Java methods through the helper, steer the Java side with setAnswer, and read back
 * what it recorded through lastCall and countCalls. They cover signature lookup, argument and text
 * conversion, the persistent key store, missing methods, threads and queued replies. Java state
 * outlives a test, so SetUp clears it before each one.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/EventCustom.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/jni/JniHelper.h"

using engine::JniHelper;
using engine::JniMethodInfo;

namespace {

// Class names use the slash form that JNI lookups take, not the dotted form of Java source.
const char* const kHost = "gamehost/Host";
const char* const kPlatform = "a/a/a/platform";
const char* const kAdUtils = "com/facebook/appevents/a/AdUtils";
const char* const kAdJniHelper = "com/facebook/appevents/a/AdJniHelper";
const char* const kAdSourceUtils = "com/facebook/appevents/b/AdSourceUtils";
// GAME_ACTIVITY_PACKAGE is slash-separated too. These two constants are std::string because they
// are joined when the program starts.
const std::string kNativeUtils = std::string(GAME_ACTIVITY_PACKAGE) + "/NativeUtils";
const std::string kAppActivity = std::string(GAME_ACTIVITY_PACKAGE) + "/AppActivity";

// The type descriptor of java.lang.String, including the leading L and closing semicolon that JNI
// requires.
const char* const S = "Ljava/lang/String;";

// Builds a JNI signature from a shorthand in which S means a string, so sig("SI", "I") gives
// "(Ljava/lang/String;I)I". Other characters are copied as they are.
std::string sig(const std::string& args, const std::string& result) {
    std::string out = "(";
    // S is also JNI's own code for a short, so this shorthand cannot express a short parameter,
    // nor a class descriptor with a capital S in its name.
    for (char c : args) out += c == 'S' ? std::string(S) : std::string(1, c);
    // The result is compared as a whole, so "S" is expanded while "V", "I" or "Z" pass through.
    return out + ")" + (result == "S" ? std::string(S) : result);
}

// Fails the same way whether no JVM runs or the method is missing.
std::string missingLine(const std::string& cls, const std::string& method, const std::string& signature) {
    // Has to match the helper's log text character for character, including the dot before the
    // method and the single space before the signature.
    return "Failed to find static method id of " + cls + "." + method + " " + signature;
}

// Runs first: the JVM starts in the fixture below.
TEST(JniWithoutJvm, EveryLookupFailsTheSameWayAndNothingIsLoggedAsAnError) {
    // With shuffled or repeated runs the fixture may already have started the JVM. The state this
    // test needs is then gone for good, so it skips instead of failing.
    if (JniHelper::getJavaVM()) GTEST_SKIP() << "a JVM already runs in this process";
    engine::LogCapture capture;
    JniMethodInfo info;
    EXPECT_EQ(JniHelper::getEnv(), nullptr);
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, kPlatform, "getAppVersion", "()I"));
    // A failed lookup must leave both ids null, since callers use classID to decide whether there
    // is a reference to release.
    EXPECT_EQ(info.classID, nullptr);
    EXPECT_EQ(info.methodID, nullptr);
    // The 7 is an argument meant for the Java method, not a fallback of the helper. When the call
    // cannot be made the result is 0, and likewise false or an empty string for the other kinds.
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getIntForKey", "k", 7), 0);
    EXPECT_FALSE(JniHelper::callStaticBooleanMethod(kPlatform, "getBoolForKey", "k"));
    EXPECT_EQ(JniHelper::callStaticStringMethod(kPlatform, "getPackageName"), "");
    EXPECT_FALSE(JniHelper::callStaticVoidMethod(kPlatform, "setGameLaunchFinished"));
    EXPECT_EQ(JniHelper::jstring2string(nullptr), "");
    // The signature in the log was derived from the C++ arguments: a char pointer and an int with
    // an int result give the same text as sig("SI", "I").
    EXPECT_TRUE(capture.contains(missingLine(kPlatform, "getIntForKey", sig("SI", "I"))));
    // A missing method is an expected condition, so each captured record must stay below error
    // priority.
    for (const auto& record : capture.records())
        EXPECT_LT(record.priority, engine::ANDROID_LOG_ERROR) << record.text;
}

// Shares one JVM and one writable directory across the suite, while SetUp returns the engine and
// the Java classes to a known state for each test.
class JniTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/jni_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        s_dir = pattern;
        engine::HostJvmConfig config;
        config.writableDir = s_dir;
        // Makes the JVM check the arguments and state of JNI calls, so misuse shows up here
        // instead of corrupting memory silently.
        config.options = {"-Xcheck:jni"};
        ASSERT_TRUE(JniHelper::startHostJvm(config));
    }

    // Only the directory goes away. The JVM is not stopped here, so tests that run later in the
    // same process still find it.
    static void TearDownTestSuite() { std::filesystem::remove_all(s_dir); }

    void SetUp() override {
        // Without an environment the reset calls below would merely return false, and the test
        // would go on with stale state.
        ASSERT_NE(JniHelper::getEnv(), nullptr);
        engine::Director::getInstance()->reset();
        // Must come before the Java calls below: a class or method still hidden would make the
        // matching reset be skipped without any failure.
        JniHelper::restoreHidden();
        JniHelper::callStaticVoidMethod(kHost, "reset");
        // The key store is written to disk and would otherwise carry values such as "count" or "k"
        // from one test into the next.
        JniHelper::callStaticVoidMethod(kPlatform, "clearKeyStore");
        JniHelper::callStaticVoidMethod(kAdUtils, "reset");
    }

    // Runs even when an ASSERT leaves a test early, so hidden names do not leak out of it.
    void TearDown() override { JniHelper::restoreHidden(); }

    // Gives the latest recorded call of a method as text. The name is the short class name plus
    // the method, and arguments are joined by commas without quotes, as in
    // "platform.setLogMode(true)".
    static std::string lastCall(const std::string& name) {
        return JniHelper::callStaticStringMethod(kHost, "lastCall", name);
    }
    // Counts the calls that actually reached Java, which tells a skipped call from one that ran
    // and returned a default.
    static int countCalls(const std::string& name) {
        return JniHelper::callStaticIntMethod(kHost, "countCalls", name);
    }
    // Sets what a Java method will reply. The value is text even for numeric methods: "42" comes
    // back from getAppVersion as the int 42.
    static void setAnswer(const std::string& name, const std::string& value) {
        JniHelper::callStaticVoidMethod(kHost, "setAnswer", name, value);
    }

    // Static because SetUpTestSuite fills it before a fixture object exists. The persistence test
    // also uses it to find the key store file.
    static std::string s_dir;
};

std::string JniTest::s_dir;

// Looks up each method by its exact signature. A renamed or retyped Java method would otherwise
// only show as a call that quietly does nothing.
TEST_F(JniTest, EveryMethodOfTheBridgesExistsWithItsSignature) {
    struct Row {
        std::string cls;
        const char* method;
        std::string signature;
    };
    const std::string P = kPlatform, A = kAdUtils, H = kAdJniHelper, B = kAdSourceUtils, N = kNativeUtils,
                      X = kAppActivity;
    // JNI matches name and signature together, so each overload needs its own row. getLongForKey
    // appears once with a default and an int result, and once without a default and with a long
    // result.
    const std::vector<Row> rows = {
        // The platform class: key store, facts, pages, switches, sinks, natives.
        {P, "getIntForKey", sig("SI", "I")},
        {P, "setIntForKey", sig("SI", "V")},
        {P, "getBoolForKey", sig("S", "Z")},
        {P, "setBoolForKey", sig("SZ", "V")},
        {P, "getStringForKey", sig("S", "S")},
        {P, "setStringForKey", sig("SS", "V")},
        {P, "getLongForKey", sig("SI", "I")},
        {P, "setLongForKey", sig("SI", "V")},
        {P, "getLongForKey", sig("S", "J")},
        {P, "getAppVersion", "()I"},
        {P, "getPackageName", sig("", "S")},
        {P, "isNetworkAvailable", "()Z"},
        {P, "getAndroidVersion", sig("", "S")},
        {P, "getAndroidAPIVersion", "()I"},
        {P, "getDeviceResolution", sig("", "S")},
        {P, "getDeviceName", sig("", "S")},
        {P, "getCountryCode", sig("", "S")},
        {P, "getDeviceCountryCode", sig("", "S")},
        {P, "getScreenOrientation", sig("", "S")},
        {P, "getTotalMemory", "()I"},
        {P, "getLocalTimeZoneHour", "()I"},
        {P, "getLocalSharedDeviceId", sig("", "S")},
        {P, "isInstalledApp", sig("S", "Z")},
        {P, "requestDeviceId", "()V"},
        {P, "getSubChannel", sig("", "S")},
        {P, "getUserChannel", sig("", "S")},
        {P, "getUserSubChannel", sig("", "S")},
        {P, "getGoogleS2SAgent", sig("", "S")},
        {P, "showMarketForQuorvel", sig("S", "V")},
        {P, "showMarket", sig("S", "V")},
        {P, "showUpdateGameDialog", sig("S", "V")},
        {P, "forceUpdateGame", sig("S", "V")},
        {P, "setLogMode", "(Z)V"},
        {P, "setMultipleTouchEnabled", "(Z)V"},
        {P, "setGameLaunchFinished", "()V"},
        {P, "setCanShowAdRovo", "()V"},
        {P, "setLoadingFinished", "()V"},
        {P, "SendGoogleAnalyticsEventLog", sig("IS", "V")},
        {P, "SetGoogleAnalyticsUserID", sig("S", "V")},
        {P, "EventUserAdWorthEventAllIn1", "(IF)V"},
        {P, "EventUserAdWorthChanged", "(F)V"},
        {P, "EventUserAdWorthLogCustomerEvent", sig("SS", "V")},
        {P, "setReturnUserGroup", "(I)V"},
        {P, "EventUserDay0Mins20", "()V"},
        {P, "EventUserDay0Mins40", "()V"},
        {P, "EventUserDay0Mins60", "()V"},
        {P, "EventUserDay1Login", "()V"},
        {P, "EventUserDay1Mins120", "()V"},
        {P, "EventUserEvery10Mins", "()V"},
        {P, "EventUserAdWorthGet0005", "()V"},
        {P, "sendEventUserAdWorthTest11111", "()V"},
        {P, "sendEventUserAdWorthTest22222", "()V"},
        {P, "sendEventUserAdWorthTest33333", "()V"},
        {P, "sendEventUserAdWorthTest44444", "()V"},
        {P, "sendEventUserAdWorthTest55555", "()V"},
        {P, "nativeIsQuorvelHasDeviceId", "()Z"},
        {P, "nativeSendMessage2Cpp", sig("SS", "V")},
        {P, "nativeQuorvelRequesInterstitialAdMapCallback", sig("S", "V")},
        {P, "nativeQuorvelInterstitialAdCallback", sig("S", "V")},
        {P, "nativeIsHasQuorvelInterstitialAd", sig("S", "Z")},
        // The ad layer and its callbacks.
        {A, "init", sig("SSI", "V")},
        {A, "initPlatformAdpters", sig("IS", "V")},
        {A, "initPlatformAdpters", sig("ISS", "V")},
        {A, "preload", sig("S", "V")},
        {A, "isReady", sig("S", "Z")},
        {A, "show", sig("S", "V")},
        {A, "showBanner", sig("S", "V")},
        {A, "hideBanner", sig("S", "V")},
        {A, "showWithAlpha", sig("SF", "V")},
        {A, "nativeAdShow", sig("S", "V")},
        {A, "nativeAdClicked", sig("S", "V")},
        {A, "nativeAdClosed", sig("S", "V")},
        {A, "nativeAdChoiceClicked", sig("S", "V")},
        {A, "bidQueryPrice", sig("S", "V")},
        {A, "bidNotifyWin", sig("S", "V")},
        {A, "bidNotifyLoss", sig("S", "V")},
        {A, "preInit_vungle", sig("SS", "V")},
        {A, "getNativeAdContent", sig("S", "S")},
        {A, "getFacebookAdCacheDir", sig("", "S")},
        {H, "nativeOnPauseGameByAd", "()V"},
        {H, "nativeOnAdStartLoading", sig("S", "V")},
        {H, "nativeOnAdLoaded", sig("S", "V")},
        {H, "nativeOnAdLoadError", sig("SZS", "V")},
        {H, "nativeOnChangeLoadedState2Failed", sig("S", "V")},
        {H, "onSdkAdContinue", sig("S", "V")},
        {H, "nativeOnAdShow", sig("S", "V")},
        {H, "nativeOnAdClicked", sig("S", "V")},
        {H, "nativeOnAdClosed", sig("S", "V")},
        {H, "nativeOnVideoAdRewardGot", sig("S", "V")},
        {H, "nativeCallbackOnPriceReady", sig("SF", "V")},
        {H, "nativeCallbackOnFacebookGotEncryptCPM", sig("SS", "V")},
        // Attribution.
        {B, "requestGoogleReferrerBroadcast", "()V"},
        {B, "callFacebookApi", "()V"},
        {B, "callGoogleReferrerApi", "()V"},
        {B, "sendUserRetain", "()V"},
        {B, "requestServerDate", "()V"},
        {B, "nativeCallS2S", "()V"},
        {B, "nativeSendLog", "()V"},
        {B, "receiveGoogleReferrerApi", sig("S", "V")},
        {B, "receiveGoogleReferrerBroadcast", sig("S", "V")},
        {B, "receiveFacebookApi", sig("S", "V")},
        // The app's utility class and activity.
        {N, "onEvent_startLevel", sig("IIS", "V")},
        {N, "onEvent_failLevel", sig("IISS", "V")},
        {N, "onEvent_finishLevel", sig("IIS", "V")},
        {N, "onEvent", sig("S", "V")},
        {N, "return_setIntSpareListForIndex", "(II)V"},
        {N, "return_setGroup1_10", "(I)V"},
        {N, "showHighScore", sig("IS", "V")},
        {N, "ShowShare", sig("S", "V")},
        {N, "sendMail", sig("SSS", "V")},
        {N, "showEvaluateDialogForDefault", "()V"},
        {N, "getUmAppKey", sig("", "S")},
        {N, "goRating", "()V"},
        {N, "goMoreApp", sig("S", "V")},
        {N, "getAppName", sig("", "S")},
        {N, "getCurVersion", sig("", "S")},
        {N, "getPackNameStr", sig("", "S")},
        {N, "getInstallationUUID", sig("", "S")},
        {N, "getDeviceInfo", sig("", "S")},
        {N, "isAppInstalled", sig("S", "Z")},
        {N, "goToAppStore", sig("S", "V")},
        {N, "GetUMConfig", sig("S", "S")},
        {N, "getCrashKey", sig("", "S")},
        {N, "getSdkChannel", sig("", "S")},
        {N, "sendGpCustomEvent", sig("SI", "V")},
        {N, "setScreenKeepOn", "()V"},
        {N, "createSaveImg", sig("SS", "V")},
        {N, "createShareImg", sig("SS", "V")},
        {N, "createSaveMp4", sig("SSI", "V")},
        {N, "createShareMp4", sig("SSI", "V")},
        {N, "getDeviceMemory", "()I"},
        {N, "getPrefXmlSizeInfo", sig("", "S")},
        {X, "beOfferWallPlayer", "()Z"},
        {X, "putIntForKey", sig("SSI", "V")},
        {X, "putStringForKey", sig("SSS", "V")},
        {X, "getIntForKey", sig("SS", "I")},
        {X, "getStringForKey", sig("SS", "S")},
        {X, "getABTestManual", "()I"},
        {X, "CPPNotiFun", sig("SS", "V")},
    };
    for (const auto& row : rows) {
        // Declared inside the loop so that no class reference from the previous row can be seen,
        // and released, a second time.
        JniMethodInfo info;
        // EXPECT rather than ASSERT, so one run reports all mismatching rows.
        EXPECT_TRUE(JniHelper::getStaticMethodInfo(info, row.cls.c_str(), row.method, row.signature.c_str()))
            << row.cls << "." << row.method << " " << row.signature;
        // A successful lookup hands the caller a local reference. No Java frame returns during
        // this loop to free them, so they would pile up row by row.
        if (info.classID) info.env->DeleteLocalRef(info.classID);
    }
}

// Sends each kind of argument and result through the helper, which picks the Java signature from
// the C++ types at the call.
TEST_F(JniTest, StaticCallsOfEachSignatureKindRoundTrip) {
    const std::string N = kNativeUtils;
    setAnswer("platform.getAppVersion", "42");
    setAnswer("NativeUtils.getDeviceMemory", "-3");
    // The bool tells whether the method was found and called. What Java received is checked
    // separately through lastCall.
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(kPlatform, "setGameLaunchFinished"));
    EXPECT_EQ(lastCall("platform.setGameLaunchFinished"), "platform.setGameLaunchFinished()");
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(kPlatform, "setLogMode", true));
    EXPECT_EQ(lastCall("platform.setLogMode"), "platform.setLogMode(true)");
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(N, "return_setIntSpareListForIndex", 10, -7));
    EXPECT_EQ(lastCall("NativeUtils.return_setIntSpareListForIndex"),
              "NativeUtils.return_setIntSpareListForIndex(10,-7)");
    // The f suffix matters, because the Java parameter is a float (F). 0.25 is exact in binary, so
    // it prints back without rounding digits.
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(kPlatform, "EventUserAdWorthEventAllIn1", 3, 0.25f));
    EXPECT_EQ(lastCall("platform.EventUserAdWorthEventAllIn1"),
              "platform.EventUserAdWorthEventAllIn1(3,0.25)");
    // Quotes, commas and brackets must arrive unchanged. The recorder does not escape them, so the
    // commas of the JSON look just like argument separators.
    EXPECT_TRUE(
        JniHelper::callStaticVoidMethod(kPlatform, "SendGoogleAnalyticsEventLog", 5, "{\"a\":1,\"b\":[2]}"));
    EXPECT_EQ(lastCall("platform.SendGoogleAnalyticsEventLog"),
              "platform.SendGoogleAnalyticsEventLog(5,{\"a\":1,\"b\":[2]})");
    // An empty string must still travel as an argument of its own. It shows as nothing between two
    // commas: "31,4,,b".
    EXPECT_TRUE(
        JniHelper::callStaticVoidMethod(N, "onEvent_failLevel", 31, 4, std::string(), std::string("b")));
    EXPECT_EQ(lastCall("NativeUtils.onEvent_failLevel"), "NativeUtils.onEvent_failLevel(31,4,,b)");
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getAppVersion"), 42);
    EXPECT_EQ(JniHelper::callStaticIntMethod(N, "getDeviceMemory"), -3);
    std::string packageName = GAME_ACTIVITY_PACKAGE;
    // Java reports package names with dots while the macro holds slashes, so a/b has to become a.b
    // before comparing.
    for (char& c : packageName) c = c == '/' ? '.' : c;
    EXPECT_EQ(JniHelper::callStaticStringMethod(kPlatform, "getPackageName"), packageName);
    EXPECT_FALSE(JniHelper::callStaticBooleanMethod(kPlatform, "isInstalledApp", "com.other.app"));
    // The answer is a comma-separated list of installed apps, and the queried name is found as its
    // second entry.
    setAnswer("platform.isInstalledApp", "com.one,com.other.app");
    EXPECT_TRUE(JniHelper::callStaticBooleanMethod(kPlatform, "isInstalledApp", "com.other.app"));

    // The key store, one family at a time; never-written keys give the defaults.
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getIntForKey", "count", 7), 7);
    EXPECT_FALSE(JniHelper::callStaticBooleanMethod(kPlatform, "getBoolForKey", "flag"));
    EXPECT_EQ(JniHelper::callStaticStringMethod(kPlatform, "getStringForKey", "text"), "");
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getLongForKey", "stamp", -1), -1);
    JniHelper::callStaticVoidMethod(kPlatform, "setIntForKey", "count", -5);
    JniHelper::callStaticVoidMethod(kPlatform, "setBoolForKey", "flag", true);
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int, so
    // negating that literal would give a wider type.
    JniHelper::callStaticVoidMethod(kPlatform, "setLongForKey", "stamp", -2147483647 - 1);
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getIntForKey", "count", 7), -5);
    EXPECT_TRUE(JniHelper::callStaticBooleanMethod(kPlatform, "getBoolForKey", "flag"));
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getLongForKey", "stamp", 0), -2147483647 - 1);
    // The long result type selects the (String)J overload, which takes no default. It must read
    // the same stored entry and keep the sign in 64 bits.
    EXPECT_EQ(JniHelper::callStaticLongMethod(kPlatform, "getLongForKey", "stamp"), int64_t{-2147483647 - 1});
}

// JNI's native string functions use a modified UTF-8 that encodes characters outside the basic
// plane differently, so a plain ASCII round trip would prove little.
TEST_F(JniTest, TextsCrossAsUtf8BothWays) {
    // The last entry is longer than 65535 bytes, so a length kept in 16 bits would cut it short.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87",  // two- and three-byte characters
        "dice \xF0\x9F\x8E\xB2",                 // a character outside the basic plane
        "line one\nline two",
        std::string(70000, 'x'),
    };
    for (const auto& text : texts) {
        // Shows only the first 20 bytes on failure, which keeps the 70000-character entry out of
        // the trace.
        SCOPED_TRACE(text.substr(0, 20));
        JniHelper::callStaticVoidMethod(kPlatform, "setStringForKey", "text", text);
        EXPECT_EQ(JniHelper::callStaticStringMethod(kPlatform, "getStringForKey", "text"), text);
    }
    JNIEnv* env = JniHelper::getEnv();
    EXPECT_EQ(JniHelper::jstring2string(nullptr), "");
    // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that ends too early. Each
    // must turn into one U+FFFD, the bytes EF BF BD. The literal is split because b is a hex digit
    // and would be read as part of the \xFF escape.
    jstring invalid = JniHelper::newStringUTF(env,
                                              "a\xFF"
                                              "b\xC3");
    ASSERT_NE(invalid, nullptr);
    EXPECT_EQ(JniHelper::jstring2string(invalid),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // newStringUTF returns a local reference that the caller has to release.
    env->DeleteLocalRef(invalid);
}

// Writes through three setters, makes Java read its store again, and expects the values to come
// from the file.
TEST_F(JniTest, KeyStoreIsPersistedInTheWritableDirectory) {
    JniHelper::callStaticVoidMethod(kPlatform, "setIntForKey", "level", 12);
    JniHelper::callStaticVoidMethod(kPlatform, "setStringForKey", "doc", "{\"k\":\"v\"}");
    JniHelper::callStaticVoidMethod(kPlatform, "setLongForKey", "ReturnServerLoginDate2", 1700000000);
    // Nothing flushes the store explicitly, so the setters must have created the file by the time
    // they return.
    EXPECT_TRUE(std::filesystem::is_regular_file(s_dir + "/platform_keystore.properties"));
    JniHelper::callStaticVoidMethod(kPlatform, "reloadKeyStore");  // as after a restart
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getIntForKey", "level", 0), 12);
    EXPECT_EQ(JniHelper::callStaticStringMethod(kPlatform, "getStringForKey", "doc"), "{\"k\":\"v\"}");
    // The date passes through an int method, which works because 1700000000 is below 2147483647.
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getLongForKey", "ReturnServerLoginDate2", 0),
              1700000000);
    // The families are kept apart.
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getIntForKey", "ReturnServerLoginDate2", 3), 3);
}

// Hides one method and one whole class, and checks that lookups and calls fail quietly, that the
// rest of the class keeps working, and that restoring brings both back.
TEST_F(JniTest, AHiddenMethodOrClassIsReallyMissingAndSkipped) {
    engine::LogCapture capture;
    JNIEnv* env = JniHelper::getEnv();
    JniHelper::hideStaticMethod(kPlatform, "getIntForKey");
    JniHelper::hideClass(kAdUtils);
    JniMethodInfo info;
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, kPlatform, "getIntForKey", sig("SI", "I").c_str()));
    EXPECT_EQ(info.classID, nullptr);
    // A failed JNI lookup raises a Java exception. It must be cleared, since most JNI calls are
    // not allowed while one is pending.
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getIntForKey", "k", 7), 0);
    EXPECT_FALSE(JniHelper::callStaticBooleanMethod(kAdUtils, "isReady", "unit"));
    EXPECT_FALSE(JniHelper::callStaticVoidMethod(kAdUtils, "show", "unit"));
    EXPECT_FALSE(env->ExceptionCheck());
    // Zero recorded calls show that the 0 and false above came from the helper and not from a Java
    // method that ran.
    EXPECT_EQ(countCalls("platform.getIntForKey"), 0);
    EXPECT_EQ(countCalls("AdUtils.show"), 0);
    // Other methods of the class still answer.
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(kPlatform, "setIntForKey", "k", 9));
    // A wrong signature or an unknown class fail the same way.
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, kPlatform, "setIntForKey", "(I)V"));
    // An unknown class fails at an earlier step than an unknown method, yet must give the same
    // false result and leave no exception behind.
    EXPECT_FALSE(JniHelper::getStaticMethodInfo(info, "no/such/Klass", "x", "()V"));
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(capture.contains(missingLine(kPlatform, "getIntForKey", sig("SI", "I"))));
    for (const auto& record : capture.records())
        EXPECT_LT(record.priority, engine::ANDROID_LOG_ERROR) << record.text;

    // Calls made after this point must succeed, so an earlier failed lookup may not be remembered.
    JniHelper::restoreHidden();
    // Gives 9 and not the default 7, because the setter stored 9 under "k" while the getter was
    // hidden.
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getIntForKey", "k", 7), 9);
    EXPECT_TRUE(JniHelper::callStaticVoidMethod(kAdUtils, "show", "unit"));
    EXPECT_EQ(lastCall("AdUtils.show"), "AdUtils.show(unit)");
}

// A Java thread posts an event, which must wait for the engine's next frame and then reach the
// listener on this thread, exactly once.
TEST_F(JniTest, AnEntryPointCalledFromAJavaThreadRunsOnTheEngineThread) {
    const std::string text = "h\xC3\xA9llo \xF0\x9F\x8E\xB2";
    const std::thread::id engineThread = std::this_thread::get_id();
    int heard = 0;
    bool onEngineThread = false;
    std::string received;
    // The listener holds references to this test's locals, so the event must not be dispatched
    // after the test returns.
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "jniProbe", [&](engine::EventCustom* event) {
            ++heard;
            onEngineThread = std::this_thread::get_id() == engineThread;
            // The payload is cast without a check, so whoever posts "jniProbe" has to pass a
            // std::string.
            received = *static_cast<std::string*>(event->getUserData());
        });
    ASSERT_TRUE(JniHelper::callStaticVoidMethod(kHost, "postToEngineFromJavaThread", "jniProbe", text));
    EXPECT_EQ(heard, 0);  // handed over, not run on the Java thread
    // Runs one frame, in which the engine picks up the work handed over by the other thread.
    engine::Director::getInstance()->mainLoop(1.f / 60.f);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(onEngineThread);
    EXPECT_EQ(received, text);
    // A second frame proves that the posted work was removed from the queue and does not repeat.
    engine::Director::getInstance()->mainLoop(1.f / 60.f);
    EXPECT_EQ(heard, 1);
}

// A JNIEnv belongs to a single thread, so the worker cannot borrow the one used here. getEnv must
// attach the calling thread itself.
TEST_F(JniTest, OtherThreadsAreAttachedOnDemand) {
    int fromThread = 0;
    bool attached = false;
    // The worker only stores its results. They are checked after join, which guarantees that its
    // writes are visible here.
    std::thread worker([&] {
        attached = JniHelper::getEnv() != nullptr;
        fromThread = JniHelper::callStaticIntMethod(kPlatform, "getAndroidAPIVersion");
    });
    worker.join();
    EXPECT_TRUE(attached);
    // No answer was set, so 33 is what the Java side reports by itself, on both threads.
    EXPECT_EQ(fromThread, 33);
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getAndroidAPIVersion"), 33);
}

// Java-side replies must not take effect inside the call that caused them. They wait in a queue
// until deliverPending runs.
TEST_F(JniTest, JavaSideRepliesAreQueuedUntilDelivered) {
    // Scripts two replies to preload. Together with the one server date reply, that makes the
    // three pending entries expected below.
    setAnswer("AdUtils.reply.preload", "startLoading,loaded");
    setAnswer("AdSourceUtils.serverDate", "1700000123");
    JniHelper::callStaticVoidMethod(kAdUtils, "preload", "unit1");
    JniHelper::callStaticVoidMethod(kAdSourceUtils, "requestServerDate");
    // The loaded reply is still queued, so the unit is not ready yet. The stored date is likewise
    // still its default, 0.
    EXPECT_FALSE(JniHelper::callStaticBooleanMethod(kAdUtils, "isReady", "unit1"));
    EXPECT_EQ(JniHelper::callStaticIntMethod(kHost, "pendingCount"), 3);
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getLongForKey", "ReturnServerLoginDate2", 0), 0);

    // Returns how many replies it delivered. Only now does the unit become ready and the date
    // reach the key store.
    EXPECT_EQ(JniHelper::callStaticIntMethod(kHost, "deliverPending"), 3);
    EXPECT_TRUE(JniHelper::callStaticBooleanMethod(kAdUtils, "isReady", "unit1"));
    EXPECT_EQ(JniHelper::callStaticIntMethod(kPlatform, "getLongForKey", "ReturnServerLoginDate2", 0),
              1700000123);
    // report acts at once instead of queuing: showing the ad uses up the loaded unit, and the
    // pending count stays 0.
    JniHelper::callStaticBooleanMethod(kAdUtils, "report", "unit1", "shown");
    EXPECT_FALSE(JniHelper::callStaticBooleanMethod(kAdUtils, "isReady", "unit1"));
    EXPECT_EQ(JniHelper::callStaticIntMethod(kHost, "pendingCount"), 0);
}

}  // namespace
