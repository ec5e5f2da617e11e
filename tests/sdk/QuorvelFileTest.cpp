/*
 * Checks the game's saved records from end to end: QuorvelFile keeps them through
 * QuorvelPlatform's key store, which is reached through a JVM. The fixture resets the Java side
 * around each test, so a test starts as a fresh install. Tests write through QuorvelFile, then
 * read the same value back through it or look at the raw key in the store. A restart of the Java
 * side in mid-test drops what was cached but keeps what was stored, which tells the two apart.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/jni/JniHelper.h"
#include "json11/json11.hpp"
#include "sdk/Tool/QuorvelTool.h"
#include "sdk/platform/QuorvelFile.h"
#include "sdk/platform/QuorvelPlatform.h"

using sdk_test::countCalls;
using sdk_test::setAnswer;

namespace {

QuorvelFile* file() {
    return QuorvelFile::getInstance();
}
QuorvelPlatform* platform() {
    return QuorvelPlatform::getInstance();
}

// The promoted packages of the stored set, in order.
std::vector<std::string> packages() {
    // The parse error is not looked at: json11 returns a null value for text it cannot parse, and
    // array_items() of that is empty, so an unreadable set shows up as an empty list.
    std::string error;
    const json11::Json set = json11::Json::parse(file()->getAdPackageSet(), error);
    std::vector<std::string> names;
    for (const auto& item : set.array_items()) names.push_back(item.string_value());
    return names;
}

class QuorvelFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp at once and the test body is not run, so a machine without a JVM
        // reports skipped tests instead of failures.
        if (!sdk_test::startJvm()) GTEST_SKIP() << "no JVM";
        sdk_test::resetJavaSide();
    }
    void TearDown() override { sdk_test::resetJavaSide(); }
};

TEST_F(QuorvelFileTest, FirstLaunchFlagHoldsForTheWholeFirstProcessOnly) {
    EXPECT_TRUE(file()->isFirstLaunchGame());
    EXPECT_TRUE(file()->isFirstLaunchGame());
    EXPECT_EQ(platform()->getIntForKey("isNewUser_1", 0), 1);
    // The flag is decided once per process. The first question leaves isNewUser_1 at 1 in the
    // store, so the processes after this restart find the mark and answer false.
    sdk_test::restartJavaSide();
    EXPECT_FALSE(file()->isFirstLaunchGame());
    sdk_test::restartJavaSide();
    EXPECT_FALSE(file()->isFirstLaunchGame());
}

TEST_F(QuorvelFileTest, FreshInstallDefaults) {
    struct Row {
        const char* name;
        std::function<int()> read;
        int expected;
    };
    // What an untouched record reads as. The -1 and -2 rows stand for "not decided yet", which
    // differs from a stored 0. The bool getters are turned into 1 or 0 to share the int column,
    // and the first level state is the one that starts out true.
    const std::vector<Row> rows = {
        {"login", [] { return file()->getLoginGameNum(); }, 0},
        {"max level", [] { return file()->getMaxLevel(); }, 0},
        {"level statistics state", [] { return file()->getLevelStatisticsUserState(); }, -1},
        {"statistics state", [] { return file()->getGTStatisticsUserState(); }, -1},
        {"second statistics state", [] { return file()->getGT2StatisticsUserState(); }, -1},
        {"2-day login", [] { return file()->getIs2DayLoginUser(); }, -2},
        {"privacy", [] { return file()->getPrivacyPromptState(); }, -1},
        {"EU", [] { return file()->getIsEUCountryState(); }, -1},
        {"ad version", [] { return file()->getServerConfigAdVersion(); }, 0},
        {"day shows", [] { return file()->getAdShowForDay(3); }, 0},
        {"plays", [] { return file()->getPlayNumForLevel(4); }, 0},
        {"device info", [] { return file()->isDeviceInfoSendFinished() ? 1 : 0; }, 0},
        {"vip", [] { return file()->getAdVipUserSend() ? 1 : 0; }, 0},
        {"first level state", [] { return file()->getFirstLevelState(1, 2, 3) ? 1 : 0; }, 1},
    };
    for (const auto& row : rows) EXPECT_EQ(row.read(), row.expected) << row.name;
    EXPECT_EQ(file()->getDeviceId(), "");
    EXPECT_EQ(file()->getServerConfig(), "");
    EXPECT_EQ(file()->getAdPackageSet(), "");
}

TEST_F(QuorvelFileTest, CachedRecordsAreReadOnceUnlessTheyHoldMinusOne) {
    // The record's default of 0 is cached like a stored value, so the add makes it 1.
    file()->getLoginGameNum();
    file()->getLoginGameNum();
    file()->addLoginGameNum();
    EXPECT_EQ(file()->getLoginGameNum(), 1);
    // Only the first read went to the store; a write around the cache is not seen.
    platform()->setIntForKey("QuorvelLoginGameNum", 50);
    EXPECT_EQ(file()->getLoginGameNum(), 1);

    // Call counts keep growing during a test, so each check compares with a count taken just
    // before.
    const int before = countCalls("platform.getIntForKey");
    file()->getPrivacyPromptState();
    file()->getPrivacyPromptState();
    EXPECT_EQ(countCalls("platform.getIntForKey") - before, 2);  // -1 is read again each time
    file()->setPrivacyPromptState(2);
    file()->getPrivacyPromptState();
    EXPECT_EQ(countCalls("platform.getIntForKey") - before, 2);

    // The device id is read from the store at every call until one is known.
    const int reads = countCalls("platform.getStringForKey");
    file()->getDeviceId();
    file()->getDeviceId();
    EXPECT_EQ(countCalls("platform.getStringForKey") - reads, 2);
    file()->setDeviceId("dev");
    EXPECT_EQ(file()->getDeviceId(), "dev");
    EXPECT_EQ(countCalls("platform.getStringForKey") - reads, 2);
}

TEST_F(QuorvelFileTest, CountersAndRulesSurviveARestart) {
    file()->setMaxLevel(7);
    // A lower level does not replace a higher one: after 7 and then 5, the record still reads 7
    // below.
    file()->setMaxLevel(5);
    file()->addLevelFailNum(3);
    file()->addLevelFailNum(3);
    for (int i = 0; i < 3; ++i) file()->addPlayNumForLevel(4);
    file()->addGameTotalTimeSec(90);
    file()->addGameTotalTimeSec(30);
    file()->aLSN();
    file()->addTotalInterstitialAdClickNum_facebook();
    // The three numbers are joined without a separator to form the key, and the value stored there
    // is 99, which the getter reports as false.
    file()->setFirstLevelState(1, 23, 4);
    file()->setLevelAdClick(6, 2);
    // Setting true stores 1 and false stores 0, so both stay distinct from the -1 of an undecided
    // user.
    file()->setLevelStatisticsUser(true);
    file()->setGTStatisticsUser(false);
    file()->setDeviceInfoSendFinish(true);
    file()->setAdVipUserSend();
    EXPECT_EQ(file()->getPlayNumForLevel(4), 3);

    sdk_test::restartJavaSide();
    EXPECT_EQ(file()->getMaxLevel(), 7);
    EXPECT_EQ(file()->getLevelFailNum(3), 2);
    EXPECT_EQ(platform()->getIntForKey("3levelFailNum", 0), 2);
    EXPECT_EQ(file()->getPlayNumForLevel(4), 3);
    EXPECT_EQ(platform()->getIntForKey("PlayNumForLevel:4", 0), 3);
    EXPECT_EQ(file()->getGameTotalTimeSec(), 120);
    EXPECT_EQ(file()->gLSN(), 1);
    EXPECT_EQ(file()->getTotalInterstitialAdClickNum_facebook(), 1);
    EXPECT_EQ(platform()->getIntForKey("TotalInterstitialAdClickNum1", 0), 1);
    // (1, 23, 4) and (12, 3, 4) share the key "1234".
    EXPECT_FALSE(file()->getFirstLevelState(12, 3, 4));
    EXPECT_EQ(platform()->getIntForKey("1234", 0), 99);
    EXPECT_EQ(file()->getLevelAdClick(6), 2);
    EXPECT_EQ(file()->getLevelStatisticsUserState(), 1);
    EXPECT_EQ(file()->getGTStatisticsUserState(), 0);
    EXPECT_TRUE(file()->isDeviceInfoSendFinished());
    EXPECT_TRUE(file()->getAdVipUserSend());
}

TEST_F(QuorvelFileTest, RandomIdIsDrawnOncePerInstall) {
    const std::string id = file()->getRandomUUID();
    // ASSERT stops the test here if the length is wrong, before the characters are checked one by
    // one.
    ASSERT_EQ(id.size(), 50u);
    for (char c : id) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
    EXPECT_EQ(file()->getRandomUUID(), id);
    sdk_test::restartJavaSide();
    EXPECT_EQ(file()->getRandomUUID(), id);
    EXPECT_EQ(platform()->getStringForKey("RandomUUID"), id);
}

TEST_F(QuorvelFileTest, ServerConfigCopyBelongsToTheAppVersion) {
    // The app version is part of the key and is asked for at every call. Under version 6 the
    // getter looks for another key and finds nothing, while the copy of version 5 stays in place
    // and is found again when the version goes back.
    setAnswer("platform.getAppVersion", "5");
    file()->setServerConfig("{\"v\":5}");
    EXPECT_EQ(platform()->getStringForKey("QuorvelServerConfig5"), "{\"v\":5}");
    setAnswer("platform.getAppVersion", "6");
    EXPECT_EQ(file()->getServerConfig(), "");
    setAnswer("platform.getAppVersion", "5");
    EXPECT_EQ(file()->getServerConfig(), "{\"v\":5}");
}

TEST_F(QuorvelFileTest, HouseAdTextsAreStoredScrambled) {
    file()->addAdPackage("com.one");
    file()->addAdPackage("com.two");
    const int writes = countCalls("platform.setStringForKey");
    file()->addAdPackage("com.one");
    EXPECT_EQ(countCalls("platform.setStringForKey"), writes);  // already there: nothing written
    EXPECT_EQ(packages(), (std::vector<std::string>{"com.one", "com.two"}));
    // The raw value must not show the package name, yet decrypting it has to give exactly the text
    // that the getter returns.
    const std::string stored = platform()->getStringForKey("QuorvelAdPackageSet");
    EXPECT_EQ(stored.find("com.one"), std::string::npos);
    EXPECT_EQ(QuorvelTool::getInstance()->decrypt(stored), file()->getAdPackageSet());

    // A set that does not parse as JSON counts as empty: the next add starts a new list with one
    // entry instead of failing.
    file()->setAdPackageSet("not json");
    file()->addAdPackage("com.three");
    EXPECT_EQ(packages(), std::vector<std::string>{"com.three"});

    const std::string list = "[{\"id\":1,\"pkg\":\"com.one\"}]";
    // The kind is put in front of the key, so "icon" and "other" are separate records.
    file()->setAdDataArrayString("icon", list);
    EXPECT_EQ(file()->getAdDataArrayString("icon"), list);
    EXPECT_NE(platform()->getStringForKey("iconQuorvelAdDataArrayString"), list);
    EXPECT_EQ(file()->getAdDataArrayString("other"), "");
}

TEST_F(QuorvelFileTest, AMissingIntMethodReadsEveryRecordAsZero) {
    // With the method gone the bridge yields 0, and not the -2 or -1 these getters use as their
    // default.
    engine::JniHelper::hideStaticMethod(QuorvelPlatform::kClassName, "getIntForKey");
    EXPECT_EQ(file()->getIs2DayLoginUser(), 0);
    EXPECT_EQ(file()->getPrivacyPromptState(), 0);
    EXPECT_EQ(file()->getLoginGameNum(), 0);
    // Hiding is not tied to this test's scope, so it is undone by hand. The checks above are
    // EXPECT and not ASSERT, so a failed one still gets here.
    engine::JniHelper::restoreHidden();
}

}  // namespace
