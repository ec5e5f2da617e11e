/*
 * Checks PzCoreLayer and PzCoreButton as loaded from .ccbi files: lookup of named members, custom
 * properties, the press-and-release cycle of a button, and timelines with completion callbacks.
 * The fixture reads a new layer for each test, records what it reports through _onCoreClick, and
 * sends control events straight to the button, so no touch coordinates are involved. Frames are
 * stepped by hand with chosen lengths, which fixes when a click report or the end of a timeline
 * falls due. The callback tests share one rule: while a callback is pending for a timeline name, a
 * second one for that name is dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/ControlButton.h"
#include "foundation/NodeHelpers.h"
#include "framework/PzCoreButton.h"
#include "framework/PzCoreLayer.h"
#include "scene_support.h"

using engine::Rect;
using EventType = engine::extension::Control::EventType;

namespace {

// Frames of 1/64 s: 3 of them stay below 0.05 s, the 4th passes it.
constexpr float kDt = 1.f / 64.f;

class PzCoreLayerTest : public scene_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        library = engine::NodeLoaderLibrary::createDefault();
        library->registerNodeLoader("PzCoreLayer", PzCoreLayerLoader::create());
        library->registerNodeLoader("PzCoreButton", PzCoreButtonLoader::create());
        layer = dynamic_cast<PzCoreLayer*>(read("pz_layer.ccbi", library));
        ASSERT_NE(layer, nullptr);
        scene->addChild(layer);
        layer->_onCoreClick = [this](PzCoreLayer* from, int tag) { reports.emplace_back(from, tag); };
        button = dynamic_cast<engine::extension::ControlButton*>(layer->getNode("btnPlay"));
        ASSERT_NE(button, nullptr);
    }

    // Calls the button's registered actions directly, so a test can send orders of events that
    // real touches rarely give, such as a release without a press.
    void send(EventType event) { button->sendActionsForControlEvents(event); }
    // A blocking timeline puts a child with this tag on the layer and takes it away when it ends,
    // so its presence stands for blocked touches.
    bool touchesOff() const { return layer->getChildByTag(kUserDisableTag) != nullptr; }

    engine::NodeLoaderLibrary* library = nullptr;
    PzCoreLayer* layer = nullptr;
    engine::extension::ControlButton* button = nullptr;
    std::vector<std::pair<PzCoreLayer*, int>> reports;
};

TEST_F(PzCoreLayerTest, MembersAndTypedGetters) {
    auto* sprite = layer->getSprite("spIcon");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(layer->getNode("spIcon"), sprite);  // the first of two members of that name
    // A typed getter returns null when the name is bound to a node of another type, so a caller
    // must check the result even for a name that exists.
    EXPECT_EQ(layer->getLabel("spIcon"), nullptr);
    EXPECT_NE(layer->getLabel("lbTitle"), nullptr);
    EXPECT_EQ(layer->getSprite("lbTitle"), nullptr);
    EXPECT_EQ(layer->getScale9Sprite("spIcon"), nullptr);
    EXPECT_EQ(layer->getParticleSystemQuad("spIcon"), nullptr);
    EXPECT_EQ(layer->getNode("nothing"), nullptr);
    PzCoreLayer* popup = layer->getPzCoreLayer("popup");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getTag(), 21);

    layer->setPzLableStr("spIcon", "ignored");  // not a label: nothing happens
    layer->setPzLableStr("lbTitle", "Bye");
    EXPECT_EQ(layer->getLabel("lbTitle")->getString(), "Bye");
    layer->setPzNodeVisible("spIcon", false);
    EXPECT_FALSE(sprite->isVisible());
    layer->setPzNodeVisible("unknown", false);
}

TEST_F(PzCoreLayerTest, CustomPropertiesKeepTheFirstValue) {
    EXPECT_EQ(layer->getPzCustomProperty("level").asInt(), 3);
    EXPECT_EQ(layer->getPzCustomProperty("title").asString(), "forest");
    EXPECT_TRUE(layer->getPzCustomProperty("never").isNull());
    layer->setPzCustomProperty("level", engine::Value(9));
    EXPECT_EQ(layer->getPzCustomProperty("level").asInt(), 9);
}

TEST_F(PzCoreLayerTest, ReleaseInsideReportsAfterFiftyMilliseconds) {
    send(EventType::TOUCH_DOWN);
    EXPECT_EQ(layer->_animationManager->getRunningSequenceName(), "down");
    send(EventType::TOUCH_UP_INSIDE);
    EXPECT_EQ(layer->_animationManager->getRunningSequenceName(), "up");
    // The button's tag is stored at the release itself, while the report follows after the delay
    // and carries the layer's own tag.
    EXPECT_EQ(layer->_clickedTag, 7);
    frames(3, kDt);
    EXPECT_TRUE(reports.empty());
    frame(kDt);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(layer, layer->getTag()));

    // Disarmed until the handler re-arms it: the timelines play, no report.
    send(EventType::TOUCH_DOWN);
    send(EventType::TOUCH_UP_INSIDE);
    frames(10, kDt);
    EXPECT_EQ(reports.size(), 1u);
    layer->_clickEnabled = true;
    send(EventType::TOUCH_DOWN);
    send(EventType::TOUCH_UP_INSIDE);
    frames(4, kDt);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(PzCoreLayerTest, PressFlowStates) {
    struct Case {
        const char* what;
        std::vector<EventType> events;
        // Expected _lastButtonEvent: 32 after a release that counts as a click, 128 after a press
        // that ended any other way, 0 when no press was open and the event was ignored.
        int lastEvent;
        size_t reports;
    };
    const std::vector<Case> cases = {
        {"drag out and release outside",
         {EventType::TOUCH_DOWN, EventType::DRAG_EXIT, EventType::DRAG_OUTSIDE, EventType::TOUCH_UP_OUTSIDE},
         128,
         0},
        {"second touch-down ends the press",
         {EventType::TOUCH_DOWN, EventType::TOUCH_DOWN, EventType::TOUCH_UP_INSIDE},
         128,
         0},
        {"release without press", {EventType::TOUCH_UP_INSIDE}, 0, 0},
        {"cancel", {EventType::TOUCH_DOWN, EventType::TOUCH_CANCEL}, 128, 0},
        {"drag inside keeps the press",
         {EventType::TOUCH_DOWN, EventType::DRAG_INSIDE, EventType::TOUCH_UP_INSIDE},
         32,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use one layer, so the press state, the arm flag and the reports are put back
        // first; the release without a press expects to find this 0 untouched.
        layer->_lastButtonEvent = 0;
        layer->_pressed = false;
        layer->_clickEnabled = true;
        reports.clear();
        for (EventType e : c.events) send(e);
        // Five frames are 5/64 s, about 0.078 s, past the 0.05 s delay, so an empty list means
        // that no click was scheduled and not that it is late.
        frames(5, kDt);
        EXPECT_EQ(layer->_lastButtonEvent, c.lastEvent);
        EXPECT_EQ(reports.size(), c.reports);
    }
}

TEST_F(PzCoreLayerTest, NestedLayerClicksReachTheOwner) {
    PzCoreLayer* popup = layer->getPzCoreLayer("popup");
    ASSERT_NE(popup, nullptr);
    auto* ok = dynamic_cast<engine::extension::ControlButton*>(popup->getNode("btnOk"));
    ASSERT_NE(ok, nullptr);
    ok->sendActionsForControlEvents(EventType::TOUCH_DOWN);
    ok->sendActionsForControlEvents(EventType::TOUCH_UP_INSIDE);
    // Only the popup's delay applies: four frames, 0.0625 s, bring the click to the owner's
    // report, while a second 0.05 s wait on the way would need 0.1 s.
    frames(4, kDt);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::make_pair(layer, 21));  // the middle layer's own tag
    EXPECT_EQ(popup->_clickedTag, 5);
}

TEST_F(PzCoreLayerTest, PlainButtonHooks) {
    std::string log;
    // No touch-down comes first: the plain hooks run on the release alone, the one with the layer
    // before the one without.
    layer->_onButtonWithLayer = [&](PzCoreLayer* l, engine::Ref* sender, EventType) {
        log += l == layer && sender == button ? "layer " : "? ";
    };
    layer->_onButton = [&](engine::Ref*, EventType) { log += "button "; };
    send(EventType::TOUCH_UP_INSIDE);
    EXPECT_EQ(log, "layer button ");
}

TEST_F(PzCoreLayerTest, TimelineCallbacks) {
    std::string log;
    // Missing timeline: called back at once, touches stay on.
    EXPECT_EQ(layer->playAniCallBack(
                  "missing", [&] { log += "missing "; }, true),
              0.f);
    EXPECT_EQ(log, "missing ");
    EXPECT_FALSE(touchesOff());
    EXPECT_TRUE(layer->_inputEnabled);

    struct Case {
        const char* what;
        bool firstBlocks, secondBlocks;
    };
    const std::vector<Case> cases = {
        {"blocking first", true, false}, {"blocking second", false, true}, {"neither blocks", false, false}};
    // Each case asks for "out" twice before a frame passes. The second call's callback is dropped
    // but its blocking flag still counts, so touches go off if either call asked for it, and the
    // one completion lifts the block.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        EXPECT_FLOAT_EQ(layer->playAniCallBack(
                            "out", [&] { log += "cb1 "; }, c.firstBlocks),
                        0.5f);
        EXPECT_FLOAT_EQ(layer->playAniCallBack(
                            "out", [&] { log += "cb2 "; }, c.secondBlocks),
                        0.5f);
        EXPECT_EQ(touchesOff(), c.firstBlocks || c.secondBlocks);
        frames(8, 0.125f);
        EXPECT_EQ(log, "cb1 ");  // the pending callback stays, the later one is dropped
        EXPECT_FALSE(touchesOff());
        EXPECT_TRUE(layer->_inputEnabled);
        // The entry must be gone by now, or the next case would find a callback pending and lose
        // its own cb1.
        EXPECT_TRUE(layer->_timelineCallbacks.empty());
    }
}

// The entry for "out" still counts as pending while its callback runs, so the registration made
// from inside is dropped although the timeline itself starts again.
TEST_F(PzCoreLayerTest, CallbackRegisteringItsOwnNameIsDropped) {
    int first = 0, second = 0;
    layer->playAniCallBack(
        "out",
        [&] {
            ++first;
            layer->playAniCallBack(
                "out", [&] { ++second; }, false);
        },
        false);
    frames(8, 0.125f);
    EXPECT_EQ(first, 1);
    frames(8, 0.125f);  // the timeline ran again, nothing is registered for it
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_FLOAT_EQ(layer->getAnimationTime("out"), 0.5f);
    EXPECT_FLOAT_EQ(layer->getAnimationTime("nope"), 0.f);
}

// Only the callback is dropped here; the block asked for in the same call takes hold, and the
// second run's completion has to lift it or the layer would stay closed to touches.
TEST_F(PzCoreLayerTest, BlockingReRegistrationFromTheCallbackGivesTouchesBack) {
    int first = 0, second = 0;
    layer->playAniCallBack(
        "out",
        [&] {
            ++first;
            layer->playAniCallBack(
                "out", [&] { ++second; }, true);
        },
        false);
    frames(8, 0.125f);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(touchesOff());  // the timeline runs again, blocking
    frames(8, 0.125f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);  // dropped, as any registration while one is pending
    EXPECT_FALSE(touchesOff());
    EXPECT_TRUE(layer->_inputEnabled);
    EXPECT_TRUE(layer->_timelineCallbacks.empty());
}

TEST_F(PzCoreLayerTest, ButtonIconsChangeTogether) {
    engine::Texture2D* texture = scene_test::makeTexture(32, 16);
    // The frame has to be cached under its name first, because setBtnIcon is given only that name;
    // it covers the left 16 of the texture's 32 pixels.
    engine::SpriteFrame* star = scene_test::cacheFrame("star.png", texture, Rect(0, 0, 16, 16));
    auto* pzButton = dynamic_cast<PzCoreButton*>(read("pz_button.ccbi", library));
    ASSERT_NE(pzButton, nullptr);
    engine::Sprite* icon1 = pzButton->getSprite("icon1");
    engine::Sprite* icon2 = pzButton->getSprite("icon2");
    ASSERT_NE(icon1, nullptr);
    ASSERT_NE(icon2, nullptr);
    engine::SpriteFrame* before = icon1->getSpriteFrame();

    pzButton->setBtnIcon("no_such_frame.png");
    EXPECT_EQ(icon1->getSpriteFrame(), before);
    pzButton->setBtnIcon("star.png");  // "icon3" is not in the file
    EXPECT_EQ(icon1->getSpriteFrame(), star);
    EXPECT_EQ(icon2->getSpriteFrame(), star);
}

}  // namespace
