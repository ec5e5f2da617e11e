/*
 * Turns XML property-list text into a Value tree. parsePropertyList() loads the document and hands
 * its root to parseElement(), which converts scalars itself and recurses through parseDict() and
 * parseArray() for containers. Each container is built locally and stored in the result only when
 * complete, so a failure at any depth leaves the caller's value untouched.
 */
#include "engine/platform/PlistParser.h"

#include <tinyxml2.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace {

using tinyxml2::XMLElement;

// Bounds the recursion so that deeply nested input cannot exhaust the stack; the root counts as
// depth 0.
constexpr int kMaxDepth = 256;

const char* textOf(const XMLElement* e) {
    const char* t = e->GetText();
    return t ? t : "";
}

// Numbers outside the int range become doubles: 3000000000 is stored as a double, 42 as an int.
// Empty text gives 0.
Value integerValue(const char* text) {
    // strtoll does not clear errno, so an old ERANGE would be taken for an overflow.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return Value(std::strtod(text, nullptr));
    return Value(static_cast<int>(v));
}

bool parseElement(const XMLElement* e, Value* out, int depth);

// Children must alternate between a key and its value. A key without a value fails the whole dict,
// and a repeated key keeps its last value.
bool parseDict(const XMLElement* dict, Value* out, int depth) {
    ValueMap map;
    const XMLElement* child = dict->FirstChildElement();
    while (child) {
        if (std::strcmp(child->Name(), "key") != 0) return false;
        std::string key = textOf(child);
        const XMLElement* valueElement = child->NextSiblingElement();
        if (!valueElement) return false;
        Value value;
        if (!parseElement(valueElement, &value, depth + 1)) return false;
        map[key] = std::move(value);
        child = valueElement->NextSiblingElement();
    }
    *out = Value(std::move(map));
    return true;
}

bool parseArray(const XMLElement* array, Value* out, int depth) {
    ValueVector vector;
    for (const XMLElement* child = array->FirstChildElement(); child; child = child->NextSiblingElement()) {
        Value value;
        if (!parseElement(child, &value, depth + 1)) return false;
        vector.push_back(std::move(value));
    }
    *out = Value(std::move(vector));
    return true;
}

bool parseElement(const XMLElement* e, Value* out, int depth) {
    if (depth > kMaxDepth) return false;
    const char* name = e->Name();
    if (std::strcmp(name, "dict") == 0) return parseDict(e, out, depth);
    if (std::strcmp(name, "array") == 0) return parseArray(e, out, depth);
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
        std::strcmp(name, "data") == 0) {
        *out = Value(textOf(e));
    } else if (std::strcmp(name, "integer") == 0) {
        *out = integerValue(textOf(e));
    } else if (std::strcmp(name, "real") == 0) {
        *out = Value(std::strtod(textOf(e), nullptr));
    } else if (std::strcmp(name, "true") == 0) {
        *out = Value(true);
    } else if (std::strcmp(name, "false") == 0) {
        *out = Value(false);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool parsePropertyList(const char* text, size_t size, Value* out) {
    if (!text || size == 0 || !out) return false;
    // Whitespace is preserved so that strings keep their leading and trailing blanks.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text, size) != tinyxml2::XML_SUCCESS) return false;
    const XMLElement* root = doc.RootElement();
    if (!root) return false;
    // The plist wrapper is optional; only its first child element is read.
    if (std::strcmp(root->Name(), "plist") == 0) root = root->FirstChildElement();
    if (!root) return false;
    return parseElement(root, out, 0);
}

}  // namespace engine
