/*
 * Keeps named booleans in a map and, in CCLocks, mirrors the chosen names to the settings store as
 * JSON. Each override changes the map through the base method and then saves, so the stored text
 * has the new value. The key and the saved names must be set before readFromLocal, whose
 * setLockState calls write back under them.
 */
#include "foundation/Locks.h"

#include "engine/platform/UserDefault.h"
#include "json11/json11.hpp"

namespace kolv {

namespace detail {

bool LockSet::reverseLockState(std::string name, bool defaultState) {
    auto it = _locks.find(name);
    if (it == _locks.end()) return _locks[name] = !defaultState;
    return it->second = !it->second;
}

bool LockSet::setLockState(std::string name, bool state) {
    return _locks[name] = state;
}

// Storing the default does not trigger a save, even in CCLocks; it is written with the next
// change.
bool LockSet::getLockState(std::string name, bool defaultState) {
    auto it = _locks.find(name);
    if (it == _locks.end()) return _locks[name] = defaultState;
    return it->second;
}

}  // namespace detail

namespace jar {

namespace {
// Asked afresh each time: the shared store may be replaced after destroyInstance().
engine::UserDefault* _userDefault() {
    return engine::UserDefault::getInstance();
}
}  // namespace

bool CCLocks::reverseLockState(std::string name, bool defaultState) {
    bool state = Locks::reverseLockState(std::move(name), defaultState);
    saveToLocal();
    return state;
}

bool CCLocks::setLockState(std::string name, bool state) {
    bool result = Locks::setLockState(std::move(name), state);
    saveToLocal();
    return result;
}

void CCLocks::getToSaveMap(std::map<std::string, bool>& out) const {
    for (const auto& name : _saveNames) {
        // A saved name that has no value yet is left out, not written as false.
        auto it = _locks.find(name);
        if (it != _locks.end()) out.emplace(name, it->second);
    }
}

void CCLocks::saveToLocal() {
    std::map<std::string, bool> toSave;
    getToSaveMap(toSave);
    if (toSave.empty()) return;
    _userDefault()->setStringForKey(_localKey, json11::Json(toSave).dump());
    _userDefault()->flush();
}

void CCLocks::readFromLocal() {
    std::string err;
    json11::Json doc = json11::Json::parse(_userDefault()->getStringForKey(_localKey, ""), err);
    if (!err.empty()) return;
    // Each setLockState call saves again, but doc is already parsed, so those writes don't disturb
    // the loop. A value that isn't a boolean becomes false.
    for (const auto& [name, value] : doc.object_items())
        setLockState(name, value.is_bool() && value.bool_value());
}

}  // namespace jar
}  // namespace kolv
