/*
 * Writes small INI texts as the packaged settings file, loads them into a fresh QuorvelAppConfig
 * and compares the getters with the expected values. The tests go through load(), which replaces
 * both the file and the singleton, so a pointer from an earlier load() must not be used
 * afterwards. The plain fixture covers defaults, parsing and cached values. The Java fixture adds
 * an app version answered by the host JVM and a settings store that survives a relaunch, to follow
 * the start version over several launches.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../SdkTestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "sdk/Tool/QuorvelTool.h"
#include "sdk/config/QuorvelAppConfig.h"

namespace {

std::string assetPath() {
    return sdk_test::writableDir() + "assets/" + QuorvelAppConfig::kFileName;
}

// Packages `text` as "app.txt" (nullptr: no file) and loads it as a new process would.
QuorvelAppConfig* load(const char* text) {
    // With an error code, remove() does not throw when there is no file to delete.
    std::error_code ec;
    std::filesystem::remove(assetPath(), ec);
    if (text) engine::FileUtils::getInstance()->writeStringToFile(text, assetPath());
    // FileUtils has to forget what it cached about the previous file before the new object reads
    // its settings.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    QuorvelAppConfig::destroyInstance();
    return QuorvelAppConfig::getInstance();
}

void forgetStartVersion() {
    engine::UserDefault::getInstance()->deleteValueForKey(QuorvelAppConfig::kStartVersionKey);
    // relaunch() reads the settings back from their file, so the deletion has to reach that file
    // and not only the object in memory.
    engine::UserDefault::getInstance()->flush();
}

class QuorvelAppConfigTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Loading with nullptr removes the file; the instance this creates is then dropped, so the
        // next test starts with neither.
        load(nullptr);
        QuorvelAppConfig::destroyInstance();
    }
};

TEST_F(QuorvelAppConfigTest, WithoutTheFileEveryGetterGivesItsDefault) {
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. An empty file and one with only a comment must act like no file.
    for (const char* text : {static_cast<const char*>(nullptr), "", "; only a comment\n"}) {
        QuorvelAppConfig* config = load(text);
        const std::string what = text ? std::string("file «") + text + "»" : "no file";
        EXPECT_TRUE(config->isUseAdSdk()) << what;
        EXPECT_FLOAT_EQ(config->getBannerRefreshTime("banner_admob"), 50.f) << what;
        EXPECT_FLOAT_EQ(config->getBannerRefreshTime(""), 50.f) << what;
        EXPECT_EQ(config->getEventConfig_InGameTimeIntervalForEvent3_Minute(), 20) << what;
        EXPECT_TRUE(config->isSet0_TotalAdWorth3()) << what;
        EXPECT_FALSE(config->isEventOpen("event_48h5dayslogin_open")) << what;
        EXPECT_FALSE(config->isTestOpen("varnok_android_events")) << what;
        EXPECT_FALSE(config->isRequestGoogleS2S()) << what;
        EXPECT_EQ(config->getGoogleS2SDeviceToken(), "") << what;
        EXPECT_EQ(config->getGoogleS2SLinkId(), "") << what;
        EXPECT_EQ(config->getADIDx8x16(), "") << what;
    }
}

TEST_F(QuorvelAppConfigTest, NamesAreCaseInsensitiveAndValuesFollowTheIniRules) {
    struct Row {
        const char* ini;
        // The common type long lets switches (0 or 1) and minutes share one table.
        std::function<long(QuorvelAppConfig*)> read;
        long expected;
    };
    auto adSdk = [](QuorvelAppConfig* c) { return static_cast<long>(c->isUseAdSdk()); };
    auto s2s = [](QuorvelAppConfig* c) { return static_cast<long>(c->isRequestGoogleS2S()); };
    auto minutes = [](QuorvelAppConfig* c) { return c->getEventConfig_InGameTimeIntervalForEvent3_Minute(); };
    auto event = [](QuorvelAppConfig* c) {
        return static_cast<long>(c->isEventOpen("event_48h5dayslogin_open"));
    };
    // Asked in mixed case, while the row writes the name in lower case, so the lookup itself has
    // to ignore case too.
    auto test = [](QuorvelAppConfig* c) { return static_cast<long>(c->isTestOpen("Varnok_Android_Events")); };
    // Numbers may be negative or hexadecimal (0x1E is 30), but the whole value has to be a number:
    // "12min" and "0x" fall back to the default of 20. Switches know words such as no, off, yes,
    // on, y and true in different cases, and an unknown or blank value gives the default.
    const std::vector<Row> rows = {
        {"[AD]\nisuseadsdk = no\n", adSdk, 0},
        {"[Ad]\nIsUseAdSdk=Off\n", adSdk, 0},
        {"[ad]\nisUseAdSdk=0\n", adSdk, 0},
        {"[ad]\nisUseAdSdk=maybe\n", adSdk, 1},  // unrecognised: the default
        {"[ad]\nisUseAdSdk=\n", adSdk, 1},
        {"[other]\nisUseAdSdk=no\n", adSdk, 1},  // wrong section
        {"isUseAdSdk=no\n", adSdk, 1},           // root, not [ad]
        {"[GS2S]\nISREQUESTGOOGLES2S=Yes\n", s2s, 1},
        {"[gs2s]\nisRequestGoogleS2S=on\n", s2s, 1},
        {"[gs2s]\nisRequestGoogleS2S=TRUE\n", s2s, 1},
        {"[event_config]\nkInGameTimeIntervalForEvent3=45\n", minutes, 45},
        {"[EVENT_CONFIG]\nkingametimeintervalforevent3=0x1E\n", minutes, 30},
        {"[event_config]\nkInGameTimeIntervalForEvent3=-5\n", minutes, -5},
        {"[event_config]\nkInGameTimeIntervalForEvent3=12min\n", minutes, 20},
        {"[event_config]\nkInGameTimeIntervalForEvent3=0x\n", minutes, 20},
        {"[event_config]\nEVENT_48H5DAYSLOGIN_OPEN=1\n", event, 1},
        {"[is_test_open]\nvarnok_android_events=y\n", test, 1},
    };
    for (const auto& row : rows) EXPECT_EQ(row.read(load(row.ini)), row.expected) << row.ini;
}

TEST_F(QuorvelAppConfigTest, BannerRefreshTimeNeedsAWholeDecimalNumber) {
    struct Row {
        std::string value;
        float expected;
    };
    // The value has to be a number to its last character, so "30s" gives the default of 50, as
    // does "1e999", which is too large for a float. Length counts as well: 61 zeros and "12" make
    // 63 characters and read as 12, while one more zero makes 64 and gives 50.
    const std::vector<Row> rows = {
        {"30.5", 30.5f},
        {"30s", 50.f},
        {"45", 45.f},
        {"1e1", 10.f},
        {"abc", 50.f},
        {"", 50.f},
        {"2 5", 50.f},
        {"1e999", 50.f},
        {std::string(61, '0') + "12", 12.f},  // 63 characters
        {std::string(62, '0') + "12", 50.f},  // 64 characters
    };
    for (const auto& row : rows) {
        QuorvelAppConfig* config = load(("[banner_refresh_time]\nbanner_a = " + row.value + "\n").c_str());
        EXPECT_FLOAT_EQ(config->getBannerRefreshTime("banner_a"), row.expected) << "«" << row.value << "»";
        EXPECT_FLOAT_EQ(config->getBannerRefreshTime("BANNER_A"), row.expected) << "«" << row.value << "»";
        // A banner without an entry of its own gets the default, whatever banner_a holds.
        EXPECT_FLOAT_EQ(config->getBannerRefreshTime("banner_b"), 50.f);
    }
}

TEST_F(QuorvelAppConfigTest, ConversionSecretsAreCachedOnceReadAndNeverLogged) {
    engine::LogCapture capture;
    // Logging has to be on, otherwise the check at the end would pass without having seen any
    // output.
    QuorvelTool::SetLogMode(true);
    QuorvelAppConfig* config = load(
        "[gs2s]\nisRequestGoogleS2S=1\ngoogleS2SToken=tok-SECRET-123\ngoogleS2SLinkId=\n"
        "[adidx8x16]\nadIDStr=first\n");
    EXPECT_EQ(config->getGoogleS2SDeviceToken(), "tok-SECRET-123");
    EXPECT_EQ(config->getGoogleS2SLinkId(), "");
    EXPECT_EQ(config->getADIDx8x16(), "first");

    // The same object reads a new file: a non-empty secret stays, an empty one is read again.
    engine::FileUtils::getInstance()->writeStringToFile(
        "[gs2s]\ngoogleS2SToken=other\ngoogleS2SLinkId=link-SECRET-9\n[adidx8x16]\nadIDStr=second\n",
        assetPath());
    engine::FileUtils::getInstance()->purgeCachedEntries();
    // init() runs on the same object on purpose: load() would create a new one, which has nothing
    // cached.
    config->init();
    EXPECT_EQ(config->getGoogleS2SDeviceToken(), "tok-SECRET-123");
    EXPECT_EQ(config->getGoogleS2SLinkId(), "link-SECRET-9");
    // adIDStr is not kept like the token: its new value replaces the old one.
    EXPECT_EQ(config->getADIDx8x16(), "second");
    QuorvelTool::SetLogMode(false);
    // Both values contain this word, so one search covers the token and the link id.
    EXPECT_FALSE(capture.contains("SECRET"));
}

TEST_F(QuorvelAppConfigTest, PackagedFileKeepsAdsOnAndConversionRequestsOff) {
    const std::string packaged =
        engine::FileUtils::getInstance()->getStringFromFile(std::string(GAME_ASSETS_DIR) + "/app.txt");
    // The values expected below equal the defaults, so a missing or empty file would pass them
    // unnoticed; this check rules that out.
    ASSERT_FALSE(packaged.empty());
    QuorvelAppConfig* config = load(packaged.c_str());
    EXPECT_TRUE(config->isUseAdSdk());
    EXPECT_FALSE(config->isRequestGoogleS2S());
    EXPECT_EQ(config->getGoogleS2SDeviceToken(), "");
    EXPECT_EQ(config->getGoogleS2SLinkId(), "");
    EXPECT_EQ(config->getEventConfig_InGameTimeIntervalForEvent3_Minute(), 20);
    EXPECT_TRUE(config->isSet0_TotalAdWorth3());
}

class QuorvelAppConfigJavaTest : public QuorvelAppConfigTest {
protected:
    void SetUp() override {
        // The start version can come from the app version, which the Java side answers, so these
        // tests need the JVM.
        if (!sdk_test::startJvm()) GTEST_SKIP() << "no JVM";
        sdk_test::resetJavaSide();
        forgetStartVersion();
    }
    void TearDown() override {
        forgetStartVersion();
        sdk_test::resetJavaSide();
        QuorvelAppConfigTest::TearDown();
    }
    // A later launch: a new process, the settings store read back from its file.
    QuorvelAppConfig* relaunch(int appVersion, const char* ini) {
        // Dropping the settings object makes the next access read its file, so only a start
        // version that was really saved survives.
        engine::UserDefault::destroyInstance();
        sdk_test::setAnswer("platform.getAppVersion", std::to_string(appVersion));
        return load(ini);
    }
};

TEST_F(QuorvelAppConfigJavaTest, StartVersionIsFixedByTheFirstLaunchThatAsks) {
    EXPECT_EQ(relaunch(10, nullptr)->getAdSourceStartAppVersion(), 10);
    // The default of -1 tells a missing key from a saved version.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(QuorvelAppConfig::kStartVersionKey, -1),
              10);
    // Updated to 12, even with an INI that names another version now.
    EXPECT_EQ(relaunch(12, nullptr)->getAdSourceStartAppVersion(), 10);
    QuorvelAppConfig* updated = relaunch(12, "adSourceStartAppVersion = 11\n");
    EXPECT_EQ(updated->getAdSourceStartAppVersion(), 10);
    // The version for events follows the saved start version too, not the 11 of the INI or the app
    // version 12.
    EXPECT_EQ(updated->getAdSourceStartUseEventAppVersion(), 10);
}

TEST_F(QuorvelAppConfigJavaTest, StartVersionComesFromTheRootKeyWhenItIsSet) {
    struct Row {
        const char* ini;
        int expected;
    };
    // Only a usable number in the root part, before any section, counts. A key inside [ad], -1 or
    // a word gives the current app version, 10.
    const std::vector<Row> rows = {
        {"ADSOURCESTARTAPPVERSION = 7\n[ad]\nisUseAdSdk=1\n", 7},
        {"[ad]\nadSourceStartAppVersion = 7\n", 10},  // not the root section
        {"adSourceStartAppVersion = -1\n", 10},
        {"adSourceStartAppVersion = seven\n", 10},
    };
    for (const auto& row : rows) {
        // Without this, the version saved by the previous row would win over the INI of this one.
        forgetStartVersion();
        EXPECT_EQ(relaunch(10, row.ini)->getAdSourceStartAppVersion(), row.expected) << row.ini;
        // Version 12 without an INI must still give the first result, which shows that it was
        // saved and not worked out again.
        EXPECT_EQ(relaunch(12, nullptr)->getAdSourceStartAppVersion(), row.expected) << row.ini;
    }
}

}  // namespace
