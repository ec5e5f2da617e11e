#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace gtuser2 {

// Statistics of one calendar day (UTC) of the user.
class GTDataDay : public engine::Ref {
public:
    struct LevelInfo {
        int level = 0;
        int finishState = 0;  // 0 started, 1 won, 2 failed, 3 replayed, 4 quit
        int seconds = 0;
    };
    struct PlacementInfo {
        std::string name;
        int shouldCount = 0;
        int netShouldCount = 0;
        int displayCount = 0;
        int clickCount = 0;
        int quorvelDisplayCount = 0;
    };

    static GTDataDay* create();
    // Reads a day line written by toJsonString().
    static GTDataDay* create(const std::string& text);

    bool init();
    bool init(const std::string& text);
    void loginGame() { login = true; }

    // The day line "1,<counters>,<levels>,<placements>,<interrupted>"; empty without a login.
    std::string toJsonString() const;
    std::string _levelListToString() const;
    std::string _placementMapToString() const;
    std::string _interruptedLeveltoString() const;

    bool login = false;
    int gameSeconds = 0;
    int gameCount = 0;
    int startLevelCount = 0;
    int winLevelCount = 0;
    int failLevelCount = 0;
    int replayLevelCount = 0;
    int quitLevelCount = 0;
    std::vector<LevelInfo> levelList;
    std::vector<LevelInfo> interruptedLevels;
    std::map<std::string, PlacementInfo> placementMap;
    float payAmount = 0.f;
    int payCount = 0;
    int costGems = 0;

private:
    void resetCounters();
};

// The user's totals and one day record per day index 0..729 since the first login.
class GTDataUser : public engine::Ref {
public:
    static const int kDayCount = 730;
    // Key of the stored user document in the settings store.
    static const char* const kStorageKey;

    GTDataUser();
    ~GTDataUser() override;

    bool init();
    void loadAllLocalData();
    std::string toJsonString();
    std::string getPropsString() const;
    std::string getCustomIntsString();
    void _fillCustomIntDicWithAdWorthDatas();

    int firstLoginTime = 0;
    std::string deviceId;
    std::string randomUUID;
    std::string languageCode;
    std::string packageName;
    int firstAppVersion = 0;
    std::string deviceName;
    std::string deviceResolution;
    std::string osVersion;
    int dayIndex = 0;
    int maxLevel = 0;
    int userGroup = 0;
    int appVersion = 0;
    int totalMin = 0;  // seconds
    int totalUseCount = 0;
    int totalAdShow = 0;
    int customInt1 = 0;
    int customInt2 = 0;
    int customInt3 = 0;
    int customInt4 = 0;
    int customInt5 = 0;
    std::string dbg;
    int firstPayLv = 0;
    float totalPay = 0.f;
    int totalPayCount = 0;
    int gemCount = 0;
    int totalCostGem = 0;
    std::map<int, int> props;
    std::map<int, int> customInts;
    std::array<GTDataDay*, kDayCount> days{};  // retained; null for an empty slot
    std::array<int, kDayCount> submit{};

    // Puts `day` (retained) into slot `index`, releasing what was there.
    void setDay(int index, GTDataDay* day);

private:
    void clearDays();
};

}  // namespace gtuser2

namespace gtuser2 {
namespace detail {
// Wall-clock seconds since 1970-01-01 UTC, truncated to 32 bits.
int nowSeconds();
}  // namespace detail
}  // namespace gtuser2
