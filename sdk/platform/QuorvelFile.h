#pragma once

#include <map>
#include <string>

// The SDK's records kept in the Java key store (through QuorvelPlatform): first-launch stamps,
// launch, level and ad counters, sampling states, the device id, the random user id, the
// server configuration copy and the house-ad lists. Some records are cached for the life of
// the process; a cache is never invalidated by writes made around this class. Engine thread.
class QuorvelFile {
public:
    static constexpr const char* kDeviceIdKey = "UserDeviceId";

    // Created on first use (which seeds the standard generator with the time).
    static QuorvelFile* getInstance();
    // Frees the instance and its caches; the next getInstance() starts afresh, as a new process.
    static void destroyInstance();

    // True at every call of the process of the first launch (the flag is stored at the first).
    bool isFirstLaunchGame();

    int getFirstLaunchMin();
    void setFirstLaunchMin(int minute);
    void saveCurTimeToFirstLaunchMin();
    int getFirstLaunchSec();
    void setFirstLaunchSec(int second);
    void saveCurTimeToFirstLaunchSec();
    int getFirstVersionCode();
    void saveFirstVersionCode();

    int getLoginGameNum();
    void addLoginGameNum();
    int getCurLevel();
    void setCurLevel(int level);
    int getMaxLevel();
    // Only a level above the current maximum is written.
    void setMaxLevel(int level);
    int getGameTotalTimeSec();
    void addGameTotalTimeSec(int seconds);
    int getLevelTotalTimeSec();
    void addLevelTotalTimeSec(int seconds);

    int gLSN();
    void aLSN();
    int gLFN();
    void aLFN();
    int gASSN();
    void aASSN();

    int getTotalAdShowNum();
    void addTotalAdShowNum();
    int getTotalInterstitialAdClickNum();
    void addTotalInterstitialAdClickNum();
    int getTotalInterstitialAdClickNum_admob();
    void addTotalInterstitialAdClickNum_admob();
    int getTotalInterstitialAdClickNum_facebook();
    void addTotalInterstitialAdClickNum_facebook();
    int getTotalInterstitialAdValidClickNum();
    void addTotalInterstitialAdValidClickNum();
    int getTotalInterstitialAdValidClickNum_admob();
    void addTotalInterstitialAdValidClickNum_admob();
    int getTotalInterstitialAdValidClickNum_facebook();
    void addTotalInterstitialAdValidClickNum_facebook();
    int getTotalBannerAdClickNum();
    void addTotalBannerAdClickNum();
    int getLastSendAdShowDay();
    void setLastSendAdShowDay(int day);

    bool isDeviceInfoSendFinished_levelStatistics();
    void setDeviceInfoSendFinish_levelStatistics(bool finished);
    // Sampling states: -1 until drawn, then 1 or 0.
    int getLevelStatisticsUserState();
    void setLevelStatisticsUser(bool sampled);
    int getGTStatisticsUserState();
    void setGTStatisticsUser(bool sampled);
    int getGT2StatisticsUserState();
    void setGT2StatisticsUser(bool sampled);
    // -2 until set.
    int getIs2DayLoginUser();
    void setIs2DayLoginUser(int value);
    // -1 until set.
    int getPrivacyPromptState();
    void setPrivacyPromptState(int state);
    int getIsEUCountryState();
    void setIsEUCountryState(int state);

    // Flags whose cache keeps only a true answer.
    bool getAdVipUserSend();
    void setAdVipUserSend();
    bool isDeviceInfoSendFinished();
    void setDeviceInfoSendFinish(bool finished);

    // Uncached records.
    int getServerConfigAdVersion();
    void setServerConfigAdVersion(int version);
    int getAdShowForDay(int day);
    void setAdShowForDay(int day, int count);
    // The three numbers written one after another form the key, so (1, 23, 4) and (12, 3, 4)
    // share one record.
    bool getFirstLevelState(int x, int y, int z);
    void setFirstLevelState(int x, int y, int z);
    int getLevelAdClick(int level);
    void setLevelAdClick(int level, int count);
    int getLevelAdClickSend(int level);
    void setLevelAdClickSendFinished(int level);
    int getLevelFailNum(int level);
    void addLevelFailNum(int level);
    int getLevelQuitNum(int level);
    void addLevelQuitNum(int level);
    bool isSendScreenRecordFinished(int level);
    void setSendScreenRecordFinished(int level);

    int getPlayNumForLevel(int level);
    void addPlayNumForLevel(int level);

    // Texts; the empty text means absent.
    std::string getDeviceId();
    void setDeviceId(const std::string& deviceId);
    // 50 characters of a-z and 0-9, drawn once per install.
    std::string getRandomUUID();
    // The copy of the running app version ("QuorvelServerConfig" + version).
    std::string getServerConfig();
    void setServerConfig(const std::string& text);
    // Stored scrambled.
    std::string getAdPackageSet();
    void setAdPackageSet(const std::string& text);
    // Adds the package to the JSON array of promoted packages once; a damaged set is replaced.
    void addAdPackage(const std::string& packageName);
    std::string getAdDataArrayString(const std::string& listName);
    void setAdDataArrayString(const std::string& listName, const std::string& text);
    std::string getIpCountryCode();

    // Forwarders to the key store.
    void setPlatformIntForKey(const std::string& key, int value);
    int getPlatformIntForKey(const std::string& key);
    int getPlatformIntForKey(const std::string& key, int defaultValue);
    void setPlatformStringForKey(const std::string& key, const std::string& value);
    std::string getPlatformStringForKey(const std::string& key);
    void setPlatformBoolForKey(const std::string& key, bool value);
    bool getPlatformBoolForKey(const std::string& key);

private:
    QuorvelFile() = default;
    ~QuorvelFile() = default;

    int cachedInt(const char* key, int defaultValue);
    void storeInt(const char* key, int value);
    void addInt(const char* key, int defaultValue, int amount);

    std::map<std::string, int> m_intCache;  // absent or -1: not read yet
    bool m_adVipUserSend = false;
    bool m_deviceInfoSendFinished = false;
    std::string m_deviceId;
    std::string m_randomUUID;
    std::map<int, int> m_playNumForLevel;
};
