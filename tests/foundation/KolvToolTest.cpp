/*
 * Exercises the game's general helpers inside a running test scene: counters, screen geometry,
 * touch tests, frame rate ranking, fades, cached animations, flying nodes and the stored login
 * count. The time-based tests start an action, step a number of frames by hand and then look at
 * the nodes, so frame counts stand for seconds; a default step is about 0.01 s. The login tests
 * need no scene and rest on saved data instead, which they erase first. Some state, such as the
 * cached window size, outlives a test and has to be put back.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "TestSupport.h"
#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/Label.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/UserDefault.h"
#include "engine/renderer/TextureCache.h"
#include "engine/base/Touch.h"
#include "foundation/KolvTool.h"
#include "foundation/NodeHelpers.h"

using namespace engine;

namespace {

class KolvTool : public screen_test::ScreenFixture {
protected:
    // btnMusic.png, which the animation test loads as its texture, is looked up in this folder.
    std::string assetsDir() const override { return screen_test::hostAssetsDir(); }
};

TEST_F(KolvTool, ConsumeOnlyWhatIsThere) {
    struct Case {
        int counter, n;
        bool dryRun, result;
        int after;
    };
    for (const Case& c : {Case{5, 5, false, true, 0}, Case{4, 5, false, false, 4}, Case{5, 3, true, true, 5},
                          Case{5, 3, false, true, 2}}) {
        // consume changes the counter it is given, so a local copy is passed and compared
        // afterwards. A shortfall (4 of 5) or a dry run leaves the copy as it was; a dry run still
        // reports whether there is enough.
        int counter = c.counter;
        EXPECT_EQ(kolv::tool::consume(counter, c.n, c.dryRun), c.result) << c.counter << "-" << c.n;
        EXPECT_EQ(counter, c.after) << c.counter << "-" << c.n;
    }
}

TEST_F(KolvTool, FitScreenOffsets) {
    struct Case {
        Rect box;  // in the world: the parent sits at the origin
        Vec2 offset;
    };
    // An offset is what brings the box back inside 640 x 1136. A box at x 620 and 50 wide ends at
    // 670, 30 too far, so it moves by -30. The last box is wider than the window: it overhangs by
    // 40 on the left and by 20 on the right (-40 + 700 - 640), giving 20.
    const Case cases[] = {
        {Rect(100, 100, 50, 50), Vec2(0, 0)},
        {Rect(620, 100, 50, 50), Vec2(-30, 0)},
        {Rect(-10, -20, 50, 50), Vec2(10, 20)},
        {Rect(-40, 100, 700, 50), Vec2(40 - 20, 0)},  // left overhang minus right overhang
    };
    Node* parent = sized(640, 1136, scene);
    for (const Case& c : cases) {
        Node* node = sized(c.box.size.width, c.box.size.height, parent);
        node->setPosition(c.box.origin);
        Vec2 offset, position;
        kolv::tool::getFitScreenOffset(offset, position, node, Size(640, 1136));
        EXPECT_EQ(offset, c.offset) << c.box.origin.x;
        // The position handed back is the centre of the box after the shift, not its lower left
        // corner.
        EXPECT_EQ(position, kolv::tool::getRectCenter(c.box) + c.offset) << c.box.origin.x;
    }
    Node* node = sized(50, 50, parent);
    node->setPosition(620, 0);
    Vec2 offset, position;
    kolv::tool::getFitScreenOffset(offset, position, node, Size::ZERO);  // the visible size
    EXPECT_EQ(offset, Vec2(-30, 0));
}

TEST_F(KolvTool, BoxesAndRatios) {
    Node* a = sized(20, 10, scene);
    Node* b = sized(20, 10, scene);
    b->setScale(3, 2);
    EXPECT_FLOAT_EQ(kolv::tool::getA2BScale(a, b, true), 3.f);
    EXPECT_FLOAT_EQ(kolv::tool::getA2BScale(a, b, false), 2.f);
    // Negative sizes are turned round so that the origin becomes the lower left corner: 10 - 4 = 6
    // and 10 - 6 = 4.
    EXPECT_EQ(kolv::tool::getObb(Rect(10, 10, -4, -6)), Rect(6, 4, 4, 6));
    b->setRotation(90);
    // At 90 degrees the height becomes the width: 10 scaled by 2 gives 20. The rotation goes
    // through floating point trigonometry, hence the tolerance.
    EXPECT_NEAR(kolv::tool::getBoundingBoxInWorld(b).size.width, 20, 1e-3);
}

TEST_F(KolvTool, TouchTestCountsTheNodesOwnScale) {
    Node* node = sized(20, 10, scene);
    node->setScale(2);
    Touch* touch = new Touch();
    touch->setTouchInfo(0, 60, 1136 - 30);  // world (60, 30): local (30, 15)
    // Local (30, 15) lies outside the 20 x 10 content but inside the 40 x 20 it covers once
    // scaled. The helper in kolv::tool accepts it and the global one of the same name refuses it,
    // so the two cannot be swapped. World x 90 is local 45, beyond 40, and both limits are passed.
    EXPECT_TRUE(kolv::tool::isTouchedInNode(node, touch));
    EXPECT_FALSE(isTouchedInNode(node, touch));
    touch->setTouchInfo(0, 90, 1136 - 30);
    EXPECT_FALSE(kolv::tool::isTouchedInNode(node, touch));
    // The touch was made with new, so the test owns that reference and gives it up here.
    touch->release();
}

TEST_F(KolvTool, WindowSizeIsCached) {
    const Size first = kolv::tool::getWinSize(true);
    EXPECT_EQ(first, Size(640, 1136));
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(320, 480, ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(kolv::tool::getWinSize(false), first);
    EXPECT_EQ(kolv::tool::getWinSize(true), Size(320, 480));
    // The cached size outlives this test. The design size is restored first and then read again
    // with true; in the other order the cache would keep 320 x 480 for the tests that follow.
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(640, 1136, ResolutionPolicy::EXACT_FIT);
    kolv::tool::getWinSize(true);
}

TEST_F(KolvTool, GlobalZOrderReachesEveryDescendantButTheNode) {
    Node* root = sized(1, 1, scene);
    Node* child = sized(1, 1, root);
    Node* grandchild = sized(1, 1, child);
    kolv::tool::setGlobalZOrder(root, 7);
    EXPECT_FLOAT_EQ(root->getGlobalZOrder(), 0);
    EXPECT_FLOAT_EQ(child->getGlobalZOrder(), 7);
    EXPECT_FLOAT_EQ(grandchild->getGlobalZOrder(), 7);
    kolv::tool::setGlobalZOrder(grandchild, 3);  // no children: nothing changes
    EXPECT_FLOAT_EQ(grandchild->getGlobalZOrder(), 7);
    EXPECT_EQ(kolv::tool::getAllControlEvent(), 511);
}

TEST_F(KolvTool, DeviceQualityFromTheAverageFrameRate) {
    struct Case {
        std::vector<int> samples;
        int quality;
    };
    // Quality 1 needs an average of at least 51: one 50 among nine 51s averages 50.9 and still
    // gives 2. An average of 41 is enough for 2, while 40 drops to 3.
    const Case cases[] = {
        {{51, 51}, 1}, {{50, 51, 51, 51, 51, 51, 51, 51, 51, 51}, 2}, {{41}, 2}, {{40, 40}, 3}, {{10}, 3},
    };
    for (const Case& c : cases) {
        kolv::tool::DeviceRank rank(10, "rank");
        for (int s : c.samples) rank.addSample(s);
        EXPECT_EQ(rank.getDeviceQuality(), c.quality) << c.samples.front();
    }
    kolv::tool::DeviceRank window(2, "rank");
    // With room for two samples the oldest one, 10, is pushed out. Had it stayed, the average
    // would be 130 / 3, about 43, and the quality 2 instead of 1.
    for (int s : {10, 60, 60}) window.addSample(s);
    EXPECT_EQ(window.getSamples(), (std::deque<int>{60, 60}));
    EXPECT_EQ(window.getDeviceQuality(), 1);
}

TEST_F(KolvTool, DeviceRankSamplesTheFrameRate) {
    kolv::tool::DeviceRank rank(4, "fps_rank");
    rank.startStaticsAverageFPS(8, 0.1f);  // 8 / 4 = 2 repeats: 3 samples
    // 100 frames of 1/50 s make 2 s at a steady 50 frames per second, so the samples read 50 and
    // no fourth one appears.
    frames(100, 1.f / 50);
    EXPECT_EQ(rank.getSamples(), (std::deque<int>{50, 50, 50}));
    EXPECT_EQ(rank.getDeviceQuality(), 2);
    kolv::tool::DeviceRank forever(4, "fps_rank");
    // A total of 0 means sampling goes on until it is stopped; the list still holds no more than
    // the 4 samples the rank was built for.
    forever.startStaticsAverageFPS(0, 0.1f);
    frames(100, 1.f / 50);
    forever.stopStatisticAverageFPS();
    const size_t held = forever.getSamples().size();
    EXPECT_EQ(held, 4u);
    // The rank is a local object and serves as the schedule's target, so its entry must be gone
    // before the test returns.
    EXPECT_FALSE(Director::getInstance()->getScheduler()->isScheduled("fps_rank", &forever));
}

TEST_F(KolvTool, FadesStartFromZeroOrTheCurrentOpacity) {
    Node* node = sized(1, 1, scene);
    kolv::tool::fadeIn(node, 0.5f, 200, true);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_TRUE(node->isCascadeOpacityEnabled());
    // 60 frames are about 0.6 s, enough to outlast the 0.5 s fade.
    frames(60);
    EXPECT_EQ(node->getOpacity(), 200);
    kolv::tool::fadeOut(node, 0.5f, 100, false);
    EXPECT_EQ(node->getOpacity(), 200);
    frames(60);
    EXPECT_EQ(node->getOpacity(), 100);
}

TEST_F(KolvTool, CachedAnimationWrapsItsIndexes) {
    Texture2D* texture = TextureCache::getInstance()->addImage("btnMusic.png");
    ASSERT_NE(texture, nullptr);
    // The 23 frames share one texture and one rectangle, so the checks below tell them apart by
    // object and not by look.
    for (int i = 0; i < 23; ++i) {
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::createWithTexture(texture, Rect(0, 0, 1, 1)), "coin" + std::to_string(i) + ".png");
    }
    // The length gives the frame count: 0.6 / 0.0166 is about 36.1, so 36. With 23 pictures the
    // indexes start over, and entry 35 shows picture 35 - 23 = 12.
    kolv::tool::cacheAnimation("coin%d.png", 0.6f, 0, 23, 0.0166f, "cat_coin", 1);
    Animation* animation = AnimationCache::getInstance()->getAnimation("cat_coin");
    ASSERT_NE(animation, nullptr);
    const auto& list = animation->getFrames();
    ASSERT_EQ(list.size(), 36u);
    auto* cache = SpriteFrameCache::getInstance();
    EXPECT_EQ(list.at(22)->getSpriteFrame(), cache->getSpriteFrameByName("coin22.png"));
    EXPECT_EQ(list.at(23)->getSpriteFrame(), cache->getSpriteFrameByName("coin0.png"));
    EXPECT_EQ(list.at(35)->getSpriteFrame(), cache->getSpriteFrameByName("coin12.png"));
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.0166f);
    EXPECT_EQ(animation->getLoops(), 1u);
}

TEST_F(KolvTool, ConsumedResourceFliesOffAndGoes) {
    Node* holderParent = sized(1, 1, scene);
    Node* holder = nullptr;
    Node* second = nullptr;
    kolv::tool::consumeResourceOn(
        [&] {
            Node* icon = Node::create();
            icon->setContentSize(Size(50, 10));
            icon->setScale(2);
            return icon;
        },
        [&] { return second = Node::create(); },
        [&](Node* h) {
            holder = h;
            holderParent->addChild(h);
        },
        Vec2(0, 100), 0.5f, 0.2f);
    ASSERT_NE(holder, nullptr);
    // The icon is 50 wide at scale 2, so it covers 100; the second node starts 20 beyond that.
    EXPECT_FLOAT_EQ(second->getPositionX(), 120);
    EXPECT_FLOAT_EQ(second->getPositionY(), 0);
    EXPECT_EQ(holder->getChildrenCount(), 2);
    // 15 frames are about 0.15 s, still inside the wait. The two times add up to 0.7 s, so the
    // holder is there after 55 frames and gone after 85.
    frames(15);
    EXPECT_EQ(holder->getPositionY(), 0);  // still waiting
    frames(40);
    EXPECT_EQ(holderParent->getChildrenCount(), 1);
    frames(30);
    EXPECT_EQ(holderParent->getChildrenCount(), 0);
}

TEST_F(KolvTool, FlightsLaunchOneByOneAndArriveInOrder) {
    Node* layer = sized(640, 1136, scene);
    Node* from = sized(20, 20, layer);
    from->setPosition(100, 100);
    Node* to = sized(40, 40, layer);
    to->setPosition(500, 900);
    int launched = 0;
    std::vector<std::pair<int, int>> arrivals;
    std::vector<int> launchFrames;
    int frame = 0;
    kolv::tool::actionFromTo(
        3, 0.1f,
        [&](Node*& a, Node*& b, float& duration) {
            a = from;
            b = to;
            duration = 0.3f;
        },
        [&](Node*& node) {
            node = Node::create();
            node->setContentSize(Size(10, 10));
            layer->addChild(node);
        },
        [&] {
            ++launched;
            launchFrames.push_back(frame);
        },
        [&](int i, int n) { arrivals.emplace_back(i, n); });
    // Five children are the two end points and three flyers: the flyers are created up front and
    // wait for their turn, rather than being made at launch.
    EXPECT_EQ(layer->getChildrenCount(), 5);  // the probe is gone; three flyers
    // frame is raised after the step, so a launch callback records the number of the step it runs
    // in. With 0.1 s between launches the records lie about 10 frames apart, and the last flight
    // ends after about 0.5 s, well within 100 frames.
    for (; frame < 100; ++frame) frames(1);
    EXPECT_EQ(launched, 3);
    ASSERT_EQ(launchFrames.size(), 3u);
    EXPECT_NEAR(launchFrames[1] - launchFrames[0], 10, 1);
    EXPECT_NEAR(launchFrames[2] - launchFrames[0], 20, 1);
    EXPECT_EQ(arrivals, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(layer->getChildrenCount(), 2);
}

class LoginCount : public ::testing::Test {};

TEST_F(LoginCount, CountsOneLoginPerStartAndSavesIt) {
    // The count is kept in storage between runs, so the key is removed first; otherwise the
    // expected 1 would depend on earlier runs.
    foundation_test::eraseKeys({"2021_04_05_19_54_GLOBAL_DATA"});
    // Clearing the data in memory while the stored text stays is how these tests imitate a new
    // start of the program. loginOnce then reads the old count and saves it raised by one.
    kolv::tool::Data = {};
    kolv::tool::loginOnce();
    EXPECT_EQ(foundation_test::stored("2021_04_05_19_54_GLOBAL_DATA"), "{\"0\":1}");
    EXPECT_TRUE(kolv::tool::isFirstLogin());
    int firstCalls = 0;
    kolv::tool::firstLoginDoing([&] { ++firstCalls; });
    EXPECT_EQ(firstCalls, 1);

    // The next start reads the stored count back.
    kolv::tool::Data = {};
    kolv::tool::loginOnce();
    EXPECT_EQ(foundation_test::stored("2021_04_05_19_54_GLOBAL_DATA"), "{\"0\":2}");
    EXPECT_EQ(kolv::tool::getLoginTimes(), 2);
    EXPECT_FALSE(kolv::tool::isFirstLogin());
    kolv::tool::firstLoginDoing([&] { ++firstCalls; });
    EXPECT_EQ(firstCalls, 1);
}

}  // namespace
