/*
 * Pins down when a scheduler runs its timers, per-frame updates and functions handed over from
 * other threads. The fixture drives a scheduler of its own by hand: step() numbers a frame and
 * calls update() with a fixed dt, and recorder() makes callbacks that log the frame number and the
 * elapsed time they were given. Tests schedule work, step some frames and compare the log with
 * exact expected runs. Several of them change the schedule from inside a callback, where order
 * within the frame matters.
 */
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Scheduler.h"

using namespace engine;

namespace {

// dt and timings are multiples of 1/4 so that the arithmetic is exact.
constexpr float kDt = 0.25f;

// One callback run. Equality compares the float exactly, which works because expected times are
// either sums of quarters or the very constant that was scheduled.
struct TimerRun {
    int frame;
    float elapsed;
    bool operator==(const TimerRun& o) const { return frame == o.frame && elapsed == o.elapsed; }
};

// Lets gtest print readable runs when a comparison fails. It sits in the same namespace as
// TimerRun so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const TimerRun& r) {
    return os << "{frame " << r.frame << ", " << r.elapsed << "}";
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    void TearDown() override { scheduler->release(); }

    // The number goes up before update(), so callbacks see the frame they run in, counted from 1.
    void step(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            scheduler->update(dt);
        }
    }
    // The callback reads the frame number when it runs, not when it is made. It keeps a bare
    // pointer, so the vector must outlive each update that can still reach the callback.
    ccSchedulerFunc recorder(std::vector<TimerRun>* runs) {
        return [this, runs](float elapsed) { runs->push_back(TimerRun{frame, elapsed}); };
    }

    Scheduler* scheduler = nullptr;
    int frame = 0;
    int target = 0;  // any address serves as a target
};

}  // namespace

TEST_F(SchedulerTest, RepeatIntervalAndDelayRules) {
    struct Case {
        const char* name;
        float interval;
        unsigned int repeat;
        float delay;
        std::vector<TimerRun> expected;  // over 8 frames
    };
    // The repeat count is the number of runs after the first, so 2 gives three. With a delay of
    // 0.3 the time passes 0.25 and then 0.5, so the timer fires in frame 2 and is handed 0.3, not
    // 0.5. With an interval of 0.125 a frame of 0.25 holds two runs, and the third falls in frame
    // 2.
    const std::vector<Case> cases = {
        {"one-shot without delay gets the frame's dt", 0.f, 0, 0.f, {{1, 0.25f}}},
        {"one-shot gets exactly its delay", 0.f, 0, 0.5f, {{2, 0.5f}}},
        {"one-shot with a delay that is not a frame multiple", 0.f, 0, 0.3f, {{2, 0.3f}}},
        {"repeat 2 is three runs", 0.5f, 2, 0.f, {{2, 0.5f}, {4, 0.5f}, {6, 0.5f}}},
        {"delay before the first run, then the interval", 0.5f, 1, 0.75f, {{3, 0.75f}, {5, 0.5f}}},
        {"interval 0 runs every frame",
         0.f,
         kRepeatForever,
         0.f,
         {{1, 0.25f}, {2, 0.25f}, {3, 0.25f}, {4, 0.25f}, {5, 0.25f}, {6, 0.25f}, {7, 0.25f}, {8, 0.25f}}},
        {"an interval shorter than the frame catches up",
         0.125f,
         2,
         0.f,
         {{1, 0.125f}, {1, 0.125f}, {2, 0.125f}}},
    };
    for (const auto& c : cases) {
        // Each case gets a new scheduler, so key "k" starts unused. It also drops the previous
        // case's callbacks before another update could write to that case's vector, which is
        // already gone.
        TearDown();
        SetUp();
        frame = 0;
        std::vector<TimerRun> runs;
        scheduler->schedule(recorder(&runs), &target, c.interval, c.repeat, c.delay, false, "k");
        step(8);
        EXPECT_EQ(runs, c.expected) << c.name;
        // After 8 frames the limited timers have used up their runs; the endless one is still
        // registered.
        EXPECT_EQ(scheduler->isScheduled("k", &target), c.repeat == kRepeatForever) << c.name;
    }
}

TEST_F(SchedulerTest, ReschedulingAPendingKeyKeepsTheFirstCallbackAndRestarts) {
    std::vector<TimerRun> first, second;
    scheduler->schedule(recorder(&first), &target, 0.f, 0, 1.0f, false, "k");
    step(2);  // 0.5 s into the 1 s delay
    scheduler->schedule(recorder(&second), &target, 0.f, 0, 0.5f, false, "k");
    step(6);
    // The second call swaps the delay and starts it over at frame 2, so 0.5 s later is frame 4.
    // Had the progress been kept, the run would have come in frame 3.
    EXPECT_EQ(first, (std::vector<TimerRun>{{4, 0.5f}}));
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(scheduler->getTimerCount(), 0u);
}

TEST_F(SchedulerTest, FinishedOrCancelledTimersAreReplaced) {
    std::vector<TimerRun> first, second, third;
    scheduler->schedule(recorder(&first), &target, 0.f, 0, 0.25f, false, "k");
    step(1);
    EXPECT_EQ(first.size(), 1u);
    scheduler->schedule(recorder(&second), &target, 0.f, 0, 0.25f, false, "k");  // finished -> new
    scheduler->unschedule("k", &target);
    EXPECT_FALSE(scheduler->isScheduled("k", &target));
    scheduler->schedule(recorder(&third), &target, 0.f, 0, 0.25f, false, "k");  // cancelled -> new
    step(2);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_TRUE(second.empty());
    // Frame 1 went to the first timer, so the replacement's 0.25 s ends in frame 2. The extra step
    // shows that it runs once.
    EXPECT_EQ(third, (std::vector<TimerRun>{{2, 0.25f}}));
}

TEST_F(SchedulerTest, LastRunMayScheduleItsOwnKeyAgain) {
    // A retry loop: each run of the one-shot schedules the next attempt, a new closure, under the
    // same key; the new closure is the one that runs.
    std::vector<std::pair<int, int>> runs;  // (attempt, frame)
    // Captured by reference so that the closure can call it again, which means it must live until
    // the last step. The attempt number is copied because the parameter is gone by the time the
    // timer fires. Each delay of 0.5 s takes two frames, giving frames 2, 4 and 6.
    std::function<void(int)> arm = [&](int attempt) {
        scheduler->schedule(
            [&, attempt](float) {
                runs.emplace_back(attempt, frame);
                if (attempt < 3) arm(attempt + 1);
            },
            &target, 0.f, 0, 0.5f, false, "retry");
    };
    arm(1);
    step(10);
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{1, 2}, {2, 4}, {3, 6}}));
}

TEST_F(SchedulerTest, CallbacksMayRemoveTimersAndTargets) {
    int other = 0;
    std::vector<TimerRun> a, b, c;
    // a removes b (later in the same frame) and its own target's other timer c.
    scheduler->schedule(
        [&](float dt) {
            a.push_back(TimerRun{frame, dt});
            scheduler->unschedule("b", &other);
            // This also removes the timer whose callback is running, which is why a has a single
            // entry after three frames.
            scheduler->unscheduleAllForTarget(&target);
        },
        &target, 0.f, kRepeatForever, 0.f, false, "a");
    scheduler->schedule(recorder(&c), &target, 0.f, kRepeatForever, 0.f, false, "c");
    scheduler->schedule(recorder(&b), &other, 0.f, kRepeatForever, 0.f, false, "b");
    step(3);
    EXPECT_EQ(a, (std::vector<TimerRun>{{1, 0.25f}}));
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(scheduler->getTimerCount(), 0u);
}

TEST_F(SchedulerTest, WorkAddedDuringAFrameStartsNextFrame) {
    std::vector<TimerRun> late;
    scheduler->schedule(
        [&](float) { scheduler->schedule(recorder(&late), &target, 0.f, 0, 0.f, false, "late"); }, &target,
        0.f, 0, 0.f, false, "early");
    step(2);
    // Even with no delay, the new timer waits for frame 2 and then gets that frame's whole dt.
    EXPECT_EQ(late, (std::vector<TimerRun>{{2, 0.25f}}));
}

TEST_F(SchedulerTest, PausedTargetsKeepTheirProgress) {
    std::vector<TimerRun> runs;
    scheduler->schedule(recorder(&runs), &target, 0.f, 0, 0.75f, false, "k");
    step(2);
    scheduler->pauseTarget(&target);
    EXPECT_TRUE(scheduler->isTargetPaused(&target));
    step(5);
    EXPECT_TRUE(runs.empty());
    scheduler->resumeTarget(&target);
    step(1);
    // Frames 1 and 2 gave 0.5 s, frames 3 to 7 were paused, and frame 8 adds the missing 0.25 s.
    EXPECT_EQ(runs, (std::vector<TimerRun>{{8, 0.75f}}));

    // A target scheduled as paused waits for its resume.
    int waiting = 0;
    std::vector<TimerRun> parked;
    scheduler->schedule(recorder(&parked), &waiting, 0.f, 0, 0.f, true, "p");
    step(2);
    EXPECT_TRUE(parked.empty());
    scheduler->resumeTarget(&waiting);
    step(1);
    EXPECT_EQ(parked.size(), 1u);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityAndCanBeRemovedInFlight) {
    int t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    std::vector<std::string> order;
    // Lower priorities run first. This one would come last, but the -1 callback removes it earlier
    // in the same frame, so "p5" is absent from the order.
    scheduler->scheduleUpdate(&t1, 5, false, [&](float) { order.push_back("p5"); });
    scheduler->scheduleUpdate(&t2, 0, false, [&](float) { order.push_back("p0a"); });
    scheduler->scheduleUpdate(&t3, -1, false, [&](float) {
        order.push_back("p-1");
        scheduler->unscheduleUpdate(&t1);
    });
    // Replaces its own callback while it runs: the closure must survive until it returns.
    std::string tag = "p0b";
    // The tag is copied into the closure and read after the replacement call, so destroying the
    // closure too early would show up here. The new callback first runs in frame 2.
    scheduler->scheduleUpdate(&t4, 0, false, [&, tag](float) {
        scheduler->scheduleUpdate(&t4, 0, false, [&](float) { order.push_back("p0b2"); });
        order.push_back(tag);
    });
    step(2);
    EXPECT_EQ(order, (std::vector<std::string>{"p-1", "p0a", "p0b", "p-1", "p0a", "p0b2"}));
    EXPECT_FALSE(scheduler->isUpdateScheduled(&t1));
}

TEST_F(SchedulerTest, MemberCallbacksAreKeyedByMethod) {
    struct Counter : Ref {
        int a = 0, b = 0;
        void tickA(float) { ++a; }
        void tickB(float) { ++b; }
    };
    auto* counter = new Counter();
    scheduler->schedule(schedule_selector(Counter::tickA), counter, 0.f, false);
    // One repeat means two runs, so this timer is finished after the second frame, while tickA
    // goes on until it is unscheduled.
    scheduler->schedule(schedule_selector(Counter::tickB), counter, 0.f, 1, 0.f, false);
    EXPECT_TRUE(scheduler->isScheduled(schedule_selector(Counter::tickA), counter));
    step(3);
    scheduler->unschedule(schedule_selector(Counter::tickA), counter);
    step(1);
    EXPECT_EQ(counter->a, 3);
    EXPECT_EQ(counter->b, 2);
    counter->release();
}

TEST_F(SchedulerTest, FunctionsFromOtherThreadsRunOnTheUpdatingThread) {
    const std::thread::id engineThread = std::this_thread::get_id();
    std::atomic<int> wrongThread{0};
    // A plain int is enough because the queued functions run on the updating thread, one after
    // another. They hold references to these locals, so the locals must live until the step below.
    int ran = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i)
                scheduler->performFunctionInEngineThread([&] {
                    if (std::this_thread::get_id() != engineThread) ++wrongThread;
                    ++ran;
                });
        });
    }
    // Joining first makes sure that all 4 x 250 functions are queued before the single update that
    // has to run them.
    for (auto& t : threads) t.join();
    EXPECT_EQ(ran, 0);
    step(1);
    EXPECT_EQ(ran, 1000);
    EXPECT_EQ(wrongThread, 0);
}
