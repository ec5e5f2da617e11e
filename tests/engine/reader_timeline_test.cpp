/*
 * Checks how timelines from scene files play: keyframes, easing, sounds, callbacks, chaining and
 * completion. Each test starts a timeline by name or by auto-play, then steps the director a
 * counted number of frames and compares node state with the expected time. TimelineTest loads one
 * shared file and watches it through the root layer's records and a list of played sounds. The
 * cases on plain ReaderTest load scenes of their own. Frame counts within a test add up, so a
 * changed count shifts the later checks of that timeline.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/RefValues.h"
#include "reader_test_support.h"

using namespace engine;
using reader_test::IndexedSprite;
using reader_test::ReaderTest;
using reader_test::TestLayer;
using reader_test::TestOwner;

namespace {

// Frames are 0.125 s; the first frame after a timeline starts is its time 0, so frame n shows
// time (n - 1) * 0.125.
class TimelineTest : public ReaderTest {
protected:
    // The base setup comes first: it creates the scene and library used here and clears the sound
    // player set below. The player returns 7 as its sound id, which the notification test expects
    // to get back. A failed ASSERT here makes the test body be skipped, while TearDown still runs.
    void SetUp() override {
        ReaderTest::SetUp();
        AnimationManager::setSoundPlayer([this](const std::string& file) {
            played.push_back(file);
            return 7;
        });
        // The cast is unchecked and relies on the file's root being a TestLayer. A null root stays
        // null through it, so the assertion below still catches a failed read.
        root = static_cast<TestLayer*>(read("timeline.ccbi", nullptr, &manager));
        ASSERT_NE(root, nullptr);
        ASSERT_NE(manager, nullptr);
        scene->addChild(root);
        manager->setDelegate(root);
        mover = root->member("mover");
        ASSERT_NE(mover, nullptr);
    }
    // Ends audio before the base resets the director, since one test leaves a real sound playing.
    void TearDown() override {
        AudioEngine::end();
        ReaderTest::TearDown();
    }

    TestLayer* root = nullptr;
    AnimationManager* manager = nullptr;
    Node* mover = nullptr;
    std::vector<std::string> played;
};

}  // namespace

// An unknown name is no error for the queries: "fade" has no sequence and reports a duration of 0.
TEST_F(TimelineTest, TheManagerSitsOnTheRootWithTheFileTimelines) {
    EXPECT_EQ(root->getUserObject(), manager);
    EXPECT_EQ(manager->getRootNode(), root);
    EXPECT_TRUE(manager->hasSequence("move"));
    EXPECT_FALSE(manager->hasSequence("fade"));
    EXPECT_FLOAT_EQ(manager->getSequenceDuration("move"), 1.5f);
    EXPECT_FLOAT_EQ(manager->getSequenceDuration("fade"), 0.f);
    EXPECT_EQ(manager->getRunningSequenceName(), "");
    // Nothing plays on load without an auto-play timeline; the node keeps its file position.
    frames(4);
    EXPECT_EQ(mover->getPosition(), Vec2(10, 20));
}

TEST_F(TimelineTest, KeyframesReachTheirValuesAtTheirFrames) {
    manager->runAnimationsForSequenceNamed("move");
    EXPECT_EQ(manager->getRunningSequenceName(), "move");
    // The first keyframe applies at once.
    EXPECT_EQ(mover->getPosition(), Vec2(0, 0));

    // Frame numbers count from the start of the timeline, not from the previous step.
    struct Step {
        int frame;
        Vec2 position;
        bool visible;
    };
    const std::vector<Step> steps = {
        {1, Vec2(0, 0), true},        // t = 0
        {5, Vec2(50, 0), true},       // t = 0.5: halfway, linear
        {6, Vec2(62.5f, 0), true},    // t = 0.625
        {7, Vec2(75, 0), false},      // t = 0.75: the visibility keyframe
        {9, Vec2(100, 0), false},     // t = 1
        {12, Vec2(100, 0), false},    // t = 1.375: an instant keyframe holds its value
        {13, Vec2(100, 200), false},  // t = 1.5: and jumps at the next one
    };
    int frame = 0;
    for (const Step& step : steps) {
        // Runs just the difference: going from step 1 to step 5 takes 4 frames. At frame 6 the
        // time is 5 * 0.125 = 0.625, and x, on its way from 0 to 100 over one second, is 62.5.
        frames(step.frame - frame);
        frame = step.frame;
        EXPECT_NEAR(mover->getPosition().x, step.position.x, 1e-4) << "frame " << frame;
        EXPECT_NEAR(mover->getPosition().y, step.position.y, 1e-4) << "frame " << frame;
        EXPECT_EQ(mover->isVisible(), step.visible) << "frame " << frame;
    }
}

TEST_F(TimelineTest, CallbackSoundAndCompletionFireOnceAtTheirTimes) {
    manager->runAnimationsForSequenceNamed("move");
    frames(2);  // t = 0.125
    EXPECT_TRUE(played.empty());
    frames(1);  // t = 0.25
    EXPECT_EQ(played, std::vector<std::string>{"pop.mp3"});
    frames(1);  // t = 0.375
    EXPECT_EQ(root->halfCalls, 0);
    frames(1);  // t = 0.5
    EXPECT_EQ(root->halfCalls, 1);
    // The callback receives the root, although the timeline moves another node.
    EXPECT_EQ(root->halfNode, root);
    frames(7);  // t = 1.375
    EXPECT_TRUE(root->completed.empty());
    frames(1);  // t = 1.5
    EXPECT_EQ(root->completed, std::vector<std::string>{"move"});
    EXPECT_EQ(manager->getRunningSequenceName(), "");
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "move");
    // The 13 frames so far reach t = 12 * 0.125 = 1.5, the end. Twenty more would reveal a sound,
    // callback or completion that fires again.
    frames(20);
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(root->halfCalls, 1);
    EXPECT_EQ(root->completed.size(), 1u);
}

TEST_F(TimelineTest, CompletionCallbackFollowsTheDelegate) {
    std::vector<std::string> order;
    // The lambda looks at the delegate's record at the moment it runs. It yields "after pulse"
    // only if the delegate was told first; the reverse order would give "callback first".
    manager->setAnimationCompletedCallback([&]() {
        order.push_back(root->completed.empty() ? "callback first" : "after " + root->completed.back());
    });
    manager->runAnimationsForSequenceNamed("pulse");
    frames(5);
    EXPECT_EQ(order, std::vector<std::string>{"after pulse"});
}

TEST_F(TimelineTest, StartingASecondTimelineStopsTheFirst) {
    manager->runAnimationsForSequenceNamed("move");
    // Stops between the sound at 0.25 and the callback at 0.5, so the callback is still pending
    // when "pulse" takes over.
    frames(4);  // t = 0.375: moving, the sound played, the callback not yet
    ASSERT_EQ(played.size(), 1u);
    manager->runAnimationsForSequenceNamed("pulse");
    EXPECT_EQ(manager->getRunningSequenceName(), "pulse");
    // What "pulse" does not animate goes back to the file's values.
    EXPECT_EQ(mover->getPosition(), Vec2(10, 20));
    EXPECT_TRUE(mover->isVisible());
    frames(5);  // pulse's t = 0.5
    EXPECT_FLOAT_EQ(mover->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(mover->getScaleY(), 3.f);
    // Runs well past the point where "move" would have ended. A leftover action would shift the
    // node, call onHalf or add a second completion; the interrupted timeline reports none.
    frames(20);
    EXPECT_EQ(mover->getPosition(), Vec2(10, 20));
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(root->halfCalls, 0);
    EXPECT_EQ(root->completed, std::vector<std::string>{"pulse"});

    // And "move" puts the scale back.
    manager->runAnimationsForSequenceNamed("move");
    // No frame has run since the start, so the scale must be restored by the start call itself.
    EXPECT_FLOAT_EQ(mover->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(mover->getScaleY(), 1.f);
}

TEST_F(TimelineTest, AChainedTimelineStartsWhenTheFirstEnds) {
    manager->runAnimationsForSequenceNamed("intro");
    // The follow-up is already running in the frame that ends "intro". The five frames after it
    // begin at pulse's time 0 and reach its end at 0.5.
    frames(3);  // intro's t = 0.25
    EXPECT_EQ(root->completed, std::vector<std::string>{"intro"});
    EXPECT_EQ(manager->getRunningSequenceName(), "pulse");
    frames(5);
    EXPECT_EQ(root->completed, (std::vector<std::string>{"intro", "pulse"}));
}

TEST_F(TimelineTest, ATweenDurationDelaysTheTimelineAndEasesIntoIt) {
    // The tween pushes the whole timeline back by 0.5: the sound moves from 0.25 to 0.75, which is
    // frame 7, and the end from 1.5 to 2, which is frame 17.
    manager->runAnimationsForSequenceNamedTweenDuration("move", 0.5f);
    frames(3);  // t = 0.25, halfway through the tween from (10, 20) to (0, 0)
    EXPECT_NEAR(mover->getPosition().x, 5.f, 1e-4);
    EXPECT_NEAR(mover->getPosition().y, 10.f, 1e-4);
    frames(3);  // t = 0.625
    EXPECT_TRUE(played.empty());
    frames(1);  // t = 0.75: the sound keyframe at 0.25, moved by the tween
    EXPECT_EQ(played.size(), 1u);
    frames(9);  // t = 1.875
    EXPECT_TRUE(root->completed.empty());
    frames(1);  // t = 2
    EXPECT_EQ(root->completed, std::vector<std::string>{"move"});
}

TEST_F(TimelineTest, UnknownTimelinesStartNothing) {
    manager->runAnimationsForSequenceNamed("pulse");
    // The capture must exist before the call whose log message it checks. The failed start leaves
    // "pulse" running.
    LogCapture capture;
    manager->runAnimationsForSequenceNamed("fade");
    EXPECT_TRUE(capture.contains("fade"));
    EXPECT_EQ(manager->getRunningSequenceName(), "pulse");
}

TEST_F(TimelineTest, TimelineSoundsFollowTheSoundSwitches) {
    // Expected results for one switch setting: the file names given to the player and the ids
    // carried by notifications. The prefix goes in front of the file name, and with audio off
    // neither list gets an entry.
    struct Case {
        bool enabled;
        const char* prefix;
        bool notify;
        std::vector<std::string> played;
        std::vector<int> notified;
    };
    const std::vector<Case> cases = {
        {true, "", false, {"pop.mp3"}, {}},
        {true, "zq_", true, {"zq_pop.mp3"}, {7}},
        {false, "zq_", true, {}, {}},
    };
    for (const Case& c : cases) {
        EngineConfig::setCCBAudioEnable(c.enabled);
        EngineConfig::setCcbEfxPrefix(c.prefix);
        EngineConfig::setPushNotificationWhenCCBSoundPlayed(c.notify);
        played.clear();
        std::vector<int> notified;
        NotificationCenter::getInstance()->addObserver(
            root, [&notified](Ref* sender) { notified.push_back(static_cast<Integer*>(sender)->getValue()); },
            "CCB_PLAY_SOUND", nullptr);
        manager->runAnimationsForSequenceNamed("move");
        // Thirteen frames play "move" to its end, so the next case starts with nothing running.
        frames(13);
        EXPECT_EQ(played, c.played) << c.enabled << c.prefix << c.notify;
        EXPECT_EQ(notified, c.notified) << c.enabled << c.prefix << c.notify;
        // The observer writes to a list local to this pass, so it must be gone before the next
        // pass begins.
        NotificationCenter::getInstance()->removeAllObservers(root);
    }
}

TEST_F(TimelineTest, WithoutAPlayerSoundsGoToTheAudioEngine) {
    // Removes the player installed by SetUp, leaving the audio engine to play the file.
    AnimationManager::setSoundPlayer(nullptr);
    sandbox->files()->addSearchPath(std::string(GAME_FIXTURES_DIR) + "/engine/audio/");
    writeScene("tone.ccbi", R"({"timelines": [{"name": "beep", "duration": 1, "autoPlay": true,
                                              "sounds": [{"time": 0, "file": "tone.wav"}]}],
                               "root": {"class": "Node"}})");
    // The switch and the observer are set up before the read, because the scene auto-plays and its
    // sound sits at time 0. The notification is how the test learns the id of the real sound.
    EngineConfig::setPushNotificationWhenCCBSoundPlayed(true);
    std::vector<int> ids;
    NotificationCenter::getInstance()->addObserver(
        root, [&ids](Ref* sender) { ids.push_back(static_cast<Integer*>(sender)->getValue()); },
        "CCB_PLAY_SOUND", nullptr);
    Node* beep = read("tone.ccbi");
    ASSERT_NE(beep, nullptr);
    scene->addChild(beep);
    frames(1);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_NE(ids[0], AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(AudioEngine::getState(ids[0]), AudioEngine::AudioState::PLAYING);
}

TEST_F(ReaderTest, FrameIndexStepsThroughWholeNumbers) {
    TestOwner* owner = TestOwner::create();
    Node* root = read("frameindex.ccbi", owner);
    ASSERT_NE(root, nullptr);
    // A missing "counter" entry makes operator[] return null, which the cast passes on to the
    // assertion below.
    auto* sprite = dynamic_cast<IndexedSprite*>(owner->members["counter"]);
    ASSERT_NE(sprite, nullptr);
    scene->addChild(root);
    // The file's value, then the auto-played timeline's first keyframe.
    ASSERT_EQ(sprite->indices, (std::vector<int>{9, 0}));
    sprite->indices.clear();
    frames(9);  // t = 0, 0.125, ..., 1
    // The index runs from 0 to 4 in one second and is cut down to a whole number, not rounded: t =
    // 0.375 gives 1.5 and shows 1. It is set on every frame, even when unchanged.
    EXPECT_EQ(sprite->indices, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4}));
}

TEST_F(ReaderTest, EasingsShapeTheWayToTheNextKeyframe) {
    struct Case {
        const char* easing;
        float atHalf;  // opacity at t = 0.5 going from 0 to 200 over 1 s
    };
    // Halfway, easeIn gives 0.5 * 0.5 * 200 = 50 and easeOut gives the square root of 0.5 times
    // 200, about 141.42. An instant key holds 0 until the next key.
    const std::vector<Case> cases = {
        {"linear", 100.f},
        {"easeIn", 50.f},         // t^2
        {"easeOut", 141.42136f},  // t^(1/2)
        {"instant", 0.f},
    };
    for (const Case& c : cases) {
        // The same file is rewritten on each pass, with the easing name spliced between the two
        // raw strings, so every read has to pick up the new text.
        writeScene("fade.ccbi",
                   std::string(R"({"timelines": [{"name": "fade", "duration": 1, "autoPlay": true}],
            "root": {"class": "Node", "keyframes": {"fade": {"opacity": [
                {"time": 0, "value": 0, "easing": ")") +
                       c.easing + R"("}, {"time": 1, "value": 200}]}}}})");
        Node* root = read("fade.ccbi");
        ASSERT_NE(root, nullptr) << c.easing;
        scene->addChild(root);
        frames(5);  // t = 0.5
        // The tolerance of 1 leaves room for opacity being held as a whole number.
        EXPECT_NEAR(root->getOpacity(), c.atHalf, 1.0) << c.easing;
        frames(4);  // t = 1
        EXPECT_EQ(root->getOpacity(), 200) << c.easing;
        root->removeFromParent();
    }
}
