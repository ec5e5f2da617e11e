/*
 * Checks that the sprite shows the cached frame named by prefix, index and ".png", first through
 * its setters and then driven by a timeline from a scene file. SetUp fills the frame cache both
 * tests draw on, with index 3 left out so that a failed lookup can be seen to keep the previous
 * frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/2d/Layer.h"
#include "framework/FenxFrameActionSprite.h"
#include "scene_support.h"

using engine::Rect;
using engine::SpriteFrame;

namespace {

class FenxFrameActionSpriteTest : public scene_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::Texture2D* texture = scene_test::makeTexture(16, 4);
        for (int i = 0; i <= 4; ++i) {
            if (i == 3) continue;  // a gap in the sequence
            // Frames are 3 wide and side by side: index 4 covers x 12 to 15, which leaves the last
            // column for "2.png".
            frames_[i] =
                scene_test::cacheFrame("num_" + std::to_string(i) + ".png", texture, Rect(i * 3.f, 0, 3, 4));
        }
        plain2_ = scene_test::cacheFrame("2.png", texture, Rect(15, 0, 1, 1));
    }

    SpriteFrame* frames_[5] = {};
    SpriteFrame* plain2_ = nullptr;
};

TEST_F(FenxFrameActionSpriteTest, PrefixAndIndexChooseTheFrame) {
    auto* sprite = FenxFrameActionSprite::create();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getFrameIndex(), -1);
    SpriteFrame* blank = sprite->getSpriteFrame();

    sprite->setFrameNamePrefix("num_");
    EXPECT_EQ(sprite->getSpriteFrame(), blank);  // the prefix alone changes nothing

    struct Step {
        std::string prefix;
        int index;
        SpriteFrame* shown;
    };
    const std::vector<Step> steps = {
        {"num_", 2, frames_[2]}, {"num_", 3, frames_[2]},  // no such frame: the previous one stays
        {"num_", 4, frames_[4]}, {"", 2, plain2_},         // looked up as "2.png"
        {"none_", 1, plain2_},
    };
    // The steps build on each other, as a failed lookup shows what the step before left.
    for (const auto& s : steps) {
        sprite->setFrameNamePrefix(s.prefix);
        sprite->setFrameIndex(s.index);
        EXPECT_EQ(sprite->getFrameIndex(), s.index);
        EXPECT_EQ(sprite->getSpriteFrame(), s.shown) << s.prefix << s.index;
    }
}

TEST_F(FenxFrameActionSpriteTest, TimelineStepsTheFrameIndex) {
    engine::Node* root = read("frame_sprite.ccbi");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildrenCount(), 1u);
    auto* sprite = dynamic_cast<FenxFrameActionSprite*>(root->getChildren().at(0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getFrameNamePrefix(), "num_");
    scene->addChild(root);

    // Keyframes 0 and 4 over 1 s, frames of 0.125 s: t = 0, 0.125, ..., 1.
    const std::vector<int> wantIndex = {0, 0, 1, 1, 2, 2, 3, 3, 4};
    // The index is the interpolated value cut to a whole number: 0.375 s gives 1.5, so 1, and
    // 0.875 s gives 3.5, so 3.
    const std::vector<int> wantFrame = {0, 0, 1, 1, 2, 2, 2, 2, 4};  // no frame for 3
    for (size_t i = 0; i < wantIndex.size(); ++i) {
        // The first call only starts the timeline, so it shows t = 0.
        frame(0.125f);
        EXPECT_EQ(sprite->getFrameIndex(), wantIndex[i]) << "frame " << i;
        EXPECT_EQ(sprite->getSpriteFrame(), frames_[wantFrame[i]]) << "frame " << i;
    }
}

}  // namespace
