#pragma once

#include <initializer_list>
#include <string>

#include "engine/platform/UserDefault.h"

namespace foundation_test {

// Temporary writable folder of this test run (the settings store lives there).
const std::string& writableDir();

// Removes the keys from the shared settings store.
inline void eraseKeys(std::initializer_list<const char*> keys) {
    for (const char* key : keys) engine::UserDefault::getInstance()->deleteValueForKey(key);
}

inline std::string stored(const std::string& key) {
    return engine::UserDefault::getInstance()->getStringForKey(key, "<none>");
}

}  // namespace foundation_test
