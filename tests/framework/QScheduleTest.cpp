/*
 * Runs QSchedule frame by frame through the Director's main loop with chosen time steps, and
 * checks in which frame a record fires, when it leaves the list and when the schedule's own update
 * is unregistered. Records are added first and the frames are then pumped by hand, so the frame
 * number serves as the clock. Later cases change the list from inside a running callback, or watch
 * a captured shared pointer to learn when a record is destroyed. The Director is shared state, so
 * it is reset after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "framework/QSchedule.h"

using engine::Director;

namespace {

class QScheduleTest : public ::testing::Test {
protected:
    void TearDown() override { Director::getInstance()->reset(); }

    static void frame(float dt) { Director::getInstance()->mainLoop(dt); }
    // The scheduler finds the update by key and target address, so this answers for one schedule
    // object alone.
    static bool updating(const QSchedule& schedule) {
        return Director::getInstance()->getScheduler()->isScheduled(QSchedule::UPDATE_KEY, &schedule);
    }
};

TEST_F(QScheduleTest, RecordsFireInTheirFrames) {
    struct Case {
        float interval;
        float dt;
        int repeatCount;
        int frames;
        std::vector<int> firings;
        int endFrame;  // 0: still listed after the last frame
    };
    // With 1 s at 0.25 s per frame the first firing comes in frame 4 (4 * 0.25), the later ones 5
    // frames apart, and the record leaves in frame 15, one after its last firing. At 0.3 s the
    // fourth frame reaches 1.2 s and the next firing follows after 4 frames.
    const std::vector<Case> cases = {
        {1.0f, 0.25f, 3, 16, {4, 9, 14}, 15}, {0.f, 0.25f, 1, 3, {1}, 2},          {0.f, 0.25f, 0, 3, {}, 1},
        {0.5f, 0.25f, 0, 4, {2}, 3},  // a count of 0 fires once, like 1
        {1.0f, 0.3f, -1, 8, {4, 8}, 0},       {0.f, 0.1f, -1, 4, {1, 2, 3, 4}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("interval " + std::to_string(c.interval) + " dt " + std::to_string(c.dt) + " count " +
                     std::to_string(c.repeatCount));
        QSchedule schedule;
        int current = 0;
        std::vector<int> firings;
        MCallBack* record = schedule.addCallBack([&](MCallBack*) { firings.push_back(current); }, c.interval,
                                                 true, c.repeatCount);
        ASSERT_NE(record, nullptr);
        int endFrame = 0;
        for (current = 1; current <= c.frames; ++current) {
            frame(c.dt);
            // Keeps the first frame that leaves the list empty; endless records (count -1) never
            // set it, which matches their 0.
            if (!endFrame && schedule.getCallBacks().empty()) endFrame = current;
        }
        EXPECT_EQ(firings, c.firings);
        EXPECT_EQ(endFrame, c.endFrame);
        Director::getInstance()->reset();
    }
}

TEST_F(QScheduleTest, UpdateRunsOnceMoreThenStops) {
    QSchedule schedule;
    EXPECT_FALSE(updating(schedule));
    int fired = 0;
    schedule.addCallBack([&](MCallBack*) { ++fired; }, 0.f, true, 1);
    EXPECT_TRUE(updating(schedule));
    frame(0.1f);  // fires
    frame(0.1f);  // ends
    EXPECT_TRUE(schedule.getCallBacks().empty());
    // An empty list does not mean the update has stopped: it stays registered until a frame finds
    // nothing to run.
    EXPECT_TRUE(updating(schedule));
    frame(0.1f);  // finds the list empty
    EXPECT_FALSE(updating(schedule));
    EXPECT_EQ(fired, 1);

    // A new record starts it again.
    schedule.addCallBack([&](MCallBack*) { ++fired; }, 0.f, true, 1);
    EXPECT_TRUE(updating(schedule));
    frame(0.1f);
    EXPECT_EQ(fired, 2);
}

TEST_F(QScheduleTest, AddingTwiceKeepsOneEntryAndOwnershipFollowsAutoDelete) {
    QSchedule schedule;
    auto alive = std::make_shared<int>(0);
    // Both watch the same int, so they expire only when the captures of both records are gone.
    std::weak_ptr<int> watchOwned = alive, watchKept = alive;
    MCallBack* owned = MCallBack::create([keep = alive](MCallBack*) {}, 0.f);
    owned->autoDelete = true;
    MCallBack* kept = MCallBack::create([keep = alive](MCallBack*) {}, 0.f);
    alive.reset();
    schedule.addCallBack(owned);
    schedule.addCallBack(owned);
    schedule.addCallBack(kept);
    EXPECT_EQ(schedule.getCallBacks().size(), 2u);

    frame(0.1f);
    frame(0.1f);  // both end; only the auto-delete record is destroyed
    EXPECT_TRUE(schedule.getCallBacks().empty());
    EXPECT_FALSE(watchKept.expired());
    EXPECT_EQ(kept->repeatCount, 0);
    delete kept;
    // With kept deleted, the int can be gone only if the schedule had already destroyed owned.
    EXPECT_TRUE(watchOwned.expired());
}

TEST_F(QScheduleTest, ResetOnceTimeInTheLastFiringFiresOnceMore) {
    QSchedule schedule;
    std::vector<int> firings;
    int current = 0;
    bool again = true;
    schedule.addCallBack(
        [&](MCallBack* record) {
            firings.push_back(current);
            if (again) {
                again = false;
                // Two frames of 0.25 s make up the 0.5 s, so the reset in frame 2 leads to a
                // second firing in frame 4. The again flag keeps that one from resetting once
                // more.
                record->resetOnceTime();
            }
        },
        0.5f, true, 1);
    for (current = 1; current <= 6; ++current) frame(0.25f);
    EXPECT_EQ(firings, (std::vector<int>{2, 4}));
    EXPECT_TRUE(schedule.getCallBacks().empty());
}

TEST_F(QScheduleTest, CallbacksMayChangeTheListDuringThePass) {
    QSchedule schedule;
    std::string log;
    MCallBack* a = schedule.addCallBack([&](MCallBack*) { log += "a"; }, 0.f, true, -1);
    // Declared before the lambda, which captures it by reference and so reads the pointer assigned
    // after addCallBack returns.
    MCallBack* b = nullptr;
    b = schedule.addCallBack(
        [&](MCallBack*) {
            log += "b";
            // An earlier record and this one go; the records after them still run in this pass.
            schedule.removeCallBack(a);
            schedule.removeCallBack(b);
            schedule.addCallBack([&](MCallBack*) { log += "e"; }, 0.f, true, 1);
        },
        0.f, true, -1);
    schedule.addCallBack([&](MCallBack*) { log += "c"; }, 0.f, true, -1);
    schedule.addCallBack([&](MCallBack*) { log += "d"; }, 0.f, true, -1);

    frame(0.1f);
    EXPECT_EQ(log, "abcde");  // the record added by b runs in the same pass
    log.clear();
    frame(0.1f);
    // e had a count of 1 and was used up in the first frame; a and b were removed.
    EXPECT_EQ(log, "cd");
    // Removed records stay alive and belong to the caller.
    delete a;
    delete b;
}

TEST_F(QScheduleTest, ClearingFromACallbackEndsThePass) {
    QSchedule schedule;
    std::string log;
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    schedule.addCallBack(
        [&, keep = alive](MCallBack*) {
            log += "a";
            schedule.clearCallBack();
            log += "!";  // the running record survives until the pass is over
        },
        0.f, false, -1);
    schedule.addCallBack([&](MCallBack*) { log += "b"; }, 0.f, false, -1);
    alive.reset();

    frame(0.1f);
    EXPECT_EQ(log, "a!");
    EXPECT_TRUE(schedule.getCallBacks().empty());
    // Clearing unregisters the update within the same frame, while a list that runs out needs one
    // more.
    EXPECT_FALSE(updating(schedule));
    EXPECT_TRUE(watch.expired());
    frame(0.1f);
    EXPECT_EQ(log, "a!");
}

TEST_F(QScheduleTest, DestroyingTheScheduleStopsItsUpdate) {
    int fired = 0;
    {
        // The inner block destroys the schedule between two frames; a registration left behind
        // would make the second frame call into a dead object.
        QSchedule schedule;
        schedule.addCallBack([&](MCallBack*) { ++fired; }, 0.f, false, -1);
        frame(0.1f);
    }
    frame(0.1f);
    EXPECT_EQ(fired, 1);
}

}  // namespace
