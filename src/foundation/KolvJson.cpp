/*
 * Reads and edits values deep inside json11 documents by a path of steps, and offers a few string
 * helpers. A step is a member name, or an array index written between underscores such as "_0_".
 * Because json11 values cannot be changed in place, an edit walks down the path, changes a copy of
 * the container it reaches and rebuilds each parent on the way back to the root. Appending and
 * deleting are both forms of modifyMapPair, with deletion signalled by a reserved string value.
 */
#include "foundation/KolvJson.h"

#include <cerrno>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "engine/platform/FileUtils.h"

namespace kolv {
namespace json {

using json11::Json;

// This text is reserved: passed as a value to modifyMapPair it removes the entry, so it cannot be
// stored as ordinary data that way.
const char* const kDeleteValue = "_SYSTEM_DELETE_CONST_VALUE_";

namespace {

bool isIndexStep(const std::string& step) {
    // At least one digit must stand between the underscores. "_12_" is an index, while "__" and
    // "_a_" are member names. An object member actually named "_5_" cannot be reached by a path,
    // since the index reading wins.
    if (step.size() < 3 || step.front() != '_' || step.back() != '_') return false;
    for (size_t i = 1; i + 1 < step.size(); ++i)
        if (step[i] < '0' || step[i] > '9') return false;
    return true;
}

// Element index of an index step; false when it does not fit a size_t.
bool indexOfStep(const std::string& step, size_t& index) {
    std::string digits = step.substr(1, step.size() - 2);
    // strtoull sets errno only on failure, so an old ERANGE has to be cleared first.
    errno = 0;
    unsigned long long n = strtoull(digits.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
    index = static_cast<size_t>(n);
    return true;
}

bool isDeleteValue(const Json& value) {
    return value.is_string() && value.string_value() == kDeleteValue;
}

// One step of a walk; false when the step leads nowhere.
bool stepInto(const Json& current, const std::string& step, Json& next) {
    if (isIndexStep(step)) {
        size_t index = 0;
        // The tests run in this order because index is valid only once indexOfStep has succeeded.
        if (!current.is_array() || !indexOfStep(step, index) || index >= current.array_items().size())
            return false;
        next = current.array_items()[index];
        return true;
    }
    if (!current.is_object()) return false;
    const auto& members = current.object_items();
    auto it = members.find(step);
    if (it == members.end()) return false;
    next = it->second;
    return true;
}

// The array key: "_" removed, then read as atoi reads it (long to see overflow).
long arrayKey(const std::string& key) {
    // "_2_" and "2" both give 2, and "-1" gives -1. A key that does not begin with a number gives
    // 0 and so means the first element.
    std::string digits;
    for (char c : key)
        if (c != '_') digits += c;
    return strtol(digits.c_str(), nullptr, 10);
}

// Returns a changed copy of the container. In an object, a missing key is added, and an existing
// one is replaced only if overwrite is set. In an array, overwrite plays no part: for [10, 20,
// 30], key "_1_" with 99 gives [10, 99, 30], "-1" appends, and "7" changes nothing. Deletion
// erases the member or element, or with a negative key empties the array. Other kinds of value
// come back unchanged.
Json applyContainerRule(const Json& container, const std::string& key, const Json& value, bool overwrite) {
    const bool remove = isDeleteValue(value);
    if (container.is_object()) {
        Json::object members = container.object_items();
        if (remove) {
            members.erase(key);
        } else {
            auto it = members.find(key);
            if (it == members.end())
                members.emplace(key, value);
            else if (overwrite)
                it->second = value;
        }
        return Json(std::move(members));
    }
    if (container.is_array()) {
        Json::array items = container.array_items();
        long n = arrayKey(key);
        // Negative keys are handled first, so the cast to unsigned below sees only values from 0
        // up.
        if (n < 0) {
            if (remove)
                items.clear();
            else
                items.push_back(value);
        } else if (static_cast<unsigned long>(n) < items.size()) {
            if (remove)
                items.erase(items.begin() + n);
            else
                items[n] = value;
        }
        return Json(std::move(items));
    }
    return container;
}

// `child` put into a copy of `parent` at `step` (which the walk found there).
Json replaceChild(const Json& parent, const std::string& step, const Json& child) {
    if (parent.is_array()) {
        size_t index = 0;
        Json::array items = parent.array_items();
        if (indexOfStep(step, index) && index < items.size()) items[index] = child;
        return Json(std::move(items));
    }
    Json::object members = parent.object_items();
    members[step] = child;
    return Json(std::move(members));
}

}  // namespace

bool readJsonFromFile(Json& json, const std::string& path) {
    std::string text = engine::FileUtils::getInstance()->getStringFromFile(path);
    std::string err;
    // The target is overwritten even on failure, when it becomes null. A file holding just the
    // JSON literal null also counts as a failure.
    json = Json::parse(text, err);
    return err.empty() && !json.is_null();
}

void writeJsonToFile(const Json& json, const std::string& path) {
    engine::FileUtils::getInstance()->writeStringToFile(json.dump(), path);
}

Json findJsonPair(const Json& json, const KeyPath& path) {
    // An empty path returns the document itself. A path that leads nowhere returns null, just as a
    // stored null does.
    if (json.is_null()) return Json();
    Json current = json;
    for (const auto& step : path) {
        Json next;
        if (!stepInto(current, step, next)) return Json();
        current = next;
    }
    return current;
}

bool compareJsonPair(const Json& a, const Json& b, const KeyPath& path) {
    // Two paths that both lead nowhere compare as equal, because each side is null.
    return findJsonPair(a, path) == findJsonPair(b, path);
}

void modifyMapPair(Json& root, const KeyPath& path, const std::string& key, const Json& value,
                   bool overwrite) {
    if (path.empty()) {
        // A root that is not an object is replaced by an empty one here, so its former value is
        // lost.
        Json rootObject = root.is_object() ? root : Json(Json::object());
        root = applyContainerRule(rootObject, key, value, overwrite);
        return;
    }
    // The first step must name a member, because the result is finally written back into the root
    // as one.
    if (!root.is_object() || isIndexStep(path.front())) return;

    // Each entry pairs a step with the value it reached. The root is not touched until the end, so
    // a step that leads nowhere leaves it as it was; missing parents are not created.
    std::vector<std::pair<std::string, Json>> walked;
    Json current = root;
    for (const auto& step : path) {
        Json next;
        if (!stepInto(current, step, next)) return;
        current = next;
        walked.emplace_back(step, current);
    }
    walked.back().second = applyContainerRule(walked.back().second, key, value, overwrite);

    Json child = walked.back().second;
    // Rebuilds from the innermost parent outwards. For {"a": {"b": [1, 2]}} with path a, b, key
    // "_0_" and value 9, child starts as [9, 2] and i takes only the value 0, giving {"b": [9, 2]}
    // to store under "a". With a single step the loop does not run.
    for (size_t i = walked.size() - 1; i-- > 0;)
        child = replaceChild(walked[i].second, walked[i + 1].first, child);

    Json::object members = root.object_items();
    members[path.front()] = child;
    root = Json(std::move(members));
}

void appendMapPair(Json& root, const KeyPath& path, const std::string& key, const Json& value) {
    // Overwriting is on, so an existing member is replaced; an array grows only with a negative
    // key.
    modifyMapPair(root, path, key, value, true);
}

void deleteJsonPair(Json& root, const KeyPath& path, const std::string& key) {
    modifyMapPair(root, path, key, Json(kDeleteValue), true);
}

}  // namespace json

namespace str {

// Empty pieces between delimiters are kept, but a trailing delimiter adds none: "a,,b," gives "a",
// "" and "b". Empty text gives no pieces.
std::vector<std::string> split_str(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, delimiter)) pieces.push_back(piece);
    return pieces;
}

std::string str_remove_subStr(const std::string& text, const std::string& sub) {
    if (text.size() >= sub.size() && !sub.empty() && text.find(sub) != std::string::npos)
        return text.substr(0, text.size() - sub.size());
    return text;
}

std::string str_remove_png(const std::string& text) {
    return str_remove_subStr(text, ".png");
}

std::string str_remove_plist(const std::string& text) {
    return str_remove_subStr(text, ".plist");
}

std::string str_regex_replace(const std::string& text,
                              const std::vector<std::pair<std::string, std::string>>& rules) {
    std::string result = text;
    // Each rule works on the result of the one before, so their order matters: "a" to "b" followed
    // by "b" to "c" turns "a" into "c".
    for (const auto& [pattern, replacement] : rules) {
        try {
            result = std::regex_replace(result, std::regex(pattern, std::regex::ECMAScript), replacement);
        } catch (const std::regex_error&) {
            // A pattern that does not compile changes nothing.
        }
    }
    return result;
}

}  // namespace str
}  // namespace kolv
