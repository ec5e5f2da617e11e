/*
 * Keeps the game's small saved values, such as launch times, level progress, advertising counters
 * and "already sent" flags, in the platform's key-value store. Many integers go through
 * cachedInt() and storeInt(), which hold a copy in m_intCache; some flags, ids and the play counts
 * have cached members of their own, and the rest go to the store on each call. Setters of cached
 * values change the copy and the store together, since otherwise later reads would disagree with
 * what was saved. The two advertising texts pass through QuorvelTool, encrypted when written and
 * decrypted when read.
 */
#include "sdk/platform/QuorvelFile.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "json11/json11.hpp"
#include "sdk/Tool/QuorvelTool.h"
#include "sdk/platform/QuorvelPlatform.h"

namespace {

QuorvelFile* s_instance = nullptr;

QuorvelPlatform* platform() {
    return QuorvelPlatform::getInstance();
}

int nowSec() {
    return static_cast<int>(std::time(nullptr));
}

// `pattern` has to contain exactly one %d: "AdDayShowNum%d" with 20 gives "AdDayShowNum20". A key
// longer than 63 characters would be cut off.
std::string keyOf(const char* pattern, int n) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, n);
    return key;
}

}  // namespace

// Creates the object on first use. The C random generator is seeded with the current time at that
// moment, so it is seeded again if an instance is made after destroyInstance().
QuorvelFile* QuorvelFile::getInstance() {
    if (!s_instance) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        s_instance = new QuorvelFile();
    }
    return s_instance;
}

// Resetting the pointer lets getInstance() build a new object. Pointers obtained earlier are
// invalid after this; a call without an instance does nothing, as deleting null is allowed.
void QuorvelFile::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// A cached -1 counts as "not known" and is read from the store again. Other values, including a
// default that came back for an absent key, are answered from the cache from then on, so the
// default of a later call no longer matters.
int QuorvelFile::cachedInt(const char* key, int defaultValue) {
    auto it = m_intCache.find(key);
    if (it != m_intCache.end() && it->second != -1) return it->second;
    const int value = platform()->getIntForKey(key, defaultValue);
    m_intCache[key] = value;
    return value;
}

// Both places are written, so the next cachedInt() sees the new value. After storing -1 the next
// read goes to the store.
void QuorvelFile::storeInt(const char* key, int value) {
    m_intCache[key] = value;
    platform()->setIntForKey(key, value);
}

// The default is the starting point for a key that was not saved yet: default 0 and amount 1 store
// 1 the first time, then 2.
void QuorvelFile::addInt(const char* key, int defaultValue, int amount) {
    storeInt(key, cachedInt(key, defaultValue) + amount);
}

// The answer stays the same for as long as the cache lives. On the first launch the store gives 0,
// which is cached, so each call returns true; the next launch reads the 1 saved below and returns
// false.
bool QuorvelFile::isFirstLaunchGame() {
    auto it = m_intCache.find("isNewUser_1");
    if (it == m_intCache.end() || it->second == -1) {
        const int stored = platform()->getIntForKey("isNewUser_1", 0);
        m_intCache["isNewUser_1"] = stored;
        // Only the store gets the 1. Going through storeInt() would change the cached 0 as well,
        // and the first launch would stop counting as one at once.
        if (stored == 0) platform()->setIntForKey("isNewUser_1", 1);
    }
    return m_intCache["isNewUser_1"] == 0;
}

int QuorvelFile::getFirstLaunchMin() {
    return cachedInt("QuorvelFirstLaunchMin", 0);
}
void QuorvelFile::setFirstLaunchMin(int minute) {
    storeInt("QuorvelFirstLaunchMin", minute);
}
// Whole minutes since 1970, rounded down: 125 seconds give 2. Each call overwrites the earlier
// value, so the caller has to decide when the first launch is.
void QuorvelFile::saveCurTimeToFirstLaunchMin() {
    storeInt("QuorvelFirstLaunchMin", nowSec() / 60);
}
int QuorvelFile::getFirstLaunchSec() {
    return cachedInt("QuorvelFirstLaunchSec", 0);
}
void QuorvelFile::setFirstLaunchSec(int second) {
    storeInt("QuorvelFirstLaunchSec", second);
}
void QuorvelFile::saveCurTimeToFirstLaunchSec() {
    storeInt("QuorvelFirstLaunchSec", nowSec());
}
int QuorvelFile::getFirstVersionCode() {
    return cachedInt("StatisticsFirstVersionCode", 0);
}
// Saves the version running now, whatever was saved before; keeping the first one is up to the
// caller.
void QuorvelFile::saveFirstVersionCode() {
    storeInt("StatisticsFirstVersionCode", platform()->getAppVersion());
}

int QuorvelFile::getLoginGameNum() {
    return cachedInt("QuorvelLoginGameNum", 0);
}
void QuorvelFile::addLoginGameNum() {
    addInt("QuorvelLoginGameNum", 0, 1);
}
int QuorvelFile::getCurLevel() {
    return cachedInt("QuorvelCurrentLevel", 0);
}
void QuorvelFile::setCurLevel(int level) {
    storeInt("QuorvelCurrentLevel", level);
}
int QuorvelFile::getMaxLevel() {
    return cachedInt("CurMaxLevel", 0);
}
// The maximum only rises: with 12 saved, 9 is ignored and 13 is stored.
void QuorvelFile::setMaxLevel(int level) {
    if (level > getMaxLevel()) storeInt("CurMaxLevel", level);
}
int QuorvelFile::getGameTotalTimeSec() {
    return cachedInt("QuorvelGameTotalTimeSec", 0);
}
void QuorvelFile::addGameTotalTimeSec(int seconds) {
    addInt("QuorvelGameTotalTimeSec", 0, seconds);
}
int QuorvelFile::getLevelTotalTimeSec() {
    return cachedInt("QuorvelLevelTotalTimeSec", 0);
}
void QuorvelFile::addLevelTotalTimeSec(int seconds) {
    addInt("QuorvelLevelTotalTimeSec", 0, seconds);
}

int QuorvelFile::gLSN() {
    return cachedInt("mLSN", 0);
}
void QuorvelFile::aLSN() {
    addInt("mLSN", 0, 1);
}
int QuorvelFile::gLFN() {
    return cachedInt("mLFN", 0);
}
void QuorvelFile::aLFN() {
    addInt("mLFN", 0, 1);
}
int QuorvelFile::gASSN() {
    return cachedInt("mASSN", 0);
}
void QuorvelFile::aASSN() {
    addInt("mASSN", 0, 1);
}

int QuorvelFile::getTotalAdShowNum() {
    return cachedInt("TotalAdShowNum", 0);
}
void QuorvelFile::addTotalAdShowNum() {
    addInt("TotalAdShowNum", 0, 1);
}
int QuorvelFile::getTotalInterstitialAdClickNum() {
    return cachedInt("TotalInterstitialAdClickNum", 0);
}
// Raises the overall counter only. The variants ending in 0 and 1 have keys of their own and are
// not summed into it, so a click that should count in both places needs both calls.
void QuorvelFile::addTotalInterstitialAdClickNum() {
    addInt("TotalInterstitialAdClickNum", 0, 1);
}
int QuorvelFile::getTotalInterstitialAdClickNum_admob() {
    return cachedInt("TotalInterstitialAdClickNum0", 0);
}
void QuorvelFile::addTotalInterstitialAdClickNum_admob() {
    addInt("TotalInterstitialAdClickNum0", 0, 1);
}
int QuorvelFile::getTotalInterstitialAdClickNum_facebook() {
    return cachedInt("TotalInterstitialAdClickNum1", 0);
}
void QuorvelFile::addTotalInterstitialAdClickNum_facebook() {
    addInt("TotalInterstitialAdClickNum1", 0, 1);
}
int QuorvelFile::getTotalInterstitialAdValidClickNum() {
    return cachedInt("TotalInterstitialAdValidClickNum", 0);
}
void QuorvelFile::addTotalInterstitialAdValidClickNum() {
    addInt("TotalInterstitialAdValidClickNum", 0, 1);
}
int QuorvelFile::getTotalInterstitialAdValidClickNum_admob() {
    return cachedInt("TotalInterstitialAdValidClickNum0", 0);
}
void QuorvelFile::addTotalInterstitialAdValidClickNum_admob() {
    addInt("TotalInterstitialAdValidClickNum0", 0, 1);
}
int QuorvelFile::getTotalInterstitialAdValidClickNum_facebook() {
    return cachedInt("TotalInterstitialAdValidClickNum1", 0);
}
void QuorvelFile::addTotalInterstitialAdValidClickNum_facebook() {
    addInt("TotalInterstitialAdValidClickNum1", 0, 1);
}
int QuorvelFile::getTotalBannerAdClickNum() {
    return cachedInt("TotalBannerAdClickNum", 0);
}
void QuorvelFile::addTotalBannerAdClickNum() {
    addInt("TotalBannerAdClickNum", 0, 1);
}
int QuorvelFile::getLastSendAdShowDay() {
    return cachedInt("LastAdShowDay", 0);
}
void QuorvelFile::setLastSendAdShowDay(int day) {
    storeInt("LastAdShowDay", day);
}

// Uses a different key from isDeviceInfoSendFinished(), so the two reports are marked as sent
// independently.
bool QuorvelFile::isDeviceInfoSendFinished_levelStatistics() {
    return cachedInt("isSendDeviceInfoFinished", 0) != 0;
}
void QuorvelFile::setDeviceInfoSendFinish_levelStatistics(bool finished) {
    storeInt("isSendDeviceInfoFinished", finished ? 1 : 0);
}
// Gives -1 until setLevelStatisticsUser() has stored a choice, then 1 or 0. The two GT states
// below work the same way.
int QuorvelFile::getLevelStatisticsUserState() {
    return cachedInt("isLevelStatisticsUserState", -1);
}
void QuorvelFile::setLevelStatisticsUser(bool sampled) {
    storeInt("isLevelStatisticsUserState", sampled ? 1 : 0);
}
int QuorvelFile::getGTStatisticsUserState() {
    return cachedInt("IsGTStatisticsUserState", -1);
}
void QuorvelFile::setGTStatisticsUser(bool sampled) {
    storeInt("IsGTStatisticsUserState", sampled ? 1 : 0);
}
int QuorvelFile::getGT2StatisticsUserState() {
    return cachedInt("IsGT2StatisticsUserState", -1);
}
void QuorvelFile::setGT2StatisticsUser(bool sampled) {
    storeInt("IsGT2StatisticsUserState", sampled ? 1 : 0);
}
// The default is -2, which sets "nothing saved" apart from a stored -1. Unlike -1, it is also kept
// by the cache.
int QuorvelFile::getIs2DayLoginUser() {
    return cachedInt("Is2DayLoginUser", -2);
}
void QuorvelFile::setIs2DayLoginUser(int value) {
    storeInt("Is2DayLoginUser", value);
}
int QuorvelFile::getPrivacyPromptState() {
    return cachedInt("PrivacyPromptState", -1);
}
void QuorvelFile::setPrivacyPromptState(int state) {
    storeInt("PrivacyPromptState", state);
}
int QuorvelFile::getIsEUCountryState() {
    return cachedInt("IsEUCountryState", -1);
}
void QuorvelFile::setIsEUCountryState(int state) {
    storeInt("IsEUCountryState", state);
}

// Only true is remembered. While the member is false the store is asked on each call; once true,
// it is not asked again.
bool QuorvelFile::getAdVipUserSend() {
    if (!m_adVipUserSend) m_adVipUserSend = platform()->getBoolForKey("isAdVipUserSend");
    return m_adVipUserSend;
}

void QuorvelFile::setAdVipUserSend() {
    m_adVipUserSend = true;
    platform()->setBoolForKey("isAdVipUserSend", true);
}

// Only a stored 1 counts as finished. As above, a false member leads to another read.
bool QuorvelFile::isDeviceInfoSendFinished() {
    if (!m_deviceInfoSendFinished)
        m_deviceInfoSendFinished = platform()->getIntForKey("UserBehaviorIsDeviceInfoSendFinished", 0) == 1;
    return m_deviceInfoSendFinished;
}

// Can also take the mark back: false stores 0, and the next query reads that 0 from the store.
void QuorvelFile::setDeviceInfoSendFinish(bool finished) {
    m_deviceInfoSendFinished = finished;
    platform()->setIntForKey("UserBehaviorIsDeviceInfoSendFinished", finished ? 1 : 0);
}

int QuorvelFile::getServerConfigAdVersion() {
    return platform()->getIntForKey("QuorvelServerConfigAdVersion", 0);
}
void QuorvelFile::setServerConfigAdVersion(int version) {
    platform()->setIntForKey("QuorvelServerConfigAdVersion", version);
}
// Each day number has its own key, so counts of different days do not overwrite each other.
int QuorvelFile::getAdShowForDay(int day) {
    return platform()->getIntForKey(keyOf("AdDayShowNum%d", day), 0);
}
void QuorvelFile::setAdShowForDay(int day, int count) {
    platform()->setIntForKey(keyOf("AdDayShowNum%d", day), count);
}

// True until setFirstLevelState() has been called with the same numbers. The key is just the three
// numbers in a row: 1, 2 and 3 give "123".
bool QuorvelFile::getFirstLevelState(int x, int y, int z) {
    char key[64];
    std::snprintf(key, sizeof key, "%d%d%d", x, y, z);
    return platform()->getIntForKey(key, 0) == 0;
}

void QuorvelFile::setFirstLevelState(int x, int y, int z) {
    char key[64];
    std::snprintf(key, sizeof key, "%d%d%d", x, y, z);
    // The getter only tests for 0, so it is enough that this value is not 0.
    platform()->setIntForKey(key, 99);
}

int QuorvelFile::getLevelAdClick(int level) {
    return platform()->getIntForKey(keyOf("%dLevelAdClick", level), 0);
}
void QuorvelFile::setLevelAdClick(int level, int count) {
    platform()->setIntForKey(keyOf("%dLevelAdClick", level), count);
}
int QuorvelFile::getLevelAdClickSend(int level) {
    return platform()->getIntForKey(keyOf("%dIsLevelAdClickSend", level), 0);
}
void QuorvelFile::setLevelAdClickSendFinished(int level) {
    platform()->setIntForKey(keyOf("%dIsLevelAdClickSend", level), 1);
}
int QuorvelFile::getLevelFailNum(int level) {
    return platform()->getIntForKey(keyOf("%dlevelFailNum", level), 0);
}
// Reads and writes the store directly, with no cached copy to keep in step: a saved 2 becomes 3.
void QuorvelFile::addLevelFailNum(int level) {
    platform()->setIntForKey(keyOf("%dlevelFailNum", level), getLevelFailNum(level) + 1);
}
int QuorvelFile::getLevelQuitNum(int level) {
    return platform()->getIntForKey(keyOf("%dlevelQuitNum", level), 0);
}
void QuorvelFile::addLevelQuitNum(int level) {
    platform()->setIntForKey(keyOf("%dlevelQuitNum", level), getLevelQuitNum(level) + 1);
}
bool QuorvelFile::isSendScreenRecordFinished(int level) {
    return platform()->getBoolForKey(keyOf("%dSendScreenRecordFinished", level));
}
void QuorvelFile::setSendScreenRecordFinished(int level) {
    platform()->setBoolForKey(keyOf("%dSendScreenRecordFinished", level), true);
}

// Looking up the level creates an entry with 0, and 0 stands for "not loaded". A level never
// played is therefore read from the store each time, while a positive count comes from memory.
int QuorvelFile::getPlayNumForLevel(int level) {
    int& count = m_playNumForLevel[level];
    if (count == 0) count = platform()->getIntForKey(keyOf("PlayNumForLevel:%d", level), 0);
    return count;
}

// Goes through the getter so that a saved count is loaded first: with 4 in the store and nothing
// in memory, 5 is stored. Raising the map entry directly would restart at 1.
void QuorvelFile::addPlayNumForLevel(int level) {
    const int count = getPlayNumForLevel(level) + 1;
    m_playNumForLevel[level] = count;
    platform()->setIntForKey(keyOf("PlayNumForLevel:%d", level), count);
}

// An empty member means "not loaded", so the store is asked on each call until it holds an id.
std::string QuorvelFile::getDeviceId() {
    if (m_deviceId.empty()) m_deviceId = platform()->getStringForKey(kDeviceIdKey);
    return m_deviceId;
}

void QuorvelFile::setDeviceId(const std::string& deviceId) {
    m_deviceId = deviceId;
    platform()->setStringForKey(kDeviceIdKey, deviceId);
}

// Tries memory, then the store, and makes a new string only when both are empty. Saving it at once
// keeps the id the same on later launches.
std::string QuorvelFile::getRandomUUID() {
    if (m_randomUUID.empty()) m_randomUUID = platform()->getStringForKey("RandomUUID");
    if (m_randomUUID.empty()) {
        m_randomUUID = QuorvelTool::getInstance()->randomString(50);
        platform()->setStringForKey("RandomUUID", m_randomUUID);
    }
    return m_randomUUID;
}

// The app version is part of the key: version 12 reads "QuorvelServerConfig12". After an update,
// the text saved by the earlier version is no longer found.
std::string QuorvelFile::getServerConfig() {
    return platform()->getStringForKey(keyOf("QuorvelServerConfig%d", platform()->getAppVersion()));
}

void QuorvelFile::setServerConfig(const std::string& text) {
    platform()->setStringForKey(keyOf("QuorvelServerConfig%d", platform()->getAppVersion()), text);
}

std::string QuorvelFile::getAdPackageSet() {
    return QuorvelTool::getInstance()->decrypt(platform()->getStringForKey("QuorvelAdPackageSet"));
}

void QuorvelFile::setAdPackageSet(const std::string& text) {
    platform()->setStringForKey("QuorvelAdPackageSet", QuorvelTool::getInstance()->encrypt(text));
}

// Adds a name to the saved JSON array once: ["a.b"] and "c.d" give ["a.b","c.d"]. If the saved
// text does not parse or is not an array, a new list with just this name replaces it.
void QuorvelFile::addAdPackage(const std::string& packageName) {
    std::string error;
    const json11::Json set = json11::Json::parse(getAdPackageSet(), error);
    json11::Json::array packages;
    if (error.empty() && set.is_array()) {
        for (const auto& item : set.array_items()) {
            // Already listed, so nothing is written back.
            if (item.is_string() && item.string_value() == packageName) return;
        }
        packages = set.array_items();
    }
    packages.push_back(packageName);
    setAdPackageSet(json11::Json(packages).dump());
}

// The list name comes first in the key, so each list has its own entry; setter and getter have to
// build it alike.
std::string QuorvelFile::getAdDataArrayString(const std::string& listName) {
    return QuorvelTool::getInstance()->decrypt(
        platform()->getStringForKey(listName + "QuorvelAdDataArrayString"));
}

void QuorvelFile::setAdDataArrayString(const std::string& listName, const std::string& text) {
    platform()->setStringForKey(listName + "QuorvelAdDataArrayString",
                                QuorvelTool::getInstance()->encrypt(text));
}

std::string QuorvelFile::getIpCountryCode() {
    return platform()->getStringForKey("returnCountry");
}

// This and the pass-through methods below bypass m_intCache and the cached members. A value
// written here for a key that is already cached does not change the cached copy.
void QuorvelFile::setPlatformIntForKey(const std::string& key, int value) {
    platform()->setIntForKey(key, value);
}
int QuorvelFile::getPlatformIntForKey(const std::string& key) {
    return platform()->getIntForKey(key, 0);
}
int QuorvelFile::getPlatformIntForKey(const std::string& key, int defaultValue) {
    return platform()->getIntForKey(key, defaultValue);
}
void QuorvelFile::setPlatformStringForKey(const std::string& key, const std::string& value) {
    platform()->setStringForKey(key, value);
}
std::string QuorvelFile::getPlatformStringForKey(const std::string& key) {
    return platform()->getStringForKey(key);
}
void QuorvelFile::setPlatformBoolForKey(const std::string& key, bool value) {
    platform()->setBoolForKey(key, value);
}
bool QuorvelFile::getPlatformBoolForKey(const std::string& key) {
    return platform()->getBoolForKey(key);
}
