/*
 * Exercises QuorvelTool's helpers against real files, archives, log output, scene touches and the
 * Java key store. The tests share one tool instance and with it the random generator and the
 * static log switch, so a test that turns logging on turns it off again. The zip tests build
 * archives in a fresh folder, unpack them with unCompress and inspect the disk afterwards. The
 * first-launch tests need a JVM and reset the Java side before and after each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/base/Log.h"
#include "engine/testing/TouchInjector.h"
#include "engine/platform/FileUtils.h"
#include "sdk/Tool/QuorvelTool.h"
#include "sdk/platform/QuorvelFile.h"
#include "sdk/platform/QuorvelPlatform.h"

namespace fs = std::filesystem;

namespace {

QuorvelTool* tool() {
    return QuorvelTool::getInstance();
}

// A file that is missing or cannot be opened reads as an empty string, so where empty content is
// expected, the file's existence needs its own check.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ZipEntry {
    std::string name;
    std::string content;
    std::string password;  // empty: not encrypted
};

// Writes a zip archive with the entries in order (names ending in "/" are folders).
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    // The function returns void because gtest's ASSERT macros return without a value. A failed one
    // leaves only this helper; the calling test runs on.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.content.data()),
                                static_cast<uInt>(entry.content.size()));
        ASSERT_EQ(
            zipOpenNewFileInZip3(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                 entry.password.empty() ? nullptr : entry.password.c_str(), crc),
            ZIP_OK);
        if (!entry.content.empty()) {
            ASSERT_EQ(
                zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())),
                ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

TEST(QuorvelToolRandom, SdkGeneratorIsTheMinimalStandardOne) {
    // Over the full span a draw is the generator state itself.
    const int64_t modulus = 2147483647;
    // The check needs consecutive draws: another randomIntEx call in between would move the state
    // on. The values are 64 bits wide because previous * 48271 can reach about 1.04e14, far beyond
    // a 32-bit int.
    int64_t previous = tool()->randomIntEx(0, 2147483646);
    for (int i = 0; i < 100; ++i) {
        const int64_t next = tool()->randomIntEx(0, 2147483646);
        ASSERT_EQ(next, previous * 48271 % modulus);
        // Zero would be a dead end, since 0 * 48271 % modulus is 0 again.
        ASSERT_GT(next, 0);
        previous = next;
    }
}

TEST(QuorvelToolRandom, DrawsStayInTheirRanges) {
    struct Range {
        int min, max;
    };
    // The last range spans all 2^32 int values, so max - min + 1 does not fit in 32 bits. Its
    // lower end is written as a subtraction because 2147483648 does not fit in an int.
    for (const Range r :
         {Range{0, 0}, Range{-3, 3}, Range{10, 11}, Range{0, 35}, Range{-2147483647 - 1, 2147483647}}) {
        for (int i = 0; i < 200; ++i) {
            const int a = tool()->randomInt(r.min, r.max);
            const int b = tool()->randomIntEx(r.min, r.max);
            ASSERT_TRUE(a >= r.min && a <= r.max) << a;
            ASSERT_TRUE(b >= r.min && b <= r.max) << b;
        }
    }
    // A reversed range has nothing to draw from; it gives its lower end rather than dividing by 0.
    EXPECT_EQ(tool()->randomInt(5, 4), 5);
    EXPECT_EQ(tool()->randomIntEx(5, 4), 5);
    const float f = tool()->randomFloat(1.5f, 2.5f);
    EXPECT_TRUE(f >= 1.5f && f <= 2.5f);
}

TEST(QuorvelToolRandom, RandomStringsUseTheirAlphabet) {
    EXPECT_EQ(tool()->randomString(0), "");
    EXPECT_EQ(tool()->randomString(-4), "");
    std::set<char> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string text = tool()->randomString(50);
        ASSERT_EQ(text.size(), 50u);
        for (char c : text) {
            ASSERT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
            seen.insert(c);
        }
    }
    // 50 strings of 50 give 2500 characters. If the 36 letters and digits are equally likely, the
    // chance of missing one is around 1e-29, so a gap points to the alphabet and not to bad luck.
    EXPECT_EQ(seen.size(), 36u);
}

TEST(QuorvelToolFiles, NameHelpersSplitAtTheLastSeparator) {
    struct Row {
        std::string text;
        bool isPath;
        std::string fileName, noSuffix, suffix;
    };
    // Both '/' and '\' count as separators, and only the part after the last dot is the suffix.
    // getFileNameNoSuffix keeps the folder part. Without a dot, it and getSuffix both return the
    // whole text, so a suffix that is not empty does not prove that the name has one.
    const std::vector<Row> rows = {
        {"dir/sub/pic.png", true, "pic.png", "dir/sub/pic", "png"},
        {"dir\\pic.tar.gz", true, "pic.tar.gz", "dir\\pic.tar", "gz"},
        {"archive.tar.gz", false, "archive.tar.gz", "archive.tar", "gz"},
        {"README", false, "README", "README", "README"},
        {"folder/", true, "", "folder/", "folder/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(tool()->isPath(row.text), row.isPath);
        EXPECT_EQ(tool()->getFileNameForPath(row.text), row.fileName);
        EXPECT_EQ(tool()->getFileNameNoSuffix(row.text), row.noSuffix);
        EXPECT_EQ(tool()->getSuffix(row.text), row.suffix);
    }
}

TEST(QuorvelToolFiles, FileListHoldsOnlyRegularFiles) {
    const std::string dir = sdk_test::freshDir("list");
    std::ofstream(dir + "/a.txt") << "a";
    std::ofstream(dir + "/b.json") << "{}";
    fs::create_directories(dir + "/folder");
    fs::create_symlink(dir + "/folder", dir + "/link-to-folder");
    auto names = tool()->getFilePathVector(dir);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.json"}));
    EXPECT_TRUE(tool()->getFilePathVector(dir + "/missing").empty());
}

TEST(QuorvelToolTimers, StartTimersCountFromTheirStamp) {
    // 0 is the answer for a name without a stamp, so it does not tell an unknown timer from one
    // just started.
    EXPECT_EQ(tool()->getIntervalTimeForStart("never_set"), 0);
    tool()->setStartTime("level");
    const int elapsed = tool()->getIntervalTimeForStart("level");
    EXPECT_TRUE(elapsed == 0 || elapsed == 1) << elapsed;
    tool()->resetStartTime("level");
    EXPECT_EQ(tool()->getIntervalTimeForStart("level"), 0);
    tool()->setStartTimeMsec("shot");
    EXPECT_GE(tool()->getIntervalTimeMsecForStart("shot"), 0);
    EXPECT_EQ(tool()->getIntervalTimeMsecForStart("never_set_ms"), 0);
}

TEST(QuorvelToolLog, LinesOnlyInLogModeAndCallerTextIsNeverAFormat) {
    engine::LogCapture capture;
    QuorvelTool::SetLogMode(false);
    QuorvelTool::Log("hidden %d", 1);
    QuorvelTool::AdLog("hidden %d", 2);
    EXPECT_TRUE(capture.lines().empty());

    QuorvelTool::SetLogMode(true);
    // Used as a format, this text would make the formatter read arguments that do not exist, and
    // %n would write through one. It has to arrive as the value of %s and come out unchanged.
    const std::string hostile = "reply %s%n%x 100%";
    QuorvelTool::Log("sendHttp_url:%s", hostile.c_str());
    QuorvelTool::AdLog("level %d of %s", 7, "jigsaw");
    QuorvelTool::SetLogMode(false);
    // The whole prefix is compared, including the number after QuorvelTool.cpp, so a change in
    // that number breaks this test.
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"【GAME】【QuorvelTool.cpp:62】: sendHttp_url:" + hostile,
                                        "【AD】【QuorvelTool.cpp:72】: level 7 of jigsaw"}));
}

TEST(QuorvelToolNodes, SwallowingNodeKeepsTouchesFromTheNodesBelow) {
    auto* director = engine::Director::getInstance();
    director->reset();
    auto* scene = engine::Scene::create();
    director->runWithScene(scene);
    auto* below = engine::Node::create();
    scene->addChild(below, 0);
    int reached = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch. The lambda holds a reference to the local counter, so it
    // must not run after this test has returned.
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++reached > 0; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    engine::TouchInjector touches;
    touches.tap({100, 100});
    EXPECT_EQ(reached, 1);

    auto* shield = engine::Node::create();
    scene->addChild(shield, 1);
    tool()->swallowTouches(shield);
    touches.tap({100, 100});
    EXPECT_EQ(reached, 1);
    shield->removeFromParent();
    touches.tap({100, 100});
    EXPECT_EQ(reached, 2);
    director->reset();
}

class QuorvelToolZip : public ::testing::Test {
protected:
    // Both folders lie side by side under zip and are emptied before each test, so an entry that
    // climbs out of target with ".." has a known place to land.
    void SetUp() override {
        _dir = sdk_test::freshDir("zip/target");
        _outside = sdk_test::freshDir("zip/outside");
    }
    std::string _dir, _outside;
};

TEST_F(QuorvelToolZip, UnpacksBesideItselfAndDeletesTheArchive) {
    const std::string archive = _dir + "/pack.zip";
    // The folder entry comes before its file because unCompress fails on a file entry whose folder
    // does not exist yet; FailuresReturnFalse covers that case.
    writeZip(archive, {{"pics/", "", ""},
                       {"pics/a.png", std::string(5000, 'p'), ""},
                       {"list.json", "[1,2]", ""},
                       {"empty.txt", "", ""}});
    EXPECT_TRUE(tool()->unCompress(archive.c_str(), ""));
    EXPECT_EQ(readFile(_dir + "/pics/a.png"), std::string(5000, 'p'));
    EXPECT_EQ(readFile(_dir + "/list.json"), "[1,2]");
    EXPECT_TRUE(fs::is_regular_file(_dir + "/empty.txt"));
    EXPECT_FALSE(fs::exists(archive));
}

// locked.zip (made with the zip tool): "open.txt" in the clear, then "secret.txt" (deflated) and
// "stored.txt" (stored), both encrypted with the password "s3cr3t!".
TEST_F(QuorvelToolZip, PasswordEntriesOpenOnlyWithTheirPassword) {
    const std::string archive = _dir + "/locked.zip";
    struct Case {
        std::string password;
        bool ok;
    };
    // "s3cr3t" is the real password without its last character, so a near match has to fail too.
    for (const Case& c :
         {Case{"", false}, Case{"wrong", false}, Case{"s3cr3t", false}, Case{"s3cr3t!", true}}) {
        SCOPED_TRACE(c.password);
        fs::remove(_dir + "/secret.txt");
        fs::copy_file(GAME_FIXTURES_DIR "/sdk/locked.zip", archive, fs::copy_options::overwrite_existing);
        engine::LogCapture capture;
        QuorvelTool::SetLogMode(true);
        EXPECT_EQ(tool()->unCompress(archive.c_str(), c.password), c.ok);
        QuorvelTool::SetLogMode(false);
        EXPECT_EQ(fs::exists(archive), !c.ok);  // kept unless everything was unpacked
        // The clear entry comes first in the archive and is unpacked even when a later entry
        // fails.
        EXPECT_EQ(readFile(_dir + "/open.txt"), "free");
        if (c.ok) {
            EXPECT_EQ(readFile(_dir + "/secret.txt"), "hidden content, hidden content, hidden content");
            EXPECT_EQ(readFile(_dir + "/stored.txt"), "stored secret");
        } else {
            EXPECT_NE(readFile(_dir + "/secret.txt"), "hidden content, hidden content, hidden content");
        }
        // Without this check, the loop below would also pass if nothing had been logged. The text
        // it looks for is the start of the full password, so one search covers both.
        EXPECT_FALSE(capture.lines().empty());
        for (const auto& line : capture.lines()) EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
    }
}

TEST_F(QuorvelToolZip, HostileEntriesWriteNothingOutsideTheFolder) {
    // Two links lead out of the folder, one to a directory and one to a file, so an entry can have
    // a plain name and still end up outside when written through them.
    fs::create_symlink(_outside, _dir + "/link");
    std::ofstream(_outside + "/victim.txt") << "original";
    fs::create_symlink(_outside + "/victim.txt", _dir + "/victim.txt");
    const std::string archive = _dir + "/hostile.zip";
    writeZip(archive, {
                          {"../escape.txt", "x", ""},
                          {"sub/../../escape2.txt", "x", ""},
                          {"..\\escape3.txt", "x", ""},
                          {_outside + "/absolute.txt", "x", ""},
                          {"link/through-link.txt", "x", ""},
                          {"link/made-dir/", "", ""},
                          {"victim.txt", "overwritten", ""},
                          {"good.txt", "kept", ""},
                      });
    // Refused entries are skipped and do not count as a failure. good.txt comes last, so its
    // presence shows that unpacking went on after them.
    EXPECT_TRUE(tool()->unCompress(archive.c_str(), ""));
    EXPECT_EQ(readFile(_dir + "/good.txt"), "kept");
    std::vector<std::string> outside;
    for (const auto& entry : fs::recursive_directory_iterator(_outside))
        outside.push_back(entry.path().filename());
    EXPECT_EQ(outside, std::vector<std::string>{"victim.txt"});
    EXPECT_EQ(readFile(_outside + "/victim.txt"), "original");
    EXPECT_FALSE(fs::exists(sdk_test::writableDir() + "zip/escape.txt"));
    EXPECT_FALSE(fs::exists(sdk_test::writableDir() + "zip/escape2.txt"));
}

TEST_F(QuorvelToolZip, FailuresReturnFalse) {
    EXPECT_FALSE(tool()->unCompress(nullptr, ""));
    EXPECT_FALSE(tool()->unCompress((_dir + "/missing.zip").c_str(), ""));
    std::ofstream(_dir + "/junk.zip") << "this is not a zip archive";
    EXPECT_FALSE(tool()->unCompress((_dir + "/junk.zip").c_str(), ""));
    // A file entry whose folder neither exists nor is created by an earlier entry.
    writeZip(_dir + "/orphan.zip", {{"no-such-dir/file.txt", "x", ""}});
    EXPECT_FALSE(tool()->unCompress((_dir + "/orphan.zip").c_str(), ""));
    EXPECT_TRUE(fs::exists(_dir + "/orphan.zip"));
}

TEST_F(QuorvelToolZip, PackagedArchiveIsCopiedToTheWritableFolderAndUnpacked) {
    const std::string assets = engine::FileUtils::getInstance()->getAssetsPath();
    writeZip(assets + "/house_ad.zip", {{"ad.png", "png bytes", ""}});
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    fs::remove(writable + "ad.png");
    EXPECT_TRUE(tool()->loadZIP("house_ad.zip", ""));
    EXPECT_EQ(readFile(writable + "ad.png"), "png bytes");
    EXPECT_FALSE(fs::exists(writable + "house_ad.zip"));
    EXPECT_TRUE(fs::exists(assets + "/house_ad.zip"));
    // A name that leads out of the writable folder is refused.
    EXPECT_FALSE(tool()->loadZIP("../house_ad.zip", ""));
    EXPECT_FALSE(tool()->loadZIP("missing.zip", ""));
}

// First-launch records live in the Java key store.
class QuorvelToolFirstLaunch : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a JVM the test is skipped, not failed. The macro returns from SetUp, so the
        // reset below is not reached.
        if (!sdk_test::startJvm()) GTEST_SKIP() << "no JVM";
        sdk_test::resetJavaSide();
    }
    void TearDown() override { sdk_test::resetJavaSide(); }
};

TEST_F(QuorvelToolFirstLaunch, IntervalsCountFromTheStoredStamps) {
    const int now = static_cast<int>(std::time(nullptr));
    QuorvelFile::getInstance()->setFirstLaunchSec(now - 100);
    const int seconds = tool()->getIntervalSecForFirstLaunch();
    EXPECT_TRUE(seconds >= 100 && seconds <= 101) << seconds;
    struct Row {
        int minutesAgo, day;
    };
    // The rows follow day = minutes / 1440 + 1 in whole numbers: 1439 gives 1, 1440 gives 2 and
    // 2885 gives 3. The launch day itself counts as day 1.
    for (const Row row : {Row{0, 1}, Row{1439, 1}, Row{1440, 2}, Row{2 * 1440 + 5, 3}}) {
        QuorvelFile::getInstance()->setFirstLaunchMin(now / 60 - row.minutesAgo);
        const int minutes = tool()->getIntervalMinForFirstLaunch();
        if (minutes != row.minutesAgo) continue;  // a minute boundary passed between the two reads
        EXPECT_EQ(tool()->getIntervalDayForFirstLaunch(), row.day) << row.minutesAgo;
    }
}

TEST_F(QuorvelToolFirstLaunch, BucketsAreDrawnOnceAndReadBackLater) {
    const int values[] = {10, 20, 30};
    const int drawn = tool()->getABTestForFirstLaunchRandom("ab_bucket", 3, 6);
    EXPECT_TRUE(drawn >= 3 && drawn <= 6);
    const int picked = tool()->getABCTestForFirstLaunchRandom("abc_bucket", values, 3);
    EXPECT_TRUE(picked == 10 || picked == 20 || picked == 30);

    // The records survive this restart, unlike resetJavaSide, and the game no longer counts as
    // launched for the first time, so the calls below read instead of draw.
    sdk_test::restartJavaSide();
    EXPECT_FALSE(QuorvelFile::getInstance()->isFirstLaunchGame());
    // If both values were drawn anew each time, with even odds, five matching rounds would have a
    // chance of 1 in (4 * 3)^5 = 248832.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tool()->getABTestForFirstLaunchRandom("ab_bucket", 3, 6), drawn);
        EXPECT_EQ(tool()->getABCTestForFirstLaunchRandom("abc_bucket", values, 3), picked);
    }
    // Nothing is drawn after the first launch: a name without a record gives 0, which lies outside
    // 3 to 6.
    EXPECT_EQ(tool()->getABTestForFirstLaunchRandom("never_drawn", 3, 6), 0);
}

}  // namespace
