/*
 * Checks the geometry, texture coordinates and opacity a progress timer derives from its settings,
 * and how progress actions drive it. Each test builds a timer around a sprite of known pixel size,
 * sets its type, midpoint, change rate, direction or percentage, then compares the vertices it
 * holds with points worked out by hand. Sizes are chosen so that percentages turn into easy
 * coordinates. The action test also puts its timer in the scene and advances frames, since the
 * percentage there moves with time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "drawables_support.h"
#include "engine/2d/ActionProgress.h"
#include "engine/2d/ProgressTimer.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"

using engine::ProgressFromTo;
using engine::ProgressTimer;
using engine::ProgressTo;
using engine::Size;
using engine::Sprite;
using engine::V2F_C4B_T2F;
using engine::Vec2;

namespace {

class ProgressTimerTest : public drawables_test::DrawablesTest {
protected:
    // Gives a timer over a fresh picture of w x h pixels. The null check is an EXPECT because the
    // fatal ASSERT form cannot be used in a function that returns a value.
    ProgressTimer* timer(int w, int h) {
        Sprite* sprite = Sprite::create(picture("bar.png", w, h));
        EXPECT_NE(sprite, nullptr);
        return ProgressTimer::create(sprite);
    }
};

// Compares positions in order, so the winding of a strip or fan counts too. The ASSERT on the size
// returns from this helper before a shorter vertex list could be indexed past its end; the calling
// test carries on.
void expectVertices(const std::vector<V2F_C4B_T2F>& actual, const std::vector<Vec2>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].vertices.x, expected[i].x, 1e-3) << "vertex " << i;
        EXPECT_NEAR(actual[i].vertices.y, expected[i].y, 1e-3) << "vertex " << i;
    }
}

TEST_F(ProgressTimerTest, Defaults) {
    ProgressTimer* t = timer(100, 50);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getType(), ProgressTimer::Type::RADIAL);
    EXPECT_EQ(t->getMidpoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(t->getBarChangeRate(), Vec2(1, 1));
    EXPECT_FLOAT_EQ(t->getPercentage(), 0);
    EXPECT_EQ(t->getContentSize(), Size(100, 50));
    EXPECT_EQ(t->getVertexCount(), 0);
    // Values outside 0 to 100 are clamped rather than refused: 150 becomes 100 and -5 becomes 0.
    t->setPercentage(150);
    EXPECT_FLOAT_EQ(t->getPercentage(), 100);
    t->setPercentage(-5);
    EXPECT_FLOAT_EQ(t->getPercentage(), 0);
}

// Bars on a 100 x 50 sprite: the strip top-left, bottom-left, top-right, bottom-right.
TEST_F(ProgressTimerTest, BarShowsThePercentageFromTheMidpoint) {
    struct Case {
        const char* label;
        Vec2 midpoint, rate;
        float percent;
        bool reverse;
        float x1, y1, x2, y2;
    };
    // A rate of 0 on an axis leaves that axis at full extent, and a rate of 1 shrinks it towards
    // the midpoint. From the centre at 50 %, x keeps 50 of 100 around 50, giving 25 to 75, and y
    // keeps 25 of 50 around 25, giving 12.5 to 37.5. Reversing 25 % from the left moves the strip
    // to the far end, 75 to 100.
    const Case cases[] = {
        {"from the left", {0, 0}, {1, 0}, 25, false, 0, 0, 25, 50},
        {"from the bottom", {0, 0}, {0, 1}, 50, false, 0, 0, 100, 25},
        {"from the right", {1, 0}, {1, 0}, 40, false, 60, 0, 100, 50},
        {"from the centre", {0.5f, 0.5f}, {1, 1}, 50, false, 25, 12.5f, 75, 37.5f},
        {"reversed from the left", {0, 0}, {1, 0}, 25, true, 75, 0, 100, 50},
        {"full", {0, 0}, {1, 0}, 100, false, 0, 0, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ProgressTimer* t = timer(100, 50);
        t->setType(ProgressTimer::Type::BAR);
        t->setMidpoint(c.midpoint);
        t->setBarChangeRate(c.rate);
        t->setReverseDirection(c.reverse);
        t->setPercentage(c.percent);
        expectVertices(t->getVertexData(), {{c.x1, c.y2}, {c.x1, c.y1}, {c.x2, c.y2}, {c.x2, c.y1}});
    }
}

TEST_F(ProgressTimerTest, BarTextureCoordinatesFollowTheVertices) {
    ProgressTimer* t = timer(100, 50);
    t->setType(ProgressTimer::Type::BAR);
    t->setMidpoint(Vec2(0, 0));
    t->setBarChangeRate(Vec2(0, 1));
    t->setPercentage(50);
    const auto& v = t->getVertexData();
    ASSERT_EQ(v.size(), 4u);
    // Texture v runs down: the lower half of the picture is v 0.5 to 1.
    EXPECT_FLOAT_EQ(v[0].texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(v[1].texCoords.v, 1.f);
    EXPECT_FLOAT_EQ(v[2].texCoords.u, 1.f);

    // At zero there is no geometry, and changing the rate afterwards must not bring any back.
    t->setPercentage(0);
    t->setBarChangeRate(Vec2(1, 0));
    EXPECT_EQ(t->getVertexCount(), 0);
}

// Radial on a 100 x 100 sprite around its centre: midpoint, top, corners passed, end point.
TEST_F(ProgressTimerTest, RadialSweepsClockwiseFromTheTop) {
    struct Case {
        float percent;
        bool reverse;
        std::vector<Vec2> vertices;
    };
    // At 60 % the hand stands at 0.6 x 360 = 216 degrees, past both right corners. Its direction
    // (-0.588, -0.809) meets the bottom edge after 50 / 0.809 = 61.8, so x = 50 - 0.588 x 61.8 =
    // 13.673. A full turn ends on the top point it started from, hence the repeated (50, 100).
    const Case cases[] = {
        {25, false, {{50, 50}, {50, 100}, {100, 100}, {100, 50}}},
        {25, true, {{50, 50}, {50, 100}, {0, 100}, {0, 50}}},
        {60, false, {{50, 50}, {50, 100}, {100, 100}, {100, 0}, {13.6729f, 0}}},
        {100, false, {{50, 50}, {50, 100}, {100, 100}, {100, 0}, {0, 0}, {0, 100}, {50, 100}}},
        {0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << "% reverse " << c.reverse);
        ProgressTimer* t = timer(100, 100);
        t->setReverseDirection(c.reverse);
        t->setPercentage(c.percent);
        expectVertices(t->getVertexData(), c.vertices);
    }
}

TEST_F(ProgressTimerTest, ActionsMoveThePercentage) {
    ProgressTimer* t = timer(10, 10);
    scene->addChild(t);
    t->setPercentage(20);
    t->runAction(ProgressTo::create(1.f, 80));
    // The first frame starts the action with no time elapsed, so the percentage is still 20. The
    // next 30 frames cover half of the one second: 20 + (80 - 20) x 0.5 = 50. The last 40 overrun
    // the end, which must stop exactly at 80.
    frames(1);
    EXPECT_FLOAT_EQ(t->getPercentage(), 20);
    frames(30);
    EXPECT_NEAR(t->getPercentage(), 50, 1e-3);
    frames(40);
    EXPECT_FLOAT_EQ(t->getPercentage(), 80);

    auto* fromTo = ProgressFromTo::create(0.5f, 100, 0);
    t->runAction(fromTo->reverse());  // 0 to 100
    frames(1);
    EXPECT_FLOAT_EQ(t->getPercentage(), 0);
    frames(40);
    EXPECT_FLOAT_EQ(t->getPercentage(), 100);
    // An action that knows just its target has no start value to go back to, so it offers no
    // reverse.
    EXPECT_EQ(ProgressTo::create(1.f, 10)->reverse(), nullptr);
}

TEST_F(ProgressTimerTest, SwitchesTheFrameOfItsSprite) {
    ProgressTimer* t = timer(100, 50);
    t->setType(ProgressTimer::Type::BAR);
    t->setPercentage(100);
    auto* texture = engine::TextureCache::getInstance()->addImage(picture("ring.png", 64, 64));
    auto* frame = engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, 32, 16));
    t->setSpriteFrame(frame);
    EXPECT_TRUE(t->getSprite()->isFrameDisplayed(frame));
    EXPECT_EQ(t->getContentSize(), Size(32, 16));
    // The vertices are rebuilt for the new frame without setting the percentage again. The frame
    // covers 32 of the texture's 64 pixels across, so u at the right edge is 32 / 64 = 0.5.
    expectVertices(t->getVertexData(), {{0, 16}, {0, 0}, {32, 16}, {32, 0}});
    EXPECT_FLOAT_EQ(t->getVertexData()[3].texCoords.u, 0.5f);

    ProgressTimer* empty = ProgressTimer::create(nullptr);
    ASSERT_NE(empty, nullptr);
    empty->setSpriteFrame(frame);  // nothing to switch
    EXPECT_EQ(empty->getSprite(), nullptr);
}

TEST_F(ProgressTimerTest, PassesOpacityDownToItsSprite) {
    auto* layer = engine::Node::create();
    scene->addChild(layer);
    ProgressTimer* t = timer(10, 10);
    t->setPercentage(50);
    layer->addChild(t);

    t->setCascadeOpacityEnabled(true);
    EXPECT_TRUE(t->getSprite()->isCascadeOpacityEnabled());
    t->setCascadeOpacityEnabled(false);
    EXPECT_FALSE(t->getSprite()->isCascadeOpacityEnabled());

    // Cascading is off on the timer by now, yet its sprite and vertex colours still have to follow
    // the opacity the timer is displayed with.
    layer->setCascadeOpacityEnabled(true);
    layer->setOpacity(0);
    EXPECT_EQ(t->getDisplayedOpacity(), 0);
    EXPECT_EQ(t->getSprite()->getDisplayedOpacity(), 0);
    EXPECT_EQ(t->getVertexData()[0].colors.a, 0);

    layer->setOpacity(255);
    t->setOpacity(51);
    EXPECT_EQ(t->getSprite()->getOpacity(), 51);
    EXPECT_EQ(t->getVertexData()[0].colors.a, 51);
    layer->setOpacity(0);
    t->setOpacity(200);  // the faded parent still counts
    EXPECT_EQ(t->getSprite()->getDisplayedOpacity(), 0);
}

}  // namespace
