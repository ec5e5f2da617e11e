#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "sdk/statistics/GTDataUser.h"

namespace gtuser2 {

// The per-user statistics recorder: one instance per process, kept day by day for 730 days.
class GTUser : public engine::Ref {
public:
    // Made on first use, with no user record until setup().
    static GTUser* getInstance();

    // Loads the user record, sets the group and counts the launch.
    void setup(int group);

    // Sets entry `key` of the custom integer dictionary; a value of 0, a day outside the window
    // or a call before setup() changes nothing.
    void updateCustomIntDic(int key, int value);
    // The entries whose value is not 0.
    void updateCustomIntDic(const std::map<int, int>& values);

private:
    GTUser() = default;
    ~GTUser() override;

    bool _loadCurrentDayIndex();
    void _saveToFile();
    void _checkUserTimeAndCount();
    void _addGameTime(int seconds);
    void _addGameCount();
    void _checkOnResumeTimeCount();
    void _sendDataToServer();

    GTDataUser* m_user = nullptr;
    GTDataDay::LevelInfo m_lastLevel;
    std::string m_sendingData;
    std::string m_lastSentData;
    int m_lastSendTime = 0;
    std::vector<std::string> m_statisticsBlacklist;
    bool m_inStatisticsBlacklist = false;
    int m_pauseTime = 0;
    int m_lastCountTime = 0;
    int64_t m_levelStartMs = -1;
    int64_t m_pauseStartMs = -1;
    int64_t m_pausedMs = 0;
    GTDataDay* m_curDay = nullptr;
    int m_curDayIndex = 0;
};

}  // namespace gtuser2
