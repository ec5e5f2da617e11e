/*
 * Feeds control events by hand to the three forms of click and to press, then steps time in 0.01 s
 * frames and looks at what the screen did. What is compared is mainly the callback count, the
 * running timeline, the input block and the number of playing sounds. Before each test the fixture
 * opens a screen from clicks.ccbi and writes a sound file. The timelines are "down" for a press
 * and "long" (0.5 s) or "short" (0.15 s) for a release.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "engine/platform/UserDefault.h"
#include "ScreenLayers.h"
#include "engine/2d/Label.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Scale9Sprite.h"
#include "foundation/KolvButton.h"
#include "foundation/NodeHelpers.h"
#include "foundation/PzCoreAudio.h"

using namespace engine;
using engine::extension::Control;
using engine::extension::ControlButton;
using Ev = engine::extension::Control::EventType;

namespace {

class KolvButtonTest : public screen_test::ScreenFixture {
protected:
    // Stored sound settings are deleted before the audio core starts, so it begins without values
    // left by an earlier run. The loaders are registered before the .ccbi file is opened.
    void SetUp() override {
        ScreenFixture::SetUp();
        screen_test::registerScreenLoaders();
        engine::UserDefault::getInstance()->deleteValueForKey("KEY_SOUND");
        engine::UserDefault::getInstance()->deleteValueForKey("SOUND_V");
        PzCoreAudio::instance()->initCoreAudio();
        sound = writeFile("btn.wav", 64);
        screen = createQcoreLayerFromCCb("clicks.ccbi", json11::Json::object{});
        scene->addChild(screen);
        frames(1);
    }
    std::string running() { return screen->_animationManager->getRunningSequenceName(); }
    // Needs both signs of the block: input switched off and the tagged child present. A false
    // result means that at least one is gone, not necessarily both.
    bool blocked() { return !screen->_inputEnabled && screen->getChildByTag(kUserDisableTag); }

    // Frames until the callback count reaches `calls` (at most 200); the frames taken.
    int framesUntil(const int& count, int calls) {
        // `count` is a reference, so increments made by a callback inside frames() end the loop.
        // Returns 0 if the count was reached beforehand and 200 (2 s) when the limit runs out.
        int n = 0;
        while (count < calls && n < 200) {
            frames(1);
            ++n;
        }
        return n;
    }

    QCoreLayer* screen = nullptr;
    std::string sound;
};

using Release = std::function<void(QCoreLayer*, const std::function<void()>&, const std::string&, Ev)>;

TEST_F(KolvButtonTest, ClickIsDeliveredAfterTheReleaseTimeline) {
    // Each lambda adapts one argument order of click to the common Release signature, so one loop
    // can run every case through the same steps.
    const Release form1 = [this](QCoreLayer* s, const std::function<void()>& cb, const std::string& release,
                                 Ev e) { kolv::button::click(e, cb, s, "down", release, sound); };
    const Release form2 = [this](QCoreLayer* s, const std::function<void()>& cb, const std::string& release,
                                 Ev e) {
        kolv::button::click(s, e, cb, "clickKey", nullptr, "down", release, nullptr, nullptr, sound);
    };
    const Release form3 = [this](QCoreLayer* s, const std::function<void()>& cb, const std::string& release,
                                 Ev e) { kolv::button::click(cb, s, e, "clickKey", "down", release, sound); };
    struct Case {
        const char* name;
        Release form;
        const char* release;
        int frames;  // of 0.01 s
    };
    // Form 1 calls back about 0.1 s before the 0.5 s timeline ends (40 frames), and after 0.1 s
    // (10 frames) with a 0.15 s or unknown timeline. Forms 2 and 3 wait for the whole timeline, 50
    // frames, or a single frame when the name is unknown.
    const Case cases[] = {
        {"form 1, 0.5 s", form1, "long", 40},   {"form 1, 0.15 s", form1, "short", 10},
        {"form 1, missing", form1, "none", 10}, {"form 2, 0.5 s", form2, "long", 50},
        {"form 2, missing", form2, "none", 1},  {"form 3, 0.5 s", form3, "long", 50},
        {"form 3, missing", form3, "none", 1},
    };
    for (const Case& c : cases) {
        AudioEngine::stopAll();
        int calls = 0;
        c.form(
            screen, [&] { ++calls; }, c.release, Ev::TOUCH_DOWN);
        EXPECT_EQ(running(), "down") << c.name;
        // Taken after the press, so a sound started by the press is in the baseline and `playing +
        // 1` counts just the one from the release.
        const int playing = AudioEngine::getPlayingAudioCount();
        c.form(
            screen, [&] { ++calls; }, c.release, Ev::TOUCH_UP_INSIDE);
        EXPECT_TRUE(blocked()) << c.name;
        EXPECT_EQ(calls, 0) << c.name;
        EXPECT_NEAR(framesUntil(calls, 1), c.frames, 1) << c.name;
        EXPECT_EQ(calls, 1) << c.name;
        EXPECT_FALSE(blocked()) << c.name;
        EXPECT_EQ(AudioEngine::getPlayingAudioCount(), playing + 1) << c.name;
        frames(60);
        EXPECT_EQ(calls, 1) << c.name;
    }
}

// With an empty release name the callback runs inside click itself: no frame is stepped before the
// checks, input stays on and no sound plays.
TEST_F(KolvButtonTest, EmptyReleaseTimelineCallsAtOnceWithoutSound) {
    for (int form = 1; form <= 3; ++form) {
        int calls = 0;
        auto cb = [&] { ++calls; };
        if (form == 1) kolv::button::click(Ev::TOUCH_UP_INSIDE, cb, screen, "down", "", sound);
        if (form == 2)
            kolv::button::click(screen, Ev::TOUCH_UP_INSIDE, cb, "k", nullptr, "", "", nullptr, nullptr,
                                sound);
        if (form == 3) kolv::button::click(cb, screen, Ev::TOUCH_UP_INSIDE, "k", "", "", sound);
        EXPECT_EQ(calls, 1) << form;
        EXPECT_TRUE(screen->_inputEnabled) << form;
        EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0) << form;
    }
}

TEST_F(KolvButtonTest, SecondReleaseWhileAClickIsPending) {
    // Form 1 within one second: the timeline runs again, one delivery.
    int calls = 0;
    auto cb = [&] { ++calls; };
    kolv::button::click(Ev::TOUCH_UP_INSIDE, cb, screen, "down", "long", sound);
    frames(20);
    kolv::button::click(Ev::TOUCH_UP_INSIDE, cb, screen, "down", "long", sound);
    EXPECT_EQ(running(), "long");
    frames(100);
    EXPECT_EQ(calls, 1);

    // Form 2 under the same key: nothing more.
    calls = 0;
    kolv::button::click(screen, Ev::TOUCH_UP_INSIDE, cb, "k", nullptr, "down", "long", nullptr, nullptr,
                        sound);
    frames(20);
    kolv::button::click(screen, Ev::TOUCH_UP_INSIDE, cb, "k", nullptr, "down", "long", nullptr, nullptr,
                        sound);
    EXPECT_TRUE(blocked());
    // 20 of the 50 frames have passed, so 30 remain. Had the second release restarted the wait,
    // this would be 50.
    EXPECT_NEAR(framesUntil(calls, 1), 30, 1);  // the rest of the first timeline
    frames(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(KolvButtonTest, DragsAndOtherEndings) {
    int calls = 0, cancels = 0, outside = 0;
    auto form2 = [&](Ev e) {
        kolv::button::click(
            screen, e, [&] { ++calls; }, "k", nullptr, "down", "short", [&] { ++cancels; },
            [&] { ++outside; }, sound);
    };
    // Timelines follow the finger: going down or dragging back in plays "down", dragging out plays
    // the release timeline without a delivery.
    form2(Ev::TOUCH_DOWN);
    EXPECT_EQ(running(), "down");
    form2(Ev::DRAG_EXIT);
    EXPECT_EQ(running(), "short");
    form2(Ev::DRAG_ENTER);
    EXPECT_EQ(running(), "down");
    form2(Ev::TOUCH_UP_OUTSIDE);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(cancels, 0);
    form2(Ev::TOUCH_CANCEL);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(outside, 1);
    form2(Ev::DRAG_INSIDE);
    form2(Ev::VALUE_CHANGED);
    frames(30);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(screen->_inputEnabled);

    // Forms 1 and 3 ignore the other endings.
    kolv::button::click(
        Ev::TOUCH_UP_OUTSIDE, [&] { ++calls; }, screen, "down", "short", sound);
    kolv::button::click([&] { ++calls; }, screen, Ev::TOUCH_CANCEL, "k", "down", "short", sound);
    frames(30);
    EXPECT_EQ(calls, 0);
}

TEST_F(KolvButtonTest, PressRepeatsWhileHeld) {
    auto* button = screen->getMember<ControlButton>("btnA");
    ASSERT_NE(button, nullptr);
    int calls = 0;
    auto press = [&](Ev e) {
        kolv::button::press(
            button, e, [&] { ++calls; }, 0.1f, 0.5f, "ignored");
    };

    // 0.3 s is below the 0.5 s wait before repeats begin, so the release itself makes the one
    // call.
    press(Ev::TOUCH_DOWN);  // a tap
    frames(30);
    EXPECT_EQ(calls, 0);
    press(Ev::TOUCH_UP_INSIDE);
    EXPECT_EQ(calls, 1);
    frames(100);
    EXPECT_EQ(calls, 1);

    calls = 0;
    press(Ev::TOUCH_DOWN);  // a 2 s hold
    // The first repeat comes one interval after the wait: 0.5 + 0.1 = 0.6 s. Frame 55 is before
    // it, frame 62 after.
    frames(55);
    EXPECT_EQ(calls, 0);
    frames(7);
    EXPECT_EQ(calls, 1);  // about 0.6 s after the press
    frames(138);
    // 200 frames are 2 s in all; repeats at 0.6, 0.7 and so on up to 2.0 s make 15.
    EXPECT_NEAR(calls, 15, 1);
    const int held = calls;
    press(Ev::TOUCH_UP_INSIDE);
    EXPECT_EQ(calls, held);
    frames(50);
    EXPECT_EQ(calls, held);

    // Lifted outside: the repeats go on until a later release inside.
    calls = 0;
    press(Ev::TOUCH_DOWN);
    frames(70);
    press(Ev::DRAG_EXIT);
    press(Ev::TOUCH_UP_OUTSIDE);
    frames(50);
    const int goingOn = calls;
    EXPECT_GT(goingOn, 3);
    // `goingOn` was read before this tap, so the equality below shows that the tap ends the
    // repeats and adds no call of its own.
    press(Ev::TOUCH_DOWN);
    press(Ev::TOUCH_UP_INSIDE);
    frames(50);
    EXPECT_EQ(calls, goingOn);

    kolv::button::press(
        screen, Ev::TOUCH_UP_INSIDE, [&] { ++calls; }, 0.1f, 0.5f, "");  // not a button
    EXPECT_EQ(calls, goingOn);
}

TEST_F(KolvButtonTest, DebugButtonLooksTheSameInEveryState) {
    // 511 has the nine lowest bits set (2^9 - 1). The second call checks that the value stays the
    // same when asked for again.
    EXPECT_EQ(kolv::button::getAllControlEvent(), 511);
    EXPECT_EQ(kolv::button::getAllControlEvent(), 511);
    ControlButton* button = kolv::button::createDebugButton("X", 30);
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->getTitleLabel()->getSystemFontSize(), 30);
    for (auto state : {Control::State::NORMAL, Control::State::HIGH_LIGHTED, Control::State::DISABLED,
                       Control::State::SELECTED}) {
        EXPECT_EQ(button->getTitleForState(state), "X");
        ui::Scale9Sprite* background = button->getBackgroundSpriteForState(state);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getOriginalSize(), Size(2, 2));
    }
    kolv::button::unifyTitle(button, "Y");
    EXPECT_EQ(button->getTitleForState(Control::State::SELECTED), "Y");
}

}  // namespace
