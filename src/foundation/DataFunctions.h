#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"
#include "json11/json11.hpp"

namespace engine {
class Sprite;
}

// Texts and numbers.
std::string to_string_int(int n);
// Decimal with "," between groups of three digits: 1234567 -> "1,234,567".
std::string number2dotstring(int n);
void toUpper(std::string& text);
void toLower(std::string& text);
// Only the space character is trimmed.
std::string trim(std::string text);
std::string lTrim(std::string text);
std::string rTrim(std::string text);
// Pieces between separators, as successive line reads give them.
std::vector<std::string> strSplit(const std::string& text, char separator);
bool startsWith(const std::string& text, const std::string& prefix);
// Replaces every `from` left to right without rescanning inserted text; an empty `from`
// changes nothing.
std::string& string_replace_all(std::string& text, const std::string& from, const std::string& to);
std::string lastPathComponent(const std::string& path);
// type 3: "hh:mm:ss"; type 2: "mm:ss" with unbounded minutes; otherwise "00:mm:ss".
std::string convertTimeIntervalToString(int seconds, int type);

// JSON values as plain containers; a value of the wrong kind gives an empty container and
// items of the wrong kind give 0 or "".
std::vector<int> json2VecInt(const json11::Json& value);
std::vector<std::string> json2VecString(const json11::Json& value);
std::map<std::string, int> json2MapInt(const json11::Json& value);

// Time.
int64_t getuSecond();
// Local year, month (1-12), day, hour, minute, second.
std::vector<int> getCurrentDateTime();
void opTimeUsedLog(const std::string& text);

// Chance: true with probability n / 10^digits, drawn with rand().
bool happen(int n, int digits);
// Weighted draw: values[k] with probability rates[k] / sum(rates); 0 for no rates.
int randomByRate(const std::vector<int>& rates, const std::vector<int>& values);
// Draws r in 1..max; the list of the first item whose threshold is at least r.
std::vector<int> getRandomWeightItem(const std::vector<std::pair<std::vector<int>, int>>& items, int max);

// A/B values kept in the settings store and handed to the Java side.
void setAbTestValue(const std::string& key, int value, int spareIndex);
// The stored value when not 0, else a new randomByRate draw; stored again in either case.
int setAbTestGroupRate(const std::string& key, const std::vector<int>& rates, const std::vector<int>& values,
                       int spareIndex);
// The stored value when not 0, else a uniform draw from 1 to count plus base.
int setAbTestGroup(const std::string& key, int count, int spareIndex, int base);

// Colours: 0xRRGGBB, and a sprite's colour and opacity from four channels.
engine::Color3B hex2c3b(int rgb);
void spSetColor4b(engine::Sprite* sprite, const engine::Color4B& colour);

// Hexadecimal digits.
char ToHexT(unsigned char v);
// "0"-"9" give 0-9, letters of either case 10-35, anything else 0.
unsigned char FromHexT(unsigned char c);

// Base-64 digits over "0-9A-Za-z-_".
int to64Int(char c);
char to64Char(int n);
int to64Int(const std::string& text);
std::string to64Str(int value, int width);

// zlib-compressed, then standard Base64 (the text up to its first zero byte); "" on failure.
std::string zipContentBase64(const std::string& text);
// Base64-decoded, then inflated (zlib or gzip); "" when either step fails.
std::string unzipBase64Content(const std::string& text);
bool zipUnzipCheck(const std::string& text);

// Copies a file found through the file utilities (package files count) to `destination`.
bool copy_file(const char* source, const char* destination);
