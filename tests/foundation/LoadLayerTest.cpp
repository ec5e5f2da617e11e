/*
 * Runs the loading screen from start to finish and checks the teaching hand that is laid over a
 * node. A loading scene is built from a screen file, a list of sheets and a callback; once it is
 * the running scene, it loads the list, moves its bar with each completed load, registers the
 * frames, drops its own sheet and calls back once. Pictures are decoded in the background, so the
 * tests step frames and wait in between.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ScreenFixture.h"
#include "ScreenLayers.h"
#include "engine/2d/ProgressTimer.h"
#include "engine/2d/Sprite.h"
#include "foundation/KolvTool.h"
#include "foundation/LoadLayer.h"

using namespace engine;

namespace {

class LoadingScene : public screen_test::ScreenFixture {
protected:
    std::string assetsDir() const override { return screen_test::hostAssetsDir(); }
    void SetUp() override {
        ScreenFixture::SetUp();
        screen_test::registerScreenLoaders();
    }

    // done is captured by reference and raised in later frames, so the caller's variable must
    // outlive the loading. The returned pointer is not retained; it stays usable because the scene
    // that holds it keeps running, and it is null if the child is of another type.
    LoadLayer* start(const std::vector<std::string>& images, int& done) {
        Scene* loading = kolv::tool::getLoadingScene("loading.plist", images, [&done] { ++done; });
        EXPECT_EQ(loading->getChildrenCount(), 1);
        auto* screen = dynamic_cast<LoadLayer*>(loading->getChildren().at(0));
        Director::getInstance()->replaceScene(loading);
        return screen;
    }
    // Steps frames (yielding to the picture decoder) until `done` holds, at most 2000 frames.
    bool stepUntil(const std::function<bool()>& done) {
        // Steps alone would use up the 2000 frames before the decoder gets processor time, hence
        // the sleep. The condition is evaluated once more on return, so it must bear being called
        // twice in the same frame.
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    bool hasFrame(const char* name) { return SpriteFrameCache::getInstance()->getSpriteFrameByName(name); }
};

TEST_F(LoadingScene, RunsToCompletionOverTheHostAssets) {
    int done = 0;
    // Four entries make a load worth 25 percent. The endings .png and .plist are cut off, so the
    // list ends up with "rate" and "teach" twice; duplicates are kept and counted.
    LoadLayer* screen = start({"rate.png", "teach.plist", "rate", "teach"}, done);
    ASSERT_NE(screen, nullptr);
    // The screen's own sheet is there as soon as the scene is built, before a frame has run.
    EXPECT_TRUE(hasFrame("loading_bg.png"));
    EXPECT_EQ(screen->_sheetName, "loading.plist");

    std::vector<float> seen;
    ASSERT_TRUE(stepUntil([&] {
        if (screen->_progressBar) {
            // Progress follows the completed loads; the sheets' frames come only after the last.
            EXPECT_FLOAT_EQ(screen->_progressBar->getPercentage(), screen->_loadedCount * 25.f);
            if (screen->_loadedCount < 4) {
                EXPECT_FALSE(hasFrame("rate_btn.png"));
            }
            // A value is noted only when it differs from the last, so frames without progress and
            // the repeated call at the end add nothing.
            if (seen.empty() || seen.back() != screen->_progressBar->getPercentage()) {
                seen.push_back(screen->_progressBar->getPercentage());
            }
        }
        return done > 0;
    }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(seen.back(), 100.f);
    EXPECT_EQ(screen->_imageList, (std::vector<std::string>{"rate", "teach", "rate", "teach"}));
    EXPECT_TRUE(hasFrame("rate_btn.png"));
    EXPECT_TRUE(hasFrame("teach_hand.png"));
    // Its own sheet is released once it is done.
    EXPECT_FALSE(hasFrame("loading_bg.png"));
    EXPECT_EQ(TextureCache::getInstance()->getTextureForKey("loading.png"), nullptr);
    // The extra frames would show a callback that is fired again after completion.
    frames(10);
    EXPECT_EQ(done, 1);
}

TEST_F(LoadingScene, EmptyListFinishesOnTheFirstFrame) {
    int done = 0;
    LoadLayer* screen = start({}, done);
    ASSERT_NE(screen, nullptr);
    // replaceScene takes effect in the next frame, so the layer gets its first own frame in the
    // second step.
    frames(1);  // the scene switch
    frames(1);
    EXPECT_EQ(done, 1);
    ASSERT_NE(screen->_progressBar, nullptr);
    // With nothing to load the bar stays at 0; completion does not depend on it reaching 100.
    EXPECT_FLOAT_EQ(screen->_progressBar->getPercentage(), 0);
}

TEST_F(LoadingScene, MissingScreenFileGivesAnEmptyScene) {
    int done = 0;
    Scene* empty = kolv::tool::getLoadingScene("nothing.plist", {"rate"}, [&] { ++done; });
    ASSERT_NE(empty, nullptr);
    // The scene comes back without children but is not null, so a caller can still switch to it.
    EXPECT_EQ(empty->getChildrenCount(), 0);
}

class LoadingWithoutBar : public LoadingScene {
protected:
    std::string assetsDir() const override { return screen_test::screensDir(); }
};

TEST_F(LoadingWithoutBar, NeverCompletes) {
    int done = 0;
    // The same empty list finishes in the second frame with loading.plist. With this screen file
    // 20 frames pass without the callback, so an empty list is not enough for completion.
    Scene* loading = kolv::tool::getLoadingScene("nobar.plist", {}, [&] { ++done; });
    ASSERT_EQ(loading->getChildrenCount(), 1);
    Director::getInstance()->replaceScene(loading);
    frames(20);
    EXPECT_EQ(done, 0);
}

class TeachHand : public LoadingScene {};

TEST_F(TeachHand, ShownOnceMovedAndRestarted) {
    Node* target = Node::create();
    scene->addChild(target);
    QCoreLayer* hand = kolv::tool::showTeachLayerOn(target, 0.5f, Vec2(10, 20), 0);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(target->getChildByName("teach_layer_loop"), hand);
    EXPECT_EQ(hand->getLocalZOrder(), 0);
    frames(30);
    EXPECT_EQ(hand->_animationManager->getRunningSequenceName(), "teach");

    // A second call finds the hand by its name under the target and gives it the new scale,
    // position and order, so repeated calls do not pile up layers.
    QCoreLayer* again = kolv::tool::showTeachLayerOn(target, 2, Vec2(30, 40), 5);
    EXPECT_EQ(again, hand);
    EXPECT_EQ(target->getChildrenCount(), 1);
    EXPECT_FLOAT_EQ(hand->getScale(), 2);
    EXPECT_EQ(hand->getPosition(), Vec2(30, 40));
    Node* sprite = hand->getMember<Node>("spHand");
    ASSERT_NE(sprite, nullptr);
    // The order 5 goes to the nodes below the hand, and the hand itself stays at 0, as
    // setGlobalZOrder leaves out the node it is given.
    EXPECT_FLOAT_EQ(sprite->getGlobalZOrder(), 5);
    EXPECT_FLOAT_EQ(hand->getGlobalZOrder(), 0);

    // Replayed only when nothing of its own runs.
    sprite->stopAllActions();
    hand->stopAllActions();
    for (Node* child : hand->getChildren()) child->stopAllActions();
    kolv::tool::resumeTeachLayerOn(target);
    EXPECT_GT(sprite->getNumberOfRunningActions(), 0);

    kolv::tool::removeTeachLayer(target);
    EXPECT_EQ(target->getChildrenCount(), 0);
    // Removing and resuming without a hand must do nothing, and above all must not create one.
    kolv::tool::removeTeachLayer(target);
    kolv::tool::resumeTeachLayerOn(target);
    EXPECT_EQ(target->getChildrenCount(), 0);
}

}  // namespace
