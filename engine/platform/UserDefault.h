#pragma once

#include <map>
#include <mutex>
#include <string>

namespace engine {

// The key-value settings store: typed values under text keys, kept in memory and written to one
// file in the writable folder by flush(). Values are held as texts, so a value set with one type
// may be read with another (a bool is "true" or "false"). Thread-safe.
class UserDefault {
public:
    // The shared store, loaded from getFilePath() on the first call.
    static UserDefault* getInstance();
    // Writes pending changes and frees the shared store; the next getInstance() loads the file again.
    static void destroyInstance();
    // The store's file: the writable path followed by "UserDefault.kv".
    static std::string getFilePath();

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    void deleteValueForKey(const std::string& key);

    // Writes the whole store when it changed since the last write. The file is replaced
    // atomically: it holds the old or the new contents after a crash, never a mix.
    // False when the write failed (the changes stay pending).
    bool flush();

private:
    explicit UserDefault(const std::string& filePath);
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    void load();
    bool lookup(const std::string& key, std::string* value) const;
    void set(const std::string& key, std::string value);

    mutable std::mutex _mutex;
    std::string _filePath;
    std::map<std::string, std::string> _values;
    bool _dirty = false;
};

}  // namespace engine
