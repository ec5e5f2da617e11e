/*
 * Runs actions on real nodes through the director and compares the outcome with values worked out
 * by hand. A test builds an action, hands it to runAction, advances time with frames(), then reads
 * the node, a call counter or the number of running actions. The first frame after runAction is
 * time 0, so n frames of dt bring an action to (n - 1) * dt. Tables with a make field hold
 * factories instead of finished actions, so the action is built inside the loop, just before it
 * runs.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/ActionEase.h"
#include "engine/2d/ActionInstant.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionManager.h"
#include "engine/action_fixture.h"

namespace engine {
namespace {

using ActionsTest = testing::ActionFixture;

// The readable state of a node, flattened for comparison.
struct State {
    // The field order is relied on by stateOf and by the tables, which fill this struct by
    // position: {15, 30, 1, 1, 0, 255, 255, 255, 255} is x, y, both scales, rotation, opacity,
    // then red, green and blue.
    float x, y, scaleX, scaleY, rotation;
    int opacity, r, g, b;
};

State stateOf(const Node* n) {
    const Color3B& c = n->getColor();
    return {n->getPositionX(),
            n->getPositionY(),
            n->getScaleX(),
            n->getScaleY(),
            n->getRotation(),
            n->getOpacity(),
            c.r,
            c.g,
            c.b};
}

// Floats get a small tolerance because they are built up from time steps, but opacity and colour
// are whole numbers and must match exactly. That pins the rounding too: FadeOut at a quarter is
// 255 * 0.75 = 191.25 and must read 191, and at half 127.5 must read 127. The label in what tells
// which table row and moment failed.
void expectState(const State& actual, const State& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.scaleX, expected.scaleX, 1e-5f) << what;
    EXPECT_NEAR(actual.scaleY, expected.scaleY, 1e-5f) << what;
    EXPECT_NEAR(actual.rotation, expected.rotation, 1e-4f) << what;
    EXPECT_EQ(actual.opacity, expected.opacity) << what;
    EXPECT_EQ(actual.r, expected.r) << what;
    EXPECT_EQ(actual.g, expected.g) << what;
    EXPECT_EQ(actual.b, expected.b) << what;
}

// Each one-second action from the node's rest state: position (10, 20), scale 1, rotation 0,
// opacity 255, white. Frames of 0.25 s: the first frame is time 0, so frame 2 is t = 0.25,
// frame 3 is t = 0.5 and frame 5 is the end.
TEST_F(ActionsTest, IntervalActionsAtQuarterHalfAndEnd) {
    // The end point comes first, then the two control points. At t = 0.25 the x offset is 0.140625
    // * 100 + 0.015625 * 100 = 15.625, so the node stands at 25.625.
    const BezierConfig curve{Vec2(100.f, 0.f), Vec2(0.f, 100.f), Vec2(100.f, 100.f)};
    // The same curve shifted by the node's start of (10, 20), so the absolute and the relative
    // form must give identical rows.
    const BezierConfig curveTo{Vec2(110.f, 20.f), Vec2(10.f, 120.f), Vec2(110.f, 120.f)};
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        State quarter, half, end;
    };
    // Each row lists the states at t = 0.25, 0.5 and 1. Scaling by 5 goes from 1 to 5 in a
    // straight line, so half is 1 + 4 * 0.5 = 3. TintByClamped lowers green by 300: 180, then 105,
    // then -45 held at 0. A single jump of height 50 follows a parabola: at a quarter it is 4 * 50
    // * 0.25 * 0.75 = 37.5 above the start, which gives y = 57.5.
    const Case cases[] = {
        {"MoveTo",
         [] { return MoveTo::create(1.f, Vec2(30.f, 60.f)); },
         {15, 30, 1, 1, 0, 255, 255, 255, 255},
         {20, 40, 1, 1, 0, 255, 255, 255, 255},
         {30, 60, 1, 1, 0, 255, 255, 255, 255}},
        {"MoveBy",
         [] { return MoveBy::create(1.f, Vec2(20.f, -20.f)); },
         {15, 15, 1, 1, 0, 255, 255, 255, 255},
         {20, 10, 1, 1, 0, 255, 255, 255, 255},
         {30, 0, 1, 1, 0, 255, 255, 255, 255}},
        {"ScaleTo",
         [] { return ScaleTo::create(1.f, 3.f); },
         {10, 20, 1.5f, 1.5f, 0, 255, 255, 255, 255},
         {10, 20, 2, 2, 0, 255, 255, 255, 255},
         {10, 20, 3, 3, 0, 255, 255, 255, 255}},
        {"ScaleToXY",
         [] { return ScaleTo::create(1.f, 2.f, 0.f); },
         {10, 20, 1.25f, 0.75f, 0, 255, 255, 255, 255},
         {10, 20, 1.5f, 0.5f, 0, 255, 255, 255, 255},
         {10, 20, 2, 0, 0, 255, 255, 255, 255}},
        {"ScaleBy",
         [] { return ScaleBy::create(1.f, 5.f); },
         {10, 20, 2, 2, 0, 255, 255, 255, 255},
         {10, 20, 3, 3, 0, 255, 255, 255, 255},
         {10, 20, 5, 5, 0, 255, 255, 255, 255}},
        // 270 degrees is reached the short way round, through -90.
        {"RotateToShortWay",
         [] { return RotateTo::create(1.f, 270.f); },
         {10, 20, 1, 1, -22.5f, 255, 255, 255, 255},
         {10, 20, 1, 1, -45, 255, 255, 255, 255},
         {10, 20, 1, 1, -90, 255, 255, 255, 255}},
        {"RotateTo",
         [] { return RotateTo::create(1.f, 100.f); },
         {10, 20, 1, 1, 25, 255, 255, 255, 255},
         {10, 20, 1, 1, 50, 255, 255, 255, 255},
         {10, 20, 1, 1, 100, 255, 255, 255, 255}},
        {"RotateBy",
         [] { return RotateBy::create(1.f, 450.f); },
         {10, 20, 1, 1, 112.5f, 255, 255, 255, 255},
         {10, 20, 1, 1, 225, 255, 255, 255, 255},
         {10, 20, 1, 1, 450, 255, 255, 255, 255}},
        {"FadeTo",
         [] { return FadeTo::create(1.f, 55); },
         {10, 20, 1, 1, 0, 205, 255, 255, 255},
         {10, 20, 1, 1, 0, 155, 255, 255, 255},
         {10, 20, 1, 1, 0, 55, 255, 255, 255}},
        {"FadeOut",
         [] { return FadeOut::create(1.f); },
         {10, 20, 1, 1, 0, 191, 255, 255, 255},
         {10, 20, 1, 1, 0, 127, 255, 255, 255},
         {10, 20, 1, 1, 0, 0, 255, 255, 255}},
        {"TintTo",
         [] { return TintTo::create(1.f, 55, 155, 255); },
         {10, 20, 1, 1, 0, 255, 205, 230, 255},
         {10, 20, 1, 1, 0, 255, 155, 205, 255},
         {10, 20, 1, 1, 0, 255, 55, 155, 255}},
        // Channels stay within 0..255.
        {"TintByClamped",
         [] { return TintBy::create(1.f, -100, -300, 50); },
         {10, 20, 1, 1, 0, 255, 230, 180, 255},
         {10, 20, 1, 1, 0, 255, 205, 105, 255},
         {10, 20, 1, 1, 0, 255, 155, 0, 255}},
        // Two jumps of height 50: the first peaks at t = 0.25, the node is down again at 0.5.
        {"JumpBy",
         [] { return JumpBy::create(1.f, Vec2(100.f, 0.f), 50.f, 2); },
         {35, 70, 1, 1, 0, 255, 255, 255, 255},
         {60, 20, 1, 1, 0, 255, 255, 255, 255},
         {110, 20, 1, 1, 0, 255, 255, 255, 255}},
        {"JumpTo",
         [] { return JumpTo::create(1.f, Vec2(110.f, 20.f), 50.f, 1); },
         {35, 57.5f, 1, 1, 0, 255, 255, 255, 255},
         {60, 70, 1, 1, 0, 255, 255, 255, 255},
         {110, 20, 1, 1, 0, 255, 255, 255, 255}},
        // B(t) = 3t(1-t)^2 c1 + 3t^2(1-t) c2 + t^3 end, relative to (10, 20).
        {"BezierBy",
         [curve] { return BezierBy::create(1.f, curve); },
         {25.625f, 76.25f, 1, 1, 0, 255, 255, 255, 255},
         {60, 95, 1, 1, 0, 255, 255, 255, 255},
         {110, 20, 1, 1, 0, 255, 255, 255, 255}},
        {"BezierTo",
         [curveTo] { return BezierTo::create(1.f, curveTo); },
         {25.625f, 76.25f, 1, 1, 0, 255, 255, 255, 255},
         {60, 95, 1, 1, 0, 255, 255, 255, 255},
         {110, 20, 1, 1, 0, 255, 255, 255, 255}},
        {"DelayTime",
         [] { return DelayTime::create(1.f); },
         {10, 20, 1, 1, 0, 255, 255, 255, 255},
         {10, 20, 1, 1, 0, 255, 255, 255, 255},
         {10, 20, 1, 1, 0, 255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        // The framework has already called SetUp once for the test; calling it again gives each
        // row a new scene and a node at rest, so nothing carries over from the row before. It also
        // replaces the node member, so node must be read afresh after this call.
        SetUp();
        FiniteTimeAction* action = c.make();
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_EQ(action->getDuration(), 1.f) << c.name;
        node->runAction(action);
        frames(2);
        expectState(stateOf(node), c.quarter, std::string(c.name) + " quarter");
        frames(1);
        expectState(stateOf(node), c.half, std::string(c.name) + " half");
        frames(1);
        // This is the fourth frame, t = 0.75. The action must still be listed here and be gone
        // after the fifth, which shows that it ends on time, neither a frame early nor late.
        EXPECT_EQ(node->getNumberOfRunningActions(), 1) << c.name;
        frames(1);
        expectState(stateOf(node), c.end, std::string(c.name) + " end");
        EXPECT_EQ(node->getNumberOfRunningActions(), 0) << c.name;
    }
}

// The absolute forms land exactly on targets that float steps would miss.
TEST_F(ActionsTest, AbsoluteActionsEndExactlyOnTarget) {
    // Neither coordinate has an exact binary form, and 0.7 s is not an exact number of 0.1 s float
    // steps, so plain accumulation could end a rounding error away from the target.
    const Vec2 target(0.3f, 0.7f);
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
    };
    const Case cases[] = {
        {"MoveTo", [&] { return MoveTo::create(0.7f, target); }},
        {"JumpTo", [&] { return JumpTo::create(0.7f, target, 3.3f, 3); }},
        {"BezierTo",
         [&] {
             return BezierTo::create(0.7f, BezierConfig{target, Vec2(0.9f, 0.1f), Vec2(-2.f, 0.3f)});
         }},
    };
    for (const auto& c : cases) {
        // The node is shared by the rows, so its start is set again; otherwise the second row
        // would begin on the target it is meant to reach.
        node->setPosition(0.1f, 0.2f);
        node->runAction(c.make());
        // Ten frames reach 0.9 s, which is past the 0.7 s duration even if rounding delays the
        // last step by a frame.
        frames(10, 0.1f);
        EXPECT_EQ(node->getPosition(), target) << c.name;
    }
    node->setScale(0.1f);
    node->runAction(ScaleTo::create(0.7f, 0.3f));
    frames(10, 0.1f);
    EXPECT_EQ(node->getScale(), 0.3f);
    node->setRotation(0.1f);
    node->runAction(RotateTo::create(0.7f, 0.3f));
    frames(10, 0.1f);
    EXPECT_EQ(node->getRotation(), 0.3f);
}

TEST_F(ActionsTest, RotateToTakesTheShortWayFromAnyStart) {
    struct Case {
        float start, target, end;
    };
    // The end can differ from the target by whole turns. From 170 to -170 the short way is +20,
    // ending at 190, and from -350 to 20 it is +10, ending at -340. A start of 370 ends at 20 and
    // not at 380, so the extra turn in the start is dropped. A target of 720 is the same angle as
    // 0, so nothing moves.
    const Case cases[] = {
        {0.f, 90.f, 90.f},      {0.f, 270.f, -90.f},    {370.f, 20.f, 20.f},
        {-350.f, 20.f, -340.f}, {170.f, -170.f, 190.f}, {0.f, 720.f, 0.f},
    };
    for (const auto& c : cases) {
        node->setRotation(c.start);
        node->runAction(RotateTo::create(1.f, c.target));
        frames(6);
        EXPECT_FLOAT_EQ(node->getRotation(), c.end) << c.start << " -> " << c.target;
    }
}

TEST_F(ActionsTest, ZeroDurationActionFinishesOnFirstFrame) {
    node->runAction(MoveTo::create(0.f, Vec2(5.f, 6.f)));
    // The first frame carries time 0, and with no duration that already counts as the end, so the
    // target is set and the action removed without waiting for a second frame.
    frames(1);
    EXPECT_EQ(node->getPosition(), Vec2(5.f, 6.f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// Position actions add up: two moves at once give the sum of their paths.
TEST_F(ActionsTest, PositionActionsStack) {
    node->runAction(MoveBy::create(1.f, Vec2(100.f, 0.f)));
    node->runAction(JumpBy::create(1.f, Vec2(0.f, 40.f), 10.f, 1));
    // At t = 0.5 both actions are halfway: the move has added 50 to x, the jump 20 to y plus its
    // peak. Were either to write an absolute position, it would wipe out the other's share.
    frames(3);
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 50.f, 1e-4f);  // 20 + 20 + the jump's peak of 10
    frames(2);
    EXPECT_EQ(node->getPosition(), Vec2(110.f, 60.f));
}

// --- composition ---------------------------------------------------------------------------------

TEST_F(ActionsTest, SequenceRunsStepsInOrderAndCallsOnce) {
    int calls = 0;
    Vec2 seenAtCall;
    auto* sequence = Sequence::create(MoveBy::create(0.5f, Vec2(10.f, 0.f)), DelayTime::create(0.25f),
                                      CallFunc::create([&] {
                                          ++calls;
                                          seenAtCall = node->getPosition();
                                      }),
                                      MoveBy::create(0.25f, Vec2(0.f, 10.f)), nullptr);
    ASSERT_NE(sequence, nullptr);
    // The closing nullptr ends the list and is not counted as a step. The duration is the sum of
    // the steps: 0.5 + 0.25 + 0 + 0.25 = 1, the call taking no time.
    EXPECT_EQ(sequence->getActionCount(), 4u);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 1.f);
    node->runAction(sequence);
    frames(4, 0.125f);  // t = 0.375
    // Three quarters of the first move: 10 + 10 * 0.75 = 17.5.
    EXPECT_NEAR(node->getPositionX(), 17.5f, 1e-4f);
    EXPECT_EQ(calls, 0);
    frames(3, 0.125f);  // t = 0.75: the call runs as the delay ends
    EXPECT_EQ(calls, 1);
    // The call sees the first move complete, at x = 20, and the last move not yet begun, so y is
    // still 20.
    EXPECT_EQ(seenAtCall, Vec2(20.f, 20.f));
    EXPECT_EQ(node->getPositionY(), 20.f);
    // Two of these frames bring the sequence to its end at 1 s; the others check that the call is
    // not repeated afterwards.
    frames(10, 0.125f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(20.f, 30.f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

// One long frame passes several steps: each finishes in order before the next starts.
TEST_F(ActionsTest, SequenceFinishesSkippedStepsInOrder) {
    std::vector<Vec2> seen;
    node->runAction(Sequence::create(
        MoveTo::create(1.f, Vec2(5.f, 5.f)), CallFunc::create([&] { seen.push_back(node->getPosition()); }),
        MoveBy::create(1.f, Vec2(1.f, 1.f)), CallFunc::create([&] { seen.push_back(node->getPosition()); })));
    // The first frame is time 0 and the second jumps 10 s ahead, past both moves at once.
    frames(2, 10.f);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], Vec2(5.f, 5.f));
    // The relative move starts from where the absolute one ended, (5, 5), and not from where the
    // node stood when the long frame began.
    EXPECT_EQ(seen[1], Vec2(6.f, 6.f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, SequenceOfInstantsRunsAllOnTheFirstFrame) {
    std::string order;
    // The second call records what it finds: "h" shows that Hide had already taken effect within
    // the same frame, where "V" would mean that it ran too late.
    node->runAction(Sequence::create(CallFunc::create([&] { order += "a"; }), Hide::create(),
                                     CallFunc::create([&] { order += node->isVisible() ? "V" : "h"; }),
                                     Place::create(Vec2(1.f, 2.f))));
    frames(1);
    EXPECT_EQ(order, "ah");
    EXPECT_EQ(node->getPosition(), Vec2(1.f, 2.f));
    frames(3);
    EXPECT_EQ(order, "ah");
}

TEST_F(ActionsTest, CreateFromListsAndNullActions) {
    Vector<FiniteTimeAction*> steps{MoveBy::create(0.5f, Vec2(1.f, 0.f)),
                                    MoveBy::create(0.25f, Vec2(1.f, 0.f))};
    // Both composites are built from the same list. A sequence adds the durations, 0.5 + 0.25 =
    // 0.75, while a spawn takes the longest, 0.5.
    auto* fromVector = Sequence::create(steps);
    ASSERT_NE(fromVector, nullptr);
    EXPECT_FLOAT_EQ(fromVector->getDuration(), 0.75f);
    auto* spawn = Spawn::create(steps);
    ASSERT_NE(spawn, nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 0.5f);

    // A failed create inside the list fails the whole composite; so does an empty list.
    FiniteTimeAction* failed = nullptr;
    // The null sits in a variable of type FiniteTimeAction*, and that counts as a failed step. It
    // must not be taken for the bare nullptr that closes a list, or the sequence would quietly be
    // cut short after its first move.
    EXPECT_EQ(Sequence::create(MoveBy::create(1.f, Vec2::ZERO), failed, nullptr), nullptr);
    EXPECT_EQ(Spawn::create(failed, MoveBy::create(1.f, Vec2::ZERO)), nullptr);
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    // Wrappers around a single action follow the same rule and return null without one;
    // TargetedAction also needs its target.
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(Speed::create(nullptr, 2.f), nullptr);
    EXPECT_EQ(TargetedAction::create(nullptr, DelayTime::create(1.f)), nullptr);
}

TEST_F(ActionsTest, SpawnRunsTogetherAndHoldsShorterEnds) {
    int calls = 0;
    auto* spawn = Spawn::create(MoveBy::create(1.f, Vec2(100.f, 0.f)), FadeTo::create(0.5f, 0),
                                CallFunc::create([&] { ++calls; }), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.f);
    node->runAction(spawn);
    frames(3);  // t = 0.5
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-4f);
    EXPECT_EQ(node->getOpacity(), 0);
    // The fade ended at 0.5 s and the call ran at once, but the spawn goes on until 1 s. The
    // opacity must stay at 0 and the call must not run again while the move finishes.
    frames(5);
    EXPECT_EQ(node->getPosition(), Vec2(110.f, 20.f));
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, RepeatRestartsItsActionEachTime) {
    int calls = 0;
    auto* repeat = Repeat::create(
        Sequence::create(MoveBy::create(0.25f, Vec2(10.f, 0.f)), CallFunc::create([&] { ++calls; })), 3);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 0.75f);
    node->runAction(repeat);
    frames(4, 0.125f);  // t = 0.375 of 0.75: one and a half runs
    EXPECT_EQ(calls, 1);
    // The first run moved the node from 10 to 20, and the second is half done: 20 + 5 = 25. The
    // second run starts from where the first left the node.
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-4f);
    frames(10, 0.125f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getPositionX(), 40.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    // Every run completes even when one frame covers them all.
    calls = 0;
    // The node stands at 40 from the runs above, so four runs of 1 end at 44. The single long
    // frame has to play every run through, calls included.
    node->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.25f, Vec2(1.f, 0.f)), CallFunc::create([&] { ++calls; })), 4));
    frames(2, 10.f);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(node->getPositionX(), 44.f);

    // A repeated instant runs once per repeat.
    calls = 0;
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 5));
    frames(2);
    EXPECT_EQ(calls, 5);
}

// Time left over at the end of a run carries into the next: 2.75 s of 0.3 s runs is 9 runs.
TEST_F(ActionsTest, RepeatForeverCarriesLeftoverTime) {
    int calls = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.3f), CallFunc::create([&] { ++calls; }))));
    // 2.75 / 0.3 is a little over 9. If each run threw away its leftover, it would need two whole
    // frames, and only 5 runs would fit.
    frames(12);  // the first frame is time 0, then 11 × 0.25 s
    EXPECT_EQ(calls, 9);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);

    node->stopAllActions();
    node->setPosition(0.f, 0.f);
    node->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.5f, Vec2(10.f, 0.f)), MoveBy::create(0.5f, Vec2(-10.f, 0.f)))));
    // One frame for time 0, then four quarter-second frames for each of the three round trips. The
    // two frames after that make up the outward half of a fourth trip, which ends at x = 10.
    frames(1 + 4 * 3);  // three whole round trips
    EXPECT_NEAR(node->getPositionX(), 0.f, 1e-4f);
    frames(2);
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-4f);

    // A run that takes no time happens once per frame.
    node->stopAllActions();
    calls = 0;
    // With no duration, a run uses up none of the frame's time, so carrying the leftover on would
    // repeat without end. Starting one run per frame keeps the loop finite: five frames, five
    // calls.
    node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }))));
    frames(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionsTest, SpeedScalesTime) {
    auto* fast = Speed::create(MoveBy::create(1.f, Vec2(100.f, 0.f)), 2.f);
    node->runAction(fast);
    frames(2);  // 0.25 s at double speed
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-4f);
    // A new speed applies to the time that follows and leaves progress so far alone. The inner
    // action stands at 0.5 s; a frame at half speed adds 0.125 s, giving 10 + 62.5 = 72.5.
    fast->setSpeed(0.5f);
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 72.5f, 1e-4f);
    fast->setSpeed(4.f);
    // At four times the speed this frame adds 1 s to the 0.625 s already run. The move stops at
    // its end, exactly 110, instead of overshooting.
    frames(1);
    EXPECT_EQ(node->getPositionX(), 110.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(ActionsTest, TargetedActionMovesTheOtherNode) {
    Node* other = Node::create();
    scene->addChild(other);
    // The sequence runs on node, which supplies the time, but both steps act on other. The checks
    // below therefore look at both: other has moved and is hidden, while node keeps its position
    // and visibility.
    node->runAction(Sequence::create(TargetedAction::create(other, MoveBy::create(0.5f, Vec2(8.f, 0.f))),
                                     TargetedAction::create(other, Hide::create())));
    frames(4);
    EXPECT_EQ(other->getPosition(), Vec2(8.f, 0.f));
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(10.f, 20.f));
    EXPECT_TRUE(node->isVisible());
}

// --- instants ------------------------------------------------------------------------------------

TEST_F(ActionsTest, InstantActionsApplyOnTheirFrame) {
    struct Case {
        const char* name;
        bool visibleBefore;
        std::function<FiniteTimeAction*()> make;
        bool visibleAfter;
    };
    const Case cases[] = {
        {"Show", false, [] { return Show::create(); }, true},
        {"Hide", true, [] { return Hide::create(); }, false},
        {"ToggleOff", true, [] { return ToggleVisibility::create(); }, false},
        {"ToggleOn", false, [] { return ToggleVisibility::create(); }, true},
        {"ShowReversed", true, [] { return Show::create()->reverse(); }, false},
        {"HideReversed", false, [] { return Hide::create()->reverse(); }, true},
    };
    for (const auto& c : cases) {
        node->setVisible(c.visibleBefore);
        node->runAction(c.make());
        // runAction only enters the action in the list; even an instant one has no effect until
        // the next frame steps it.
        EXPECT_EQ(node->isVisible(), c.visibleBefore) << c.name;
        frames(1);
        EXPECT_EQ(node->isVisible(), c.visibleAfter) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0) << c.name;
    }
    node->runAction(Place::create(Vec2(-3.f, 4.f)));
    frames(1);
    EXPECT_EQ(node->getPosition(), Vec2(-3.f, 4.f));
}

// A node that reports its own destruction by setting a flag owned by the caller. The destructor
// writes through the pointer, so the flag has to live at least as long as the node.
class DestructionProbe : public Node {
public:
    static DestructionProbe* create(bool* destroyed) {
        auto* probe = new DestructionProbe();
        probe->_destroyed = destroyed;
        probe->init();
        probe->autorelease();
        return probe;
    }
    ~DestructionProbe() override { *_destroyed = true; }

private:
    bool* _destroyed = nullptr;
};

TEST_F(ActionsTest, RemoveSelfRemovesAndCleansUp) {
    bool destroyed = false;
    auto* child = DestructionProbe::create(&destroyed);
    scene->addChild(child);
    int spins = 0;
    child->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++spins; }))));
    int after = 0;
    child->runAction(
        Sequence::create(DelayTime::create(0.5f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    // Time is now 0.25 s, before the delay of 0.5 s is over, so the node must still exist.
    frames(2);
    EXPECT_FALSE(destroyed);
    frames(1);  // t = 0.5: removed; the parent held the last reference
    EXPECT_TRUE(destroyed);
    // The child left is the fixture's own node.
    EXPECT_EQ(scene->getChildrenCount(), 1);
    // The endless action belonged to the removed node. The count is taken right after the removal
    // and must stay the same over four more frames, which shows that the action was stopped along
    // with the node.
    const int spinsAtRemoval = spins;
    frames(4);
    EXPECT_EQ(spins, spinsAtRemoval);
    // RemoveSelf takes away the very node whose sequence is running, so the step after it may or
    // may not still be reached; the test accepts both, but not two calls.
    EXPECT_LE(after, 1);
}

TEST_F(ActionsTest, RemoveSelfWithoutCleanupKeepsTheNodeUsable) {
    Node* child = Node::create();
    // The scene's reference goes when the node is removed, so the test holds one of its own until
    // the release at the end.
    child->retain();
    scene->addChild(child);
    child->runAction(RemoveSelf::create(false));
    frames(1);
    EXPECT_EQ(child->getParent(), nullptr);
    // The node goes back under the scene and must take a new action as usual: three frames bring
    // the half-second move to its end.
    scene->addChild(child);
    child->runAction(MoveBy::create(0.5f, Vec2(4.f, 0.f)));
    frames(3);
    EXPECT_EQ(child->getPosition(), Vec2(4.f, 0.f));
    child->release();
}

TEST_F(ActionsTest, CallFuncFiresOnceWherever) {
    int calls = 0;
    // Builds a new action for each row, all of them adding to the same counter, which the loop
    // sets back to 0.
    auto call = [&] { return CallFunc::create([&] { ++calls; }); };
    struct Case {
        const char* name;
        std::function<Action*()> make;
    };
    // The eased rows are the hard ones: an elastic curve swings above and below the end before it
    // settles, so the time handed to the sequence passes the call's place at 0.95 s more than
    // once. The call must still run a single time.
    const Case cases[] = {
        {"alone", [&] { return call(); }},
        {"in spawn", [&] { return Spawn::create(call(), MoveBy::create(1.f, Vec2(1.f, 0.f))); }},
        {"targeted", [&] { return TargetedAction::create(scene, call()); }},
        // The bouncing time dips back below the call's place; it does not run again.
        {"in bounced sequence",
         [&] {
             return EaseBounceOut::create(Sequence::create(MoveBy::create(0.8f, Vec2(1.f, 0.f)), call(),
                                                           MoveBy::create(0.2f, Vec2(1.f, 0.f))));
         }},
        {"in elastic sequence",
         [&] {
             return EaseElasticOut::create(
                 Sequence::create(MoveBy::create(0.95f, Vec2(1.f, 0.f)), call(), DelayTime::create(0.05f)));
         }},
    };
    for (const auto& c : cases) {
        calls = 0;
        node->runAction(c.make());
        // Forty frames reach 1.95 s, well beyond the longest row of 1 s, so a late second call
        // would be caught too.
        frames(40, 0.05f);
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0) << c.name;
    }
}

// A member-function call keeps its receiver alive while the action lives.
TEST_F(ActionsTest, CallFuncWithSelectorRetainsReceiver) {
    struct Receiver : public Node {
        int calls = 0;
        void hit() { ++calls; }
        void hitNode(Node* n) { calls += n ? 10 : 0; }
    };
    auto* receiver = new Receiver();
    receiver->init();
    auto* call = CallFunc::create(receiver, callfunc_selector(Receiver::hit));
    auto* callN = CallFuncN::create(receiver, callfuncN_selector(Receiver::hitNode));
    // One reference comes from new, and one from each of the two actions.
    EXPECT_EQ(receiver->getReferenceCount(), 3u);
    node->runAction(Sequence::create(call, callN));
    frames(2);
    // hit adds 1 and hitNode adds 10 if it is given a node, so 11 shows that both ran once and
    // that the second received a node.
    EXPECT_EQ(receiver->calls, 11);
    receiver->release();  // the actions are gone; this is the last reference
}

// --- reverse and clone ---------------------------------------------------------------------------

// Each relative action followed by its reverse brings the node back where it started.
TEST_F(ActionsTest, ByActionsReverseToTheStart) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
    };
    // The tint steps keep every channel within 0 to 255, so nothing is lost to clamping on the
    // way. The row with a zero delay has a step of no length at the front, which the reverse moves
    // to the back.
    const Case cases[] = {
        {"MoveBy", [] { return MoveBy::create(1.f, Vec2(30.f, -7.f)); }},
        {"JumpBy", [] { return JumpBy::create(1.f, Vec2(30.f, 5.f), 20.f, 3); }},
        {"BezierBy",
         [] {
             return BezierBy::create(1.f, BezierConfig{Vec2(40.f, 0.f), Vec2(0.f, 30.f), Vec2(40.f, 30.f)});
         }},
        {"RotateBy", [] { return RotateBy::create(1.f, 135.f); }},
        {"ScaleBy", [] { return ScaleBy::create(1.f, 4.f, 0.5f); }},
        {"TintBy", [] { return TintBy::create(1.f, -50, -100, -150); }},
        {"Sequence",
         [] { return Sequence::create(MoveBy::create(0.5f, Vec2(5.f, 0.f)), RotateBy::create(0.5f, 30.f)); }},
        {"Spawn",
         [] { return Spawn::create(MoveBy::create(1.f, Vec2(5.f, 0.f)), ScaleBy::create(0.5f, 2.f)); }},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.25f, Vec2(2.f, 3.f)), 4); }},
        {"Eased", [] { return EaseBackOut::create(MoveBy::create(1.f, Vec2(9.f, 9.f))); }},
        {"ZeroDelaySequence",
         [] { return Sequence::create(DelayTime::create(0.f), MoveBy::create(1.f, Vec2(3.f, 0.f))); }},
    };
    for (const auto& c : cases) {
        SetUp();
        const State start = stateOf(node);
        FiniteTimeAction* forward = c.make();
        // The reverse is made before the forward action has run, so it has to follow from the
        // action's settings and not from any start recorded while running. Scaling by (4, 0.5) is
        // undone by (0.25, 2).
        FiniteTimeAction* backward = forward->reverse();
        ASSERT_NE(backward, nullptr) << c.name;
        EXPECT_FLOAT_EQ(backward->getDuration(), forward->getDuration()) << c.name;
        node->runAction(Sequence::create(forward, backward));
        // Forward and reverse take 2 s together, and twelve frames reach 2.75 s.
        frames(12);
        expectState(stateOf(node), start, c.name);
    }
}

// The reverse of a spawn ends its shorter actions together with the longest.
TEST_F(ActionsTest, ReversedSpawnAlignsShorterActionsToTheEnd) {
    node->runAction(
        Spawn::create(MoveBy::create(1.f, Vec2(100.f, 0.f)), RotateBy::create(0.5f, 90.f))->reverse());
    frames(3);  // t = 0.5: the rotation has not started yet
    // Halfway through the reversed move: 10 - 50 = -40. The rotation takes 0.5 s of the full
    // second, so it waits 0.5 s first and then turns to -45 at 0.75 s and -90 at the end.
    EXPECT_NEAR(node->getPositionX(), -40.f, 1e-4f);
    EXPECT_EQ(node->getRotation(), 0.f);
    frames(1);
    EXPECT_NEAR(node->getRotation(), -45.f, 1e-4f);
    frames(1);
    EXPECT_EQ(node->getRotation(), -90.f);
}

TEST_F(ActionsTest, AbsoluteActionsHaveNoReverse) {
    EXPECT_EQ(MoveTo::create(1.f, Vec2::ZERO)->reverse(), nullptr);
    EXPECT_EQ(JumpTo::create(1.f, Vec2::ZERO, 1.f, 1)->reverse(), nullptr);
    EXPECT_EQ(BezierTo::create(1.f, BezierConfig{})->reverse(), nullptr);
    EXPECT_EQ(ScaleTo::create(1.f, 2.f)->reverse(), nullptr);
    EXPECT_EQ(RotateTo::create(1.f, 2.f)->reverse(), nullptr);
    EXPECT_EQ(FadeTo::create(1.f, 2)->reverse(), nullptr);
    EXPECT_EQ(TintTo::create(1.f, 1, 2, 3)->reverse(), nullptr);
    // One step without a reverse is enough to leave the whole sequence without one, even though
    // the other step could be reversed.
    EXPECT_EQ(Sequence::create(MoveBy::create(1.f, Vec2::ZERO), MoveTo::create(1.f, Vec2::ZERO))->reverse(),
              nullptr);
    // Fades in and out reverse into each other.
    node->setOpacity(0);
    // The reverse of a fade out acts as a fade in, so the node starts transparent and must be
    // fully opaque after 0.5 s.
    node->runAction(FadeOut::create(0.5f)->reverse());
    frames(3);
    EXPECT_EQ(node->getOpacity(), 255);
}

// A clone runs the same course from its own target's state, independently of the original.
TEST_F(ActionsTest, CloneRunsIndependently) {
    auto* original =
        Sequence::create(MoveBy::create(0.5f, Vec2(10.f, 0.f)), JumpBy::create(0.5f, Vec2(0.f, 5.f), 3.f, 2),
                         ScaleBy::create(0.5f, 2.f));
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(original);
    frames(2);
    // The sequence is already 0.25 s into its first move here. The clone must start from the
    // beginning all the same and take its start from other, at (0, 0), so it ends at (10, 5) while
    // node ends at (20, 25).
    other->runAction(original->clone());
    frames(10);
    EXPECT_EQ(node->getPosition(), Vec2(20.f, 25.f));
    EXPECT_EQ(other->getPosition(), Vec2(10.f, 5.f));
    EXPECT_EQ(other->getScale(), 2.f);
}

// --- tags ----------------------------------------------------------------------------------------

TEST_F(ActionsTest, TaggedActionsCanBeFoundAndStopped) {
    auto* move = MoveBy::create(1.f, Vec2(100.f, 0.f));
    move->setTag(7);
    node->runAction(move);
    auto* fade = FadeOut::create(1.f);
    fade->setTag(8);
    node->runAction(fade);
    EXPECT_EQ(node->getActionByTag(7), move);
    frames(3);
    // Stopping at t = 0.5 leaves the node where it is, at 10 + 50 = 60, without finishing or
    // undoing the move. The fade with tag 8 is not touched and runs on to 0.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    frames(5);
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-4f);
    EXPECT_EQ(node->getOpacity(), 0);
}

}  // namespace
}  // namespace engine
