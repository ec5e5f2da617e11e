/*
 * Keeps settings as texts in a sorted map and stores them in one checksummed file. getInstance()
 * creates the store and loads the file; typed getters parse the text that lookup() copies out,
 * while typed setters format a text and pass it to set(). Changes only mark the store dirty, and
 * nothing reaches the disk until flush() or destroyInstance(). One mutex guards the shared
 * pointer, and another, inside the object, guards the map and the dirty flag.
 */
#include "engine/platform/UserDefault.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

// File format (all numbers in decimal ASCII):
//
//   "KVSTORE 1\n"
//   for each entry, in key order:  <key length> " " <value length> "\n" <key bytes> <value bytes> "\n"
//   "END " <entry count> " " <CRC-32 of every byte before "END", 8 lower-case hex digits> "\n"
//
// Keys and values are raw bytes of any value (the lengths delimit them, nothing is escaped).
// A file that does not match this layout exactly, or whose checksum differs, is corrupt.

namespace {

const char kHeader[] = "KVSTORE 1\n";
const char kFileName[] = "UserDefault.kv";
// Leaves out the terminating zero, which is not written to the file.
constexpr size_t kHeaderSize = sizeof(kHeader) - 1;

// Guards creation and deletion of s_instance. destroyInstance() holds it while flush() takes the
// store's own mutex, so code holding that mutex must not ask for this one.
std::mutex s_instanceMutex;
UserDefault* s_instance = nullptr;

// zlib takes the length as a uInt, so long input is fed in pieces of at most 1 GiB.
uint32_t crcOf(const std::string& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t pos = 0;
    while (pos < bytes.size()) {
        uInt chunk = static_cast<uInt>(std::min<size_t>(bytes.size() - pos, 1u << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + pos), chunk);
        pos += chunk;
    }
    return static_cast<uint32_t>(crc);
}

// The map is sorted, so equal contents give equal bytes. The entry "a" = "xy" is written as "1 2",
// a newline, "axy" and a newline.
std::string serialize(const std::map<std::string, std::string>& values) {
    std::string out(kHeader);
    for (const auto& kv : values) {
        out += std::to_string(kv.first.size());
        out += ' ';
        out += std::to_string(kv.second.size());
        out += '\n';
        out += kv.first;
        out += kv.second;
        out += '\n';
    }
    char trailer[64];
    // The checksum is taken before the trailer is appended, so it covers the header and the
    // entries only.
    std::snprintf(trailer, sizeof(trailer), "END %zu %08" PRIx32 "\n", values.size(), crcOf(out));
    return out + trailer;
}

// Reads a decimal number ending with `terminator` at `pos`.
bool readNumber(const std::string& text, size_t& pos, char terminator, size_t* value) {
    size_t start = pos, v = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Refuses a 19th digit, which keeps the value below 10^18, within a 64-bit size_t.
        if (pos - start >= 18) return false;
        v = v * 10 + static_cast<size_t>(text[pos] - '0');
        ++pos;
    }
    // At least one digit is required. On failure `pos` may already have moved, so callers must
    // give up rather than retry.
    if (pos == start || pos >= text.size() || text[pos] != terminator) return false;
    ++pos;
    *value = v;
    return true;
}

// Fills a local map and hands it over only after the trailer has been verified, so a failed read
// leaves `values` unchanged.
bool deserialize(const std::string& text, std::map<std::string, std::string>* values) {
    if (text.compare(0, kHeaderSize, kHeader) != 0) return false;
    size_t pos = kHeaderSize;
    std::map<std::string, std::string> result;
    for (;;) {
        // An entry starts with a digit, so the trailer cannot be mistaken for one.
        if (text.compare(pos, 4, "END ") == 0) {
            size_t crcStart = pos;
            pos += 4;
            size_t count = 0;
            // A repeated key collapses in the map, so a trailer that counts both copies is refused
            // here.
            if (!readNumber(text, pos, ' ', &count) || count != result.size()) return false;
            char expected[16];
            std::snprintf(expected, sizeof(expected), "%08" PRIx32 "\n", crcOf(text.substr(0, crcStart)));
            // Compares through to the end of the text, so extra bytes after the checksum also
            // fail.
            if (text.compare(pos, std::string::npos, expected) != 0) return false;
            *values = std::move(result);
            return true;
        }
        size_t keyLength = 0, valueLength = 0;
        if (!readNumber(text, pos, ' ', &keyLength) || !readNumber(text, pos, '\n', &valueLength))
            return false;
        // Lengths are subtracted from what is left instead of being added up, so huge values
        // cannot wrap around. One byte must remain for the newline: with 10 bytes left, lengths 3
        // and 7 are refused.
        if (keyLength > text.size() - pos || valueLength > text.size() - pos - keyLength ||
            text.size() - pos - keyLength - valueLength < 1)
            return false;
        std::string key = text.substr(pos, keyLength);
        pos += keyLength;
        std::string value = text.substr(pos, valueLength);
        pos += valueLength;
        if (text[pos] != '\n') return false;
        ++pos;
        result[std::move(key)] = std::move(value);
    }
}

}  // namespace

// Loading happens under the lock, so no other thread can get the store before its values are in
// place.
UserDefault* UserDefault::getInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance) {
        s_instance = new UserDefault(getFilePath());
        s_instance->load();
    }
    return s_instance;
}

// Pointers obtained earlier from getInstance() are invalid after this call.
void UserDefault::destroyInstance() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (s_instance) s_instance->flush();
    delete s_instance;
    s_instance = nullptr;
}

std::string UserDefault::getFilePath() {
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

UserDefault::UserDefault(const std::string& filePath) : _filePath(filePath) {}

// Takes no lock on the map because getInstance() calls it before the store is shared. The store
// stays clean even after a corrupt file, so a new file appears only once something has changed.
void UserDefault::load() {
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(_filePath)) return;
    std::string text = files->getStringFromFile(_filePath);
    if (deserialize(text, &_values)) return;
    _values.clear();
    std::string aside = _filePath + ".corrupt";
    // Looks for a free name, ".corrupt", then ".corrupt.1", ".corrupt.2" and so on, so copies set
    // aside earlier are kept.
    for (int n = 1; files->isFileExist(aside); ++n) aside = _filePath + ".corrupt." + std::to_string(n);
    if (files->renameFile(_filePath, aside))
        log("UserDefault: %s is unreadable; moved to %s, starting empty", _filePath.c_str(), aside.c_str());
    else
        log("UserDefault: %s is unreadable and could not be moved aside; starting empty", _filePath.c_str());
}

// Copies the text out under the lock, so the getters can parse it after the lock is released.
bool UserDefault::lookup(const std::string& key, std::string* value) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    if (it == _values.end()) return false;
    *value = it->second;
    return true;
}

void UserDefault::set(const std::string& key, std::string value) {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _values.find(key);
    // Storing an equal value does not mark the store dirty, which spares flush() a rewrite.
    if (it != _values.end() && it->second == value) return;
    _values[key] = std::move(value);
    _dirty = true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) const {
    std::string text;
    if (!lookup(key, &text)) return defaultValue;
    // The default covers a missing key only; a stored "1" reads as false.
    return text == "true";
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) const {
    std::string text;
    if (!lookup(key, &text)) return defaultValue;
    // Reads the leading whole number, so "3.7" gives 3 and text without a number gives 0, not the
    // default.
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) const {
    std::string text;
    if (!lookup(key, &text)) return defaultValue;
    return std::strtof(text.c_str(), nullptr);
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) const {
    std::string text;
    if (!lookup(key, &text)) return defaultValue;
    return std::strtod(text.c_str(), nullptr);
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) const {
    std::string text;
    return lookup(key, &text) ? text : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, std::to_string(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    char text[32];
    // Nine significant digits bring back the same float: 0.1f is stored as "0.100000001".
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    set(key, text);
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    char text[32];
    // A double needs seventeen significant digits to survive the round trip.
    std::snprintf(text, sizeof(text), "%.17g", value);
    set(key, text);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, value);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_values.erase(key) > 0) _dirty = true;
}

// The lock is held through the write, so no setter can slip in between serializing and clearing
// the flag and have its change forgotten.
bool UserDefault::flush() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_dirty) return true;
    if (!FileUtils::getInstance()->writeStringToFile(serialize(_values), _filePath)) {
        log("UserDefault: writing %s failed", _filePath.c_str());
        return false;
    }
    _dirty = false;
    return true;
}

}  // namespace engine
