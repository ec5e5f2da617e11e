#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "foundation/Statics.h"

namespace kolv {
namespace jar {

// An integer per key.
template <typename Key, typename Hash = std::hash<Key>>
class EnumMap {
public:
    virtual ~EnumMap() = default;

    virtual int triggerOnce(Key key) { return ++_values[key]; }
    virtual bool setInt(Key key, int value) {
        _values[key] = value;
        return true;
    }
    virtual void clear() { _values.clear(); }
    // An absent key is inserted with 0.
    int getInt(Key key) { return _values[key]; }

protected:
    std::unordered_map<Key, int, Hash> _values;
};

// EnumMap stored like the persisted counters: save keys as one JSON object of integers.
template <typename Key, typename Hash = std::hash<Key>>
class CCEnumMap : public EnumMap<Key, Hash> {
    using Doc = detail::StoredDocument<Key, Hash>;

public:
    void setLocalKey(const std::string& key) { _binding.bind(key); }
    template <typename... Keys>
    void addSaveKeys(Keys... keys) {
        Doc::addKeys(saveKeys, nullptr, keys...);
    }
    void readFromLocal(bool /*flag*/) {
        Doc::read(_binding.userDefault(), _binding.localKey(), this->_values, saveKeys);
    }
    void getToSaveMap(std::map<std::string, int>& out) const { Doc::toSaveMap(this->_values, saveKeys, out); }
    void saveToLocal(bool /*flag*/) {
        std::map<std::string, int> toSave;
        getToSaveMap(toSave);
        Doc::save(_binding.userDefault(), _binding.localKey(), toSave);
    }

    int triggerOnce(Key key) override {
        int n = EnumMap<Key, Hash>::triggerOnce(key);
        _binding.mirror(uploadKeys, key, n);
        return n;
    }
    bool setInt(Key key, int value) override {
        bool result = EnumMap<Key, Hash>::setInt(key, value);
        _binding.mirror(uploadKeys, key, value);
        return result;
    }

    std::unordered_set<Key, Hash> saveKeys;
    std::unordered_set<Key, Hash> uploadKeys;

private:
    detail::LocalBinding _binding;
};

// A text per key: the compact JSON text of a value.
template <typename Key, typename Hash = std::hash<Key>>
class StrMap {
public:
    virtual ~StrMap() = default;

    virtual bool setInt(Key key, int value) {
        _values[key] = json11::Json(value).dump();
        return true;
    }
    // 1 when the value is absent or not JSON, otherwise its int value + 1.
    virtual int triggerOnce(Key key) {
        json11::Json parsed;
        auto it = _values.find(key);
        if (it != _values.end() && !it->second.empty()) {
            std::string err;
            parsed = json11::Json::parse(it->second, err);
        }
        int result = parsed.is_null() ? 1 : parsed.int_value() + 1;
        _values[key] = json11::Json(result).dump();
        return result;
    }
    virtual void clear() { _values.clear(); }
    virtual void clear(Key key) { _values.erase(key); }

    // The value text of `key`, empty when it has none (nothing is inserted).
    std::string getValueText(Key key) const {
        auto it = _values.find(key);
        return it == _values.end() ? std::string() : it->second;
    }
    bool hasValue(Key key) const { return _values.count(key) != 0; }
    // Stores a value text as it is (no mirroring).
    void setValueText(Key key, const std::string& text) { _values[key] = text; }

protected:
    std::unordered_map<Key, std::string, Hash> _values;
};

// StrMap whose save keys are stored as one JSON object of strings under a settings key.
template <typename Key, typename Hash = std::hash<Key>>
class CCEnumStrMap : public StrMap<Key, Hash> {
    using Doc = detail::StoredDocument<Key, Hash, std::string>;

public:
    void setLocalKey(const std::string& key) { _binding.bind(key); }
    // Merges the stored document; stored keys become save keys. Does nothing while unbound.
    void readFromLocal(bool /*flag*/) {
        Doc::read(_binding.userDefault(), _binding.localKey(), this->_values, saveKeys);
    }
    // Writes the save keys that have a value text; nothing when none has, or while unbound.
    void saveToLocal(bool /*flag*/) {
        typename Doc::SaveMap toSave;
        Doc::toSaveMap(this->_values, saveKeys, toSave);
        Doc::save(_binding.userDefault(), _binding.localKey(), toSave);
    }

    bool setInt(Key key, int value) override {
        bool result = StrMap<Key, Hash>::setInt(key, value);
        _binding.mirror(uploadKeys, key, value);
        return result;
    }
    int triggerOnce(Key key) override {
        int n = StrMap<Key, Hash>::triggerOnce(key);
        _binding.mirror(uploadKeys, key, n);
        return n;
    }

    bool isBound() const { return _binding.userDefault() != nullptr; }
    engine::UserDefault* getUserDefault() const { return _binding.userDefault(); }
    const std::string& getLocalKey() const { return _binding.localKey(); }

    std::unordered_set<Key, Hash> saveKeys;
    std::unordered_set<Key, Hash> uploadKeys;

private:
    detail::LocalBinding _binding;
};

}  // namespace jar
}  // namespace kolv
