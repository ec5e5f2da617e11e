#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace kolv {
namespace time {

// Local broken-down time with a full year and months 1 to 12.
struct TTime {
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

enum class Unit : int32_t {
    YEAR = 1,
    MONTH = 2,
    DAY = 4,
    HOUR = 8,
    MINUTE = 16,
    SECOND = 32,
};

// Day numbers count days since 1900-01-01 (day 0) on the Gregorian calendar.
int daysInYear(int year);
// 30 for any month outside 1 to 12.
int daysInMonth(int year, int month);
// Day number of the first day of `month` in `year`.
int daysTo19000101(int year, int month);
// Today's day number in local time.
int todayTo19000101();
// (year, month, day) of a day number; (0, 0, 0) for a negative one.
std::tuple<int32_t, int32_t, int32_t> dayToYMD(int dayNumber);
// How far `day` runs past the end of the month (positive when it does).
int dayEnough(int year, int month, int day);
bool dayExist(int year, int month, int day);
// 1 for Monday to 7 for Sunday.
int weekDay(const TTime& t);
TTime currentTime();

// Texts of the chosen units of `t`, in the order given, each followed by `separator`
// except the last element of `units`.
std::string timeStr(TTime t, std::vector<Unit> units, std::string separator, bool monthName);

class CppTime {
public:
    TTime getCurrentTime();
};

// Named start times (Unix seconds) for measuring durations.
class TimeCounter {
public:
    // Returns whether `name` was registered before; the start is restarted either way.
    bool registerTime(const std::string& name);
    bool isRegisteredTime(const std::string& name) const;
    int64_t getDuration(const std::string& name, int64_t fallback) const;

private:
    std::unordered_map<std::string, int64_t> _starts;
};

}  // namespace time
}  // namespace kolv

// The current local time as 14 digits, year to second.
std::string _uniqueKey();
