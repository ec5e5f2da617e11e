/*
 * Covers touch shields placed above or below a node's other children, taking a screen away after
 * its closing timeline, and playing a timeline with a callback at its end. A frame is 0.01 s, so
 * frame counts read as hundredths of a second. The timelines "long", "short" and "out" of
 * clicks.ccbi last 0.5, 0.15 and 0.4 s.
 */
#include <gtest/gtest.h>

#include <climits>

#include "ScreenFixture.h"
#include "ScreenLayers.h"
#include "engine/2d/Layer.h"
#include "engine/ui/ControlButton.h"
#include "foundation/KolvLayer.h"
#include "foundation/NodeHelpers.h"

using namespace engine;
using engine::extension::ControlButton;
using kolv::layer::ShieldPos;

namespace {

class KolvLayerTest : public screen_test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        screen_test::registerScreenLoaders();
    }
    QCoreLayer* open(const std::string& file) {
        QCoreLayer* layer = createQcoreLayerFromCCb(file, json11::Json::object{});
        if (layer) scene->addChild(layer);
        frames(1);
        return layer;
    }
};

TEST_F(KolvLayerTest, ShieldSizePositionAndOrder) {
    struct Case {
        bool layer;
        Size size;
        ShieldPos pos;
        const char* name;
        int z;
        Size preferred;
        Vec2 position;
    };
    // A shield on a Layer is three times its size (640 x 3 = 1920, 1136 x 3 = 3408), on a plain
    // node exactly its size. Both are centred.
    const Case cases[] = {
        {true, Size(640, 1136), ShieldPos::TOP, kolv::layer::kTopShieldName, INT_MAX, Size(1920, 3408),
         Vec2(320, 568)},
        {false, Size(100, 50), ShieldPos::TOP, kolv::layer::kTopShieldName, INT_MAX, Size(100, 50),
         Vec2(50, 25)},
        {false, Size(100, 50), ShieldPos::BOTTOM, kolv::layer::kBottomShieldName, INT_MIN, Size(100, 50),
         Vec2(50, 25)},
    };
    for (const Case& c : cases) {
        Node* node = c.layer ? Layer::create() : Node::create();
        node->setContentSize(c.size);
        node->addChild(Node::create());
        scene->addChild(node);
        kolv::layer::addShield(node, c.pos);
        // The second call must add nothing: one plain child and one shield make two children.
        kolv::layer::addShield(node, c.pos);
        ASSERT_EQ(node->getChildrenCount(), 2) << c.name;
        auto* shield = dynamic_cast<ControlButton*>(node->getChildByName(c.name));
        ASSERT_NE(shield, nullptr);
        EXPECT_EQ(shield->getPreferredSize(), c.preferred);
        EXPECT_EQ(shield->getPosition(), c.position);
        EXPECT_EQ(shield->getLocalZOrder(), c.z);
        EXPECT_FALSE(shield->getZoomOnTouchDown());
        EXPECT_EQ(shield->getTitleForState(extension::Control::State::NORMAL), "");
        // The shield is added after the plain child, so finding the bottom one at the front shows
        // that the list is already sorted by z order.
        EXPECT_EQ(c.pos == ShieldPos::TOP ? node->getChildren().back() : node->getChildren().front(), shield);
    }
}

TEST_F(KolvLayerTest, ShieldsPerPositionAndRemoval) {
    Node* node = Node::create();
    node->setContentSize(Size(10, 10));
    scene->addChild(node);
    kolv::layer::addShield(node, ShieldPos::TOP);
    kolv::layer::addShield(node, ShieldPos::BOTTOM);
    kolv::layer::addShield(node, static_cast<ShieldPos>(3));
    EXPECT_EQ(node->getChildrenCount(), 2);
    kolv::layer::removeShield(node, static_cast<ShieldPos>(3));
    EXPECT_EQ(node->getChildrenCount(), 2);
    kolv::layer::removeShield(node, ShieldPos::TOP);
    EXPECT_EQ(node->getChildByName(kolv::layer::kTopShieldName), nullptr);
    EXPECT_NE(node->getChildByName(kolv::layer::kBottomShieldName), nullptr);
}

TEST_F(KolvLayerTest, TopShieldStopsTouches) {
    Node* panel = Node::create();
    panel->setContentSize(Size(200, 200));
    scene->addChild(panel);
    int hits = 0;
    addSingleTouchListener(
        panel, [&](Touch*, Event*) { return ++hits, true; }, nullptr, nullptr, nullptr, false);
    kolv::layer::addShield(panel, ShieldPos::TOP);
    frames(1);
    // The panel is a plain node, so its shield covers just 200 x 200. The tap at (100, 100) stops
    // there; the one at (400, 400) misses it and reaches the listener.
    touch.tap(Vec2(100, 100));
    EXPECT_EQ(hits, 0);
    touch.tap(Vec2(400, 400));
    EXPECT_EQ(hits, 1);
}

TEST_F(KolvLayerTest, RemovingAScreenAfterItsClosingTimeline) {
    int calls = 0;
    QCoreLayer* none = nullptr;
    EXPECT_EQ(kolv::layer::removeQCoreLayer(none, "out", [&] { ++calls; }), 0);
    EXPECT_EQ(calls, 0);

    QCoreLayer* screen = open("clicks.ccbi");
    QCoreLayer* ref = screen;
    // An empty timeline name removes the screen and runs the callback before the call returns. The
    // pointer passed in is set to null.
    EXPECT_EQ(kolv::layer::removeQCoreLayer(ref, "", [&] { ++calls; }), 0);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0);

    ref = open("clicks.ccbi");
    // `ref` is nulled by the removal, so the checks use this copy. It may be followed only while
    // the scene still holds the screen.
    screen = ref;
    EXPECT_FLOAT_EQ(kolv::layer::removeQCoreLayer(ref, "out", [&] { ++calls; }), 0.4f);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(screen->_animationManager->getRunningSequenceName(), "out");
    frames(38);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(screen->getParent(), scene);
    frames(4);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(scene->getChildrenCount(), 0);

    // A missing timeline: removed at the next tick.
    ref = open("clicks.ccbi");
    EXPECT_EQ(kolv::layer::removeQCoreLayer(ref, "missing", [&] { ++calls; }), 0);
    frames(1);
    EXPECT_EQ(calls, 3);
}

TEST_F(KolvLayerTest, PlayAnimationCallsBackAfterTheDuration) {
    QCoreLayer* screen = open("clicks.ccbi");
    std::vector<int> calls;
    EXPECT_FLOAT_EQ(kolv::layer::playAnimation(screen, "long", [&] { calls.push_back(1); }), 0.5f);
    EXPECT_TRUE(screen->_inputEnabled);
    // Same second, same key: the pending timer keeps its first callback.
    EXPECT_FLOAT_EQ(kolv::layer::playAnimation(screen, "short", [&] { calls.push_back(2); }), 0.15f);
    // The second call shortens the wait to its own 0.15 s but doesn't change the callback: nothing
    // has run at 0.14 s, and by 0.17 s the first callback has. The 0.6 s after that show that the
    // second one doesn't follow.
    frames(14);
    EXPECT_TRUE(calls.empty());
    frames(3);
    EXPECT_EQ(calls, std::vector<int>{1});
    frames(60);
    EXPECT_EQ(calls, std::vector<int>{1});
}

TEST_F(KolvLayerTest, PointsOfTheVisibleArea) {
    // The expected point fits a visible area of 640 x 1136: 640 x 0.5 = 320 and 1136 x 0.1 =
    // 113.6.
    const Vec2 p = _posInVisibleSize(0.5f, 0.1f);
    EXPECT_FLOAT_EQ(p.x, 320);
    EXPECT_FLOAT_EQ(p.y, 113.6f);
}

}  // namespace
