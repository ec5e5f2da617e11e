#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace kolv {

namespace detail {
// Named booleans.
class LockSet {
public:
    virtual ~LockSet() = default;

    // Flips a known name; an absent name is stored as !defaultState.
    virtual bool reverseLockState(std::string name, bool defaultState);
    virtual bool setLockState(std::string name, bool state);
    // An absent name is stored with `defaultState`.
    bool getLockState(std::string name, bool defaultState);

protected:
    std::unordered_map<std::string, bool> _locks;
};
}  // namespace detail

namespace tool {
class Locks : public detail::LockSet {};
}  // namespace tool

namespace jar {

class Locks : public detail::LockSet {};

// Locks whose saved names are stored as one JSON object of booleans under a settings key;
// every change is written at once.
class CCLocks : public Locks {
public:
    void setLocalKey(const std::string& key) { _localKey = key; }
    template <typename... Names>
    void addSaveKeys(const Names&... names) {
        (_saveNames.insert(std::string(names)), ...);
    }

    bool reverseLockState(std::string name, bool defaultState) override;
    bool setLockState(std::string name, bool state) override;

    void getToSaveMap(std::map<std::string, bool>& out) const;
    void saveToLocal();
    void readFromLocal();

private:
    std::string _localKey;
    std::unordered_set<std::string> _saveNames;
};

}  // namespace jar
}  // namespace kolv
