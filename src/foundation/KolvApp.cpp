/*
 * Keeps a login record as texts in one map: a login count, the day number of the first login and a
 * JSON array of day offsets from it. loginOnce binds the map to its storage key, loads it, updates
 * it and saves it, so it has to come before refresh and the getters. The getters parse the texts
 * on each call and keep no copy of their own.
 */
#include "foundation/KolvApp.h"

#include <set>

#include "foundation/KolvTime.h"

namespace kolv {
namespace app {

kolv::jar::CCEnumStrMap<DataKey, kolv::hash::EnumClassHash>* _appData =
    new kolv::jar::CCEnumStrMap<DataKey, kolv::hash::EnumClassHash>();

namespace {

const char* const kStorageKey = "2021_08_02_17_53_APP_DATA";

// The parsed value of `key`; null when absent, empty or not JSON.
json11::Json readValue(DataKey key) {
    // A null result needs no special handling in most callers, because json11 gives 0 for its
    // int_value() and an empty list for its array_items().
    std::string text = _appData->getValueText(key);
    if (text.empty()) return json11::Json();
    std::string err;
    json11::Json value = json11::Json::parse(text, err);
    return err.empty() ? value : json11::Json();
}

std::set<int> loginDays() {
    // The set drops repeated days and sorts the rest, so its size is the number of distinct days
    // and its last element the latest.
    std::set<int> days;
    const json11::Json list = readValue(DataKey::LOGIN_DAYS);
    for (const auto& item : list.array_items()) days.insert(item.int_value());
    return days;
}

void recordLoginDay(int offset) {
    std::set<int> days = loginDays();
    // Recording the same day again changes nothing: offsets 0 and 2 plus another 2 stay 0 and 2.
    days.insert(offset);
    _appData->setValueText(DataKey::LOGIN_DAYS,
                           json11::Json(std::vector<int>(days.begin(), days.end())).dump());
}

}  // namespace

void loginOnce() {
    _appData->setLocalKey(kStorageKey);
    _appData->readFromLocal(false);
    for (DataKey key : {DataKey::LOGIN_TIMES, DataKey::FIRST_LOGIN, DataKey::LOGIN_DAYS})
        _appData->saveKeys.insert(key);
    // The login is counted before the test for a first login below, which therefore compares with
    // 1 and not 0.
    _appData->triggerOnce(DataKey::LOGIN_TIMES);

    const int today = kolv::time::todayTo19000101();
    json11::Json first = readValue(DataKey::FIRST_LOGIN);
    if (isLoginTimes(1, nullptr) || first.is_null() || first.int_value() <= 0)
        _appData->setInt(DataKey::FIRST_LOGIN, today);
    // FIRST_LOGIN is read back after the possible write above, so a first login records offset 0.
    // A first day of 44000 and a today of 44003 record 3.
    recordLoginDay(today - readValue(DataKey::FIRST_LOGIN).int_value());
    _appData->saveToLocal(false);
}

void refresh() {
    recordLoginDay(kolv::time::todayTo19000101() - firstLoginTo19000101());
    _appData->saveToLocal(false);
}

void resetAppData() {
    // Bind first, so the empty text goes to the record's own key even before any login.
    if (!_appData->isBound()) _appData->setLocalKey(kStorageKey);
    _appData->clear();
    engine::UserDefault* store = _appData->getUserDefault();
    // loginOnce loads the record from the store again, so the stored text must be replaced before
    // that call or the old record would return.
    store->setStringForKey(_appData->getLocalKey(), "");
    store->flush();
    loginOnce();
}

int getLoginTimes() {
    return readValue(DataKey::LOGIN_TIMES).int_value();
}

bool isLoginTimes(int n, const std::function<void()>& callback) {
    if (getLoginTimes() != n) return false;
    if (callback) callback();
    return true;
}

int firstLoginTo19000101() {
    return readValue(DataKey::FIRST_LOGIN).int_value();
}

int getLoginDays() {
    return static_cast<int>(loginDays().size());
}

bool isLoginDays(int n, const std::function<void()>& callback) {
    if (getLoginDays() != n) return false;
    if (callback) callback();
    return true;
}

// This moves only when a login day is recorded, whereas realTodayToFirstLogin follows the clock
// past midnight.
int todayToFirstLogin() {
    std::set<int> days = loginDays();
    return days.empty() ? 0 : *days.rbegin();
}

int realTodayToFirstLogin() {
    return kolv::time::todayTo19000101() - firstLoginTo19000101();
}

}  // namespace app
}  // namespace kolv
