/*
 * Converts between calendar dates and day numbers, formats local time and measures durations
 * between named starts. The date functions build on the year and month lengths, and dayToYMD
 * reverses the sums made by daysTo19000101. Current times and durations come from the system's
 * wall clock in whole seconds, so a change of that clock shows in a measured duration.
 */
#include "foundation/KolvTime.h"

#include <sys/time.h>

#include <ctime>

namespace kolv {
namespace time {

namespace {

int64_t nowSeconds() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec);
}

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

}  // namespace

int daysInYear(int year) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 366 : 365;
}

int daysInMonth(int year, int month) {
    switch (month) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            return 31;
        case 2:
            // The leap rule lives in daysInYear alone; February follows from the year's length.
            return daysInYear(year) == 366 ? 29 : 28;
        default:
            return 30;
    }
}

// March 1900 gives 31 + 28 = 59. Years up to 1900 add no year lengths, and months 0 and 1 both add
// nothing.
int daysTo19000101(int year, int month) {
    int days = 0;
    for (int y = 1900; y < year; ++y) days += daysInYear(y);
    for (int m = 1; m < month; ++m) days += daysInMonth(year, m);
    return days;
}

int todayTo19000101() {
    time_t now = static_cast<time_t>(nowSeconds());
    struct tm local;
    localtime_r(&now, &local);
    // The day of the year counts from 0 on January 1, so it is added without a correction; month 0
    // gives the start of the year.
    return daysTo19000101(local.tm_year + 1900, 0) + local.tm_yday;
}

// Takes off whole years, then whole months. Day 59 loses 31 and 28, which leaves 0 in month 3, and
// adding 1 gives March 1, 1900. The month stays within 12 because the remainder is by then shorter
// than the year.
std::tuple<int32_t, int32_t, int32_t> dayToYMD(int n) {
    if (n < 0) return {0, 0, 0};
    int year = 1900;
    while (n - daysInYear(year) >= 0) {
        n -= daysInYear(year);
        ++year;
    }
    int month = 1;
    while (n - daysInMonth(year, month) >= 0) {
        n -= daysInMonth(year, month);
        ++month;
    }
    return {year, month, n + 1};
}

// February 30 in a year without a leap day gives 30 - 28 = 2; the last day of a month gives 0.
int dayEnough(int year, int month, int day) {
    return day - daysInMonth(year, month);
}

bool dayExist(int year, int month, int day) {
    return dayEnough(year, month, day) <= 0;
}

int weekDay(const TTime& t) {
    int y = t.year, m = t.month, d = t.day;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year. January 1, 2024 becomes month 13 of 2023; the sum is 2548, a
    // multiple of 7, so the result is 1, a Monday.
    if (m == 1 || m == 2) {
        m += 12;
        y -= 1;
    }
    int w = (d + 2 * m + (3 * (m + 1)) / 5 + y + y / 4 - y / 100 + y / 400) % 7;
    return w + 1;
}

TTime currentTime() {
    time_t now = static_cast<time_t>(nowSeconds());
    struct tm local;
    localtime_r(&now, &local);
    TTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return t;
}

TTime CppTime::getCurrentTime() {
    return currentTime();
}

std::string timeStr(TTime t, std::vector<Unit> units, std::string separator, bool monthName) {
    std::string result;
    for (size_t i = 0; i < units.size(); ++i) {
        Unit u = units[i];
        int v = 0;
        switch (u) {
            case Unit::YEAR:
                v = t.year;
                break;
            case Unit::MONTH:
                v = t.month;
                break;
            case Unit::DAY:
                v = t.day;
                break;
            case Unit::HOUR:
                v = t.hour;
                break;
            case Unit::MINUTE:
                v = t.minute;
                break;
            case Unit::SECOND:
                v = t.second;
                break;
            default:
                continue;
        }
        std::string piece;
        if (monthName && u == Unit::MONTH) {
            // Outside 1 to 12 there is no name; the number stands in.
            piece = (v >= 1 && v <= 12) ? kMonthNames[v - 1] : std::to_string(v);
        } else if (v <= 9) {
            piece = "0" + std::to_string(v);
        } else {
            piece = std::to_string(v);
        }
        // The separator is this function's own copy, so clearing it for the last element does not
        // affect the caller.
        if (i + 1 == units.size()) separator.clear();
        result += piece;
        result += separator;
    }
    return result;
}

bool TimeCounter::registerTime(const std::string& name) {
    // Looked up before the assignment, because the assignment itself creates the entry.
    bool known = _starts.count(name) != 0;
    _starts[name] = nowSeconds();
    return known;
}

bool TimeCounter::isRegisteredTime(const std::string& name) const {
    return _starts.count(name) != 0;
}

int64_t TimeCounter::getDuration(const std::string& name, int64_t fallback) const {
    auto it = _starts.find(name);
    if (it == _starts.end()) return fallback;
    return nowSeconds() - it->second;
}

}  // namespace time
}  // namespace kolv

// Calls within the same second give the same text.
std::string _uniqueKey() {
    using kolv::time::Unit;
    return kolv::time::timeStr(kolv::time::currentTime(),
                               {Unit::YEAR, Unit::MONTH, Unit::DAY, Unit::HOUR, Unit::MINUTE, Unit::SECOND},
                               "", false);
}
