#pragma once

#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Repeat count meaning "until cancelled".
constexpr unsigned int kRepeatForever = UINT_MAX - 1;
#define REPEAT_FOREVER (engine::kRepeatForever)

using ccSchedulerFunc = std::function<void(float)>;

// Timers and per-frame updates, per target (any pointer; nodes pass themselves).
//
// Keyed timers: `repeat` n means n + 1 runs; interval 0 runs once every frame; the delay comes
// before the first run. The callback receives the time it covers: the delay for the run after
// the delay, the interval for later runs, and the frame's dt when the interval is 0 (so a
// one-shot timer receives exactly its delay, or one frame's dt when the delay is 0).
// Scheduling a key that is still pending on the same target keeps the first callback and
// restarts it with the new interval, repeat count and delay; a finished or cancelled timer is
// replaced. A timer counts as finished as soon as its last run starts, so its callback may
// schedule the same key afresh. Timers and updates may be added or removed from callbacks;
// what is added during a frame first runs in the next frame.
class Scheduler : public Ref {
public:
    // Priority of the per-frame updates of the engine itself (run before everything else).
    static const int PRIORITY_SYSTEM = INT_MIN;
    static const int PRIORITY_NON_SYSTEM_MIN = PRIORITY_SYSTEM + 1;

    Scheduler();
    ~Scheduler() override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    // One frame: the queued engine-thread functions, then updates (by priority), then timers.
    void update(float dt);

    void schedule(const ccSchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const ccSchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    // Member-callback timers on a Ref target, keyed by the method.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);

    // Per-frame callback of the target (one per target); lower priorities run first.
    void scheduleUpdate(void* target, int priority, bool paused, const ccSchedulerFunc& callback);
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(target, priority, paused, [target](float dt) { target->update(dt); });
    }

    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unscheduleUpdate(void* target);
    void unscheduleAllForTarget(void* target);
    // Everything, including the engine's own updates.
    void unscheduleAll();

    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool isUpdateScheduled(const void* target) const;

    // Pausing is per target and covers its timers and its update.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Queues `function` to run on the engine thread at the start of the next frame. Thread-safe.
    void performFunctionInEngineThread(std::function<void()> function);
    // Runs the queued functions now (engine thread).
    void runFunctionsToPerform();

    // Number of live keyed timers (for diagnostics and tests).
    size_t getTimerCount() const;

    static std::string keyForSelector(SEL_SCHEDULE selector);

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetRecord;

    TargetRecord* findRecord(const void* target) const;
    TargetRecord* getOrCreateRecord(void* target, bool paused);
    Timer* findPendingTimer(const TargetRecord* record, const std::string& key) const;
    void runTimer(Timer& timer, const TargetRecord& record, float dt);
    void purge();

    float _timeScale = 1.f;
    std::vector<std::shared_ptr<TargetRecord>> _records;  // in order of first use
    std::unordered_map<const void*, std::shared_ptr<TargetRecord>> _recordIndex;
    std::vector<std::shared_ptr<UpdateEntry>> _updates;  // sorted by priority, stable
    bool _updating = false;
    unsigned long long _updateNumber = 0;
    bool _needsPurge = false;

    std::mutex _performMutex;
    std::vector<std::function<void()>> _functionsToPerform;
};

}  // namespace engine
