/*
 * Loads layers, loaders and buttons from scene files, sends control events straight to their
 * buttons and checks when and with which tag a click is reported. A click is not reported at once:
 * the event disarms further clicks and starts a short delay, and the owner has to reset the
 * buttons before another click counts. Time is advanced by hand in small frames, so each test can
 * look just before and just after the delay ends. Lookups by name, timelines and the touch helpers
 * are checked alongside.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/particle/ParticleSystemQuad.h"
#include "engine/testing/TouchInjector.h"
#include "engine/ui/ControlButton.h"
#include "framework/ZarnCoreLayer.h"
#include "scene_support.h"

using engine::Vec2;
using engine::extension::ControlButton;
using EventType = engine::extension::Control::EventType;

namespace {

// Frames of 1/64 s: 3 stay below 0.05 s and 6 below 0.1 s; the next one passes it.
constexpr float kDt = 1.f / 64.f;

// Goes round touch handling and hit testing, so it can fire events in any order. A failed
// assertion leaves this helper, but the calling test goes on.
void send(engine::Node* button, EventType event) {
    auto* control = dynamic_cast<ControlButton*>(button);
    ASSERT_NE(control, nullptr);
    control->sendActionsForControlEvents(event);
}

class ZarnCoreLayerTest : public scene_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::NodeLoaderLibrary* library = engine::NodeLoaderLibrary::createDefault();
        // The reader creates nodes by the class names in the file, so both loaders have to be
        // registered before the file is read.
        library->registerNodeLoader("ZarnCoreLayer", QLayerLoader<ZarnCoreLayer>::create());
        library->registerNodeLoader("ZarnCoreLoader", ZarnCoreLoaderLoader::create());
        auto* reader = new engine::SceneReader(library);
        layer = dynamic_cast<ZarnCoreLayer*>(reader->readNodeGraphFromFile("zarn_layer.ccbi"));
        ASSERT_NE(layer, nullptr);
        // The managers come from the reader, so they are fetched before it is released.
        layer->setAnimManager(reader->getAnimationManagers());
        reader->release();
        scene->addChild(layer);
        layer->_onCoreClick = [this](ZarnCoreLayer* from, int tag) { reports.emplace_back(from, tag); };
    }

    ZarnCoreLayer* layer = nullptr;
    std::vector<std::pair<ZarnCoreLayer*, int>> reports;
};

TEST_F(ZarnCoreLayerTest, AnyEventReportsTheButtonTagAfterATenthOfASecond) {
    send(layer->getNode("btnA"), EventType::TOUCH_DOWN);  // no release needed
    // btnA's event has already disarmed the layer, so the lock covers all its buttons and not just
    // the one that was hit.
    send(layer->getNode("btnB"), EventType::TOUCH_DOWN);  // disarmed: dropped
    frames(6, kDt);
    EXPECT_TRUE(reports.empty());
    frame(kDt);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(layer, 11));

    // The report itself does not arm the layer again; the click is still dropped until
    // resetButton().
    send(layer->getNode("btnB"), EventType::TOUCH_UP_INSIDE);
    frames(10, kDt);
    EXPECT_EQ(reports.size(), 1u);
    // resetButton() returns the layer, and a second call in a row changes nothing.
    layer->resetButton()->resetButton();
    send(layer->getNode("btnB"), EventType::DRAG_EXIT);
    frames(7, kDt);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], std::make_pair(layer, 12));

    layer->clScheduOnce(0.25f);
    // 16 frames of 1/64 s are exactly the 0.25 s asked for. The report then carries -1, as no
    // button is behind it.
    frames(16, kDt);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[2], std::make_pair(layer, -1));

    // A layer not read from a file has its clicks disarmed.
    ZarnCoreLayer* bare = ZarnCoreLayer::create();
    scene->addChild(bare);
    int bareReports = 0;
    bare->_onCoreClick = [&](ZarnCoreLayer*, int) { ++bareReports; };
    // Called directly with another layer's button as the sender, since this layer has none of its
    // own.
    bare->OnClickCCBButton(layer->getNode("btnA"), EventType::TOUCH_UP_INSIDE);
    frames(10, kDt);
    EXPECT_EQ(bareReports, 0);
}

TEST_F(ZarnCoreLayerTest, GettersCheckTheKind) {
    auto* sprite = layer->getSprite("spIcon");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(layer->getNode("spIcon"), sprite);  // the first of two members of that name
    // A member that exists but is of another kind gives null, just like an unknown name, so
    // callers have to check the result.
    EXPECT_EQ(layer->getLabel("spIcon"), nullptr);
    EXPECT_EQ(layer->getCoreLoader("spIcon"), nullptr);
    EXPECT_EQ(layer->getParticle("spIcon"), nullptr);
    EXPECT_NE(layer->getLabel("lbTitle"), nullptr);
    EXPECT_EQ(layer->getSprite("lbTitle"), nullptr);
    EXPECT_NE(layer->getCoreLoader("loader"), nullptr);
    EXPECT_EQ(layer->getNode("nothing"), nullptr);
}

TEST_F(ZarnCoreLayerTest, TimelinesByName) {
    EXPECT_FLOAT_EQ(layer->getAnimaTime("show"), 0.25f);
    EXPECT_FLOAT_EQ(layer->getAnimaTime("missing"), 0.f);
    EXPECT_FLOAT_EQ(layer->playAnim("missing"), 0.f);

    int completed = 0;
    layer->_timelineCallbacks["show"] = [&] { ++completed; };
    EXPECT_FLOAT_EQ(layer->playAnim("show"), 0.25f);
    // Half a second in total, well past the 0.25 s timeline, so its end falls inside these frames.
    frames(4, 0.125f);
    EXPECT_EQ(completed, 1);
    // The callback is used once: its entry is gone after it has run, and a replay would need a new
    // one.
    EXPECT_TRUE(layer->_timelineCallbacks.empty());
    EXPECT_EQ(layer->getOpacity(), 255);
}

TEST_F(ZarnCoreLayerTest, SubSceneLoader) {
    ZarnCoreLoader* loader = ZarnCoreLoader::Layer("zarn_loader.ccbi");
    ASSERT_NE(loader, nullptr);
    scene->addChild(loader);
    std::vector<int> tags;
    // -99 marks a report from the wrong sender, so a single comparison checks both sender and tag.
    loader->_onCoreClick = [&](ZarnCoreLoader* from, int tag) { tags.push_back(from == loader ? tag : -99); };
    int plays = 0;
    loader->onPlayMainGame = [&] { ++plays; };

    send(loader->getByName("btnPlay"), EventType::TOUCH_UP_INSIDE);
    // The play button calls its handler at once, without a frame passing. It does not disarm the
    // loader either, since the close click after it is still reported.
    EXPECT_EQ(plays, 1);
    send(loader->getByName("btnClose"), EventType::TOUCH_UP_INSIDE);
    // Dropped, because the first close click has disarmed the loader; hence a single 31 below.
    send(loader->getByName("btnClose"), EventType::TOUCH_UP_INSIDE);
    frames(6, kDt);
    EXPECT_TRUE(tags.empty());
    frame(kDt);
    EXPECT_EQ(tags, std::vector<int>{31});
    loader->ResetButton();
    send(loader->getByName("btnClose"), EventType::TOUCH_UP_INSIDE);
    frames(7, kDt);
    EXPECT_EQ(tags, (std::vector<int>{31, 31}));

    EXPECT_NE(loader->getParticle("fx"), nullptr);
    EXPECT_EQ(loader->getParticle("spStar"), nullptr);
    EXPECT_EQ(loader->getLabel("spStar"), nullptr);
    EXPECT_EQ(loader->getCoreLoader("spStar"), nullptr);
    loader->resetParticle("fx");
    loader->resetParticle("spStar");  // not a particle system: nothing happens
    loader->resetParticle("nothing");

    EXPECT_FLOAT_EQ(loader->playAnim("pop"), 0.25f);
    EXPECT_FLOAT_EQ(loader->playAnim("missing"), 0.f);
    EXPECT_FLOAT_EQ(loader->getAnimaTime("pop"), 0.25f);
    loader->playAnim("pop");
    // Stopped before any frame has run, so the scale of 0.5 shows that playAnim() applies the
    // first keyframe straight away.
    loader->stopAnima();
    frames(4, 0.125f);
    EXPECT_FLOAT_EQ(loader->getScale(), 0.5f);  // stopped at its first keyframe

    // The root must be a sub-scene loader.
    EXPECT_EQ(ZarnCoreLoader::Layer("zarn_button.ccbi"), nullptr);
    EXPECT_EQ(ZarnCoreLoader::Layer("no_such_file.ccbi"), nullptr);
}

TEST_F(ZarnCoreLayerTest, ButtonPressFlowAndEnableSwitch) {
    auto* button = dynamic_cast<ZarnCoreButton*>(ZarnCoreButton::Layer("zarn_button.ccbi"));
    ASSERT_NE(button, nullptr);
    scene->addChild(button);
    EXPECT_EQ(button->_lastButtonEvent, 128);
    EXPECT_TRUE(button->_clickEnabled);
    std::vector<int> tags;
    button->_onCoreClick = [&](ZarnCoreLayer*, int tag) { tags.push_back(tag); };
    // The animation manager is kept as the node's user object; the bare button further down does
    // without timelines.
    engine::AnimationManager* manager = dynamic_cast<engine::AnimationManager*>(button->getUserObject());
    ASSERT_NE(manager, nullptr);

    send(button->getNode("btn"), EventType::TOUCH_DOWN);
    EXPECT_EQ(manager->getRunningSequenceName(), "down");
    send(button->getNode("btn"), EventType::TOUCH_UP_INSIDE);
    EXPECT_EQ(manager->getRunningSequenceName(), "up");
    // The button reports after 0.05 s rather than 0.1 s: 3 frames are too few and the fourth
    // passes it.
    frames(3, kDt);
    EXPECT_TRUE(tags.empty());
    frame(kDt);
    EXPECT_EQ(tags, std::vector<int>{41});

    // Switched off: no timelines, no report.
    frames(10, kDt);
    // Armed again on purpose: the silence that follows must come from the switch and not from the
    // earlier click.
    button->resetButton();
    EXPECT_EQ(button->setButtonEnable(false), button);
    EXPECT_FALSE(button->isButtonEnable());
    send(button->getNode("btn"), EventType::TOUCH_DOWN);
    EXPECT_EQ(manager->getRunningSequenceName(), "");
    send(button->getNode("btn"), EventType::TOUCH_UP_INSIDE);
    frames(10, kDt);
    EXPECT_EQ(tags.size(), 1u);

    // Release outside after a press: no report.
    button->setButtonEnable(true);
    send(button->getNode("btn"), EventType::TOUCH_DOWN);
    send(button->getNode("btn"), EventType::TOUCH_UP_OUTSIDE);
    frames(10, kDt);
    // A release outside puts the value back to the one seen before any press.
    EXPECT_EQ(button->_lastButtonEvent, 128);
    EXPECT_EQ(tags.size(), 1u);

    // A "QCoreLoader" root without timelines is a button too and clicks the same.
    auto* bare = dynamic_cast<ZarnCoreButton*>(ZarnCoreButton::Layer("zarn_button_bare.ccbi"));
    ASSERT_NE(bare, nullptr);
    scene->addChild(bare);
    bare->_onCoreClick = [&](ZarnCoreLayer*, int tag) { tags.push_back(tag); };
    send(bare->getNode("btn"), EventType::TOUCH_DOWN);
    send(bare->getNode("btn"), EventType::TOUCH_UP_INSIDE);
    frames(4, kDt);
    EXPECT_EQ(tags, (std::vector<int>{41, 42}));
}

TEST_F(ZarnCoreLayerTest, TouchHelpers) {
    auto touches = std::make_unique<engine::TouchInjector>();
    engine::Node* pad = engine::Node::create();
    pad->setContentSize(engine::Size(100, 100));
    scene->addChild(pad);
    struct Case {
        Vec2 at;
        bool useSize;
        bool inside;
    };
    // With useSize the 10 x 10 size replaces the pad's own 100 x 100, so (50, 50) falls outside.
    // Both upper edges belong to the area: (10, 10) and (100, 100) are inside, 101 is not.
    const std::vector<Case> cases = {
        {Vec2(50, 50), true, false}, {Vec2(10, 10), true, true},    {Vec2(0, 0), true, true},
        {Vec2(50, 50), false, true}, {Vec2(100, 100), false, true}, {Vec2(101, 50), false, false},
    };
    // Captured by reference, so one listener serves every row and reads the case set just before
    // the tap.
    const Case* current = nullptr;
    std::vector<bool> seen;
    addSingleTouchListenerForZarn(
        pad,
        [&](engine::Touch* touch, engine::Event*) {
            seen.push_back(isTouchedInNodeForZarn(pad, touch, current->useSize, engine::Size(10, 10)));
            return false;
        },
        nullptr, nullptr, nullptr, false);
    for (const auto& c : cases) {
        current = &c;
        seen.clear();
        touches->tap(c.at);
        // The listener also runs for a touch off the pad, as at (101, 50); checking the position
        // is left to the callback.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], c.inside) << c.at.x << "," << c.at.y << " useSize " << c.useSize;
    }

    setNodeUserEnableForZarn(pad, false);
    // Disabling works by adding a child with a reserved tag, and enabling removes it, so that tag
    // must not be used for other children.
    EXPECT_NE(pad->getChildByTag(kUserDisableTag), nullptr);
    setNodeUserEnableForZarn(pad, true);
    EXPECT_EQ(pad->getChildByTag(kUserDisableTag), nullptr);
}

}  // namespace
