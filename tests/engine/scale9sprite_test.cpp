/*
 * Checks how a nine-slice sprite lays out its pieces and picks their texture areas as its size,
 * insets, frame and look change. The tests build the sprite from small pictures of known size,
 * change it, then read back its sizes and its slice sprites. Slices come as one flat list, bottom
 * row first and left to right within a row, so index 0 is bottom-left, 4 the centre and 8
 * top-right. The helper expectSlices compares that list with boxes worked out by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "drawables_support.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/EngineConfig.h"
#include "engine/ui/Scale9Sprite.h"

using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrame;
using engine::Vec2;
using engine::ui::Scale9Sprite;

namespace {

class Scale9SpriteTest : public drawables_test::DrawablesTest {};

struct SliceBox {
    float x, y, w, h;  // drawn box in the node's space
};

// ASSERT_EQ leaves this helper when the counts differ, so the loop cannot index past the shorter
// list. The calling test still goes on with its next line.
void expectSlices(Scale9Sprite* s, const std::vector<SliceBox>& expected) {
    const auto& slices = s->getSlices();
    ASSERT_EQ(slices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Sprite* slice = slices[i];
        const Rect box = slice->getBoundingBox();
        EXPECT_NEAR(box.origin.x, expected[i].x, 1e-4) << "slice " << i;
        EXPECT_NEAR(box.origin.y, expected[i].y, 1e-4) << "slice " << i;
        EXPECT_NEAR(box.size.width, expected[i].w, 1e-4) << "slice " << i;
        EXPECT_NEAR(box.size.height, expected[i].h, 1e-4) << "slice " << i;
    }
}

TEST_F(Scale9SpriteTest, StretchesTheMiddleToThePreferredSize) {
    Scale9Sprite* s = Scale9Sprite::create(Rect(10, 10, 10, 10), picture("panel.png", 30, 30));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getOriginalSize(), Size(30, 30));
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    EXPECT_EQ(s->getChildrenCount(), 0);

    s->setPreferredSize(Size(100, 50));
    EXPECT_EQ(s->getContentSize(), Size(100, 50));
    EXPECT_EQ(s->getPreferredSize(), Size(100, 50));
    // The corners keep 10 x 10. The middle column takes 100 - 10 - 10 = 80 and the middle row 50 -
    // 10 - 10 = 30.
    expectSlices(s, {{0, 0, 10, 10},
                     {10, 0, 80, 10},
                     {90, 0, 10, 10},
                     {0, 10, 10, 30},
                     {10, 10, 80, 30},
                     {90, 10, 10, 30},
                     {0, 40, 10, 10},
                     {10, 40, 80, 10},
                     {90, 40, 10, 10}});
    // The bottom-left slice shows the picture's bottom-left corner (texture y runs down).
    EXPECT_EQ(s->getSlices()[0]->getTextureRect(), Rect(0, 20, 10, 10));
    EXPECT_EQ(s->getSlices()[8]->getTextureRect(), Rect(20, 0, 10, 10));

    // Smaller than the caps: the caps shrink, the middle vanishes.
    s->setContentSize(Size(10, 50));
    // The side caps need 10 + 10 = 20 but the width is 10, so both are halved to 5. The axes are
    // handled apart: a height of 50 still fits, so the rows stay 10, 30 and 10. Zero-width slices
    // stay in the list, which keeps the indexes fixed.
    expectSlices(s, {{0, 0, 5, 10},
                     {5, 0, 0, 10},
                     {5, 0, 5, 10},
                     {0, 10, 5, 30},
                     {5, 10, 0, 30},
                     {5, 10, 5, 30},
                     {0, 40, 5, 10},
                     {5, 40, 0, 10},
                     {5, 40, 5, 10}});
}

TEST_F(Scale9SpriteTest, CapInsetsAndSingleInsets) {
    Scale9Sprite* s = Scale9Sprite::create(picture("panel.png", 30, 60));
    ASSERT_NE(s, nullptr);
    // No insets: the middle third both ways.
    EXPECT_FLOAT_EQ(s->getInsetLeft(), 10);
    EXPECT_FLOAT_EQ(s->getInsetTop(), 20);
    s->setCapInsets(Rect(5, 6, 18, 26));
    EXPECT_FLOAT_EQ(s->getInsetLeft(), 5);
    EXPECT_FLOAT_EQ(s->getInsetTop(), 6);
    // The far insets are what the centre rectangle leaves over: 30 - 5 - 18 = 7 here and 60 - 6 -
    // 26 = 28 below.
    EXPECT_FLOAT_EQ(s->getInsetRight(), 7);
    EXPECT_FLOAT_EQ(s->getInsetBottom(), 28);
    s->setInsetRight(3);
    // Setting one inset moves that edge alone: the centre width is now 30 - 5 - 3 = 22. The bottom
    // inset then makes its height 60 - 6 - 4 = 50.
    EXPECT_EQ(s->getCapInsets(), Rect(5, 6, 22, 26));
    s->setInsetBottom(4);
    EXPECT_EQ(s->getCapInsets(), Rect(5, 6, 22, 50));
    EXPECT_FLOAT_EQ(s->getInsetLeft(), 5);
}

TEST_F(Scale9SpriteTest, SlicesARotatedFrameInItsTexture) {
    auto* texture = engine::TextureCache::getInstance()->addImage(picture("atlas.png", 64, 64));
    // 30 x 40 upright, stored turned at (10, 20).
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(10, 20, 30, 40), true, Vec2::ZERO, Size(30, 40));
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrame(frame, Rect(5, 6, 18, 26));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->getSlices().size(), 9u);
    // The turned frame covers x 10..50 and y 20..50 of the texture, with the picture's top edge at
    // x 50. Rect sizes are still given upright, so a 5 x 6 slice spans 6 texels in x and 5 in y.
    const Sprite* topLeft = s->getSlices()[6];
    EXPECT_TRUE(topLeft->isTextureRectRotated());
    // Picture rows 0..6 lie at texture x 44..50, columns 0..5 at texture y 20..25.
    EXPECT_EQ(topLeft->getTextureRect(), Rect(44, 20, 5, 6));
    EXPECT_FLOAT_EQ(topLeft->getQuad().bl.texCoords.u, 44.f / 64);
    EXPECT_FLOAT_EQ(topLeft->getQuad().br.texCoords.v, 25.f / 64);
    const Sprite* bottomRight = s->getSlices()[2];
    // The right inset is 30 - 5 - 18 = 7 and the bottom one 40 - 6 - 26 = 8. Picture rows 32..40
    // land at x 10..18 and columns 23..30 at y 43..50.
    EXPECT_EQ(bottomRight->getTextureRect(), Rect(10, 43, 7, 8));
}

TEST_F(Scale9SpriteTest, FramesByNameAndNewFramesKeepThePreferredSize) {
    engine::EngineConfig::setAutoAddSingleImage2Cache(true);
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName(picture("cell.png", 12, 12));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("none.png"), nullptr);
    s->setPreferredSize(Size(68, 68));
    auto* other =
        engine::SpriteFrameCache::getInstance()->getSpriteFrameForSprite(picture("wide.png", 24, 12));
    s->setSpriteFrame(other);
    EXPECT_EQ(s->getSpriteFrame(), other);
    EXPECT_EQ(s->getOriginalSize(), Size(24, 12));
    // The original size follows the new frame, but the size asked for earlier outlives the swap.
    EXPECT_EQ(s->getContentSize(), Size(68, 68));

    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getSlices().empty());
    empty->setSpriteFrame(other, Rect(4, 4, 16, 4));
    // No preferred size was set here, so the sprite takes the size of its first frame.
    EXPECT_EQ(empty->getContentSize(), Size(24, 12));
    EXPECT_EQ(empty->getSlices().size(), 9u);
}

TEST_F(Scale9SpriteTest, SlicesFollowColourAndOpacity) {
    auto* parent = engine::Node::create();
    // Without cascading on the parent, its opacity of 128 would not reach the sprite or the
    // slices.
    parent->setCascadeOpacityEnabled(true);
    Scale9Sprite* s = Scale9Sprite::create(picture("panel.png", 30, 30));
    parent->addChild(s);
    s->setColor(engine::Color3B(255, 0, 0));
    parent->setOpacity(128);
    for (const Sprite* slice : s->getSlices()) {
        EXPECT_EQ(slice->getDisplayedOpacity(), 128);
        EXPECT_EQ(slice->getDisplayedColor(), engine::Color3B(255, 0, 0));
    }
    s->setPreferredSize(Size(60, 60));  // new slices keep the look
    EXPECT_EQ(s->getSlices()[4]->getDisplayedOpacity(), 128);
}

}  // namespace
