/*
 * Runs the string, number, formatting and file helpers on fixed inputs, then checks which device
 * id DeviceIdUtils settles on. The helper tests stand alone and need no JVM. The device id tests
 * go through the host Java side and the settings store, both of which outlive a single test, so
 * their fixture clears them before and after.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/platform/UserDefault.h"
#include "sdk/platform/QuorvelFile.h"
#include "sdk/statistics/DeviceIdUtils.h"
#include "sdk/statistics/StatisticsHelpers.h"

namespace {

// Binary mode keeps the line feeds as they are on disk; a missing file gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StatisticsHelpers, SplittingKeepsEveryPiece) {
    struct Row {
        std::string text, delimiters;
        std::vector<std::string> pieces;
    };
    // N separators give N + 1 pieces: the three commas of "a,,b," give four, two of them empty.
    // Each character of the delimiters separates by itself, and without delimiters the text stays
    // whole.
    const std::vector<Row> rows = {
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"", ",", {""}},
        {",a", ",", {"", "a"}},
        {"a;b,c", ",;", {"a", "b", "c"}},
        {"a,b", "", {"a,b"}},
        {"1*2*3|4*5*6|", "|", {"1*2*3", "4*5*6", ""}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(split1(row.text, row.delimiters), row.pieces) << row.text;
        std::vector<std::string> appended = {"kept"};
        // rt_split adds to the vector it is given and does not clear it, hence one piece more than
        // split1 returns.
        rt_split(row.text, row.delimiters, appended);
        ASSERT_EQ(appended.size(), row.pieces.size() + 1);
        EXPECT_EQ(appended.front(), "kept");
    }
}

TEST(StatisticsHelpers, ReplaceAndNumbers) {
    struct Row {
        std::string text, pattern, replacement, result;
    };
    // Matches do not overlap: "aaaa" holds "aa" twice and becomes "bb". An empty pattern changes
    // nothing.
    const std::vector<Row> rows = {
        {"a*b*|c", "*", "", "ab|c"}, {"a--b", "--", "+", "a+b"}, {"aaaa", "aa", "b", "bb"},
        {"ab", "abc", "x", "ab"},    {"text", "", "x", "text"},  {"", "", "", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(replace(row.text, row.pattern, row.replacement), row.result) << row.text;

    EXPECT_EQ(string2Int("12abc"), 12);
    EXPECT_EQ(string2Int("abc"), 0);
    EXPECT_EQ(string2Int(" -7"), -7);
    EXPECT_FLOAT_EQ(string2Float("1.5"), 1.5f);
    EXPECT_FLOAT_EQ(string2Float("x"), 0.f);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(int2String(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(long2String(9000000000L), "9000000000");
    const int now = static_cast<int>(std::time(nullptr));
    // The clock may pass to the next second between the two reads.
    EXPECT_LE(std::abs(getTime() - now), 1);
}

TEST(StatisticsHelpers, FormatIsNotCutAtAFixedSize) {
    const std::string big(200000, 'x');
    EXPECT_EQ(format("%s|%d", big.c_str(), 42), big + "|42");
    EXPECT_EQ(format("%d*%d*%s", 3, 1, "lv"), "3*1*lv");
    EXPECT_EQ(format("%s", ""), "");
}

TEST(StatisticsHelpers, FilesAreAppendedAndReadWithoutLineFeeds) {
    const std::string dir = sdk_test::freshDir("helpers");
    const std::string path = dir + "/log.txt";
    std::ofstream(path) << "old\n";
    EXPECT_EQ(write_string_to_file_append(path, "new"), 0);
    EXPECT_EQ(write_string_to_file_append(path, "newer"), 0);
    EXPECT_EQ(readFile(path), "old\nnew\nnewer\n");
    // Only the line feeds are dropped; the "\r" of the file below stays in the text.
    EXPECT_EQ(readFileWithPath(path), "oldnewnewer");
    EXPECT_EQ(write_string_to_file_append(dir + "/no/such/dir/x.txt", "x"), 0);
    std::ofstream(dir + "/crlf.txt") << "a\r\nb";
    EXPECT_EQ(readFileWithPath(dir + "/crlf.txt"), "a\rb");
    EXPECT_EQ(readFileWithPath(dir + "/missing.txt"), "");
}

class DeviceIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp at once, but TearDown still runs.
        if (!sdk_test::startJvm()) GTEST_SKIP() << "no JVM";
        sdk_test::resetJavaSide();
        engine::UserDefault::getInstance()->deleteValueForKey("diu_did_21038");
    }
    void TearDown() override {
        engine::UserDefault::getInstance()->deleteValueForKey("diu_did_21038");
        sdk_test::resetJavaSide();
    }
};

TEST_F(DeviceIdTest, SettlesOnceOnTheFirstDeliveredId) {
    EXPECT_EQ(DeviceIdUtils::getDeviceId(), "");
    // The empty id must not be saved, or it would count as settled and block the real one.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("diu_did_21038", "<none>"), "<none>");
    const std::string id(36, 'd');
    QuorvelFile::getInstance()->setDeviceId(id);
    EXPECT_EQ(DeviceIdUtils::getDeviceId(), id);
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("diu_did_21038"), id);
    QuorvelFile::getInstance()->setDeviceId("another");
    EXPECT_EQ(DeviceIdUtils::getDeviceId(), id);
}

TEST_F(DeviceIdTest, AFiftyCharacterIdGivesTheSharedIdEachTime) {
    QuorvelFile::getInstance()->setDeviceId(std::string(50, 'r'));
    sdk_test::setAnswer("platform.getLocalSharedDeviceId", "shared-1");
    EXPECT_EQ(DeviceIdUtils::getDeviceId(), "shared-1");
    sdk_test::setAnswer("platform.getLocalSharedDeviceId", "shared-2");
    EXPECT_EQ(DeviceIdUtils::getDeviceId(), "shared-2");
    // An id of 50 characters is never settled: nothing is saved, so the next call asks the Java
    // side again.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("diu_did_21038", "<none>"), "<none>");
}

}  // namespace
