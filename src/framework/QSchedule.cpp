/*
 * Steps a list of timed callbacks from a single scheduler entry per QSchedule. addCallBack starts
 * that entry with the first record, and myUpdate walks the list, letting each MCallBack count down
 * and call back. Callbacks may add, remove or clear records during the walk, so _cursor is
 * adjusted and deletions wait in _doomed until it ends.
 */
#include "framework/QSchedule.h"

#include <algorithm>
#include <new>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"

const char* const QSchedule::UPDATE_KEY = "callBackMyUpdate";

namespace {

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

// --- MCallBack ---------------------------------------------------------------------------------

MCallBack* MCallBack::create(const Callback& callback, float interval) {
    auto* record = new (std::nothrow) MCallBack();
    if (!record) return nullptr;
    record->fireTime = interval;
    record->interval = interval;
    record->callback = callback;
    return record;
}

// With interval 1.0, repeatCount 2 and dt 0.6, fireTime goes 0.4, -0.2 and the callback runs; the
// next pass only re-arms to 0.8, carrying the overshoot. Done is reported one pass after the last
// call. A negative repeatCount never runs down.
void MCallBack::update(float dt, bool& done) {
    done = false;
    if (fireTime > 0.f) {
        fireTime -= dt;
        if (fireTime > 0.f) return;
    } else {
        if (repeatCount == 0) {
            done = true;
            return;
        }
        fireTime += interval;
        if (fireTime > 0.f) return;
    }
    if (repeatCount > 0) --repeatCount;
    // Last: the callback may remove or re-arm this record.
    if (callback) callback(this);
}

MCallBack* MCallBack::resetFireTime() {
    fireTime = interval;
    return this;
}

MCallBack* MCallBack::resetOnceTime() {
    repeatCount = 1;
    fireTime = interval;
    return this;
}

// --- QSchedule ---------------------------------------------------------------------------------

QSchedule::~QSchedule() {
    scheduler()->unschedule(UPDATE_KEY, this);
    for (MCallBack* record : _records) delete record;
    for (MCallBack* record : _doomed) delete record;
}

void QSchedule::addCallBack(MCallBack* record) {
    if (!record || std::find(_records.begin(), _records.end(), record) != _records.end()) return;
    _records.push_back(record);
    // The entry can outlive the last record until the next pass finds the list empty, hence the
    // second test.
    if (_records.size() == 1 && !scheduler()->isScheduled(UPDATE_KEY, this)) {
        scheduler()->schedule([this](float dt) { myUpdate(dt); }, this, 0.f, false, UPDATE_KEY);
    }
}

MCallBack* QSchedule::addCallBack(const MCallBack::Callback& callback, float interval, bool autoDelete,
                                  int repeatCount) {
    MCallBack* record = MCallBack::create(callback, interval);
    if (!record) return nullptr;
    record->repeatCount = repeatCount;
    record->autoDelete = autoDelete;
    addCallBack(record);
    return record;
}

// Only unlinks; the caller owns the record afterwards. Removing index 0 while _cursor is 2 moves
// it to 1, still on the stepped record.
void QSchedule::removeCallBack(MCallBack* record) {
    auto it = std::find(_records.begin(), _records.end(), record);
    if (!record || it == _records.end()) return;
    const size_t index = static_cast<size_t>(it - _records.begin());
    _records.erase(it);
    // Keep the walk on the record that followed the stepped one.
    if (_walking && index < _cursor) --_cursor;
}

// During a walk the record may be the one whose callback is still running, so it must not be freed
// yet.
void QSchedule::destroy(MCallBack* record) {
    if (_walking) {
        _doomed.push_back(record);
    } else {
        delete record;
    }
}

void QSchedule::clearCallBack() {
    std::vector<MCallBack*> records;
    records.swap(_records);
    _cursor = 0;
    for (MCallBack* record : records) destroy(record);
    scheduler()->unschedule(UPDATE_KEY, this);
}

void QSchedule::myUpdate(float dt) {
    if (_records.empty()) {
        scheduler()->unschedule(UPDATE_KEY, this);
        return;
    }
    _walking = true;
    // The length is read again after every record, so records added meanwhile run in this pass.
    for (_cursor = 0; _cursor < _records.size();) {
        MCallBack* record = _records[_cursor];
        bool done = false;
        record->update(dt, done);
        // Comparing addresses is reliable after clearCallBack because the old record is still
        // allocated in _doomed, so a new one cannot share its address.
        if (_cursor >= _records.size() || _records[_cursor] != record) continue;  // removed meanwhile
        if (!done) {
            ++_cursor;
            continue;
        }
        _records.erase(_records.begin() + static_cast<std::ptrdiff_t>(_cursor));
        if (record->autoDelete) destroy(record);
    }
    _walking = false;
    std::vector<MCallBack*> doomed;
    doomed.swap(_doomed);
    for (MCallBack* record : doomed) delete record;
}
