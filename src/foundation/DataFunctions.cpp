/*
 * Free helper functions for text, time, JSON, chance, colours, digits, compression and file
 * copying. Most work only on their arguments. The A/B functions go further: they read a value from
 * the settings store, draw one if it is 0, then save it and pass it on through setAbTestValue. The
 * base-64 digit functions forward to base64digits with its global alphabet, and the zip pair turns
 * text into compressed Base64 and back.
 */
#include "foundation/DataFunctions.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include <zlib.h>

#include <fstream>
#include <memory>
#include <new>

#include "engine/2d/Sprite.h"
#include "engine/base/Random.h"
#include "engine/codec/Base64.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "foundation/Base64Digits.h"
#include "sdk/Tool/Scramble.h"
#include "sdk/platform/NativeUtils.h"

namespace {
int64_t g_opTimeStart = 0;
}

std::string to_string_int(int n) {
    return std::to_string(n);
}

std::string number2dotstring(int n) {
    // Widened to 64 bits before negating, because the lowest int has no positive counterpart in 32
    // bits.
    std::string digits = std::to_string(n < 0 ? -static_cast<int64_t>(n) : static_cast<int64_t>(n));
    std::string out;
    const size_t len = digits.size();
    for (size_t i = 0; i < len; ++i) {
        // A comma goes in wherever the digits left are a multiple of three: -1234 gets one before
        // the 2, giving "-1,234". The check on i prevents a leading comma.
        if (i > 0 && (len - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

void toUpper(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void toLower(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string lTrim(std::string text) {
    size_t start = text.find_first_not_of(' ');
    // Text of spaces only must be caught here, since substr throws when its start lies beyond the
    // end.
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string rTrim(std::string text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string trim(std::string text) {
    return rTrim(lTrim(std::move(text)));
}

// Empty pieces in the middle are kept, but a separator at the end adds none: "a,,b," gives "a", ""
// and "b". Empty text gives no pieces.
std::vector<std::string> strSplit(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, separator)) pieces.push_back(piece);
    return pieces;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string& string_replace_all(std::string& text, const std::string& from, const std::string& to) {
    // An empty search text would match at every position and the loop would never end.
    if (from.empty()) return text;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Skipping the inserted text lets the replacement contain the search text: "a" to "aa"
        // turns "aba" into "aabaa".
        pos += to.size();
    }
    return text;
}

// A path that ends in a slash gives an empty text.
std::string lastPathComponent(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// 3725 seconds give "01:02:05" for type 3, "62:05" for type 2 and "00:62:05" otherwise, as only
// type 3 splits off hours.
std::string convertTimeIntervalToString(int seconds, int type) {
    char buf[64];
    if (type == 3) {
        int hours = seconds / 3600;
        int rest = seconds % 3600;
        snprintf(buf, sizeof(buf), "%02d:%02d:%02d", hours, rest / 60, rest % 60);
    } else if (type == 2) {
        snprintf(buf, sizeof(buf), "%02d:%02d", seconds / 60, seconds % 60);
    } else {
        snprintf(buf, sizeof(buf), "%02d:%02d:%02d", 0, seconds / 60, seconds % 60);
    }
    return buf;
}

std::vector<int> json2VecInt(const json11::Json& value) {
    std::vector<int> out;
    for (const auto& item : value.array_items()) out.push_back(item.int_value());
    return out;
}

std::vector<std::string> json2VecString(const json11::Json& value) {
    std::vector<std::string> out;
    for (const auto& item : value.array_items()) out.push_back(item.string_value());
    return out;
}

std::map<std::string, int> json2MapInt(const json11::Json& value) {
    std::map<std::string, int> out;
    for (const auto& [name, item] : value.object_items()) out[name] = item.int_value();
    return out;
}

// The result is in milliseconds since the epoch. The seconds are widened before multiplying so
// that the product fits.
int64_t getuSecond() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

std::vector<int> getCurrentDateTime() {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void opTimeUsedLog(const std::string& text) {
    if (text.empty()) g_opTimeStart = getuSecond();
}

bool happen(int n, int digits) {
    int64_t modulus = 1;
    // Growth stops once the modulus exceeds RAND_MAX, which keeps it within 64 bits for any digit
    // count. With n = 25 and two digits, remainders 0 to 24 out of 100 count as a hit.
    for (int i = 0; i < digits && modulus <= RAND_MAX; ++i) modulus *= 10;
    return rand() % modulus < n;
}

// Walks the running sum until it reaches the draw. Rates 10, 30 and 60 with a draw of 35 give sums
// 10, then 40, so values[1] is returned. A missing value gives 0, the same result as no draw at
// all.
int randomByRate(const std::vector<int>& rates, const std::vector<int>& values) {
    if (rates.empty()) return 0;
    int64_t total = 0;
    for (int r : rates) total += r;
    if (total < 1) return 0;
    int r = engine::random(1, static_cast<int>(total));
    int64_t sum = 0;
    for (size_t k = 0; k < rates.size(); ++k) {
        sum += rates[k];
        if (sum >= r) return k < values.size() ? values[k] : 0;
    }
    return 0;
}

// The numbers are cumulative thresholds, not weights, so items must be in ascending order. With
// 20, 50, 100 and max 100, a draw of 35 picks the second item, which has a 30 percent chance. A
// draw above every threshold gives an empty list.
std::vector<int> getRandomWeightItem(const std::vector<std::pair<std::vector<int>, int>>& items, int max) {
    int r = engine::random(1, max);
    for (const auto& item : items)
        if (item.second >= r) return item.first;
    return {};
}

void setAbTestValue(const std::string& key, int value, int spareIndex) {
    auto* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(key, value);
    store->flush();
    setIntSpareListForIndex(spareIndex, value);
}

// Since 0 stands for "not assigned yet", a drawn 0 does not stick: the next call draws again.
int setAbTestGroupRate(const std::string& key, const std::vector<int>& rates, const std::vector<int>& values,
                       int spareIndex) {
    int value = engine::UserDefault::getInstance()->getIntegerForKey(key, 0);
    if (value == 0) value = randomByRate(rates, values);
    setAbTestValue(key, value, spareIndex);
    return value;
}

// A count of 2 with base 10 assigns 11 or 12. The base should not let the sum become 0, which
// would be read as unassigned.
int setAbTestGroup(const std::string& key, int count, int spareIndex, int base) {
    int value = engine::UserDefault::getInstance()->getIntegerForKey(key, 0);
    if (value == 0) value = engine::random(1, count) + base;
    setAbTestValue(key, value, spareIndex);
    return value;
}

// Each channel is one byte, so 0xFF8000 gives 255, 128, 0; bits above the lowest 24 are ignored.
engine::Color3B hex2c3b(int rgb) {
    return engine::Color3B(static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                           static_cast<uint8_t>(rgb & 0xFF));
}

void spSetColor4b(engine::Sprite* sprite, const engine::Color4B& colour) {
    if (!sprite) return;
    sprite->setColor(engine::Color3B(colour.r, colour.g, colour.b));
    sprite->setOpacity(colour.a);
}

// Expects a value from 0 to 15 and gives upper-case letters, such as 11 to 'B'. Larger values are
// not masked.
char ToHexT(unsigned char v) {
    return static_cast<char>(v > 9 ? v - 10 + 'A' : v + '0');
}

unsigned char FromHexT(unsigned char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned char>(c - '0');
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 10);
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 10);
    return 0;
}

int to64Int(char c) {
    return base64digits::toInt(c);
}

char to64Char(int n) {
    return base64digits::toChar(base64digits::globalAlphabet(), n);
}

int to64Int(const std::string& text) {
    return base64digits::toInt(text);
}

std::string to64Str(int value, int width) {
    return base64digits::toStr(base64digits::globalAlphabet(), value, width);
}

std::string zipContentBase64(const std::string& text) {
    const size_t length = strlen(text.c_str());
    // compressBound gives the worst-case size for the buffer; compress then overwrites it with the
    // actual length, which is what gets encoded.
    uLongf size = compressBound(static_cast<uLong>(length));
    std::unique_ptr<Bytef[]> buffer(new (std::nothrow) Bytef[size]);
    if (!buffer) {
        printf("no enough memory!\n");
        return "";
    }
    if (compress(buffer.get(), &size, reinterpret_cast<const Bytef*>(text.data()),
                 static_cast<uLong>(length)) != Z_OK) {
        printf("compress failed!\n");
        return "";
    }
    return engine::base64Encode(buffer.get(), size);
}

std::string unzipBase64Content(const std::string& text) {
    return quorvel_scramble::inflateBase64(text);
}

// Text containing a zero byte fails the check, because only the part before that byte is
// compressed.
bool zipUnzipCheck(const std::string& text) {
    return unzipBase64Content(zipContentBase64(text)) == text;
}

bool copy_file(const char* source, const char* destination) {
    if (!source || !destination) return false;
    auto* files = engine::FileUtils::getInstance();
    // Checked before the destination is opened, because opening truncates it and a missing source
    // would otherwise cost an existing file its content.
    if (!files->isFileExist(source)) return false;
    engine::Data data = files->getDataFromFile(source);
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.getBytes()), static_cast<std::streamsize>(data.getSize()));
    return static_cast<bool>(out);
}
