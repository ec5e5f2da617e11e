/*
 * Looks up localised texts and fills in printf-style arguments. PzMultiLang searches the map of
 * the device language and then the English one, while CGString reads a single dictionary handed to
 * it. Both pass the text they find to formatText with the caller's arguments, so the placeholders
 * of each translation must match those arguments in type and order.
 */
#include "foundation/StringTables.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "engine/base/Application.h"
#include "engine/platform/FileUtils.h"

CGString* g_str = nullptr;

namespace {

// `text` formatted into a buffer of `size` bytes (output cut there); unformatted when it holds
// no "%" or the buffer cannot be had.
std::string formatText(const std::string& text, int size, va_list args) {
    // A text without "%" comes back whole whatever its length; one with "%" keeps at most size - 1
    // characters, because the last byte holds the terminating zero.
    if (text.find('%') == std::string::npos || size <= 0) return text;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
    if (!buffer) return text;
    vsnprintf(buffer.get(), static_cast<size_t>(size), text.c_str(), args);
    return std::string(buffer.get());
}

// Keeps the first two characters, so "pt-BR" selects the file ending in "pt.plist". Without an
// application or a code it falls back to "en".
std::string languageCode() {
    engine::Application* app = engine::Application::getInstance();
    const char* code = app ? app->getCurrentLanguageCode() : nullptr;
    return code ? std::string(code).substr(0, 2) : std::string("en");
}

// Text entries of a property list; entries of other kinds are left out.
void addEntries(const std::string& file, std::map<std::string, std::string>& into) {
    engine::ValueMap dict = engine::FileUtils::getInstance()->getValueMapFromFile(file);
    for (const auto& [key, value] : dict)
        if (value.getType() == engine::Value::Type::STRING) into.emplace(key, value.asString());
}

}  // namespace

void PzMultiLang::initWithPlist(const std::string& prefix) {
    addEntries(prefix + languageCode() + ".plist", _lang);
    addEntries(prefix + "en.plist", _english);
}

std::string PzMultiLang::getLang(const std::string& key) const {
    auto it = _lang.find(key);
    if (it != _lang.end()) return it->second;
    it = _english.find(key);
    if (it != _english.end()) return it->second;
    return "null";
}

std::string PzMultiLang::getFMTLang(const char* key, ...) const {
    std::string text = getLang(key ? key : "");
    va_list args;
    va_start(args, key);
    std::string result = formatText(text, _formatBufferSize, args);
    va_end(args);
    return result;
}

CGString* CGString::instance() {
    static CGString* shared = new CGString();
    return shared;
}

void CGString::setDictionary(const engine::ValueMap& dictionary) {
    // Stores a copy, so later changes to the caller's map do not show until it is set again.
    _dictionary = std::make_shared<const engine::ValueMap>(dictionary);
}

std::string CGString::lString(const char* key, ...) const {
    std::string text;
    if (_dictionary && key) {
        auto it = _dictionary->find(key);
        if (it != _dictionary->end()) text = it->second.asString();
    }
    va_list args;
    va_start(args, key);
    std::string result = formatText(text, _formatBufferSize, args);
    va_end(args);
    return result;
}
