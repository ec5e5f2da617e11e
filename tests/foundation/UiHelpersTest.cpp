/*
 * Checks the UI helpers on a running scene: counting and shrinking labels, progress bars and edit
 * boxes that take over from a placeholder, button pictures, and the action and timer helpers. Time
 * passes only through frames(), in steps of 0.01 s, so expected counts and positions follow from
 * the number of frames run. Pictures come from the game's asset folder instead of the screens
 * fixtures.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ScreenFixture.h"
#include "engine/platform/UserDefault.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/Label.h"
#include "engine/2d/ProgressTimer.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Scale9Sprite.h"
#include "foundation/PzCoreAudio.h"
#include "foundation/UiHelpers.h"

using namespace engine;

namespace {

class UiHelpers : public screen_test::ScreenFixture {
protected:
    std::string assetsDir() const override { return screen_test::hostAssetsDir(); }
};

TEST_F(UiHelpers, CountingShowsEveryStepAndEndsOnTheTarget) {
    struct Case {
        std::string start;
        int target;
        float duration;
        std::string prefix, suffix;
        bool dotted;
        size_t steps;
        std::string first, last;
    };
    // The count starts from the number found in the label's current text: "1,200 pts" is read as
    // 1200 despite its separator, and "none", which has no digits, starts at 0. The callback also
    // fires for the start value, so the first text shown equals it. The 18 steps in 0.3 s amount
    // to 60 a second.
    const Case cases[] = {
        {"x 120", 150, 0.3f, "x ", "", false, 18, "x 120", "x 150"},
        {"1,200 pts", 0, 1.f, "", " pts", true, 59, "1,200 pts", "0 pts"},
        {"none", 5, 0.3f, "", "", false, 18, "0", "5"},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithSystemFont(c.start, "Arial", 20);
        scene->addChild(label);
        std::vector<std::string> shown;
        labelNumPulseAction(label, c.target, c.duration, c.prefix, c.suffix, "", c.dotted, 0,
                            [&] { shown.push_back(label->getString()); });
        // 150 frames make 1.5 s, longer than the longest count of 1 s. The callback holds
        // references to locals of this iteration, so the count has to finish within it.
        frames(150);
        ASSERT_EQ(shown.size(), c.steps) << c.start;
        EXPECT_EQ(shown.front(), c.first);
        EXPECT_EQ(shown.back(), c.last);
    }
}

TEST_F(UiHelpers, CountingPlaysItsSoundEveryStepAndKeepsARunningCount) {
    const std::string sound = writeFile("tick.wav", 64);
    // Removed before initCoreAudio so that it starts without stored sound settings from an earlier
    // test.
    engine::UserDefault::getInstance()->deleteValueForKey("KEY_SOUND");
    engine::UserDefault::getInstance()->deleteValueForKey("SOUND_V");
    PzCoreAudio::instance()->initCoreAudio();
    Label* label = Label::createWithSystemFont("10", "Arial", 20);
    scene->addChild(label);
    int ticks = 0;
    labelNumPulseAction(label, 20, 0.3f, "", "", sound, false, 0.1f, [&] { ++ticks; });
    // Five frames are 0.05 s, half of the 0.1 s delay.
    frames(5);
    EXPECT_EQ(ticks, 0);  // still in its delay
    // A second count while the first runs keeps the first one's target.
    labelNumPulseAction(label, 99, 0.3f, "", "", sound, false, 0, nullptr);
    frames(100);
    // All 18 steps belong to the first count: the label ends on 20 and not on 99, and one sound
    // per step is still playing.
    EXPECT_EQ(ticks, 18);
    EXPECT_EQ(label->getString(), "20");
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 18);
}

TEST_F(UiHelpers, LabelsShrinkToTheirBoxOnly) {
    Label* label = Label::createWithSystemFont("", "Arial", 20);
    scene->addChild(label);
    // The label was created empty, so it needs its text before its natural size can be measured.
    label->setString("wide text");
    const Size natural = label->getContentSize();
    // A box twice the natural size leaves the scale at 1, so labels are never enlarged to fill it.
    setLabelAutoLayout(label, "wide text", Size(natural.width * 2, natural.height * 2));
    EXPECT_FLOAT_EQ(label->getScale(), 1.f);
    // Only the width is too small here: half the natural width gives a scale of 0.5, and the spare
    // height does not matter.
    setLabelAutoLayout(label, "wide text", Size(natural.width / 2, natural.height * 2));
    EXPECT_FLOAT_EQ(label->getScale(), 0.5f);
    // Width -1: the label's current displayed size is the box.
    setLabelAutoLayout(label, "wide text", Size(-1, 0));
    EXPECT_FLOAT_EQ(label->getScale(), 0.5f);
}

TEST_F(UiHelpers, ProgressBarsReplaceTheirPlaceholder) {
    Node* parent = Node::create();
    scene->addChild(parent);
    Sprite* placeholder = Sprite::create("btnMusic.png");
    placeholder->setPosition(40, 50);
    parent->addChild(placeholder);
    ProgressTimer* bar = createProgressBar(placeholder, true);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), parent);
    EXPECT_EQ(placeholder->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 1);
    EXPECT_EQ(bar->getPosition(), Vec2(40, 50));
    EXPECT_EQ(bar->getType(), ProgressTimer::Type::BAR);
    // With true as the second argument the bar changes along y only and keeps its full width.
    EXPECT_EQ(bar->getBarChangeRate(), Vec2(0, 1));
    bar->setPercentage(50);
    // A bar filled from the top would keep vertices at y = 2, so a maximum of 1 also shows that it
    // grows from the bottom.
    float top = 0;
    for (const auto& v : bar->getVertexData()) top = std::max(top, v.vertices.y);
    EXPECT_FLOAT_EQ(top, 1.f);  // lower half of a 2-point picture

    Sprite* ring = Sprite::create("btnMusic.png");
    parent->addChild(ring);
    EXPECT_EQ(createProgressRad(ring)->getType(), ProgressTimer::Type::RADIAL);
}

TEST_F(UiHelpers, EditBoxTakesThePlaceholdersPlace) {
    Node* parent = Node::create();
    scene->addChild(parent);
    Node* placeholder = Node::create();
    placeholder->setContentSize(Size(300, 60));
    placeholder->setAnchorPoint(Vec2(0.5f, 0.5f));
    placeholder->setPosition(200, 100);
    parent->addChild(placeholder);
    ui::EditBox* box = createEditBox(placeholder, "btnMusic.png", nullptr, "hello");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), parent);
    EXPECT_EQ(placeholder->getParent(), nullptr);
    EXPECT_EQ(box->getContentSize(), Size(300, 60));
    EXPECT_EQ(box->getPosition(), Vec2(200, 100));
    EXPECT_EQ(box->getText(), "hello");
    // The call passes neither size nor colour, so 28 and opaque black are what a caller gets by
    // default.
    EXPECT_FLOAT_EQ(box->getFontSize(), 28);
    EXPECT_EQ(box->getFontColor(), Color4B(0, 0, 0, 255));
}

TEST_F(UiHelpers, ButtonPictureForThreeStates) {
    auto* button = extension::ControlButton::create();
    setControlButtonImgName(button, "btnMusic.png");
    using State = extension::Control::State;
    for (State state : {State::NORMAL, State::HIGH_LIGHTED, State::DISABLED}) {
        ui::Scale9Sprite* background = button->getBackgroundSpriteForState(state);
        ASSERT_NE(background, nullptr);
        // The original size is that of the 2x2 picture, which shows that each state got the
        // picture itself.
        EXPECT_EQ(background->getOriginalSize(), Size(2, 2));
    }
}

TEST_F(UiHelpers, RunActionNewStopsTheOthers) {
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    // Half of the one-second move has run, so the action is still under way when runActionNew
    // replaces it.
    frames(50);
    const float x = node->getPositionX();
    runActionNew(node, MoveBy::create(1, Vec2(0, 100)));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1);
    // 1.2 s is enough for the new move to finish. Had the old one kept running, x would have moved
    // on from its saved value.
    frames(120);
    EXPECT_FLOAT_EQ(node->getPositionX(), x);
    EXPECT_NEAR(node->getPositionY(), 100, 0.01);
}

TEST_F(UiHelpers, SchedulerTimerOutlivesTheSceneAndKeepsItsFirstCallback) {
    std::vector<std::string> fired;
    scheduleOnce([&](float) { fired.push_back("first"); }, 0.2f, "once_key");
    frames(10);
    scheduleOnce([&](float) { fired.push_back("second"); }, 0.2f, "once_key");  // restarts the first
    Director::getInstance()->replaceScene(Scene::create());
    // 0.25 s have passed since the first call but only 0.15 s since the second. Nothing has fired,
    // so the second call restarted the 0.2 s wait. Ten more frames take it to 0.25 s, and the
    // callback that runs is still the first one.
    frames(15);
    EXPECT_TRUE(fired.empty());
    frames(10);
    EXPECT_EQ(fired, std::vector<std::string>{"first"});
}

}  // namespace
