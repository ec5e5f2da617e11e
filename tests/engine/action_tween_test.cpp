/*
 * Steps tweens frame by frame and checks the float values they hand out. A recording node gathers
 * key and value pairs from ActionTween, while a capturing lambda gathers the values of
 * ActionFloat. Both lists are read after frames() has driven the director. The first frame is time
 * 0, so a one-second tween at 0.25 s per frame yields five values, start and end included.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/2d/ActionInterval.h"
#include "engine/2d/ActionTween.h"
#include "engine/action_fixture.h"

namespace engine {
namespace {

using TweenTest = testing::ActionFixture;

// A node that records every tweened value it receives.
class TweenRecorder : public Node, public ActionTweenDelegate {
public:
    static TweenRecorder* create() {
        auto* recorder = new TweenRecorder();
        recorder->init();
        recorder->autorelease();
        return recorder;
    }
    void updateTweenAction(float value, const std::string& key) override {
        received.emplace_back(key, value);
    }

    std::vector<std::pair<std::string, float>> received;
};

TEST_F(TweenTest, TweenHandsEachStepToTheDelegateWithItsKey) {
    auto* recorder = TweenRecorder::create();
    scene->addChild(recorder);
    recorder->runAction(ActionTween::create(1.f, "zoomScale", 1.f, 2.f));
    // Five frames cover times 0 to 1; the other three must add no value. Quarter steps are exact
    // in binary, so the lists can be compared with ==.
    frames(8);
    const std::vector<std::pair<std::string, float>> expected = {{"zoomScale", 1.f},
                                                                 {"zoomScale", 1.25f},
                                                                 {"zoomScale", 1.5f},
                                                                 {"zoomScale", 1.75f},
                                                                 {"zoomScale", 2.f}};
    EXPECT_EQ(recorder->received, expected);
    EXPECT_EQ(recorder->getNumberOfRunningActions(), 0);
}

TEST_F(TweenTest, TweenEndsExactlyAndReversesToItsStart) {
    auto* recorder = TweenRecorder::create();
    scene->addChild(recorder);
    auto* tween = ActionTween::create(0.7f, "zoomScale", 0.1f, 0.3f);
    recorder->runAction(Sequence::create(tween, tween->reverse()));
    // Twenty frames reach 1.9 s, past the 1.4 s that the tween and its reverse take together.
    frames(20, 0.1f);
    ASSERT_FALSE(recorder->received.empty());
    // The forward run ends on exactly 0.3, the reverse on exactly 0.1.
    bool reachedEnd = false;
    for (const auto& r : recorder->received) reachedEnd = reachedEnd || r.second == 0.3f;
    EXPECT_TRUE(reachedEnd);
    EXPECT_EQ(recorder->received.back().second, 0.1f);
}

// A target without the delegate side gets nothing and the tween still finishes.
TEST_F(TweenTest, TweenOnPlainNodeIsHarmless) {
    node->runAction(ActionTween::create(0.5f, "zoomScale", 0.f, 1.f));
    frames(4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
}

TEST_F(TweenTest, FloatTweenCallsWithEachValueAndEndsExactly) {
    std::vector<float> values;
    auto* tween = ActionFloat::create(1.f, 10.f, 0.3f, [&](float v) { values.push_back(v); });
    auto* reversed = tween->reverse();
    // The reverse is not run until several frames later, so the test holds its own reference until
    // runAction has taken the action.
    reversed->retain();
    node->runAction(tween);
    frames(3);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 10.f);
    // The third frame is t = 0.5, halfway: 10 + (0.3 - 10) * 0.5 = 5.15.
    EXPECT_NEAR(values[2], 5.15f, 1e-5f);
    frames(5);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values.back(), 0.3f);

    values.clear();
    node->runAction(reversed);
    reversed->release();
    frames(6);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 0.3f);
    EXPECT_EQ(values.back(), 10.f);
}

}  // namespace
}  // namespace engine
