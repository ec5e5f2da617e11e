/*
 * Runs callbacks once per frame or on timers, grouped by target pointer in records that also carry
 * the pause flag. update() runs the queued functions, copies the lists, calls the updates and then
 * the timers, and purges at the end. Since callbacks may call back into the scheduler, cancelling
 * just sets a flag (done or removed), and purge() erases later: at once outside an update,
 * otherwise when it ends. Only the function queue is guarded by a mutex, so the remaining state
 * belongs to the thread that runs update().
 */
#include "engine/base/Scheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

struct Scheduler::Timer {
    ccSchedulerFunc callback;
    std::string key;
    float interval = 0.f;
    float delay = 0.f;
    unsigned int repeat = 0;
    bool runForever = false;
    bool useDelay = false;
    float elapsed = 0.f;
    unsigned int timesExecuted = 0;
    bool done = false;  // finished or cancelled; never runs again
    // Grows with every start(), so runTimer() can tell that a callback restarted its own timer.
    unsigned int generation = 0;
    unsigned long long skipUpdate = 0;  // update number in which it was (re)started

    // Leaves done alone, since schedule() restarts just new or pending timers.
    void start(float i, unsigned int r, float d) {
        interval = i;
        repeat = r;
        delay = d;
        runForever = r == kRepeatForever;
        useDelay = d > 0.f;
        elapsed = 0.f;
        timesExecuted = 0;
        ++generation;
    }
};

struct Scheduler::UpdateEntry {
    void* target = nullptr;
    int priority = 0;
    ccSchedulerFunc callback;
    bool removed = false;
    // Plain pointer: purge() erases removed entries before it drops their record, so it stays
    // valid for entries in _updates.
    TargetRecord* record = nullptr;
};

struct Scheduler::TargetRecord {
    void* target = nullptr;
    bool paused = false;
    std::vector<std::shared_ptr<Timer>> timers;
    std::shared_ptr<UpdateEntry> update;

    bool empty() const {
        if (update && !update->removed) return false;
        for (const auto& t : timers)
            if (!t->done) return false;
        return true;
    }
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() = default;

Scheduler::TargetRecord* Scheduler::findRecord(const void* target) const {
    auto it = _recordIndex.find(target);
    return it == _recordIndex.end() ? nullptr : it->second.get();
}

// The paused argument counts just for a new record; a target already known keeps its present
// state, even when it is scheduled again with another value.
Scheduler::TargetRecord* Scheduler::getOrCreateRecord(void* target, bool paused) {
    if (TargetRecord* rec = findRecord(target)) return rec;
    auto rec = std::make_shared<TargetRecord>();
    rec->target = target;
    rec->paused = paused;
    _records.push_back(rec);
    _recordIndex.emplace(target, rec);
    return rec.get();
}

// Skips timers that are done but not yet purged, so a key can have a finished timer and a pending
// one side by side.
Scheduler::Timer* Scheduler::findPendingTimer(const TargetRecord* record, const std::string& key) const {
    if (!record) return nullptr;
    for (const auto& t : record->timers)
        if (!t->done && t->key == key) return t.get();
    return nullptr;
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    if (!target || key.empty() || !callback) {
        log("Scheduler::schedule: target, key and callback are required");
        return;
    }
    if (interval < 0.f) interval = 0.f;
    if (delay < 0.f) delay = 0.f;
    TargetRecord* rec = getOrCreateRecord(target, paused);
    Timer* timer = findPendingTimer(rec, key);
    if (!timer) {
        auto t = std::make_shared<Timer>();
        t->callback = callback;
        t->key = key;
        rec->timers.push_back(t);
        timer = t.get();
    }
    // A pending timer keeps its first callback and starts over with the new timing.
    timer->start(interval, repeat, delay);
    // The timer list of a target is copied when update() reaches it, so a timer added earlier in
    // the same frame would run at once without this mark.
    if (_updating) timer->skipUpdate = _updateNumber;
}

void Scheduler::schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, kRepeatForever, 0.f, paused, key);
}

// A member pointer cannot be turned into a number portably, so its bytes are written as hex. With
// 16-byte pointers the key has 4 + 32 characters.
std::string Scheduler::keyForSelector(SEL_SCHEDULE selector) {
    unsigned char bytes[sizeof(SEL_SCHEDULE)];
    std::memcpy(bytes, &selector, sizeof(bytes));
    std::string key = "sel:";
    char hex[3];
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        key += hex;
    }
    return key;
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!selector || !target) return;
    // The lambda holds a bare pointer and takes no reference, so the target must be unscheduled
    // before it is destroyed.
    schedule([target, selector](float dt) { (target->*selector)(dt); }, target, interval, repeat, delay,
             paused, keyForSelector(selector));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, kRepeatForever, 0.f, paused);
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const ccSchedulerFunc& callback) {
    if (!target || !callback) return;
    TargetRecord* rec = getOrCreateRecord(target, paused);
    if (rec->update && !rec->update->removed) {
        // Outside an update the callback is swapped in place; during one the running callback
        // may be this very one, so a new entry takes over.
        if (rec->update->priority == priority && !_updating) {
            rec->update->callback = callback;
            return;
        }
        rec->update->removed = true;
        _needsPurge = true;
    }
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->callback = callback;
    entry->record = rec;
    rec->update = entry;
    // upper_bound finds the place after equal priorities, so these run in the order they were
    // scheduled: a new 0 in the list 0, 0, 5 goes to index 2.
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), priority,
                                [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
    _updates.insert(pos, entry);
    if (!_updating) purge();
}

void Scheduler::unschedule(const std::string& key, void* target) {
    TargetRecord* rec = findRecord(target);
    Timer* timer = findPendingTimer(rec, key);
    if (!timer) return;
    // The timer may be the one whose callback is running, so it is flagged here and its memory is
    // left to purge().
    timer->done = true;
    _needsPurge = true;
    if (!_updating) purge();
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    unschedule(keyForSelector(selector), target);
}

void Scheduler::unscheduleUpdate(void* target) {
    TargetRecord* rec = findRecord(target);
    if (!rec || !rec->update) return;
    rec->update->removed = true;
    _needsPurge = true;
    if (!_updating) purge();
}

// Once purged, the record takes the pause flag with it; the next schedule call sets the flag anew
// from its argument.
void Scheduler::unscheduleAllForTarget(void* target) {
    TargetRecord* rec = findRecord(target);
    if (!rec) return;
    for (auto& t : rec->timers) t->done = true;
    if (rec->update) rec->update->removed = true;
    _needsPurge = true;
    if (!_updating) purge();
}

void Scheduler::unscheduleAll() {
    for (auto& rec : _records) {
        for (auto& t : rec->timers) t->done = true;
        if (rec->update) rec->update->removed = true;
    }
    _needsPurge = true;
    if (!_updating) purge();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findPendingTimer(findRecord(target), key) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return isScheduled(keyForSelector(selector), target);
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    const TargetRecord* rec = findRecord(target);
    return rec && rec->update && !rec->update->removed;
}

// Does nothing for a target without a record, so a pause made before the first schedule call is
// not remembered.
void Scheduler::pauseTarget(void* target) {
    if (TargetRecord* rec = findRecord(target)) rec->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (TargetRecord* rec = findRecord(target)) rec->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    const TargetRecord* rec = findRecord(target);
    return rec && rec->paused;
}

size_t Scheduler::getTimerCount() const {
    size_t n = 0;
    for (const auto& rec : _records)
        for (const auto& t : rec->timers)
            if (!t->done) ++n;
    return n;
}

void Scheduler::performFunctionInEngineThread(std::function<void()> function) {
    if (!function) return;
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(std::move(function));
}

void Scheduler::runFunctionsToPerform() {
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        // Takes the queue under the lock but runs it after unlocking. A queued function can thus
        // queue another without deadlock, and that one waits for the next call.
        functions.swap(_functionsToPerform);
    }
    for (auto& f : functions) f();
}

// Adds dt and runs the callback once for each full interval it covers. With interval 0.5 and dt
// 1.2 it runs twice and carries 0.2 over. Repeat 2 gives three runs, the third being the one that
// finds timesExecuted at 2 and sets done.
void Scheduler::runTimer(Timer& t, const TargetRecord& rec, float dt) {
    t.elapsed += dt;
    const unsigned int generation = t.generation;
    if (t.useDelay) {
        if (t.elapsed < t.delay) return;
        // Time beyond the delay counts towards the first interval: with delay 1, interval 0.5 and
        // 1.6 elapsed, the delay run is followed by one interval run and 0.1 remains.
        t.elapsed -= t.delay;
        t.useDelay = false;
        // The last run marks the timer finished first, so its callback may schedule the key anew.
        if (!t.runForever && t.timesExecuted >= t.repeat) t.done = true;
        ++t.timesExecuted;
        t.callback(t.delay);
        if (t.done || t.generation != generation || rec.paused) return;
    }
    // Interval 0: once per frame, with the frame's time.
    const float interval = t.interval > 0.f ? t.interval : t.elapsed;
    while (t.elapsed >= interval) {
        t.elapsed -= interval;
        if (!t.runForever && t.timesExecuted >= t.repeat) t.done = true;
        ++t.timesExecuted;
        t.callback(interval);
        // The callback may have cancelled, restarted or paused this timer; going on would then
        // spend time that belongs to the new timing.
        if (t.done || t.generation != generation || rec.paused) return;
        // With interval 0 the loop condition would stay true at elapsed 0 and never end.
        if (t.elapsed <= 0.f) break;
    }
}

void Scheduler::update(float dt) {
    // These run before _updating is set, so what they schedule enters the copies below and can run
    // in this same frame; a time scale they set also applies at once.
    runFunctionsToPerform();
    dt *= _timeScale;
    _updating = true;
    ++_updateNumber;

    // Work added during this update first runs in the next one.
    const std::vector<std::shared_ptr<UpdateEntry>> updates = _updates;
    const std::vector<std::shared_ptr<TargetRecord>> records = _records;

    for (const auto& entry : updates) {
        // Checked right before the call, because an earlier callback in this loop may have removed
        // or paused the entry.
        if (entry->removed || entry->record->paused) continue;
        entry->callback(dt);
    }

    std::vector<std::shared_ptr<Timer>> timers;
    for (const auto& rec : records) {
        if (rec->paused || rec->timers.empty()) continue;
        // Iterates over a copy, as a callback may add a timer to this target and reallocate
        // rec->timers.
        timers = rec->timers;
        for (const auto& t : timers) {
            if (rec->paused) break;
            if (t->done || t->skipUpdate == _updateNumber) continue;
            runTimer(*t, *rec, dt);
            if (t->done) _needsPurge = true;
        }
    }

    _updating = false;
    purge();
}

// Works from the inside out: entries and timers first, then the records left with neither. It must
// not run during an update, where callbacks and raw record pointers are still in use.
void Scheduler::purge() {
    if (!_needsPurge || _updating) return;
    _needsPurge = false;
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(),
                                  [](const std::shared_ptr<UpdateEntry>& e) { return e->removed; }),
                   _updates.end());
    for (auto& rec : _records) {
        auto& timers = rec->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [](const std::shared_ptr<Timer>& t) { return t->done; }),
                     timers.end());
        if (rec->update && rec->update->removed) rec->update.reset();
    }
    auto it =
        std::remove_if(_records.begin(), _records.end(), [this](const std::shared_ptr<TargetRecord>& rec) {
            if (!rec->timers.empty() || rec->update) return false;
            // Keeps the index in step with the list; a stale index entry would let findRecord()
            // return a record that update() no longer visits.
            _recordIndex.erase(rec->target);
            return true;
        });
    _records.erase(it, _records.end());
}

}  // namespace engine
