/*
 * Runs frame animations on a sprite and checks which picture it shows as time is stepped by hand.
 * The fixture cuts four frames from one strip texture; a test wraps them in an Animation, turns
 * that into an Animate action and advances the scene with frames(). After a step, shown() maps the
 * sprite's picture back to a frame index. Steps of 1/16 s and delays of 1/8 s are exact in binary,
 * so the expected index lists need no tolerance. The last test covers the shared, name-keyed
 * AnimationCache.
 */
#include <gtest/gtest.h>

#include <vector>

#include "drawables_support.h"
#include "engine/2d/ActionAnimate.h"
#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Scheduler.h"

using engine::Animate;
using engine::Animation;
using engine::AnimationCache;
using engine::Rect;
using engine::Sprite;
using engine::SpriteFrame;
using engine::Vector;

namespace {

class AnimationTest : public drawables_test::DrawablesTest {
protected:
    void SetUp() override {
        DrawablesTest::SetUp();
        auto* texture = engine::TextureCache::getInstance()->addImage(picture("strip.png", 40, 10));
        for (int i = 0; i < 4; ++i)
            frames4.pushBack(SpriteFrame::createWithTexture(texture, Rect(10 * i, 0, 10, 10)));
        // The sprite starts on the whole 40-wide strip, which is none of the four 10-wide frames,
        // so shown() gives -1 until an action has set a frame.
        sprite = Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 40, 10)));
        scene->addChild(sprite);
    }
    // Index of the strip frame the sprite shows, -1 for none of them.
    int shown() const {
        for (size_t i = 0; i < frames4.size(); ++i) {
            if (sprite->isFrameDisplayed(frames4.at(i))) return static_cast<int>(i);
        }
        return -1;
    }

    Vector<SpriteFrame*> frames4;
    Sprite* sprite = nullptr;
};

TEST_F(AnimationTest, DurationLoopsAndDelayUnits) {
    Animation* animation = Animation::createWithSpriteFrames(frames4, 0.1f, 3);
    ASSERT_NE(animation, nullptr);
    // Each of the four frames lasts one delay unit, so a pass takes 4 * 0.1 s = 0.4 s. The loop
    // count enters only into the duration of the action: 3 * 0.4 s = 1.2 s.
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4);
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.4f);
    EXPECT_EQ(animation->getLoops(), 3u);
    Animate* animate = Animate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.2f);

    // The endless setting is just a huge loop count, so the action's duration stays a finite
    // product.
    animation->setLoops(engine::kRepeatForever);
    EXPECT_EQ(animation->getLoops(), 4294967294u);
    EXPECT_FLOAT_EQ(Animate::create(animation)->getDuration(), 0.4f * 4294967294.0f);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
}

TEST_F(AnimationTest, ShowsEachFrameInTurnLoopAfterLoop) {
    // 1/8 s per frame at 1/16 s a step: each frame for two steps, two loops.
    Animation* animation = Animation::createWithSpriteFrames(frames4, 0.125f, 2);
    sprite->runAction(Animate::create(animation));
    std::vector<int> seen;
    // The first step starts the action at time zero, so step i shows the time i/16 s: i = 2 is 1/8
    // s and gives frame 1. Only the 17th step reaches the full 1 s, where the action ends and
    // frame 3 stays.
    for (int i = 0; i < 17; ++i) {
        frames(1, 0.0625f);
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2, 2, 3, 3, 3}));
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0);
}

TEST_F(AnimationTest, RepeatsForAsLongAsItRuns) {
    Animation* animation = Animation::createWithSpriteFrames(frames4, 0.125f, engine::kRepeatForever);
    sprite->runAction(Animate::create(animation));
    // This step only starts the action and adds no time; the 401 after it make up the 25.0625 s.
    frames(1, 0.0625f);
    frames(401, 0.0625f);  // 25.0625 s: 50 loops and half a frame
    EXPECT_EQ(shown(), 0);
    // Now 0.1875 s into the loop, past the 0.125 s where frame 1 begins.
    frames(2, 0.0625f);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 1);
}

TEST_F(AnimationTest, RestoresTheOriginalFrameWhenAsked) {
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "keep");
        Sprite* s = Sprite::create(picture("still.png", 8, 8));
        scene->addChild(s);
        SpriteFrame* original = s->getSpriteFrame();
        // The animation replaces the sprite's frame, so the test holds its own reference to keep
        // this pointer valid for the comparison afterwards.
        original->retain();
        Animation* animation = Animation::createWithSpriteFrames(frames4, 0.1f, 1);
        animation->setRestoreOriginalFrame(restore);
        s->runAction(Animate::create(animation));
        // The starting step counts as zero, so ten steps give 0.45 s, just past the 0.4 s of the
        // animation.
        frames(10, 0.05f);
        EXPECT_EQ(s->getNumberOfRunningActions(), 0);
        EXPECT_EQ(s->isFrameDisplayed(original), restore);
        EXPECT_EQ(s->isFrameDisplayed(frames4.at(3)), !restore);
        original->release();
    }
}

TEST_F(AnimationTest, ReverseAndUnevenDelays) {
    Vector<engine::AnimationFrame*> uneven;
    uneven.pushBack(engine::AnimationFrame::create(frames4.at(0), 3.f, {}));
    uneven.pushBack(engine::AnimationFrame::create(frames4.at(1), 1.f, {}));
    Animation* animation = Animation::create(uneven, 0.125f);
    // 3 + 1 units of 0.125 s each.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.5f);
    sprite->runAction(Animate::create(animation)->reverse());
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        frames(1, 0.0625f);
        seen.push_back(shown());
    }
    // Reversed: frame 1 (one unit) first, then frame 0 (three units).
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 0, 0, 0}));
}

TEST_F(AnimationTest, CacheAddsReplacesAndRemoves) {
    auto* cache = AnimationCache::getInstance();
    Animation* first = Animation::createWithSpriteFrames(frames4, 0.1f);
    Animation* second = Animation::createWithSpriteFrames(frames4, 0.2f);
    cache->addAnimation(first, "bomb1_1");
    EXPECT_EQ(cache->getAnimation("bomb1_1"), first);
    // Adding under a name already in use replaces the entry, so the count stays at one.
    cache->addAnimation(second, "bomb1_1");
    EXPECT_EQ(cache->getAnimation("bomb1_1"), second);
    EXPECT_EQ(cache->getAnimationCount(), 1u);
    frames(1);  // the cache's reference keeps it alive past the pool
    EXPECT_FLOAT_EQ(cache->getAnimation("bomb1_1")->getDelayPerUnit(), 0.2f);
    cache->removeAnimation("bomb1_1");
    EXPECT_EQ(cache->getAnimation("bomb1_1"), nullptr);
    EXPECT_EQ(cache->getAnimation("never"), nullptr);
}

}  // namespace
