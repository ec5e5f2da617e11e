/*
 * Plays small sound fixtures through AudioEngine and checks lengths, states, finish callbacks, the
 * instance limit, the choice of .ogg files and the decoded-sound cache. Sound time advances with
 * the engine's frames, 1/60 s each by default, so a length converts to an exact number of frames()
 * steps. Tests install() a fixture under a chosen name in a sandbox package, play that name and
 * watch() the id to record when it finishes. AudioEngine and EngineConfig are shared static state,
 * so the fixture resets them before and after a test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/EngineConfig.h"
#include "resource_test_support.h"

using engine::AudioEngine;
using engine::EngineConfig;
using State = engine::AudioEngine::AudioState;

namespace {

// Reads a whole fixture as raw bytes. A file that cannot be opened gives an empty string, not an
// error.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/engine/audio/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AudioEngineTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Ends whatever an earlier test left in the shared engine, then puts back the two settings
        // that tests here change.
        AudioEngine::end();
        EngineConfig::setAndroidMp3ReplaceOgg(false);
        EngineConfig::setMinAudioCacheSupportAndroidSystemVersion(17);
    }
    void TearDown() override {
        AudioEngine::end();
        EngineConfig::setAndroidMp3ReplaceOgg(false);
        EngineConfig::setMinAudioCacheSupportAndroidSystemVersion(17);
        EngineFixture::TearDown();
    }

    // Puts a fixture into the package under `as`.
    void install(const std::string& name, const std::string& as) { sandbox.assets.write(as, fixture(name)); }

    struct Finish {
        int id;
        std::string file;
        // The value of getTotalFrames() at the moment of the callback; it does not yet include the
        // frame in progress.
        unsigned int frame;
    };
    // Records the finish of `id` with the frame number it happened in.
    void watch(int id) {
        AudioEngine::setFinishCallback(id, [this](int finishedId, const std::string& file) {
            finishes.push_back({finishedId, file, engine::Director::getInstance()->getTotalFrames()});
        });
    }

    resource_test::FileSandbox sandbox;
    std::vector<Finish> finishes;
};

TEST_F(AudioEngineTest, DurationComesFromTheFile) {
    install("tone.wav", "tone.wav");
    install("tone.ogg", "tone.ogg");
    install("voice_opus.ogg", "voice.ogg");
    install("tone.mp3", "tone.mp3");
    // The name says mp3 but the content is plain text, which leads to the default length in the
    // table below.
    install("notes.txt", "notes.mp3");
    install("nodata.wav", "nodata.wav");
    std::string wav = fixture("tone.wav"), mp3 = fixture("tone.mp3");
    // Half of the promised 500 bytes are there, so the length must come out as half of 0.5 s: the
    // data present counts, not the size in the header.
    sandbox.assets.write("cut.wav", wav.substr(0, 44 + 250));          // the data chunk promises 500 bytes
    // A whole frame is 72 bytes and lasts 0.072 s, so three of them give 0.216 s and the 30
    // trailing bytes add nothing.
    sandbox.assets.write("cut.mp3", mp3.substr(0, 20 + 3 * 72 + 30));  // three whole frames, then a part
    sandbox.assets.write("empty.wav", "");

    struct Case {
        const char* file;
        float duration;  // TIME_UNKNOWN: cannot be played
    } cases[] = {
        {"tone.wav", 0.5f},
        {"cut.wav", 0.25f},
        {"tone.ogg", 0.25f},
        {"voice.ogg", 1.5f},
        {"tone.mp3", 0.72f},
        {"cut.mp3", 0.216f},
        {"notes.mp3", 1.0f},  // not a known format: the default length
        {"nodata.wav", AudioEngine::TIME_UNKNOWN},
        {"empty.wav", AudioEngine::TIME_UNKNOWN},
        {"missing.wav", AudioEngine::TIME_UNKNOWN},
        {"", AudioEngine::TIME_UNKNOWN},
    };
    for (const auto& c : cases) {
        int id = AudioEngine::play2d(c.file);
        // TIME_UNKNOWN in the table marks files for which play2d() must refuse to hand out an id
        // at all.
        if (c.duration == AudioEngine::TIME_UNKNOWN) {
            EXPECT_EQ(id, AudioEngine::INVALID_AUDIO_ID) << c.file;
            continue;
        }
        ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID) << c.file;
        EXPECT_NEAR(AudioEngine::getDuration(id), c.duration, 1e-4) << c.file;
        AudioEngine::stop(id);
    }
}

TEST_F(AudioEngineTest, SoundPlaysPausesAndFinishesWithTheFrames) {
    install("tone.wav", "tone.wav");  // 0.5 s: 30 frames of 1/60 s
    // A volume of 1.7 is above the range and is clamped to 1, as checked below.
    int id = AudioEngine::play2d("tone.wav", false, 1.7f);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    watch(id);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.f);
    EXPECT_FLOAT_EQ(AudioEngine::getCurrentTime(id), 0.f);

    frames(10);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 10 / 60.f, 1e-4);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    frames(40);  // paused time does not count
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 10 / 60.f, 1e-4);
    AudioEngine::resume(id);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);

    // Ten frames before the pause and 19 after it make 29 of 30, so the sound must still be
    // playing.
    frames(19);
    EXPECT_TRUE(finishes.empty());
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    // The counter goes up only after the sounds have been updated, so the value read before the
    // step is the one the callback sees during it.
    unsigned int lastFrame = engine::Director::getInstance()->getTotalFrames();
    frames(1);
    ASSERT_EQ(finishes.size(), 1u);
    EXPECT_EQ(finishes[0].id, id);
    EXPECT_EQ(finishes[0].file, "tone.wav");
    EXPECT_EQ(finishes[0].frame, lastFrame);  // inside the 30th playing frame
    // Once finished, the id is no longer known: its state reads ERROR and its duration
    // TIME_UNKNOWN.
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    EXPECT_EQ(AudioEngine::getDuration(id), AudioEngine::TIME_UNKNOWN);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);

    frames(60);
    EXPECT_EQ(finishes.size(), 1u);
    AudioEngine::resume(id);  // a finished id stays finished
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
}

TEST_F(AudioEngineTest, LoopingStopAndPauseAll) {
    install("tone.wav", "tone.wav");
    install("tone.ogg", "tone.ogg");  // 0.25 s: 15 frames
    int looping = AudioEngine::play2d("tone.ogg", true);
    int stopped = AudioEngine::play2d("tone.wav");
    watch(looping);
    watch(stopped);
    EXPECT_TRUE(AudioEngine::isLoop(looping));

    frames(20);  // one pass and 5 frames of the next
    EXPECT_NEAR(AudioEngine::getCurrentTime(looping), 5 / 60.f, 1e-4);
    EXPECT_EQ(AudioEngine::getState(looping), State::PLAYING);
    // The stopped sound was being watched as well, so a finish reported for it would show up in
    // the count of finishes further down.
    AudioEngine::stop(stopped);
    EXPECT_EQ(AudioEngine::getState(stopped), State::ERROR);

    AudioEngine::pauseAll();
    // Thirty paused frames are two full passes of the looping sound, yet its position must stay at
    // frame 5.
    frames(30);
    EXPECT_EQ(AudioEngine::getState(looping), State::PAUSED);
    EXPECT_NEAR(AudioEngine::getCurrentTime(looping), 5 / 60.f, 1e-4);
    AudioEngine::resumeAll();

    // Without the loop flag the current pass is the last one.
    AudioEngine::setLoop(looping, false);
    // The sound stands at frame 5 of 15, so ten frames remain: nine leave it playing and the tenth
    // ends it.
    frames(9);
    EXPECT_TRUE(finishes.empty());
    frames(1);
    ASSERT_EQ(finishes.size(), 1u);  // a stopped sound never reports a finish
    EXPECT_EQ(finishes[0].id, looping);

    int other = AudioEngine::play2d("tone.wav");
    AudioEngine::stopAll();
    EXPECT_EQ(AudioEngine::getState(other), State::ERROR);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(AudioEngineTest, FinishCallbackMayStartTheNextSound) {
    install("tone.ogg", "tone.ogg");  // 15 frames
    std::vector<unsigned int> finishedAt;
    // A std::function captured by reference, because the callback has to pass itself on to the
    // next sound. It must therefore outlive the playback, which the frames() call below completes.
    std::function<void(int, const std::string&)> chain = [&](int, const std::string&) {
        finishedAt.push_back(engine::Director::getInstance()->getTotalFrames());
        // Stops the chain after the third finish; a fourth sound would still be playing at the end
        // and spoil the count of zero.
        if (finishedAt.size() < 3) AudioEngine::setFinishCallback(AudioEngine::play2d("tone.ogg"), chain);
    };
    AudioEngine::setFinishCallback(AudioEngine::play2d("tone.ogg"), chain);
    frames(60);
    // The counter starts at 0, so a sound of 15 frames ends at 14. One started in the callback
    // first advances in the following frame, which puts the next finishes exactly 15 later, at 29
    // and 44.
    EXPECT_EQ(finishedAt, (std::vector<unsigned int>{14, 29, 44}));
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(AudioEngineTest, MaximumNumberOfInstances) {
    install("tone.wav", "tone.wav");
    EXPECT_EQ(AudioEngine::getMaxAudioInstance(), AudioEngine::DEFAULT_MAX_INSTANCES);
    // A limit of zero is refused.
    EXPECT_FALSE(AudioEngine::setMaxAudioInstance(0));
    ASSERT_TRUE(AudioEngine::setMaxAudioInstance(2));
    int a = AudioEngine::play2d("tone.wav");
    int b = AudioEngine::play2d("tone.wav");
    EXPECT_NE(a, b);
    EXPECT_EQ(AudioEngine::play2d("tone.wav"), AudioEngine::INVALID_AUDIO_ID);
    AudioEngine::pause(b);  // a paused instance still counts
    EXPECT_EQ(AudioEngine::play2d("tone.wav"), AudioEngine::INVALID_AUDIO_ID);
    // Stopping frees the slot at once, without a frame in between.
    AudioEngine::stop(a);
    EXPECT_NE(AudioEngine::play2d("tone.wav"), AudioEngine::INVALID_AUDIO_ID);
}

TEST_F(AudioEngineTest, OggFileReplacesTheAskedNameWhenSwitchedOn) {
    install("tone.mp3", "jump.mp3");  // 0.72 s
    install("tone.ogg", "jump.ogg");  // 0.25 s
    install("tone.mp3", "boom.mp3");
    install("tone.wav", "ding");  // 0.5 s
    install("tone.ogg", "ding.ogg");
    install("tone.wav", "sfx.v2/clip");
    install("tone.ogg", "sfx.v2/clip.ogg");
    // A trap for the folder case: cutting "sfx.v2/clip" at its last point would give "sfx", and
    // this file would then be played instead of "sfx.v2/clip.ogg".
    install("tone.wav", "sfx.ogg");

    struct Case {
        bool replace;
        const char* asked;
        const char* played;
    } cases[] = {
        {true, "jump.mp3", "jump.ogg"},
        {true, "boom.mp3", "boom.mp3"},  // no "boom.ogg"
        {true, "ding", "ding.ogg"},
        {true, "jump.ogg", "jump.ogg"},
        {true, "sfx.v2/clip", "sfx.v2/clip.ogg"},  // a point in a folder name is no extension
        {false, "jump.mp3", "jump.mp3"},
        {false, "ding", "ding"},
    };
    for (const auto& c : cases) {
        EngineConfig::setAndroidMp3ReplaceOgg(c.replace);
        // The cases share one list of finishes, so it is emptied to leave exactly one entry for
        // each.
        finishes.clear();
        int id = AudioEngine::play2d(c.asked);
        ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID) << c.asked;
        watch(id);
        // 60 frames are 1 s, longer than the longest sound here (0.72 s), so the sound has
        // finished before the check.
        frames(60);
        ASSERT_EQ(finishes.size(), 1u) << c.asked;
        // The callback reports the file that was really played, which is how the replacement
        // becomes visible.
        EXPECT_EQ(finishes[0].file, c.played) << c.asked << " replace=" << c.replace;
    }
}

// The decoded-sound cache shows in a file changed on disk after it was decoded: a cached name keeps
// the length it was decoded with.
TEST_F(AudioEngineTest, PreloadAndUncacheFollowTheOggRule) {
    // With the rule on, preload, play and uncache of "jump.mp3" all work on "jump.ogg".
    EngineConfig::setAndroidMp3ReplaceOgg(true);
    install("tone.mp3", "jump.mp3");
    install("tone.ogg", "jump.ogg");
    std::vector<bool> results;
    AudioEngine::preload("jump.mp3", [&](bool ok) { results.push_back(ok); });
    AudioEngine::preload("missing.mp3", [&](bool ok) { results.push_back(ok); });
    EXPECT_TRUE(results.empty());  // reported on the engine thread in the next frame
    frames(1);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));

    // The format is taken from the content: a wav under an .ogg name plays with its own 0.5 s, as
    // seen after the uncache.
    install("tone.wav", "jump.ogg");  // 0.5 s now on disk
    int cached = AudioEngine::play2d("jump.mp3");
    EXPECT_NEAR(AudioEngine::getDuration(cached), 0.25f, 1e-4);
    watch(cached);

    AudioEngine::uncache("jump.mp3");  // drops "jump.ogg" and stops its instances
    EXPECT_EQ(AudioEngine::getState(cached), State::ERROR);
    // Long enough for the sound to have ended by itself, so an empty list shows that uncaching
    // stops it without a finish callback.
    frames(60);
    EXPECT_TRUE(finishes.empty());
    int fresh = AudioEngine::play2d("jump.mp3");
    EXPECT_NEAR(AudioEngine::getDuration(fresh), 0.5f, 1e-4);

    // A third length, 0.72 s, tells a fresh decode apart from both earlier contents.
    install("tone.mp3", "jump.ogg");
    AudioEngine::uncacheAll();
    EXPECT_EQ(AudioEngine::getState(fresh), State::ERROR);
    EXPECT_NEAR(AudioEngine::getDuration(AudioEngine::play2d("jump.mp3")), 0.72f, 1e-4);
}

TEST_F(AudioEngineTest, NoDecodedCacheBelowTheLowestApiLevel) {
    // The default lowest level is 17, so 16 falls just below it and 17 just reaches it.
    struct Case {
        int apiLevel;
        bool cached;
    } cases[] = {{16, false}, {17, true}, {AudioEngine::DEFAULT_DEVICE_API_LEVEL, true}};
    for (const auto& c : cases) {
        AudioEngine::end();
        AudioEngine::setDeviceApiLevel(c.apiLevel);
        install("tone.ogg", "hit.ogg");
        std::vector<bool> results;
        AudioEngine::preload("hit.ogg", [&](bool ok) { results.push_back(ok); });
        AudioEngine::preload("missing.ogg", [&](bool ok) { results.push_back(ok); });
        // The callbacks write to a list local to this pass, so they have to be delivered before
        // the pass ends.
        frames(1);
        // Below the level preload decodes nothing and reports success, even for a missing file.
        EXPECT_EQ(results, (std::vector<bool>{true, c.cached ? false : true})) << c.apiLevel;

        install("tone.mp3", "miss.ogg");
        EXPECT_NEAR(AudioEngine::getDuration(AudioEngine::play2d("miss.ogg")), 0.72f,
                    1e-4);  // played, not preloaded

        // Both files now hold the 0.5 s wav. A cached name still answers with its old length, 0.25
        // s or 0.72 s, while an uncached one gives 0.5 s.
        install("tone.wav", "hit.ogg");
        install("tone.wav", "miss.ogg");
        float expected = c.cached ? 0.25f : 0.5f;
        EXPECT_NEAR(AudioEngine::getDuration(AudioEngine::play2d("hit.ogg")), expected, 1e-4) << c.apiLevel;
        // Playing a file fills the cache just as preloading does.
        expected = c.cached ? 0.72f : 0.5f;
        EXPECT_NEAR(AudioEngine::getDuration(AudioEngine::play2d("miss.ogg")), expected, 1e-4) << c.apiLevel;
    }
    // The threshold is configurable: level 29 is above the default of 17 but below 30, so the
    // preloaded 0.25 s must not be used.
    EngineConfig::setMinAudioCacheSupportAndroidSystemVersion(30);
    AudioEngine::end();
    AudioEngine::setDeviceApiLevel(29);
    install("tone.ogg", "hit.ogg");
    AudioEngine::preload("hit.ogg");
    install("tone.wav", "hit.ogg");
    EXPECT_NEAR(AudioEngine::getDuration(AudioEngine::play2d("hit.ogg")), 0.5f, 1e-4);
}

}  // namespace
