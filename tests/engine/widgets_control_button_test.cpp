/*
 * Drives a ControlButton with simulated touches and checks the events it sends, when it lets
 * touches through, how it zooms, and how its look and size are chosen. The fixture puts one button
 * of 100 x 60 in the scene, with a recorder registered for all events and a second touch listener
 * behind it. A touch the button claims shows up in the recorder's list; one it ignores shows up in
 * the count of the listener behind. Lists and counts grow through a test, so they are cleared
 * before each part that checks them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Label.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"
#include "widgets_support.h"

using engine::Color3B;
using engine::EventListenerTouchOneByOne;
using engine::Rect;
using engine::Ref;
using engine::Size;
using engine::SpriteFrame;
using engine::Vec2;
using engine::extension::Control;
using engine::extension::ControlButton;

namespace {

using Event = Control::EventType;

// Records the events it is sent, as their bit values.
class Recorder : public Ref {
public:
    void onEvent(Ref* sender, Control::EventType event) {
        senders.push_back(sender);
        events.push_back(static_cast<int>(event));
    }
    // A second action on the same class, with its own list, so that a test can tell which of two
    // actions on one target was called.
    void other(Ref*, Control::EventType event) { others.push_back(static_cast<int>(event)); }
    std::vector<Ref*> senders;
    std::vector<int> events;
    std::vector<int> others;
};

class ControlButtonTest : public widgets_test::WidgetsTest {
protected:
    void SetUp() override {
        // The base class comes first, because the scene and the touch helper used below belong to
        // it.
        WidgetsTest::SetUp();
        button = ControlButton::create();
        button->setPreferredSize(Size(100, 60));
        button->setPosition(Vec2(320, 500));  // covers (270..370, 470..530)
        scene->addChild(button, 1);
        button->addTargetWithActionForControlEvents(&recorder, cccontrol_selector(Recorder::onEvent),
                                                    static_cast<Event>(Control::ALL_EVENTS));

        // A full-screen listener behind the button: it hears the touches the button lets through.
        behind = EventListenerTouchOneByOne::create();
        // Only begins are counted: 0 means the button claimed the touch, 1 means it got past.
        // Returning true makes this listener take the touch when it does arrive.
        behind->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++behindBegan;
            return true;
        };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(behind, 10);
    }

    ControlButton* button = nullptr;
    Recorder recorder;
    EventListenerTouchOneByOne* behind = nullptr;
    int behindBegan = 0;
};

// With the button covering x 270..370 and y 470..530, the first two points are inside. The others
// lie to the right of it, at x 500 and 520, so a move between those two stays outside all the way.
const Vec2 kInside(320, 500);
const Vec2 kInside2(340, 510);
const Vec2 kOutside(500, 500);
const Vec2 kOutside2(520, 700);

struct Step {
    enum Kind { BEGIN, MOVE, END, CANCEL } kind;
    Vec2 at;
};

struct Script {
    const char* name;
    std::vector<Step> steps;
    // Expected bit values in the order sent. The scripts give their meaning: 1 down, 2 move
    // inside, 4 move outside, 8 coming back in, 16 leaving, 32 up inside, 64 up outside, 128
    // cancel.
    std::vector<int> events;
    bool claimed;  // the touch stays with the button (the listener behind never hears it)
};

// In "drag out and back in", the begin sends 1, the move to (500, 500) sends 16 for leaving, the
// move to (520, 700) is still outside and sends 4, the move to (340, 510) sends 8 for coming back,
// and the release sends 32. A release does not make up for a missing move: going straight from
// inside to an end outside gives 1 and 64, with no 16 between. A touch that begins outside is not
// picked up when it later moves in.
TEST_F(ControlButtonTest, EventMasksFollowTheTouchScript) {
    const std::vector<Script> scripts = {
        {"tap", {{Step::BEGIN, kInside}, {Step::END, kInside}}, {1, 32}, true},
        {"drag inside",
         {{Step::BEGIN, kInside}, {Step::MOVE, kInside2}, {Step::END, kInside2}},
         {1, 2, 32},
         true},
        {"drag out and back in",
         {{Step::BEGIN, kInside},
          {Step::MOVE, kOutside},
          {Step::MOVE, kOutside2},
          {Step::MOVE, kInside2},
          {Step::END, kInside}},
         {1, 16, 4, 8, 32},
         true},
        {"up outside",
         {{Step::BEGIN, kInside}, {Step::MOVE, kOutside}, {Step::END, kOutside}},
         {1, 16, 64},
         true},
        {"released outside without a move", {{Step::BEGIN, kInside}, {Step::END, kOutside}}, {1, 64}, true},
        {"cancel", {{Step::BEGIN, kInside}, {Step::CANCEL, kInside}}, {1, 128}, true},
        {"begins outside", {{Step::BEGIN, kOutside}, {Step::MOVE, kInside}, {Step::END, kInside}}, {}, false},
    };
    // All scripts share one button, so each must finish with an end or a cancel. The highlighted
    // and pushed checks make sure nothing of a press is left over for the next script.
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        recorder.events.clear();
        behindBegan = 0;
        for (const Step& step : script.steps) {
            switch (step.kind) {
                case Step::BEGIN:
                    touch.begin(step.at);
                    break;
                case Step::MOVE:
                    touch.move(step.at);
                    break;
                case Step::END:
                    touch.end(step.at);
                    break;
                case Step::CANCEL:
                    touch.cancel(step.at);
                    break;
            }
        }
        EXPECT_EQ(recorder.events, script.events);
        EXPECT_EQ(behindBegan, script.claimed ? 0 : 1);
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_FALSE(button->isPushed());
    }
    // The senders are not cleared between scripts, so the first entry comes from the "tap" script.
    // The ASSERT guards front(), which must not be called on an empty vector.
    ASSERT_FALSE(recorder.senders.empty());
    EXPECT_EQ(recorder.senders.front(), button);
}

TEST_F(ControlButtonTest, HiddenOrDisabledButtonsLetTouchesThrough) {
    struct Case {
        const char* name;
        bool enabled, visible, parentVisible;
    };
    const Case cases[] = {
        {"disabled", false, true, true},
        {"hidden", true, false, true},
        {"hidden parent", true, true, false},
    };
    // Each case turns off one flag, and all three are put back at the end so that the next case
    // differs from a working button in that flag alone. For "hidden parent" the button itself
    // stays visible and enabled, so the check has to look further up the tree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.events.clear();
        behindBegan = 0;
        button->setEnabled(c.enabled);
        button->setVisible(c.visible);
        scene->setVisible(c.parentVisible);
        touch.tap(kInside);
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_EQ(behindBegan, 1);
        button->setEnabled(true);
        button->setVisible(true);
        scene->setVisible(true);
    }
}

// The press has already sent 1 when the button is disabled. Nothing follows it: no cancel (128) at
// that moment, and no 2 or 32 from the later move and release.
TEST_F(ControlButtonTest, DisablingDuringAPressEndsItSilently) {
    touch.begin(kInside);
    button->setEnabled(false);
    EXPECT_FALSE(button->isHighlighted());
    touch.move(kInside2);
    touch.end(kInside2);
    EXPECT_EQ(recorder.events, std::vector<int>({1}));
    EXPECT_EQ(button->getState(), Control::State::DISABLED);
}

TEST_F(ControlButtonTest, TargetsAreRegisteredPerEventMask) {
    Recorder second;
    button->addTargetWithActionForControlEvents(&second, cccontrol_selector(Recorder::onEvent),
                                                Event::TOUCH_DOWN | Event::TOUCH_UP_INSIDE);
    // Registering the same pair again adds nothing.
    button->addTargetWithActionForControlEvents(&second, cccontrol_selector(Recorder::onEvent),
                                                Event::TOUCH_DOWN);
    button->addTargetWithActionForControlEvents(&second, cccontrol_selector(Recorder::other),
                                                Event::TOUCH_DOWN);
    // The press calls onEvent once, despite the double registration, and other once. The move is a
    // 2, for which neither is registered. The release reaches only onEvent, through the mask of
    // the first call, so the lists are {1, 32} and {1}.
    touch.begin(kInside);
    touch.move(kInside2);
    touch.end(kInside2);
    EXPECT_EQ(second.events, std::vector<int>({1, 32}));
    EXPECT_EQ(second.others, std::vector<int>({1}));

    // A null action removes every action of the target for those events.
    button->removeTargetWithActionForControlEvents(&second, nullptr, Event::TOUCH_DOWN);
    second.events.clear();
    second.others.clear();
    touch.tap(kInside);
    EXPECT_EQ(second.events, std::vector<int>({32}));
    EXPECT_TRUE(second.others.empty());

    // Removing one action keeps the other targets.
    button->removeTargetWithActionForControlEvents(&second, cccontrol_selector(Recorder::onEvent),
                                                   Event::TOUCH_UP_INSIDE);
    second.events.clear();
    // The main recorder has been collecting since the start of the test, so it is emptied here to
    // see this one tap alone.
    recorder.events.clear();
    touch.tap(kInside);
    EXPECT_TRUE(second.events.empty());
    EXPECT_EQ(recorder.events, std::vector<int>({1, 32}));

    // A null target and action clears the events given.
    button->removeTargetWithActionForControlEvents(nullptr, nullptr, static_cast<Event>(Control::ALL_EVENTS));
    recorder.events.clear();
    touch.tap(kInside);
    EXPECT_TRUE(recorder.events.empty());
}

// A handler that removes its button from the tree while the button is sending.
class Remover : public Ref {
public:
    void onUp(Ref* sender, Control::EventType) {
        // The cast relies on the button passing itself as sender. Once removed from its parent,
        // the scene no longer holds the button, so it has to survive until its own sending has
        // finished.
        static_cast<ControlButton*>(sender)->removeFromParent();
        ++calls;
    }
    int calls = 0;
};

TEST_F(ControlButtonTest, AHandlerMayRemoveTheButton) {
    Remover remover;
    button->addTargetWithActionForControlEvents(&remover, cccontrol_selector(Remover::onUp),
                                                Event::TOUCH_UP_INSIDE);
    touch.tap(kInside);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(recorder.events, std::vector<int>({1, 32}));
    // Running two more frames shows that the scene still works without the button. The fixture's
    // pointer is not used after the tap, since the button may be gone.
    frames(2);
}

TEST_F(ControlButtonTest, ZoomsWhileHighlighted) {
    // A starting scale other than 1 shows that the zoom multiplies the button's own scale: 2 x 1.1
    // = 2.2, and back to 2 on release. At 2.2 the button reaches x 430, so kOutside at x 500 is
    // still outside.
    button->setScale(2.f);
    touch.begin(kInside);
    EXPECT_TRUE(button->isHighlighted());
    // The scale changes over several frames; ten are enough for it to arrive at its target.
    frames(10);
    EXPECT_NEAR(button->getScale(), 2.2f, 1e-4);
    touch.move(kOutside);  // dragging out unhighlights
    frames(10);
    EXPECT_NEAR(button->getScale(), 2.f, 1e-4);
    touch.move(kInside);
    frames(10);
    EXPECT_NEAR(button->getScale(), 2.2f, 1e-4);
    touch.end(kInside);
    frames(10);
    EXPECT_NEAR(button->getScale(), 2.f, 1e-4);

    // With the zoom off the scale must not move at all, hence the tighter comparison after the
    // same ten frames.
    button->setZoomOnTouchDown(false);
    touch.begin(kInside);
    frames(10);
    EXPECT_FLOAT_EQ(button->getScale(), 2.f);
    touch.end(kInside);
}

TEST_F(ControlButtonTest, TitleAndBackgroundFollowTheState) {
    // One picture of 40 x 20 holds both looks side by side, so the two frames share a file and
    // differ only in their rectangle.
    const std::string sheet = picture("button.png", 40, 20);
    SpriteFrame* normal = SpriteFrame::create(sheet, Rect(0, 0, 20, 20));
    SpriteFrame* pressed = SpriteFrame::create(sheet, Rect(20, 0, 20, 20));
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(pressed, nullptr);

    button->setTitleForState("Play", Control::State::NORMAL);
    button->setTitleForState("Go!", Control::State::HIGH_LIGHTED);
    button->setTitleColorForState(Color3B::RED, Control::State::HIGH_LIGHTED);
    // The font size is set for the normal state alone, yet check expects 30 in every state, so the
    // other states must fall back to it. No normal colour is set, and white is expected there.
    button->setTitleTTFSizeForState(30, Control::State::NORMAL);
    button->setBackgroundSpriteFrameForState(normal, Control::State::NORMAL);
    button->setBackgroundSpriteFrameForState(pressed, Control::State::HIGH_LIGHTED);

    struct Expect {
        Control::State state;
        const char* title;
        Color3B color;
        SpriteFrame* frame;
    };
    // An ASSERT inside this lambda leaves only the lambda, so the test goes on to the next state.
    // Frames are compared as pointers, because both have the same size. The expected position (50,
    // 30) is half of 100 x 60.
    auto check = [&](const Expect& e) {
        EXPECT_EQ(button->getState(), e.state);
        EXPECT_EQ(button->getTitleLabel()->getString(), e.title);
        EXPECT_EQ(button->getTitleLabel()->getColor(), e.color);
        EXPECT_FLOAT_EQ(button->getTitleLabel()->getSystemFontSize(), 30.f);
        ASSERT_NE(button->getBackgroundSprite(), nullptr);
        EXPECT_EQ(button->getBackgroundSprite()->getSpriteFrame(), e.frame);
        EXPECT_TRUE(button->getBackgroundSprite()->isVisible());
        // The background is stretched to the preferred size and centred in the button.
        EXPECT_EQ(button->getBackgroundSprite()->getContentSize(), Size(100, 60));
        EXPECT_EQ(button->getBackgroundSprite()->getPosition(), Vec2(50, 30));
    };
    check({Control::State::NORMAL, "Play", Color3B::WHITE, normal});
    touch.begin(kInside);
    check({Control::State::HIGH_LIGHTED, "Go!", Color3B::RED, pressed});
    touch.end(kInside);
    // Disabled has nothing of its own: the normal state's look.
    button->setEnabled(false);
    check({Control::State::DISABLED, "Play", Color3B::WHITE, normal});
    EXPECT_EQ(button->getContentSize(), Size(100, 60));
    EXPECT_EQ(button->getTitleLabel()->getPosition(), Vec2(50, 30));
}

TEST_F(ControlButtonTest, WithoutPreferredSizeItFitsTitleAndBackground) {
    ControlButton* b = ControlButton::create("Hi", "Arial", 20);  // "Hi": 20 x 20 in the system font
    ASSERT_NE(b, nullptr);
    // The title's 20 x 20 plus a margin of 48 in width and 24 in height gives 68 x 44.
    EXPECT_EQ(b->getContentSize(), Size(20 + 48, 20 + 24));
    SpriteFrame* big = SpriteFrame::create(picture("big.png", 120, 30), Rect(0, 0, 120, 30));
    b->setBackgroundSpriteFrameForState(big, Control::State::NORMAL);
    // Each axis takes the larger of the two needs: max(68, 120) = 120 in width and max(44, 30) =
    // 44 in height.
    EXPECT_EQ(b->getContentSize(), Size(120, 44));
    // A preferred size wins even when it is too small for the contents, and a zero size goes back
    // to fitting them.
    b->setPreferredSize(Size(10, 10));
    EXPECT_EQ(b->getContentSize(), Size(10, 10));
    b->setPreferredSize(Size::ZERO);
    EXPECT_EQ(b->getContentSize(), Size(120, 44));
}

}  // namespace
