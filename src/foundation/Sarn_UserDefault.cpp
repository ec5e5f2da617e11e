/*
 * Keeps a set of typed values in one in-memory JSON document and saves it as a single string in
 * UserDefault under _mainKey. Setters go through set(), which changes only the document and marks
 * it changed; nothing reaches the store until flush() runs. Getters check the JSON type of the
 * value and fall back to a default or leave the caller's container alone when it does not fit.
 * Integer lists can also be packed into a string of fixed-width base-64 digits.
 */
#include "foundation/Sarn_UserDefault.h"

#include <cstdlib>

#include "engine/platform/UserDefault.h"
#include "foundation/Base64Digits.h"

using json11::Json;

Sarn_UserDefault::Sarn_UserDefault() : _digits(base64digits::kAlphabet) {}

// Replaces any earlier value of the key, whatever its type was. The changed mark is what makes the
// next flush write.
void Sarn_UserDefault::set(const std::string& key, Json value) {
    _document[key] = std::move(value);
    _changed = true;
}

// Types are not converted: a number 1 stored under the key is no bool, so the default is returned.
bool Sarn_UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const Json& v = slot(key);
    return v.is_bool() ? v.bool_value() : defaultValue;
}

// Accepts any JSON number and drops the fraction, so a stored 2.9 reads as 2.
int Sarn_UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const Json& v = slot(key);
    return v.is_number() ? v.int_value() : defaultValue;
}

float Sarn_UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const Json& v = slot(key);
    return v.is_number() ? static_cast<float>(v.number_value()) : defaultValue;
}

double Sarn_UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const Json& v = slot(key);
    return v.is_number() ? v.number_value() : defaultValue;
}

std::string Sarn_UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Json& v = slot(key);
    return v.is_string() ? v.string_value() : defaultValue;
}

void Sarn_UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, Json(value));
}

void Sarn_UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, Json(value));
}

// Widening to double loses nothing, so getFloatForKey can narrow the value back to the same float.
void Sarn_UserDefault::setFloatForKey(const std::string& key, float value) {
    set(key, Json(static_cast<double>(value)));
}

void Sarn_UserDefault::setDoubleForKey(const std::string& key, double value) {
    set(key, Json(value));
}

void Sarn_UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, Json(value));
}

// An array replaces the contents of the list, and elements that are not numbers become 0. Any
// other type leaves the list untouched, so the caller can fill in defaults beforehand.
void Sarn_UserDefault::getIntArrayForKey(const std::string& key, std::vector<int>& list) {
    const Json& v = slot(key);
    if (!v.is_array()) return;
    const auto& items = v.array_items();
    list.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) list[i] = items[i].int_value();
}

// Gives an empty list when the value is not an array.
std::vector<int> Sarn_UserDefault::getIntArrayForKey(const std::string& key) {
    std::vector<int> list;
    getIntArrayForKey(key, list);
    return list;
}

void Sarn_UserDefault::setIntArrayForKey(const std::string& key, std::vector<int>& list) {
    set(key, Json(Json::array(list.begin(), list.end())));
}

// Replaces the list as the int version does; elements that are not strings become empty strings.
void Sarn_UserDefault::getStringArrayForKey(const std::string& key, std::vector<std::string>& list) {
    const Json& v = slot(key);
    if (!v.is_array()) return;
    const auto& items = v.array_items();
    list.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) list[i] = items[i].string_value();
}

std::vector<std::string> Sarn_UserDefault::getStringArrayForKey(const std::string& key) {
    std::vector<std::string> list;
    getStringArrayForKey(key, list);
    return list;
}

void Sarn_UserDefault::setStringArrayForKey(const std::string& key, std::vector<std::string>& list) {
    set(key, Json(Json::array(list.begin(), list.end())));
}

// Appends to the list without clearing it. The width must be the one used for writing: with width
// 2, a text of 6 characters yields three numbers, read at positions 0, 2 and 4.
void Sarn_UserDefault::getInt64ListForKey(const std::string& key, std::vector<int>& list, int width) {
    const Json& v = slot(key);
    // Rejecting a width of 0 here also protects the remainder below from a division by zero.
    if (!v.is_string() || width <= 0) return;
    const std::string& text = v.string_value();
    const size_t w = static_cast<size_t>(width);
    // A length that is no multiple of the width cannot be split into whole numbers, so nothing is
    // read.
    if (text.size() % w != 0) return;
    for (size_t pos = 0; pos < text.size(); pos += w) list.push_back(to64Int(text.substr(pos, w)));
}

// The numbers are joined without separators, so the reader depends on the fixed width to find
// where one ends.
void Sarn_UserDefault::setInt64ListForKey(const std::string& key, std::vector<int>& list, int width) {
    std::string text;
    for (int value : list) text += to64Str(value, width);
    set(key, Json(text));
}

// Appends points from a flat array x0, y0, x1, y1. An odd number of elements would leave an x
// without its y, so such an array is ignored whole.
void Sarn_UserDefault::getVec2ListForKey(const std::string& key, std::vector<engine::Vec2>& list) {
    const Json& v = slot(key);
    if (!v.is_array() || v.array_items().size() % 2 != 0) return;
    const auto& items = v.array_items();
    for (size_t i = 0; i < items.size(); i += 2)
        list.emplace_back(static_cast<float>(items[i].number_value()),
                          static_cast<float>(items[i + 1].number_value()));
}

void Sarn_UserDefault::setVec2ListForKey(const std::string& key, std::vector<engine::Vec2>& list,
                                         bool asInt) {
    Json::array items;
    for (const auto& p : list) {
        // The casts cut toward zero, so (3.7, -2.5) is stored as 3, -2 and the fractions are lost.
        if (asInt) {
            items.emplace_back(static_cast<int>(p.x));
            items.emplace_back(static_cast<int>(p.y));
        } else {
            items.emplace_back(static_cast<double>(p.x));
            items.emplace_back(static_cast<double>(p.y));
        }
    }
    set(key, Json(std::move(items)));
}

// Appends the rows to those already present. An element that is not an array becomes an empty row,
// which keeps the later rows at their positions.
void Sarn_UserDefault::getMultIntArrayForKey(const std::string& key, std::vector<std::vector<int>>& rows) {
    const Json& v = slot(key);
    if (!v.is_array()) return;
    for (const auto& item : v.array_items()) {
        std::vector<int> row;
        for (const auto& x : item.array_items()) row.push_back(x.int_value());
        rows.push_back(std::move(row));
    }
}

void Sarn_UserDefault::setMultIntArrayForKey(const std::string& key, std::vector<std::vector<int>>& rows) {
    Json::array items;
    for (const auto& row : rows) items.emplace_back(Json::array(row.begin(), row.end()));
    set(key, Json(std::move(items)));
}

// An object replaces the whole map; any other type leaves it as it was.
void Sarn_UserDefault::getMapForKey(const std::string& key, std::map<std::string, Json>& map) {
    const Json& v = slot(key);
    if (v.is_object()) map = v.object_items();
}

void Sarn_UserDefault::setMapForKey(const std::string& key, std::map<std::string, Json>& map) {
    set(key, Json(Json::object(map.begin(), map.end())));
}

// Merges into the map: stored keys overwrite equal ones and other entries stay. No type check is
// needed, because object_items() is empty for a value that is not an object.
void Sarn_UserDefault::getMap_IntIntForKey(const std::string& key, std::map<int, int>& map) {
    const Json& v = slot(key);
    for (const auto& [name, value] : v.object_items()) map[atoi(name.c_str())] = value.int_value();
}

void Sarn_UserDefault::setMap_IntIntForKey(const std::string& key, std::map<int, int>& map) {
    Json::object members;
    // JSON member names must be strings, so the key -5 is stored as "-5" and turned back by atoi
    // on reading.
    for (const auto& [k, value] : map) members[std::to_string(k)] = value;
    set(key, Json(std::move(members)));
}

// Writes the whole document, not just the altered keys, so a batch of setters is best followed by
// one flush. Without changes the store is not touched.
void Sarn_UserDefault::flush() {
    if (!_changed) return;
    auto* store = engine::UserDefault::getInstance();
    store->setStringForKey(_mainKey, Json(_document).dump());
    store->flush();
    _changed = false;
}

void Sarn_UserDefault::readJsonData() {
    std::string text = engine::UserDefault::getInstance()->getStringForKey(_mainKey, "");
    if (text.empty()) {
        // _fresh tells a key with no stored text from one that held some, whether or not that text
        // could be parsed.
        _fresh = true;
        return;
    }
    std::string err;
    Json parsed = Json::parse(text, err);
    _fresh = false;
    if (!err.empty()) return;
    // Valid JSON that is not an object gives an empty document here.
    _document = parsed.object_items();
}

// A changed flag marks the document as changed, so the flush below writes it even if no value was
// altered. With the same flag only pending changes are written.
void Sarn_UserDefault::setDataEncrypt(bool encrypt) {
    if (encrypt != _encrypt) {
        _encrypt = encrypt;
        _changed = true;
    }
    flush();
}

void Sarn_UserDefault::setMainDataKey(const std::string& key, bool encrypt) {
    setDataEncrypt(encrypt);
    if (key == _mainKey) return;
    // Pending changes belong to the old key, so they must be written before _mainKey changes.
    flush();
    _mainKey = key;
    readJsonData();
}

int Sarn_UserDefault::to64Int(char c) {
    return base64digits::toInt(c);
}

// Writing digits uses the alphabet held in _digits, while the to64Int functions do not take it as
// an argument.
char Sarn_UserDefault::to64Char(int n) {
    return base64digits::toChar(_digits, n);
}

int Sarn_UserDefault::to64Int(const std::string& text) {
    return base64digits::toInt(text);
}

std::string Sarn_UserDefault::to64Str(int value, int width) {
    return base64digits::toStr(_digits, value, width);
}
