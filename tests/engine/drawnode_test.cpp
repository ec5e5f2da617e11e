/*
 * Checks what a DrawNode records for its draw calls, when it costs the renderer a command, and how
 * a ClippingNode owns and runs its stencil. The recording tests read the primitives back without
 * drawing a frame, while the others put nodes into the fixture's scene and step the main loop.
 * Reference counts and the running state show who holds a stencil at each point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "drawables_support.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/DrawNode.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/renderer/Renderer.h"

using engine::ClippingNode;
using engine::Color4F;
using engine::DrawNode;
using engine::Rect;
using engine::Vec2;
using Kind = engine::DrawNode::Primitive::Kind;

namespace {

class DrawNodeTest : public drawables_test::DrawablesTest {};

TEST_F(DrawNodeTest, KeepsEveryPrimitive) {
    DrawNode* node = DrawNode::create();
    ASSERT_NE(node, nullptr);
    EXPECT_FLOAT_EQ(node->getLineWidth(), 2.f);
    const Color4F red(1, 0, 0, 1), green(0, 1, 0, 1);

    // The order of these calls fixes the indices checked below, from p[0] for the dot to p[5] for
    // the solid rectangle.
    node->drawDot(Vec2(5, 6), 2, red);
    node->drawSegment(Vec2(0, 0), Vec2(10, 0), 1.5f, green);
    node->setLineWidth(4);
    node->drawLine(Vec2(1, 1), Vec2(2, 3), red);
    const std::vector<Vec2> triangle = {{0, 0}, {4, 0}, {0, 3}};
    node->drawPolygon(triangle, green, 1, red);
    node->drawPolygon(triangle.data(), 2, green, 1, red);  // fewer than three points: nothing
    node->drawRect(Vec2(0, 0), Vec2(100, 50), red);
    node->drawSolidRect(Vec2(10, 20), Vec2(30, 40), green);

    const auto& p = node->getPrimitives();
    // Seven draw calls leave six primitives, because the polygon with two points is dropped.
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].kind, Kind::DOT);
    EXPECT_EQ(p[0].points, std::vector<Vec2>{Vec2(5, 6)});
    EXPECT_FLOAT_EQ(p[0].radius, 2);
    EXPECT_EQ(p[0].fillColor, red);
    EXPECT_EQ(p[1].kind, Kind::SEGMENT);
    EXPECT_FLOAT_EQ(p[1].radius, 1.5f);
    EXPECT_EQ(p[2].kind, Kind::LINE);
    // The line took the width set just before it was drawn, not the default of 2.
    EXPECT_FLOAT_EQ(p[2].lineWidth, 4);
    EXPECT_EQ(p[2].borderColor, red);
    EXPECT_EQ(p[3].kind, Kind::POLYGON);
    EXPECT_EQ(p[3].points, triangle);
    EXPECT_FLOAT_EQ(p[3].borderWidth, 1);
    EXPECT_EQ(p[4].kind, Kind::RECT);
    // Two opposite corners are stored as four points, going round from the first corner along x.
    EXPECT_EQ(p[4].points, (std::vector<Vec2>{{0, 0}, {100, 0}, {100, 50}, {0, 50}}));
    EXPECT_EQ(p[5].kind, Kind::SOLID_RECT);
    EXPECT_EQ(p[5].points, (std::vector<Vec2>{{10, 20}, {30, 20}, {30, 40}, {10, 40}}));
    EXPECT_EQ(p[5].fillColor, green);
    // The segment's radius of 1.5 around (0, 0) sets the lower corner, and the outlined rectangle
    // sets the upper one at (100, 50), so the size is 100 + 1.5 by 50 + 1.5. The line width of 4
    // does not widen the rectangle's share.
    EXPECT_EQ(node->getPrimitivesBounds(), Rect(-1.5f, -1.5f, 101.5f, 51.5f));

    node->clear();
    EXPECT_TRUE(node->isEmpty());
    EXPECT_EQ(node->getPrimitivesBounds(), Rect::ZERO);
    // Clearing drops the primitives but keeps the line width set earlier.
    EXPECT_FLOAT_EQ(node->getLineWidth(), 4);
}

TEST_F(DrawNodeTest, CircleOutline) {
    DrawNode* node = DrawNode::create(1);
    node->drawCircle(Vec2(10, 10), 5, 0, 4, true, 1, 2, Color4F::WHITE);
    const auto& c = node->getPrimitives().at(0);
    EXPECT_EQ(c.kind, Kind::CIRCLE);
    // Four segments step by 90 degrees from angle 0, and the y scale of 2 stretches the radius of
    // 5 to 10, so the second point is (10, 10 + 10). The fifth point repeats the first to close
    // the ring, and the sixth is the centre, asked for by the true argument.
    const std::vector<Vec2> expected = {{15, 10}, {10, 20}, {5, 10}, {10, 0}, {15, 10}, {10, 10}};
    ASSERT_EQ(c.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Sine and cosine leave tiny rounding errors, so the points are compared with a tolerance.
        EXPECT_NEAR(c.points[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(c.points[i].y, expected[i].y, 1e-4) << i;
    }
    node->drawCircle(Vec2(0, 0), 1, 0, 0, false, Color4F::WHITE);  // at least one segment
    EXPECT_EQ(node->getPrimitives().at(1).points.size(), 2u);
}

TEST_F(DrawNodeTest, DrawsOnlyWhenItHoldsSomething) {
    DrawNode* node = DrawNode::create();
    scene->addChild(node);
    auto* renderer = engine::Director::getInstance()->getRenderer();
    frames(1);
    // Taken as a baseline, so that commands from the rest of the scene do not matter to the check.
    const size_t emptyFrame = renderer->getDrawnCommandCount();
    node->drawDot(Vec2(0, 0), 1, Color4F::WHITE);
    frames(1);
    EXPECT_EQ(renderer->getDrawnCommandCount(), emptyFrame + 1);
}

TEST_F(DrawNodeTest, ClippingNodeKeepsItsStencilAndSettings) {
    DrawNode* stencil = DrawNode::create();
    ClippingNode* clip = ClippingNode::create(stencil);
    ASSERT_NE(clip, nullptr);
    // Keeps the node alive across the frame below, while it has no parent yet; the release at the
    // end balances it.
    clip->retain();
    EXPECT_EQ(clip->getStencil(), stencil);
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 1.f);
    EXPECT_FALSE(clip->isInverted());
    EXPECT_FALSE(clip->hasContent());
    clip->setInverted(true);
    clip->setAlphaThreshold(0.05f);
    EXPECT_TRUE(clip->isInverted());
    EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.05f);

    clip->addChild(engine::Node::create());
    EXPECT_TRUE(clip->hasContent());
    EXPECT_EQ(clip->getChildrenCount(), 1);  // the stencil is not a child

    // The stencil lives with the clipping node and follows it into the running scene.
    frames(1);
    // After a frame, the one reference left is the clipping node's own.
    EXPECT_EQ(stencil->getReferenceCount(), 1u);
    scene->addChild(clip);
    EXPECT_TRUE(stencil->isRunning());
    DrawNode* next = DrawNode::create();
    // Keeps the old stencil readable after the swap: the count goes to 2 here and back to 1 once
    // the clipping node drops its reference.
    stencil->retain();
    clip->setStencil(next);
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_EQ(stencil->getReferenceCount(), 1u);  // the clipping node let go of it
    stencil->release();
    EXPECT_TRUE(next->isRunning());
    clip->removeFromParent();
    EXPECT_FALSE(next->isRunning());

    // A stencil drawn through the clipping node counts as drawn.
    scene->addChild(clip);
    next->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F::WHITE);
    auto* renderer = engine::Director::getInstance()->getRenderer();
    frames(1);
    EXPECT_GE(renderer->getDrawnCommandCount(), 1u);
    clip->release();
}

}  // namespace
