#pragma once

#include <string>
#include <utility>
#include <vector>

#include "json11/json11.hpp"

namespace kolv {
namespace json {

// A key path: member names, or "_N_" for element N of an array.
using KeyPath = std::vector<std::string>;

// A string value equal to this asks the editing functions to remove instead of store.
extern const char* const kDeleteValue;  // "_SYSTEM_DELETE_CONST_VALUE_"

// Parses the whole file (null after a failed parse); true only for a non-null result.
bool readJsonFromFile(json11::Json& json, const std::string& path);
void writeJsonToFile(const json11::Json& json, const std::string& path);

// The value at `path`; null when a step names a missing member, an index outside the array,
// or meets a value of the wrong kind.
json11::Json findJsonPair(const json11::Json& json, const KeyPath& path);
bool compareJsonPair(const json11::Json& a, const json11::Json& b, const KeyPath& path);

// Stores `value` under `key` of the container at `path` (member of an object; for an array,
// "_N_"/"N" replaces element N and a negative number appends). With the delete value, removes
// instead. A path that does not lead to an existing value, or an element index outside the
// array, leaves the document as it was.
void modifyMapPair(json11::Json& root, const KeyPath& path, const std::string& key, const json11::Json& value,
                   bool overwrite);
void appendMapPair(json11::Json& root, const KeyPath& path, const std::string& key,
                   const json11::Json& value);
void deleteJsonPair(json11::Json& root, const KeyPath& path, const std::string& key);

}  // namespace json

namespace str {

std::vector<std::string> split_str(const std::string& text, char delimiter);
// Drops the last sub.size() characters when `text` contains `sub` anywhere.
std::string str_remove_subStr(const std::string& text, const std::string& sub);
std::string str_remove_png(const std::string& text);
std::string str_remove_plist(const std::string& text);
// Applies each (ECMAScript pattern, replacement) in order; a rule whose pattern does not
// compile is skipped.
std::string str_regex_replace(const std::string& text,
                              const std::vector<std::pair<std::string, std::string>>& rules);

}  // namespace str
}  // namespace kolv
