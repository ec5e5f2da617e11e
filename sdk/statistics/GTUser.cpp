/*
 * Books play time, launches and custom values on the user's current day and saves the whole record
 * to the local settings after a change. setup() has to run first, since without a user record the
 * updates return early. The update methods begin with _loadCurrentDayIndex(), which finds or
 * creates today's record and points m_curDay at it. That pointer is borrowed: the reference
 * belongs to the slot in m_user.
 */
#include "sdk/statistics/GTUser.h"

#include <sys/time.h>

#include "engine/platform/UserDefault.h"

namespace gtuser2 {

namespace {

int64_t nowMs() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

}  // namespace

GTUser* GTUser::getInstance() {
    static GTUser* instance = new GTUser();
    return instance;
}

GTUser::~GTUser() {
    engine::safeRelease(m_user);
}

void GTUser::setup(int group) {
    engine::safeRelease(m_user);
    // The day belongs to the record just released, so the pointer must not outlive it.
    m_curDay = nullptr;
    m_user = new GTDataUser();
    m_user->init();

    m_user->userGroup = group;
    if (_loadCurrentDayIndex()) m_curDay->loginGame();

    m_lastSendTime = 0;
    // Zero makes the _checkOnResumeTimeCount() call at the end of setup() count this launch.
    m_pauseTime = 0;
    m_lastCountTime = detail::nowSeconds();

    auto* store = engine::UserDefault::getInstance();
    m_lastLevel.level = store->getIntegerForKey("user_data_gt_last_startLevel_201", -1);
    m_lastLevel.finishState = store->getIntegerForKey("user_data_gt_last_startLevel_finishState_201", 0);

    m_levelStartMs = -1;
    m_pauseStartMs = -1;
    m_pausedMs = 0;
    _checkOnResumeTimeCount();
}

bool GTUser::_loadCurrentDayIndex() {
    if (!m_user) return false;
    // Both times are cut to whole days before subtracting, so the index changes at midnight UTC,
    // not 24 hours after the first login: a first login at 86390 and a time of 86410 give 1 - 0 =
    // 1 after 20 seconds. On a false return m_curDay is not updated, so callers must stop there.
    m_curDayIndex = detail::nowSeconds() / 86400 - m_user->firstLoginTime / 86400;
    if (m_curDayIndex < 0 || m_curDayIndex >= GTDataUser::kDayCount) return false;
    m_user->dayIndex = m_curDayIndex;
    if (!m_user->days[m_curDayIndex]) m_user->setDay(m_curDayIndex, GTDataDay::create());
    m_curDay = m_user->days[m_curDayIndex];
    return true;
}

void GTUser::_saveToFile() {
    if (!m_user) return;
    engine::UserDefault::getInstance()->setStringForKey(GTDataUser::kStorageKey, m_user->toJsonString());
}

void GTUser::_checkUserTimeAndCount() {
    int now = detail::nowSeconds();
    int d = now - m_lastCountTime;
    // A gap of 0, a clock set back, or a gap of a day or more is not counted, yet the next
    // interval still starts from now.
    if (d >= 1 && d <= 86399) _addGameTime(d);
    m_lastCountTime = now;
}

void GTUser::_addGameTime(int seconds) {
    if (!_loadCurrentDayIndex()) return;
    m_curDay->loginGame();
    m_curDay->gameSeconds += seconds;
    m_user->totalMin += seconds;
    _saveToFile();
}

void GTUser::_addGameCount() {
    if (!_loadCurrentDayIndex()) return;
    m_curDay->loginGame();
    m_curDay->gameCount += 1;
    m_user->totalUseCount += 1;
    GTDataDay::LevelInfo interrupted;
    interrupted.level = m_lastLevel.level;
    interrupted.finishState = m_lastLevel.finishState;
    m_curDay->interruptedLevels.push_back(interrupted);
    _saveToFile();
}

void GTUser::_checkOnResumeTimeCount() {
    int now = detail::nowSeconds();
    // More than 120 seconds must have passed since m_pauseTime was set: 120 counts nothing, 121
    // counts a new use.
    if (m_pauseTime == 0 || now - m_pauseTime > 120) _addGameCount();
    m_lastCountTime = now;
    m_pauseTime = now;
    if (m_pauseStartMs != -1) {
        m_pausedMs += nowMs() - m_pauseStartMs;
        m_pauseStartMs = -1;
    }
}

void GTUser::_sendDataToServer() {
    _checkUserTimeAndCount();
    // _addGameTime() saves only when an interval was counted, so this save is what stores a value
    // changed within the same second.
    _saveToFile();
    // The upload through the statistics transport follows the upload gate; until that
    // transport is in place the record is only kept locally.
}

void GTUser::updateCustomIntDic(int key, int value) {
    if (!_loadCurrentDayIndex() || value == 0) return;
    m_curDay->loginGame();
    m_user->customInts[key] = value;
    _sendDataToServer();
}

void GTUser::updateCustomIntDic(const std::map<int, int>& values) {
    if (!_loadCurrentDayIndex() || values.empty()) return;
    bool any = false;
    for (const auto& [key, value] : values) {
        if (value == 0) continue;
        m_user->customInts[key] = value;
        any = true;
    }
    // With only zero values, as in {7: 0}, the day is neither marked as a login nor saved.
    if (!any) return;
    m_curDay->loginGame();
    _sendDataToServer();
}

}  // namespace gtuser2
