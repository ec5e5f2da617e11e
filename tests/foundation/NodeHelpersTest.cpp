/*
 * Checks the node helpers for sprite frames, coordinates, reparenting, debug outlines and touch
 * listeners in a live test scene. The geometry tests use boxes whose corners can be worked out by
 * hand and compare parent space with world space. The touch tests place counting listeners on a
 * full-window node and on a smaller one above it, then tap inside and outside the smaller one; the
 * counters tell which listener was reached and whether the touch was swallowed on the way.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ScreenFixture.h"
#include "engine/2d/ActionInterval.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Touch.h"
#include "foundation/NodeHelpers.h"

using namespace engine;

namespace {

class NodeHelpers : public screen_test::ScreenFixture {
protected:
    std::string assetsDir() const override { return screen_test::hostAssetsDir(); }
};

TEST_F(NodeHelpers, SpriteFramesComeFromSheetsThenPictureFiles) {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("rate.plist");
    SpriteFrame* sheetFrame = getSpriteFrameU("rate_btn_xingxing_2.png");
    ASSERT_NE(sheetFrame, nullptr);
    // The same object as in the cache is expected, so a sheet frame is handed out and not copied.
    EXPECT_EQ(sheetFrame, SpriteFrameCache::getInstance()->getSpriteFrameByName("rate_btn_xingxing_2.png"));

    SpriteFrame* picture = getSpriteFrameU("btnMusic.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getRect(), Rect(0, 0, 2, 2));
    // A frame made from a picture file spans the whole picture and is not entered in the frame
    // cache, so a later lookup by that name still finds nothing there.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("btnMusic.png"), nullptr);

    EXPECT_EQ(getSpriteFrameU("no_such_picture.png"), nullptr);
    EXPECT_EQ(getSpriteU("no_such_picture.png"), nullptr);

    Sprite* sprite = getSpriteU("rate_btn_xingxing_2.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getSpriteFrame(), sheetFrame);
    EXPECT_TRUE(setSpriteU(sprite, "btnMusic.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
    // A failed change answers false and leaves the sprite with its former picture and size.
    EXPECT_FALSE(setSpriteU(sprite, "no_such_picture.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(2, 2));
}

TEST_F(NodeHelpers, GeometryInWorldSpace) {
    Node* parent = sized(200, 200, scene);
    parent->setPosition(100, 50);
    Node* node = sized(40, 20, parent);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setScale(2);
    node->setPosition(30, 40);

    // Visual box: 80 x 40 centred on (30, 40) in the parent, (130, 90) in the world.
    EXPECT_EQ(posAtNode(node, Vec2(0.5f, 0.5f), true), Vec2(130, 90));
    // The last argument chooses world or parent space. Here it is the parent's: the box starts at
    // 30 - 80 / 2 = -10 and its top is at 40 + 40 / 2 = 60.
    EXPECT_EQ(posAtNode(node, Vec2(0, 1), false), Vec2(-10, 60));
    EXPECT_EQ(nodePos2WorldPos(node), Vec2(130, 90));
    EXPECT_EQ(worldPos2NodeAnchor(node, Vec2(130, 90)), Vec2(0.5f, 0.5f));

    std::vector<Vec2> corners = contentVerts(node);
    ASSERT_EQ(corners.size(), 4u);
    // Corners run anticlockwise from the lower left, so index 2 is the upper right one. In the
    // world they are the parent's (-10, 20) and (70, 60) moved by (100, 50).
    EXPECT_EQ(corners[0], Vec2(90, 70));
    EXPECT_EQ(corners[2], Vec2(170, 110));
    EXPECT_EQ(vertsFromRect(Rect(1, 2, 3, 4)), (std::vector<Vec2>{{1, 2}, {4, 2}, {4, 6}, {1, 6}}));
}

TEST_F(NodeHelpers, ReanchoringKeepsTheNodeOnScreen) {
    Node* node = sized(100, 50, scene);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(300, 300);
    const Vec2 before = node->convertToWorldSpace(Vec2::ZERO);
    adjustNodeAnchor(node, Vec2(0, 0));
    // With the anchor in the lower left corner the position must name that corner: 300 - 50 = 250
    // and 300 - 25 = 275. Changing the anchor alone would make the node jump by half its size.
    EXPECT_EQ(node->getPosition(), Vec2(250, 275));
    EXPECT_EQ(node->convertToWorldSpace(Vec2::ZERO), before);

    Node* child = Node::create();
    addNode2Center(node, child, 3);
    // The centre is that of the parent's content in its own space, so where the parent stands
    // plays no part.
    EXPECT_EQ(child->getPosition(), Vec2(50, 25));
    EXPECT_EQ(child->getLocalZOrder(), 3);
}

TEST_F(NodeHelpers, ChangingParentKeepsActionsRunning) {
    Node* a = sized(10, 10, scene);
    Node* b = sized(10, 10, scene);
    Node* node = sized(1, 1, a);
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    frames(50);
    // The move is about half done here. If changing the parent ended the running action, x would
    // stay near 50 and not reach 100.
    changeParentNode(node, b);
    EXPECT_EQ(node->getParent(), b);
    frames(60);
    EXPECT_NEAR(node->getPositionX(), 100, 0.01);
}

TEST_F(NodeHelpers, HiddenAncestorsAndSmallMaths) {
    Node* grand = sized(1, 1, scene);
    Node* parent = sized(1, 1, grand);
    Node* node = sized(1, 1, parent);
    grand->setVisible(false);
    EXPECT_TRUE(hasHiddenParents(node));
    grand->setVisible(true);
    node->setVisible(false);
    // Only ancestors count: the node's own hidden state does not make the answer true.
    EXPECT_FALSE(hasHiddenParents(node));

    // Cells are numbered row by row: row 2 of 10 columns, plus column 3, is 2 * 10 + 3 = 23.
    EXPECT_EQ(indexFromLoc(Vec2(3, 2), 10), 23);
    // A regular hexagon of side 1 is √3 high and 2 wide, so the width is the height times 2 / √3.
    EXPECT_FLOAT_EQ(hexH2W(std::sqrt(3.f)), 2.f);
}

TEST_F(NodeHelpers, DebugOutlineIsReplaced) {
    Node* node = sized(30, 20, scene);
    debugDrawLayer(node, Color4F::RED);
    debugDrawLayer(node, Color4F::GREEN);
    int outlines = 0;
    for (Node* child : node->getChildren()) outlines += child->getTag() == kDebugDrawTag;
    // The outline is found again by its tag, so the second call removes the first one and does not
    // draw over it.
    EXPECT_EQ(outlines, 1);
    EXPECT_NE(dynamic_cast<DrawNode*>(node->getChildByTag(kDebugDrawTag)), nullptr);
    EXPECT_TRUE(node->isCascadeOpacityEnabled());
}

// A full-window node whose listener counts the touches that reach it.
struct Counter {
    int began = 0, ended = 0, cancelled = 0;
};

TEST_F(NodeHelpers, UserDisableSwallowsInsideTheNodeOnly) {
    Node* screen = sized(640, 1136, scene);
    Node* panel = sized(200, 200, screen);
    panel->setPosition(100, 100);
    Counter hits;
    addSingleTouchListener(
        panel, [&](Touch* t, Event*) { return isTouchedInNode(panel, t) && (++hits.began, true); }, nullptr,
        [&](Touch*, Event*) { ++hits.ended; }, nullptr, false);
    Counter below;
    addSingleTouchListener(
        screen, [&](Touch*, Event*) { return ++below.began, true; }, nullptr, nullptr, nullptr, false);

    setNodeUserEnable(panel, false);
    // Disabling twice must leave a single blocking child; with two, enabling might remove one and
    // leave the panel dead.
    setNodeUserEnable(panel, false);
    int eaters = 0;
    for (Node* child : panel->getChildren()) eaters += child->getTag() == kUserDisableTag;
    EXPECT_EQ(eaters, 1);
    frames(1);
    touch.tap(Vec2(200, 200));
    EXPECT_EQ(hits.began, 0);
    // Neither listener swallows by itself, so a count of 0 on the screen node shows that the
    // blocking child took the touch before both.
    EXPECT_EQ(below.began, 0);
    touch.tap(Vec2(500, 900));  // outside the panel: passes on
    EXPECT_EQ(below.began, 1);

    setNodeUserEnable(panel, true);
    frames(1);
    touch.tap(Vec2(200, 200));
    EXPECT_EQ(hits.began, 1);
    EXPECT_EQ(hits.ended, 1);
}

TEST_F(NodeHelpers, SwallowingListenerInsideOnly) {
    Node* screen = sized(640, 1136, scene);
    Node* popup = sized(200, 200, screen);
    popup->setPosition(100, 100);
    Counter below, popupHits;
    addSingleTouchListener(
        screen, [&](Touch*, Event*) { return ++below.began, true; }, nullptr, nullptr, nullptr, false);
    // The flag true limits swallowing to the popup's own area; the callbacks around it are for
    // began, ended and cancelled.
    addSwallowTouchToNode(
        popup, [&](Touch*, Event*) { return ++popupHits.began, false; },
        [&](Touch*, Event*) { ++popupHits.ended; }, true, [&](Touch*, Event*) { ++popupHits.cancelled; });
    frames(1);

    touch.tap(Vec2(500, 900));
    EXPECT_EQ(below.began, 1);
    EXPECT_EQ(popupHits.began, 1);  // `began` runs either way
    // The tap outside was not taken, so its end is not reported to the popup, although its start
    // was.
    EXPECT_EQ(popupHits.ended, 0);

    touch.begin(Vec2(150, 150));
    touch.end(Vec2(150, 150));
    EXPECT_EQ(below.began, 1);  // taken and swallowed although `began` answered false
    EXPECT_EQ(popupHits.ended, 1);

    touch.begin(Vec2(150, 150));
    touch.cancel(Vec2(150, 150));
    // A touch taken by the popup also passes its cancellation on, so a pressed state can be
    // undone.
    EXPECT_EQ(popupHits.cancelled, 1);
}

TEST_F(NodeHelpers, SwallowingListenerEverywhere) {
    Node* screen = sized(640, 1136, scene);
    Node* popup = sized(200, 200, screen);
    Counter below;
    addSingleTouchListener(
        screen, [&](Touch*, Event*) { return ++below.began, true; }, nullptr, nullptr, nullptr, false);
    // With the flag false the popup's area no longer matters: a tap at (600, 1000), far from its
    // 200 x 200 box, is swallowed too. The callbacks may be null.
    addSwallowTouchToNode(popup, nullptr, nullptr, false, nullptr);
    frames(1);
    touch.tap(Vec2(600, 1000));
    EXPECT_EQ(below.began, 0);
}

}  // namespace
