#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "engine/platform/UserDefault.h"
#include "json11/json11.hpp"
#include "sdk/statistics/GTUser.h"

namespace kolv {

namespace tool {
// Hashes an enum value to its integer value.
struct EnumClassHash {
    template <typename T>
    std::size_t operator()(T t) const {
        return static_cast<std::size_t>(t);
    }
};
}  // namespace tool

namespace hash {
struct EnumClassHash {
    template <typename T>
    std::size_t operator()(T t) const {
        return static_cast<std::size_t>(t);
    }
};
}  // namespace hash

namespace detail {

// The stored form shared by the persisted counters and maps: one compact JSON object whose
// member names are the decimal keys and whose values are integers (Value = int) or strings
// (Value = std::string).
template <typename Key, typename Hash, typename Value = int>
struct StoredDocument {
    using Values = std::unordered_map<Key, Value, Hash>;
    using KeySet = std::unordered_set<Key, Hash>;
    using SaveMap = std::map<std::string, Value>;

    // Each key before the first 0 goes into `into` (and `also` when given).
    template <typename... Keys>
    static void addKeys(KeySet& into, KeySet* also, Keys... keys) {
        const int list[] = {static_cast<int>(keys)..., 0};
        for (int k : list) {
            if (k == 0) break;
            into.insert(static_cast<Key>(k));
            if (also) also->insert(static_cast<Key>(k));
        }
    }

    // Merges the stored document; stored keys become save keys. Does nothing without a store.
    static void read(engine::UserDefault* store, const std::string& storageKey, Values& values,
                     KeySet& saveKeys) {
        if (!store) return;
        std::string err;
        json11::Json doc = json11::Json::parse(store->getStringForKey(storageKey, ""), err);
        if (!err.empty()) return;
        for (const auto& [name, value] : doc.object_items()) {
            Key key = static_cast<Key>(atoi(name.c_str()));
            saveKeys.insert(key);
            if constexpr (std::is_same_v<Value, int>) {
                values[key] = value.int_value();
            } else {
                values[key] = value.string_value();
            }
        }
    }

    static void toSaveMap(const Values& values, const KeySet& saveKeys, SaveMap& out) {
        for (const Key& key : saveKeys) {
            auto it = values.find(key);
            if (it != values.end()) out.emplace(std::to_string(static_cast<int>(key)), it->second);
        }
    }

    // Writes nothing when there is nothing to save, or without a store.
    static void save(engine::UserDefault* store, const std::string& storageKey, const SaveMap& toSave) {
        if (!store || toSave.empty()) return;
        store->setStringForKey(storageKey, json11::Json(toSave).dump());
        store->flush();
    }
};

// The settings key a persisted store is bound to, and the user statistics that its upload keys
// are mirrored into.
class LocalBinding {
public:
    void bind(const std::string& key) {
        _userDefault = engine::UserDefault::getInstance();
        _gtUser = gtuser2::GTUser::getInstance();
        _localKey = key;
    }
    template <typename Key, typename KeySet>
    void mirror(const KeySet& uploadKeys, Key key, int value) const {
        if (_gtUser && uploadKeys.count(key)) _gtUser->updateCustomIntDic(static_cast<int>(key), value);
    }

    engine::UserDefault* userDefault() const { return _userDefault; }
    const std::string& localKey() const { return _localKey; }

private:
    std::string _localKey;
    engine::UserDefault* _userDefault = nullptr;
    gtuser2::GTUser* _gtUser = nullptr;
};

}  // namespace detail

namespace tool {

// Counts per key.
template <typename Key, typename Hash = std::hash<Key>>
class Statics {
public:
    virtual ~Statics() = default;

    // The new count.
    virtual int triggerOnce(Key key) { return ++_counts[key]; }
    virtual bool setTriggeredTimes(Key key, int n) {
        _counts[key] = n;
        return true;
    }
    // An absent key is inserted with 0.
    int getTriggeredTimes(Key key) { return _counts[key]; }

protected:
    std::unordered_map<Key, int, Hash> _counts;
};

// Counts whose save keys are stored as one JSON object under a settings key, and whose upload
// keys are mirrored into the user statistics on every change.
template <typename Key, typename Hash = std::hash<Key>>
class CCStatics : public Statics<Key, Hash> {
    using Doc = detail::StoredDocument<Key, Hash>;

public:
    void setLocalKey(const std::string& key) { _binding.bind(key); }
    // Keys up to the first 0 become save keys.
    template <typename... Keys>
    void addSaveKeys(Keys... keys) {
        Doc::addKeys(saveKeys, nullptr, keys...);
    }
    // Keys up to the first 0 become save keys and upload keys.
    template <typename... Keys>
    void addUploadKeys(Keys... keys) {
        Doc::addKeys(saveKeys, &uploadKeys, keys...);
    }
    // Merges the stored document; stored keys become save keys. Does nothing while unbound.
    void readFromLocal(bool /*flag*/) {
        Doc::read(_binding.userDefault(), _binding.localKey(), this->_counts, saveKeys);
    }
    void getToSaveMap(std::map<std::string, int>& out) const { Doc::toSaveMap(this->_counts, saveKeys, out); }
    // Writes the save keys that have a count; writes nothing when none has, or while unbound.
    void saveToLocal(bool /*flag*/) {
        std::map<std::string, int> toSave;
        getToSaveMap(toSave);
        Doc::save(_binding.userDefault(), _binding.localKey(), toSave);
    }

    int triggerOnce(Key key) override {
        int n = Statics<Key, Hash>::triggerOnce(key);
        _binding.mirror(uploadKeys, key, n);
        return n;
    }
    bool setTriggeredTimes(Key key, int n) override {
        bool result = Statics<Key, Hash>::setTriggeredTimes(key, n);
        _binding.mirror(uploadKeys, key, n);
        return result;
    }

    const std::string& getLocalKey() const { return _binding.localKey(); }

    std::unordered_set<Key, Hash> saveKeys;
    std::unordered_set<Key, Hash> uploadKeys;

private:
    detail::LocalBinding _binding;
};

}  // namespace tool
}  // namespace kolv
