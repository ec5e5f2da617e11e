/*
 * Checks the usage statistics kept as one JSON document in the settings store. GTDataDay parses
 * and writes the comma-separated line of one day, and GTUser holds the whole record. The record
 * tests erase or seed the stored text, call setup so that the shared GTUser takes it up, then
 * parse what was written back. One test also drives CCStatics counters, whose upload keys are
 * copied into the record's customInts.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include "TestSupport.h"
#include "foundation/Statics.h"
#include "sdk/statistics/GTDataUser.h"
#include "sdk/statistics/GTUser.h"

using foundation_test::eraseKeys;
using foundation_test::stored;
using gtuser2::GTDataDay;
using gtuser2::GTUser;

namespace {

const char* const kRecord = "user_data_gt_214_201";

int now() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int>(tv.tv_sec);
}

// Uses EXPECT because an ASSERT returns without a value and would not compile in a function that
// returns Json.
json11::Json storedRecord() {
    std::string err;
    json11::Json doc = json11::Json::parse(stored(kRecord), err);
    EXPECT_TRUE(err.empty()) << stored(kRecord);
    return doc;
}

class UserStatistics : public ::testing::Test {
protected:
    // Without a stored record the next setup sees a fresh user, whatever an earlier test left in
    // the shared store.
    void SetUp() override {
        eraseKeys({kRecord, "user_data_gt_last_startLevel_201",
                   "user_data_gt_last_startLevel_finishState_201", "stat_mirror_test"});
    }
    void TearDown() override { eraseKeys({kRecord}); }
};

// The numeric values matter: they are the numbers passed to addSaveKeys and addUploadKeys, and the
// keys that show up in customInts.
enum class MapKey { PLAYS = 200, OPENS = 201, LOCAL = 204 };

}  // namespace

TEST(UserStatisticsRecords, DayLinesRoundTrip) {
    // A line has 14 fields: eleven numbers, the ninth with three decimals, then three lists. List
    // entries are separated by | and their parts by *, and an empty list is written as N.
    const std::string lines[] = {
        "1,300,2,3,1,1,0,0,0.000,0,0,5*1*40|6*2*35|7*0*0,Main*2*2*1*0*0,4*1|7*0",
        "1,0,0,0,0,0,0,0,0.000,0,0,N,N,N",
        "1,5,1,0,0,0,0,0,2.500,1,7,N,A*1*2*3*4*5|B*0*0*0*0*9,N",
    };
    for (const auto& line : lines) {
        GTDataDay* day = GTDataDay::create(line);
        ASSERT_NE(day, nullptr);
        EXPECT_EQ(day->toJsonString(), line);
    }
    GTDataDay* empty = GTDataDay::create("1,0,0,0,0,0,0,0,0.000,0,0,N,N,N");
    EXPECT_TRUE(empty->levelList.empty());
    EXPECT_TRUE(empty->placementMap.empty());

    struct Case {
        std::string line, written;
    };
    // Incomplete entries are treated differently per list: the level entry 3*1 is filled up to
    // 3*1*0, while the placement entry X*1*2 and the lone 5 in the last list are dropped.
    const Case cases[] = {
        {"1,2,3", ""},                            // wrong field count: reset
        {"0,9,1,0,0,0,0,0,0.000,0,0,N,N,N", ""},  // no login: nothing written
        {"1,0,0,0,0,0,0,0,0.000,0,0,||3*1||,N,|5|",
         "1,0,0,0,0,0,0,0,0.000,0,0,3*1*0,N,N"},  // empty and short entries
        {"1,0,0,0,0,0,0,0,0.000,0,0,N,X*1*2,N", "1,0,0,0,0,0,0,0,0.000,0,0,N,N,N"},
    };
    for (const auto& c : cases) EXPECT_EQ(GTDataDay::create(c.line)->toJsonString(), c.written) << c.line;
}

// A day line far longer than 100 KB is written whole, not cut.
TEST(UserStatisticsRecords, LongDayLinesAreWrittenWhole) {
    std::string levels;
    for (int level = 1; level <= 12000; ++level) {
        if (!levels.empty()) levels += "|";
        levels += std::to_string(level) + "*1*40";
    }
    const std::string line = "1,0,0,0,0,0,0,0,0.000,0,0," + levels + ",N,N";
    // Guards the premise of the test: the line has to be longer than 100 KB for the comparison
    // below to mean anything.
    ASSERT_GT(line.size(), 102400u);
    GTDataDay* day = GTDataDay::create(line);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->levelList.size(), 12000u);
    EXPECT_EQ(day->toJsonString(), line);
}

TEST_F(UserStatistics, SetupCountsTheLaunchOfAFreshUser) {
    const int before = now();
    GTUser::getInstance()->setup(24);
    json11::Json doc = storedRecord();
    EXPECT_GE(doc["firstLoginTime"].int_value(), before);
    EXPECT_LE(doc["firstLoginTime"].int_value(), now());
    EXPECT_EQ(doc["totalUseCount"].int_value(), 1);
    EXPECT_EQ(doc["0"].string_value(), "1,0,1,0,0,0,0,0,0.000,0,0,N,N,-1*0");
    EXPECT_EQ(doc["1"].type(), json11::Json::NUL);
    // 730 one-character pieces, one for each day of the window, joined by 729 commas make 1459
    // characters.
    EXPECT_EQ(doc["submit"].string_value().size(), 730u * 2 - 1);
    EXPECT_EQ(doc["customInts"].string_value(), "");
}

TEST_F(UserStatistics, CounterStoresMirrorTheirUploadKeys) {
    GTUser::getInstance()->setup(0);
    kolv::tool::CCStatics<MapKey, kolv::tool::EnumClassHash> counters;
    counters.setLocalKey("stat_mirror_test");
    counters.addSaveKeys(204, 0);
    counters.addUploadKeys(201, 200, 0);
    // Setting a counter is enough to mirror it; the test never calls the user object to save.
    counters.setTriggeredTimes(MapKey::OPENS, 5);
    EXPECT_EQ(storedRecord()["customInts"].string_value(), "201:5");
    counters.triggerOnce(MapKey::PLAYS);
    EXPECT_EQ(storedRecord()["customInts"].string_value(), "200:1|201:5");
    counters.setTriggeredTimes(MapKey::OPENS, 0);  // a 0 is not mirrored
    counters.triggerOnce(MapKey::LOCAL);           // not an upload key
    counters.getTriggeredTimes(MapKey::PLAYS);     // reads never mirror
    EXPECT_EQ(storedRecord()["customInts"].string_value(), "200:1|201:5");

    GTUser::getInstance()->updateCustomIntDic({{7, 0}, {8, 3}});
    // The zero for key 7 is left out, and keys that are not passed keep their values. Entries are
    // in numeric order: as text, "8" would come after "200".
    EXPECT_EQ(storedRecord()["customInts"].string_value(), "8:3|200:1|201:5");
    GTUser::getInstance()->updateCustomIntDic({{9, 0}});
    EXPECT_EQ(storedRecord()["customInts"].string_value(), "8:3|200:1|201:5");

    // The record is read back by the next setup.
    GTUser::getInstance()->setup(0);
    EXPECT_EQ(storedRecord()["customInts"].string_value(), "8:3|200:1|201:5");
    // Each setup counts as one more launch on top of the stored total, here 1 + 1.
    EXPECT_EQ(storedRecord()["totalUseCount"].int_value(), 2);
}

TEST_F(UserStatistics, DayWindowOf730Days) {
    // Whole days since the epoch, the unit in which the window is measured.
    const int today = now() / 86400;
    struct Case {
        int firstLoginDay;
        bool recorded;
        std::string dayKey;
    };
    // The day key is today minus the first login day, and only 0 to 729 are recorded: 729 is the
    // last day inside, 730 is past the end, and a first login tomorrow gives -1.
    const Case cases[] = {
        {today - 730, false, ""}, {today - 729, true, "729"}, {today + 1, false, ""}, {today - 3, true, "3"}};
    for (const auto& c : cases) {
        // The extra 5 seconds put the login just inside its day; dividing by 86400 still gives
        // firstLoginDay.
        const std::string document =
            "{\"firstLoginTime\":" + std::to_string(c.firstLoginDay * 86400 + 5) + "}";
        engine::UserDefault::getInstance()->setStringForKey(kRecord, document);
        GTUser::getInstance()->setup(1);
        GTUser::getInstance()->updateCustomIntDic(5, 3);
        if (!c.recorded) {
            // Outside the window neither setup nor the update may write, so the stored text must
            // be unchanged to the last character.
            EXPECT_EQ(stored(kRecord), document) << c.firstLoginDay - today;
            continue;
        }
        json11::Json doc = storedRecord();
        EXPECT_EQ(doc["customInts"].string_value(), "5:3");
        EXPECT_EQ(doc[c.dayKey].string_value().substr(0, 2), "1,") << c.dayKey;
        // The seeded document has no totalUseCount, so counting starts at 0 and this launch makes
        // it 1.
        EXPECT_EQ(doc["totalUseCount"].int_value(), 1);
    }
}

TEST_F(UserStatistics, UnreadableRecordStartsAfresh) {
    engine::UserDefault::getInstance()->setStringForKey(kRecord, "{not json");
    GTUser::getInstance()->setup(0);
    GTUser::getInstance()->updateCustomIntDic(41, 2);
    json11::Json doc = storedRecord();
    // A record that does not parse is replaced by a new one that starts now; the 5 seconds allow
    // for the time the test takes.
    EXPECT_GE(doc["firstLoginTime"].int_value(), now() - 5);
    EXPECT_EQ(doc["customInts"].string_value(), "41:2");
}

TEST_F(UserStatistics, StoredTotalsAndListsLoad) {
    // Holds damaged lists on purpose. An entry without a colon (7, x) or an empty one is dropped,
    // while "2:" keeps its key with the value 0, so a zero survives loading even though updates
    // leave zeros out.
    const std::string document = "{\"firstLoginTime\":" + std::to_string(now() - 100) +
                                 ",\"totalUseCount\":9,\"props\":\"3:2|5:1||7\",\"customInts\":\"1:4|x|2:\","
                                 "\"submit\":\"1,1\",\"dbg\":\"d\",\"totalPay\":1.5}";
    engine::UserDefault::getInstance()->setStringForKey(kRecord, document);
    GTUser::getInstance()->setup(0);
    json11::Json doc = storedRecord();
    // The stored 9 plus the launch counted by setup.
    EXPECT_EQ(doc["totalUseCount"].int_value(), 10);
    EXPECT_EQ(doc["props"].string_value(), "3:2|5:1");
    EXPECT_EQ(doc["customInts"].string_value(), "1:4|2:0");
    EXPECT_EQ(doc["submit"].string_value().substr(0, 4), "0,0,");  // 2 pieces instead of 730
    EXPECT_EQ(doc["dbg"].string_value(), "d");
    EXPECT_DOUBLE_EQ(doc["totalPay"].number_value(), 1.5);
}
