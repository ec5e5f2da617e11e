/*
 * Wraps a sprite in a QuibButton inside a running scene, injects touches at world positions and
 * checks the order of the callbacks, the press feedback and the hit area. Callbacks append words
 * to one shared log string, so a whole gesture is compared as a single text. Table cases rebuild
 * the scene between rows, because creating a button moves the sprite to a new parent and changes
 * it for good. Configuration goes in before create(), while switches such as enabled are set on
 * the finished button.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/ActionInterval.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListenerTouch.h"
#include "engine/testing/TouchInjector.h"
#include "framework/QuibButton.h"
#include "scene_support.h"

using engine::Rect;
using engine::Sprite;
using engine::SpriteFrame;
using engine::Vec2;

namespace {

// A 40 x 40 sprite centred at (100, 100) in a holder node of the running scene.
class QuibButtonTest : public scene_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        touches = std::make_unique<engine::TouchInjector>();
        // The three frames lie side by side on one texture, at x = 0, 40 and 80, so a frame swap
        // changes the rectangle but not the texture.
        engine::Texture2D* texture = scene_test::makeTexture(128, 64);
        normal = scene_test::cacheFrame("btn_1.png", texture, Rect(0, 0, 40, 40));
        pressedFrame = scene_test::cacheFrame("btn_2.png", texture, Rect(40, 0, 40, 40));
        // 20 x 20 picture in a 40 x 40 untrimmed box.
        trimmed = scene_test::cacheFrame("trim.png", texture, Rect(80, 0, 20, 20), Vec2::ZERO,
                                         engine::Size(40, 40));
        holder = engine::Node::create();
        scene->addChild(holder);
        sprite = Sprite::createWithSpriteFrame(normal);
        sprite->setPosition(100, 100);
        sprite->setName("icon");
        // The order of 3 is there to show later which node keeps it, the sprite or the button.
        holder->addChild(sprite, 3);
    }

    // A fresh scene for the next case of a table (the first case uses the fixture's).
    void restart(bool first) {
        if (first) return;
        // Tearing down and setting up by hand replaces the scene, holder, sprite and frames, so
        // pointers taken in an earlier case must not be used afterwards. SetUp does not touch the
        // log, which is why it is cleared separately.
        TearDown();
        SetUp();
        log.clear();
    }

    // Config whose callbacks write to `log`.
    QuibButton::sQuibBtnCfg loggingConfig() {
        QuibButton::sQuibBtnCfg cfg;
        // Each word ends in a space, so the expected texts need one at the end too.
        cfg.onPress = [this](QuibButton*) { log += "press "; };
        cfg.onRelease = [this](QuibButton*) { log += "release "; };
        cfg.onClick = [this](QuibButton*) { log += "click "; };
        return cfg;
    }

    // Made after the scene runs: it gives the Director a GL view.
    std::unique_ptr<engine::TouchInjector> touches;
    SpriteFrame* normal = nullptr;
    SpriteFrame* pressedFrame = nullptr;
    SpriteFrame* trimmed = nullptr;
    engine::Node* holder = nullptr;
    Sprite* sprite = nullptr;
    std::string log;
};

TEST_F(QuibButtonTest, TakesTheSpritesPlace) {
    // Started before the button exists, to prove that changing the parent does not stop the
    // sprite's running actions.
    sprite->runAction(engine::RotateBy::create(1.f, 90.f));
    auto* label = engine::Label::createWithSystemFont("Go", "Arial", 12);
    sprite->addChild(label, 0, 10);
    QuibButton* button = QuibButton::create(sprite, QuibButton::sQuibBtnCfg());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParent(), holder);
    // The button takes over the parent and position but not the drawing order; that stays on the
    // sprite, which now sits at the button's origin.
    EXPECT_EQ(button->getLocalZOrder(), 0);
    EXPECT_EQ(button->getPosition(), Vec2(100, 100));
    EXPECT_EQ(sprite->getParent(), button);
    EXPECT_EQ(sprite->getPosition(), Vec2::ZERO);
    EXPECT_EQ(sprite->getLocalZOrder(), 3);
    EXPECT_EQ(sprite->getName(), "icon");
    EXPECT_EQ(button->getSp(), sprite);
    EXPECT_EQ(button->getLabel(), label);
    // The first frame gives the action no time, so three frames amount to 0.5 s, and 90 degrees
    // per second gives 45.
    frames(3, 0.25f);                                 // t = 0, 0.25, 0.5
    EXPECT_NEAR(sprite->getRotation(), 45.f, 0.01f);  // its actions kept running

    // The label found at set-up stays the one returned.
    sprite->removeChild(label, true);
    sprite->addChild(engine::Label::createWithSystemFont("Other", "Arial", 12), 0, 10);
    // Compares addresses and reads nothing through label, which has been removed from the sprite.
    // The replacement has the same tag, 10, yet is not picked up.
    EXPECT_EQ(button->getLabel(), label);

    Sprite* orphan = Sprite::createWithSpriteFrame(normal);
    // Without a parent there is no place for the button to take, so create() returns null.
    EXPECT_EQ(QuibButton::create(orphan, QuibButton::sQuibBtnCfg()), nullptr);
}

TEST_F(QuibButtonTest, TouchScripts) {
    // DISABLE is not a touch: it switches the button off between two touch steps.
    enum Op { BEGIN, MOVE, END, CANCEL, DISABLE };
    struct Step {
        Op op;
        Vec2 at;
    };
    struct Case {
        const char* what;
        // Runs before create(), on the logging config; null leaves the config as it is.
        std::function<void(QuibButton::sQuibBtnCfg&)> configure;
        // Runs on the created button, before the first touch; null skips it.
        std::function<void(QuibButton*)> prepare;
        std::vector<Step> script;
        std::string log;
        bool pressedAtEnd;
    };
    // The sprite covers 80 to 120 on both axes, so out misses it by far.
    const Vec2 in(100, 100), out(200, 200);
    // With cancelOnMove a shift of 10 still clicks and one of 11 does not. All the shifts stay
    // inside the sprite, whose edge is 20 from its centre, so distance alone cancels. Each move
    // beyond the limit logs another release, and the lift that follows logs nothing. Switching
    // enabled off matters at touch-down only: a press already begun still ends in a click.
    const std::vector<Case> cases = {
        {"press and release inside",
         nullptr,
         nullptr,
         {{BEGIN, in}, {END, in}},
         "press release click ",
         false},
        {"release outside",
         nullptr,
         nullptr,
         {{BEGIN, in}, {MOVE, out}, {END, out}},
         "press release ",
         false},
        {"down outside", nullptr, nullptr, {{BEGIN, out}, {END, in}}, "", false},
        {"cancelled", nullptr, nullptr, {{BEGIN, in}, {CANCEL, in}}, "press release ", false},
        {"disabled", nullptr, [](QuibButton* b) { b->enabled = false; }, {{BEGIN, in}, {END, in}}, "", false},
        {"hidden", nullptr, [](QuibButton* b) { b->setVisible(false); }, {{BEGIN, in}, {END, in}}, "", false},
        {"hidden ancestor",
         nullptr,
         [](QuibButton* b) { b->getParent()->setVisible(false); },
         {{BEGIN, in}, {END, in}},
         "",
         false},
        {"disabled during the press",
         nullptr,
         nullptr,
         {{BEGIN, in}, {DISABLE, in}, {END, in}},
         "press release click ",
         false},
        {"move within tolerance",
         [](QuibButton::sQuibBtnCfg& c) { c.cancelOnMove = true; },
         nullptr,
         {{BEGIN, in}, {MOVE, in + Vec2(10, 0)}, {END, in + Vec2(10, 0)}},
         "press release click ",
         false},
        {"move beyond tolerance",
         [](QuibButton::sQuibBtnCfg& c) { c.cancelOnMove = true; },
         nullptr,
         {{BEGIN, in},
          {MOVE, in + Vec2(11, 0)},
          {MOVE, in + Vec2(12, 0)},
          {MOVE, in + Vec2(0, -13)},
          {END, in}},
         "press release release release ",
         false},
        {"moves ignored without cancelOnMove",
         nullptr,
         nullptr,
         {{BEGIN, in}, {MOVE, in + Vec2(15, 0)}, {END, in + Vec2(15, 0)}},
         "press release click ",
         false},
        {"pressed until the finger lifts", nullptr, nullptr, {{BEGIN, in}}, "press ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // c refers into the vector, so comparing addresses tells the first row from the rest.
        restart(&c == &cases.front());
        QuibButton::sQuibBtnCfg cfg = loggingConfig();
        if (c.configure) c.configure(cfg);
        QuibButton* button = QuibButton::create(sprite, cfg);
        ASSERT_NE(button, nullptr);
        if (c.prepare) c.prepare(button);
        // Something behind the button sees the same touches: the button does not swallow.
        int behind = 0;
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
            ++behind;
            return false;
        };
        // The listener refers to the loop's local counter, so no touch may reach it after this
        // pass.
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        for (const auto& s : c.script) {
            switch (s.op) {
                case BEGIN:
                    touches->begin(s.at);
                    break;
                case MOVE:
                    touches->move(s.at);
                    break;
                case END:
                    touches->end(s.at);
                    break;
                case CANCEL:
                    touches->cancel(s.at);
                    break;
                case DISABLE:
                    button->enabled = false;
                    break;
            }
        }
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(button->pressed, c.pressedAtEnd);
        // Every script has exactly one BEGIN, so the count is 1 whether the button took the touch
        // or refused it.
        EXPECT_EQ(behind, 1);
    }
}

TEST_F(QuibButtonTest, PressFeedbackScalesAndFrames) {
    struct Case {
        const char* what;
        float startScale;
        bool useFrames;
        bool scaleOnPress;
        float pressedScale, releasedScale;
    };
    // Absolute means that a sprite at 0.5 goes to 1.1 on press, not 0.55, and to 1 on release, not
    // back to 0.5. With scaling off, the starting 0.7 is left alone.
    const std::vector<Case> cases = {
        {"defaults", 1.f, false, true, 1.1f, 1.f},
        {"scales are absolute", 0.5f, false, true, 1.1f, 1.f},
        {"frame names", 1.f, true, true, 1.1f, 1.f},
        {"no scaling", 0.7f, true, false, 0.7f, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        restart(&c == &cases.front());
        sprite->setScale(c.startScale);
        QuibButton::sQuibBtnCfg cfg;
        cfg.scaleOnPress = c.scaleOnPress;
        if (c.useFrames) {
            cfg.normalFrame = "btn_1.png";
            cfg.pressedFrame = "btn_2.png";
        }
        QuibButton::create(sprite, cfg);
        touches->begin(Vec2(100, 100));
        // The scale change takes time, so frames are run until it has settled before the exact
        // value is compared.
        frames(3, 0.05f);
        EXPECT_FLOAT_EQ(sprite->getScale(), c.pressedScale);
        EXPECT_EQ(sprite->getSpriteFrame(), c.useFrames ? pressedFrame : normal);
        touches->end(Vec2(100, 100));
        frames(3, 0.05f);
        EXPECT_FLOAT_EQ(sprite->getScale(), c.releasedScale);
        EXPECT_EQ(sprite->getSpriteFrame(), normal);
    }
}

TEST_F(QuibButtonTest, FrameRectHitTestOnATrimmedFrame) {
    sprite->setSpriteFrame(trimmed);  // 20 x 20 picture centred in a 40 x 40 box at (80..120)
    QuibButton::sQuibBtnCfg cfg = loggingConfig();
    // Touch-down is tested against the visible picture, 90 to 110 here, while the release is
    // tested against the whole box, 80 to 120. The point 84 lies between the two and so tells them
    // apart.
    cfg.hitFrameRect = true;
    QuibButton::create(sprite, cfg);

    touches->begin(Vec2(84, 84));  // the transparent margin
    touches->end(Vec2(84, 84));
    EXPECT_EQ(log, "");
    touches->begin(Vec2(100, 100));
    touches->end(Vec2(84, 84));  // a release in the margin still counts as inside
    EXPECT_EQ(log, "press release click ");
}

TEST_F(QuibButtonTest, ClickMayRemoveTheButton) {
    QuibButton::sQuibBtnCfg cfg = loggingConfig();
    cfg.onClick = [this](QuibButton* b) {
        log += "click ";
        // The button leaves the scene inside its own click handler and takes the sprite along as
        // its child, so the fixture's sprite pointer is not to be used from here on.
        b->removeFromParent();
    };
    QuibButton::create(sprite, cfg);
    touches->tap(Vec2(100, 100));
    frame(0.1f);
    EXPECT_EQ(log, "press release click ");
    EXPECT_EQ(holder->getChildrenCount(), 0u);
    // Nothing may answer at the old position any more, so the log must stay unchanged.
    touches->tap(Vec2(100, 100));
    EXPECT_EQ(log, "press release click ");
}

}  // namespace
