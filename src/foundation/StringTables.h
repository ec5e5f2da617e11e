#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/base/Value.h"

// A string table read from prefix + language code + ".plist", backed by prefix + "en.plist".
class PzMultiLang {
public:
    // Adds the entries of both files; keys already present keep their texts.
    void initWithPlist(const std::string& prefix);
    // The current language's text, else the English one, else "null".
    std::string getLang(const std::string& key) const;
    // getLang(key) formatted printf-style when it holds a "%".
    std::string getFMTLang(const char* key, ...) const;

private:
    std::map<std::string, std::string> _lang;
    std::map<std::string, std::string> _english;
    int _formatBufferSize = 10240;
};

// The shared table of localised format strings.
class CGString {
public:
    static CGString* instance();

    // Replaces the dictionary of the current language whole.
    void setDictionary(const engine::ValueMap& dictionary);
    // The key's text formatted printf-style; "" when the key is missing or no dictionary is set.
    std::string lString(const char* key, ...) const;

private:
    CGString() = default;

    std::shared_ptr<const engine::ValueMap> _dictionary;
    int _formatBufferSize = 10240;
};

// Set to CGString::instance() by the start-up.
extern CGString* g_str;
