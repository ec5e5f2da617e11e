/*
 * Checks the login record, a JSON text in UserDefault that is also held in memory by _appData.
 * Most tests store a record, clear the copy in memory, log in once and compare the whole stored
 * text, so key order and quoting count as well. Days are whole numbers, and the login days are
 * kept relative to the day of the first login. All tests share the one _appData, which is why the
 * first test depends on running before any login.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "foundation/KolvApp.h"
#include "foundation/KolvTime.h"

using foundation_test::eraseKeys;
using foundation_test::stored;
using kolv::app::DataKey;

namespace {

const char* const kKey = "2021_08_02_17_53_APP_DATA";

// Key 0 holds the number of logins, 1 the day of the first login and 2 the list of login days. All
// three are JSON strings, even the numbers and the list.
std::string record(int times, int first, const std::string& days) {
    return "{\"0\":\"" + std::to_string(times) + "\",\"1\":\"" + std::to_string(first) + "\",\"2\":\"" +
           days + "\"}";
}

class LoginRecord : public ::testing::Test {
protected:
    void SetUp() override {
        // Both the stored text and the copy in memory have to go, or values of the test before
        // would show up in this one.
        eraseKeys({kKey});
        kolv::app::_appData->clear();
        today = kolv::time::todayTo19000101();
    }
    // Starts the process afresh over a stored record.
    void storeRecord(const std::string& text) {
        engine::UserDefault::getInstance()->setStringForKey(kKey, text);
        kolv::app::_appData->clear();
    }
    int today = 0;
};

}  // namespace

// Runs first in this suite, before any login has bound the record.
TEST_F(LoginRecord, ResetBeforeAnyLoginBindsTheRecordFirst) {
    if (kolv::app::_appData->isBound()) GTEST_SKIP() << "the record was bound by an earlier test";
    engine::UserDefault::getInstance()->setStringForKey(kKey, record(9, today - 5, "[0,5]"));
    // The old count of 9 and the day list must not survive, and the reset itself counts as the
    // first login of today.
    kolv::app::resetAppData();
    EXPECT_EQ(stored(kKey), record(1, today, "[0]"));
}

TEST_F(LoginRecord, FirstAndRepeatedLoginsOnOneDay) {
    kolv::app::loginOnce();
    EXPECT_EQ(stored(kKey), record(1, today, "[0]"));
    EXPECT_EQ(kolv::app::getLoginTimes(), 1);
    EXPECT_EQ(kolv::app::getLoginDays(), 1);
    EXPECT_EQ(kolv::app::firstLoginTo19000101(), today);
    int calls = 0;
    EXPECT_TRUE(kolv::app::isLoginTimes(1, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(kolv::app::isLoginTimes(1, nullptr));

    // A second login on the same day raises the count but adds no second 0 to the list.
    kolv::app::loginOnce();
    EXPECT_EQ(stored(kKey), record(2, today, "[0]"));
    EXPECT_FALSE(kolv::app::isLoginTimes(1, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(kolv::app::getLoginDays(), 1);
    EXPECT_EQ(kolv::app::todayToFirstLogin(), 0);
    EXPECT_EQ(kolv::app::realTodayToFirstLogin(), 0);
}

TEST_F(LoginRecord, LoginsOverSeveralDays) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        int loginDays, latest;
    };
    // A login adds today minus the first day, then sorts the list and removes repeats: a first day
    // of today - 5 adds 5, so [7,0,2,2] becomes [0,2,5,7]. A first day of 0, or a record without a
    // login count, takes today as its first day. A first day in the future gives a negative entry,
    // -2 for two days ahead.
    const Case cases[] = {
        {"three days later", record(1, today - 3, "[0]"), record(2, today - 3, "[0,3]"), 2, 3},
        {"unsorted with duplicates", record(4, today - 3, "[3,0,3]"), record(5, today - 3, "[0,3]"), 2, 3},
        {"new day among old ones", record(4, today - 5, "[7,0,2,2]"), record(5, today - 5, "[0,2,5,7]"), 4,
         7},
        {"stored first day of 0", record(3, 0, "[0,1]"), record(4, today, "[0,1]"), 2, 1},
        {"login days not an array", record(3, today - 1, "{}"), record(4, today - 1, "[1]"), 1, 1},
        {"clock set back", record(2, today + 2, "[0]"), record(3, today + 2, "[-2,0]"), 2, 0},
        {"unreadable document", "{broken", record(1, today, "[0]"), 1, 0},
        {"first counted login fixes the day", R"({"1":"40000"})", record(1, today, "[0]"), 1, 0},
    };
    for (const auto& c : cases) {
        storeRecord(c.before);
        kolv::app::loginOnce();
        EXPECT_EQ(stored(kKey), c.after) << c.name;
        EXPECT_EQ(kolv::app::getLoginDays(), c.loginDays) << c.name;
        // This is the largest entry of the list, not today's: 7 in the third case, though today is
        // day 5.
        EXPECT_EQ(kolv::app::todayToFirstLogin(), c.latest) << c.name;
    }
}

TEST_F(LoginRecord, LoginDayCallbacks) {
    storeRecord(record(6, today - 9, "[0,2,5]"));
    kolv::app::loginOnce();
    EXPECT_EQ(kolv::app::getLoginDays(), 4);
    int calls = 0;
    // The callback runs on an exact match only; with four login days, asking for five returns
    // false and leaves it alone.
    EXPECT_FALSE(kolv::app::isLoginDays(5, [&] { ++calls; }));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(kolv::app::isLoginDays(4, [&] { ++calls; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(kolv::app::realTodayToFirstLogin(), 9);
}

TEST_F(LoginRecord, RefreshRecordsTheDayWithoutCountingALogin) {
    storeRecord(record(1, today - 2, "[0]"));
    kolv::app::loginOnce();
    EXPECT_EQ(stored(kKey), record(2, today - 2, "[0,2]"));
    // As if the first login had been four days ago.
    kolv::app::_appData->setInt(DataKey::FIRST_LOGIN, today - 4);
    // The new first day makes today day 4, which joins the list. The entries 0 and 2 are not
    // converted, and the login count stays at 2.
    kolv::app::refresh();
    EXPECT_EQ(stored(kKey), record(2, today - 4, "[0,2,4]"));
    EXPECT_EQ(kolv::app::getLoginTimes(), 2);
}

TEST_F(LoginRecord, ResetStartsAfresh) {
    storeRecord(record(40, today - 30, "[0,1,2,10,30]"));
    kolv::app::loginOnce();
    kolv::app::resetAppData();
    EXPECT_EQ(stored(kKey), record(1, today, "[0]"));
    EXPECT_EQ(kolv::app::getLoginTimes(), 1);
    EXPECT_EQ(kolv::app::getLoginDays(), 1);
}
