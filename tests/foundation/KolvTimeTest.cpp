/*
 * Checks calendar arithmetic, text formatting and a named timer against tables of known answers.
 * Days are numbered from 1 January 1900 as day 0; one function gives the number of the first of a
 * month, another turns a number back into a date, and the tests run both directions against one
 * another. The clock tests compare several readings of the present with one another, since no
 * fixed answer exists for them.
 */
#include <gtest/gtest.h>

#include <regex>

#include "foundation/KolvTime.h"

using namespace kolv::time;

TEST(KolvTime, YearAndMonthLengths) {
    struct Case {
        int year, month, days;
    };
    // month 0 stands for the whole year
    const Case cases[] = {
        {1900, 0, 365}, {2000, 0, 366}, {2024, 0, 366}, {2100, 0, 365}, {2023, 0, 365},
        {2021, 2, 28},  {2020, 2, 29},  {1900, 2, 28},  {2000, 2, 29},  {2021, 1, 31},
        {2021, 4, 30},  {2021, 12, 31}, {2021, 13, 30}, {2021, -1, 30},
    };
    for (const auto& c : cases) {
        // The table uses month 0 to pick daysInYear, so daysInMonth is not reached with 0 from
        // this loop; the check after the loop covers that value.
        int got = c.month == 0 ? daysInYear(c.year) : daysInMonth(c.year, c.month);
        EXPECT_EQ(got, c.days) << c.year << "-" << c.month;
    }
    EXPECT_EQ(daysInMonth(2021, 0), 30);
}

TEST(KolvTime, DayNumbersAroundMonthAndYearEnds) {
    struct Case {
        int year, month, day, number;
    };
    const Case cases[] = {
        {1900, 1, 1, 0},       {1900, 3, 1, 59},     {1901, 1, 1, 365},    {1900, 12, 31, 364},
        {2021, 1, 1, 44195},   {2021, 7, 23, 44398}, {2021, 7, 22, 44397}, {2020, 12, 31, 44194},
        {2020, 2, 29, 43888},  {2020, 3, 1, 43889},  {2000, 2, 29, 36583}, {2000, 3, 1, 36584},
        {2024, 12, 31, 45655}, {2025, 1, 1, 45656},
    };
    for (const auto& c : cases) {
        // daysTo19000101 stops at the first of the month, so the day is added less one. For 23
        // July 2021 that is 44376 + 23 - 1 = 44398.
        EXPECT_EQ(daysTo19000101(c.year, c.month) + c.day - 1, c.number) << c.year << "-" << c.month;
        auto [y, m, d] = dayToYMD(c.number);
        EXPECT_EQ(y, c.year) << c.number;
        EXPECT_EQ(m, c.month) << c.number;
        EXPECT_EQ(d, c.day) << c.number;
    }
    // Month 0 counts like January: both give 44195, the number of 1 January 2021.
    EXPECT_EQ(daysTo19000101(2021, 0), 44195);
    // 1899 gives the same number as 1900, so the count does not go below its base year.
    EXPECT_EQ(daysTo19000101(1899, 5), daysTo19000101(1900, 5));
    auto [y, m, d] = dayToYMD(-1);
    // A negative number has no date; year, month and day must add up to 0, which no real date
    // does.
    EXPECT_EQ(y + m + d, 0);
}

TEST(KolvTime, EveryDayRoundTripsAcrossCenturyYears) {
    // n is set once and then grows by one per day, so it is a count independent of the function
    // under test. The span takes in 2000, a leap year, and 2100, which is not one. ASSERT stops at
    // the first mismatch, as one slip would shift the days after it too.
    int n = daysTo19000101(1999, 1);
    for (int year = 1999; year <= 2101; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= daysInMonth(year, month); ++day, ++n) {
                ASSERT_EQ(daysTo19000101(year, month) + day - 1, n);
                auto [y, m, d] = dayToYMD(n);
                ASSERT_TRUE(y == year && m == month && d == day) << n;
            }
}

TEST(KolvTime, WeekDays) {
    struct Case {
        int year, month, day, weekday;
    };
    // Weekdays run from 1 for Monday to 7 for Sunday, so Sunday 1 March 2020 is 7 and not 0.
    const Case cases[] = {
        {1900, 1, 1, 1}, {2000, 1, 1, 6},   {2021, 7, 23, 5}, {2020, 2, 29, 6}, {2020, 3, 1, 7},
        {2021, 1, 1, 5}, {2020, 12, 31, 4}, {2024, 2, 29, 4}, {2100, 3, 1, 1},
    };
    for (const auto& c : cases) {
        TTime t;
        t.year = c.year, t.month = c.month, t.day = c.day;
        EXPECT_EQ(weekDay(t), c.weekday) << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(KolvTime, DayExistAndDayEnough) {
    EXPECT_FALSE(dayExist(2021, 2, 29));
    EXPECT_TRUE(dayExist(2020, 2, 29));
    EXPECT_TRUE(dayExist(2021, 4, 0));
    EXPECT_EQ(dayEnough(2021, 4, 31), 1);
    EXPECT_EQ(dayEnough(2021, 1, 31), 0);
}

TEST(KolvTime, TimeTexts) {
    TTime t;
    t.year = 2021, t.month = 7, t.day = 23, t.hour = 9, t.minute = 5, t.second = 3;
    struct Case {
        std::vector<Unit> units;
        std::string separator;
        bool monthName;
        std::string expected;
    };
    // Numbers are padded to two digits and the separator goes between units. A unit value that is
    // not known adds empty text but keeps its separator, hence "2021-"; a repeated unit is printed
    // twice.
    const Case cases[] = {
        {{Unit::YEAR, Unit::MONTH, Unit::DAY}, "-", false, "2021-07-23"},
        {{Unit::HOUR, Unit::MINUTE, Unit::SECOND}, ":", false, "09:05:03"},
        {{Unit::DAY, Unit::MONTH, Unit::YEAR}, " ", true, "23 July 2021"},
        {{Unit::YEAR, static_cast<Unit>(64)}, "-", false, "2021-"},
        {{Unit::SECOND, Unit::SECOND}, "/", false, "03/03"},
        {{}, "-", false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(timeStr(t, c.units, c.separator, c.monthName), c.expected);

    t.month = 3;
    EXPECT_EQ(timeStr(t, {Unit::MONTH}, "", false), "03");
    EXPECT_EQ(timeStr(t, {Unit::MONTH}, "", true), "March");
    t.month = 10;
    EXPECT_EQ(timeStr(t, {Unit::MONTH}, "", false), "10");
}

TEST(KolvTime, CurrentTimeAndUniqueKeyAgree) {
    TTime now = currentTime();
    int today = todayTo19000101();
    std::string key = _uniqueKey();
    ASSERT_TRUE(std::regex_match(key, std::regex("[0-9]{14}"))) << key;
    // A second boundary may pass between the calls; retry once.
    if (key.substr(0, 8) != timeStr(now, {Unit::YEAR, Unit::MONTH, Unit::DAY}, "", false)) {
        now = currentTime();
        today = todayTo19000101();
        key = _uniqueKey();
    }
    EXPECT_EQ(key.substr(0, 8), timeStr(now, {Unit::YEAR, Unit::MONTH, Unit::DAY}, "", false));
    EXPECT_EQ(today, daysTo19000101(now.year, now.month) + now.day - 1);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    TTime viaClass = CppTime().getCurrentTime();
    EXPECT_EQ(viaClass.year, now.year);
}

TEST(KolvTime, TimeCounter) {
    TimeCounter counter;
    EXPECT_FALSE(counter.isRegisteredTime("level"));
    EXPECT_EQ(counter.getDuration("level", -1), -1);
    // The result tells whether the name was registered before: false the first time, true the
    // second. Until then getDuration hands back the caller's default.
    EXPECT_FALSE(counter.registerTime("level"));
    EXPECT_TRUE(counter.isRegisteredTime("level"));
    EXPECT_TRUE(counter.registerTime("level"));
    int64_t d = counter.getDuration("level", -1);
    EXPECT_GE(d, 0);
    // The clock may step between registering and reading, so 1 is accepted as well as 0.
    EXPECT_LE(d, 1);
    EXPECT_EQ(counter.getDuration("other", 7), 7);
}
