/*
 * Drives QCoreLayer screens loaded from .ccbi files through touches, direct button events and
 * stepped frames. A press runs the screen's "down" and "up" timelines, and a valid release
 * schedules a delayed click, which is reported with the screen's tag and passed outward through
 * nested screens. The later tests cover playAnimation: a blocking timeline switches the screen's
 * touches off until it completes or is interrupted, and a callback waits under its timeline's
 * name. Here the last callback registered for a name wins. Most tests open clicks.ccbi and rely on
 * the buttons and timelines it defines.
 */
#include <gtest/gtest.h>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/ui/ControlButton.h"
#include "foundation/NodeHelpers.h"
#include "tests/foundation/ScreenFixture.h"
#include "tests/foundation/ScreenLayers.h"

using namespace engine;
using engine::extension::Control;
using engine::extension::ControlButton;
using Ev = engine::extension::Control::EventType;

namespace {

class QCoreLayerTest : public screen_test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        screen_test::registerScreenLoaders();
    }

    QCoreLayer* open(const std::string& file) {
        QCoreLayer* layer = createQcoreLayerFromCCb(file, json11::Json::object{});
        EXPECT_NE(layer, nullptr) << file;
        if (layer) scene->addChild(layer);
        frames(1);
        return layer;
    }
    std::string running(QCoreLayer* layer) { return layer->_animationManager->getRunningSequenceName(); }
    // Touches that reach the scene below the screens.
    int* countTouchesBelow() {
        auto* count = new int(0);
        // _below owns the count and the listener only borrows it. Call this once per test: a
        // second call frees the count that the first listener still writes to.
        _below.reset(count);
        addSingleTouchListener(
            scene, [count](Touch*, engine::Event*) { return ++*count, true; }, nullptr, nullptr, nullptr,
            false);
        return count;
    }

    std::unique_ptr<int> _below;
};

struct Click {
    QCoreLayer* layer;
    int tag;
    int frame;
};

TEST_F(QCoreLayerTest, PressAndReleaseReportOneClickAfterTheDelay) {
    QCoreLayer* screen = open("clicks.ccbi");
    std::vector<Click> clicks;
    int frame = 0;
    screen->_onCoreClick = [&](QCoreLayer* layer, int tag) { clicks.push_back({layer, tag, frame}); };

    touch.begin(Vec2(100, 100));
    EXPECT_EQ(running(screen), "down");
    touch.end(Vec2(100, 100));
    EXPECT_EQ(running(screen), "up");
    EXPECT_EQ(screen->_clickedTag, 5);
    EXPECT_FALSE(screen->_clickEnabled);
    // The report stores the loop counter, which is 4 during the fifth frame. Four silent frames
    // and a stored value of at most 6 therefore place it in the fifth, sixth or seventh frame;
    // running on to 60 shows that it comes once.
    for (; frame < 4; ++frame) frames(1);
    EXPECT_TRUE(clicks.empty());
    for (; frame < 60; ++frame) frames(1);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].layer, screen);
    EXPECT_EQ(clicks[0].tag, 9);  // the screen's tag, not the button's
    EXPECT_LE(clicks[0].frame, 6);

    // Not re-armed: the timelines play, nothing is reported.
    touch.tap(Vec2(100, 100));
    EXPECT_EQ(running(screen), "up");
    frames(30);
    EXPECT_EQ(clicks.size(), 1u);
    screen->_clickEnabled = true;
    touch.tap(Vec2(100, 100));
    frames(30);
    EXPECT_EQ(clicks.size(), 2u);
}

// The handler is called directly with no frame between the steps, so a scheduled click stays
// visible through the rest of its case.
TEST_F(QCoreLayerTest, ButtonEventsFollowThePressStates) {
    // Each step: the event, whether "up"/"down" starts, the state after it, whether a click
    // is scheduled.
    struct Step {
        Ev event;
        const char* timeline;  // started by the event, "" for none
        int lastEvent;
        bool pressed, clickScheduled;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // DRAG_EXIT keeps the press open and DRAG_OUTSIDE ends it. The last event matters as well as
    // the pressed flag: after 32 a further release plays "up" again and leaves 128, though pressed
    // is already false, while after 128 or 0 the same release is ignored.
    const Case cases[] = {
        {"press and release",
         {{Ev::TOUCH_DOWN, "down", 1, true, false}, {Ev::TOUCH_UP_INSIDE, "up", 32, false, true}}},
        {"drag out and release outside",
         {{Ev::TOUCH_DOWN, "down", 1, true, false},
          {Ev::DRAG_EXIT, "", 1, true, false},
          {Ev::DRAG_OUTSIDE, "up", 128, false, false},
          {Ev::TOUCH_UP_OUTSIDE, "", 128, false, false}}},
        {"second finger",
         {{Ev::TOUCH_DOWN, "down", 1, true, false},
          {Ev::TOUCH_DOWN, "up", 128, false, false},
          {Ev::TOUCH_UP_INSIDE, "", 128, false, false}}},
        {"release without press", {{Ev::TOUCH_UP_INSIDE, "", 0, false, false}}},
        {"second release",
         {{Ev::TOUCH_DOWN, "down", 1, true, false},
          {Ev::TOUCH_UP_INSIDE, "up", 32, false, true},
          {Ev::TOUCH_UP_INSIDE, "up", 128, false, true}}},
        {"cancel", {{Ev::TOUCH_DOWN, "down", 1, true, false}, {Ev::TOUCH_CANCEL, "up", 128, false, false}}},
        {"drags inside", {{Ev::DRAG_INSIDE, "", 0, false, false}, {Ev::DRAG_ENTER, "", 0, false, false}}},
    };
    for (const Case& c : cases) {
        QCoreLayer* screen = open("clicks.ccbi");
        Ref* button = screen->_memberNodes.at("btnA");
        for (const Step& step : c.steps) {
            // "teach" marks the start of each step: if it is still running afterwards, the event
            // started no timeline. Without it a leftover "up" would look like one just started.
            screen->_animationManager->runAnimationsForSequenceNamed("teach");
            screen->OnClickCCBButton(button, step.event);
            EXPECT_EQ(running(screen), *step.timeline ? step.timeline : "teach") << c.name;
            EXPECT_EQ(screen->_lastButtonEvent, step.lastEvent) << c.name;
            EXPECT_EQ(screen->_pressed, step.pressed) << c.name;
            EXPECT_EQ(screen->isScheduled("clickBtnSechel"), step.clickScheduled) << c.name;
        }
        screen->removeFromParent();
    }
}

TEST_F(QCoreLayerTest, LinkedScreenPlaysTheButtonTimelinesToo) {
    QCoreLayer* screen = open("clicks.ccbi");
    QCoreLayer* linked = open("clicks.ccbi");
    // The linked screen gets no event of its own; it follows the timelines that the pressed screen
    // plays.
    screen->_linkedLayer = linked;
    Ref* button = screen->_memberNodes.at("btnA");
    screen->OnClickCCBButton(button, Ev::TOUCH_DOWN);
    EXPECT_EQ(running(linked), "down");
    screen->OnClickCCBButton(button, Ev::TOUCH_UP_INSIDE);
    EXPECT_EQ(running(linked), "up");
}

TEST_F(QCoreLayerTest, NestedScreensPassClicksOutward) {
    // Clicks climb from inner through middle to outer. At each step the reported layer becomes the
    // one passing the click on, while the tag stays 3, the innermost screen's.
    auto* outer = dynamic_cast<screen_test::RecordingLayer*>(open("nest_outer.ccbi"));
    ASSERT_NE(outer, nullptr);
    auto* middle = outer->getMember<QCoreLayer>("middle");
    ASSERT_NE(middle, nullptr);
    auto* inner = middle->getMember<QCoreLayer>("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getTag(), 3);
    std::vector<std::pair<QCoreLayer*, int>> top;
    outer->_onCoreClick = [&](QCoreLayer* layer, int tag) { top.emplace_back(layer, tag); };

    touch.tap(Vec2(300, 300));
    frames(10);
    ASSERT_EQ(outer->coreClicks.size(), 1u);
    EXPECT_EQ(outer->coreClicks[0], std::make_pair(middle, 3));
    ASSERT_EQ(top.size(), 1u);
    // Without the cast make_pair would deduce a RecordingLayer pointer, and the two pairs would
    // differ in type.
    EXPECT_EQ(top[0], std::make_pair(static_cast<QCoreLayer*>(outer), 3));
}

TEST_F(QCoreLayerTest, PlainButtonHandlerCallsTheHooks) {
    QCoreLayer* screen = open("clicks.ccbi");
    std::vector<std::string> calls;
    screen->_onButtonWithLayer = [&](QCoreLayer* layer, Ref*, Ev event) {
        calls.push_back(layer == screen && event == Ev::TOUCH_UP_INSIDE ? "layer" : "wrong");
    };
    screen->_onButton = [&](Ref* sender, Ev) {
        calls.push_back(sender == screen->_memberNodes["btnPlain"] ? "button" : "wrong");
    };
    screen->_onButtonTag = [&](int tag) { calls.push_back("tag " + std::to_string(tag)); };
    touch.tap(Vec2(400, 100));
    EXPECT_EQ(calls, (std::vector<std::string>{"layer", "button", "tag 6"}));
}

TEST_F(QCoreLayerTest, MemberSetters) {
    QCoreLayer* screen = open("clicks.ccbi");
    screen->setPzLableStr("spIcon", "x");  // a sprite: nothing
    screen->setPzLableStr("nothing", "x");
    screen->setPzLableStr("lbText", "changed");
    EXPECT_EQ(screen->getMember<Label>("lbText")->getString(), "changed");
    EXPECT_EQ(screen->getSprite("lbText"), nullptr);
    ASSERT_NE(screen->getSprite("spIcon"), nullptr);
    screen->setPzNodeVisible("spIcon", false);
    EXPECT_FALSE(screen->getSprite("spIcon")->isVisible());
    screen->setPzSpriteFrame("spIcon", "debug_button.png");
    EXPECT_EQ(screen->getSprite("spIcon")->getContentSize(), Size(2, 2));
    EXPECT_EQ(screen->getMember<Node>("never bound"), nullptr);
}

TEST_F(QCoreLayerTest, BlockingTimelineSwallowsInsideUntilItCompletes) {
    QCoreLayer* screen = open("clicks.ccbi");
    // Swallowing stops at the screen's bounds, so they are set to 300 by 300: the tap at (100,
    // 100) falls inside and is kept from the scene, the one at (500, 900) passes through to it.
    screen->setContentSize(Size(300, 300));
    int* below = countTouchesBelow();
    frames(1);
    bool touchesOnAtCallback = false;
    int calls = 0;
    screen->playAnimation(
        "long",
        [&] {
            ++calls;
            // Read inside the callback to pin the order: the block is lifted first, so the
            // callback already finds the screen open to touches.
            touchesOnAtCallback = screen->_inputEnabled && !screen->getChildByTag(kUserDisableTag);
        },
        true);
    EXPECT_FALSE(screen->_inputEnabled);
    touch.tap(Vec2(100, 100));
    EXPECT_EQ(running(screen), "long");  // the button did not get the press
    EXPECT_EQ(*below, 0);
    touch.tap(Vec2(500, 900));
    EXPECT_EQ(*below, 1);
    frames(60);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(touchesOnAtCallback);
    touch.begin(Vec2(100, 100));
    EXPECT_EQ(running(screen), "down");
    touch.end(Vec2(100, 100));
}

// Callback and blocking flag are replaced together, so the second call with false also undoes the
// first call's block. PzCoreLayer does the reverse and keeps the first callback.
TEST_F(QCoreLayerTest, OnlyTheLastCallbackOfANameRuns) {
    QCoreLayer* screen = open("clicks.ccbi");
    std::vector<int> calls;
    screen->playAnimation(
        "short", [&] { calls.push_back(1); }, true);
    screen->playAnimation(
        "short", [&] { calls.push_back(2); }, false);
    frames(30);
    EXPECT_EQ(calls, std::vector<int>{2});
    EXPECT_TRUE(screen->_inputEnabled);  // the dropped registration no longer blocks
    EXPECT_EQ(screen->getChildByTag(kUserDisableTag), nullptr);
}

// An interruption treats block and callback differently: the block ends within two frames, while
// the callback waits until "long" completes in a later run, even one started directly on the
// animation manager.
TEST_F(QCoreLayerTest, InterruptedBlockingTimelineGivesTheTouchesBack) {
    QCoreLayer* screen = open("clicks.ccbi");
    int calls = 0;
    screen->playAnimation(
        "long", [&] { ++calls; }, true);
    frames(5);
    screen->_animationManager->runAnimationsForSequenceNamed("short");  // as a button's timeline would
    frames(2);
    EXPECT_TRUE(screen->_inputEnabled);
    EXPECT_EQ(screen->getChildByTag(kUserDisableTag), nullptr);
    frames(60);
    EXPECT_EQ(calls, 0);
    // The callback stays registered for a later completion of that name.
    screen->_animationManager->runAnimationsForSequenceNamed("long");
    frames(60);
    EXPECT_EQ(calls, 1);

    // Blocking another screen's timeline: interrupted there, this screen gets its touches back.
    QCoreLayer* other = open("clicks.ccbi");
    // The block falls on the waiting screen and not on the one whose timeline plays, so an
    // interruption over there has to be noticed here.
    screen->playAnimationOther(other, "long", nullptr, true);
    EXPECT_FALSE(screen->_inputEnabled);
    other->_animationManager->runAnimationsForSequenceNamed("short");
    frames(2);
    EXPECT_TRUE(screen->_inputEnabled);
}

// "out" interrupts "long" while both block, so ending the old block must not touch the new one, or
// "out" would play on with the touches open.
TEST_F(QCoreLayerTest, InterruptingWithABlockingTimelineKeepsTheNewBlock) {
    QCoreLayer* screen = open("clicks.ccbi");
    screen->playAnimation("long", nullptr, true);
    screen->playAnimation("out", nullptr, true);
    frames(5);
    EXPECT_FALSE(screen->_inputEnabled);
    frames(40);
    EXPECT_TRUE(screen->_inputEnabled);
}

// The finished entry must not be cleared after its callback has run, since that would remove the
// registration the callback has just made under the same name.
TEST_F(QCoreLayerTest, CallbackRegisteredDuringItsOwnCompletionSurvives) {
    QCoreLayer* screen = open("clicks.ccbi");
    int first = 0, second = 0;
    screen->playAnimation(
        "short",
        [&] {
            ++first;
            screen->playAnimation(
                "short", [&] { ++second; }, true);
        },
        false);
    frames(20);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(screen->_inputEnabled);
    frames(20);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(screen->_inputEnabled);
}

TEST_F(QCoreLayerTest, TimelinesThatCannotRun) {
    QCoreLayer* screen = open("clicks.ccbi");
    int calls = 0;
    screen->playAnimation(
        "missing", [&] { ++calls; }, true);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(screen->_inputEnabled);

    // Unlike the missing name on a loaded screen, where the callback runs at once, a screen made
    // without a file does not call back at all. Neither leaves the touches off.
    QCoreLayer* bare = QCoreLayer::create();
    scene->addChild(bare);
    bare->playAnimation(
        "up", [&] { ++calls; }, true);
    frames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(bare->_inputEnabled);
}

TEST_F(QCoreLayerTest, ClickReportIsDroppedWhenTheScreenLeaves) {
    QCoreLayer* screen = open("clicks.ccbi");
    int clicks = 0;
    screen->_onCoreClick = [&](QCoreLayer*, int) { ++clicks; };
    // Held past its removal, so that a count of 0 shows the report was cancelled when the screen
    // left and not just lost with a deleted object.
    screen->retain();
    touch.tap(Vec2(100, 100));
    screen->removeFromParent();
    frames(20);
    EXPECT_EQ(clicks, 0);
    screen->release();
}

TEST_F(QCoreLayerTest, WaitingOnAnotherScreenEndsWithEitherScreen) {
    // The other screen goes first: its timeline will never complete, so the block ends with it.
    QCoreLayer* screen = open("clicks.ccbi");
    QCoreLayer* other = open("clicks.ccbi");
    int calls = 0;
    screen->playAnimationOther(
        other, "long", [&] { ++calls; }, true);
    frames(2);
    other->removeFromParent();
    frames(1);
    EXPECT_TRUE(screen->_inputEnabled);
    EXPECT_EQ(screen->getChildByTag(kUserDisableTag), nullptr);
    EXPECT_EQ(calls, 0);

    // The waiting screen goes first: the other's completion no longer reaches it.
    other = open("clicks.ccbi");
    screen->playAnimationOther(
        other, "long", [&] { ++calls; }, true);
    frames(2);
    // Only the scene held the screen, so the test does not use it after this line; the other
    // timeline must run to its end without calling back.
    screen->removeFromParent();
    frames(80);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(running(other), "");
}

}  // namespace
