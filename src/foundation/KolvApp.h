#pragma once

#include <functional>

#include "foundation/EnumMap.h"

namespace kolv {
namespace app {

enum class DataKey : int {
    LOGIN_TIMES = 0,  // counted logins
    FIRST_LOGIN = 1,  // day number (since 1900-01-01) of the first login
    LOGIN_DAYS = 2,   // ascending offsets of the login days from the first login
};

// The app's login record, stored under "2021_08_02_17_53_APP_DATA".
extern kolv::jar::CCEnumStrMap<DataKey, kolv::hash::EnumClassHash>* _appData;

// Binds and loads the record, counts a login and records today's login day.
void loginOnce();
// Records today's login day without counting a login.
void refresh();
// Starts the record afresh and counts one login.
void resetAppData();

int getLoginTimes();
// True when getLoginTimes() is n; then `callback` runs first, when set.
bool isLoginTimes(int n, const std::function<void()>& callback);
int firstLoginTo19000101();
// Number of distinct login days.
int getLoginDays();
bool isLoginDays(int n, const std::function<void()>& callback);
// Offset of the latest recorded login day from the first-login day (0 before any).
int todayToFirstLogin();
// Offset of today from the first-login day by the clock.
int realTodayToFirstLogin();

}  // namespace app
}  // namespace kolv
