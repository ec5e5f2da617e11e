#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "json11/json11.hpp"

// One JSON object kept in memory and stored as one compact text under a main key of the
// settings store. Getters insert a missing key as null; setters mark the document changed and
// flush() writes it.
class Sarn_UserDefault {
public:
    Sarn_UserDefault();

    bool getBoolForKey(const std::string& key, bool defaultValue);
    int getIntegerForKey(const std::string& key, int defaultValue);
    float getFloatForKey(const std::string& key, float defaultValue);
    double getDoubleForKey(const std::string& key, double defaultValue);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue);
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    // The filling forms leave the caller's container alone unless the stored value fits.
    void getIntArrayForKey(const std::string& key, std::vector<int>& list);
    std::vector<int> getIntArrayForKey(const std::string& key);
    void setIntArrayForKey(const std::string& key, std::vector<int>& list);
    void getStringArrayForKey(const std::string& key, std::vector<std::string>& list);
    std::vector<std::string> getStringArrayForKey(const std::string& key);
    void setStringArrayForKey(const std::string& key, std::vector<std::string>& list);
    // Values as groups of `width` base-64 digits in one string.
    void getInt64ListForKey(const std::string& key, std::vector<int>& list, int width);
    void setInt64ListForKey(const std::string& key, std::vector<int>& list, int width);
    void getVec2ListForKey(const std::string& key, std::vector<engine::Vec2>& list);
    void setVec2ListForKey(const std::string& key, std::vector<engine::Vec2>& list, bool asInt);
    void getMultIntArrayForKey(const std::string& key, std::vector<std::vector<int>>& rows);
    void setMultIntArrayForKey(const std::string& key, std::vector<std::vector<int>>& rows);
    void getMapForKey(const std::string& key, std::map<std::string, json11::Json>& map);
    void setMapForKey(const std::string& key, std::map<std::string, json11::Json>& map);
    void getMap_IntIntForKey(const std::string& key, std::map<int, int>& map);
    void setMap_IntIntForKey(const std::string& key, std::map<int, int>& map);

    // Writes pending changes under the current key, then switches to `key` and loads it.
    void setMainDataKey(const std::string& key, bool encrypt);
    void readJsonData();
    void flush();
    void setDataEncrypt(bool encrypt);

    int to64Int(char c);
    char to64Char(int n);
    int to64Int(const std::string& text);
    std::string to64Str(int value, int width);

    // True when the last load found nothing stored under the main key.
    bool isFresh() const { return _fresh; }
    const std::string& getMainDataKey() const { return _mainKey; }

private:
    json11::Json& slot(const std::string& key) { return _document[key]; }
    void set(const std::string& key, json11::Json value);

    bool _fresh = true;
    std::string _mainKey = "dat";
    bool _encrypt = true;
    std::map<std::string, json11::Json> _document;
    bool _changed = false;
    std::string _digits;
};
