/*
 * Checks how PzCoreAudio drives the AudioEngine for effects and background music. Switches and
 * volumes are stored in UserDefault and read back by initCoreAudio. Background tracks are kept in
 * a map from name to audio id, where -1 marks a track that is recorded but has no running
 * instance; switching music on starts or resumes the recorded tracks. Fades run as scheduler
 * callbacks whose key contains the audio id, so the tests move them on by stepping frames of 0.15
 * seconds.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "TestSupport.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/UserDefault.h"
#include "foundation/PzCoreAudio.h"
#include "foundation/StringTables.h"

using engine::AudioEngine;
using State = engine::AudioEngine::AudioState;

namespace {

// The audio object is shared by the tests, so SetUp brings it back to a known state in a fixed
// order: stored settings are erased, old tracks are stopped, and only then does initCoreAudio read
// the settings. With the keys still present, a switch turned off by one test would stay off in the
// next.
class PzCoreAudioTest : public screen_test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        foundation_test::eraseKeys({"KEY_SOUND", "KEY_MUSIC", "SOUND_V", "MUSIC_V"});
        audio = PzCoreAudio::instance();
        audio->stopAllBG();
        audio->initCoreAudio();
        effect = writeFile("effect.wav", 64);
        track = writeFile("track.mp3", 64);
        other = writeFile("other.mp3", 64);
    }

    // A fade is identified by its key together with the audio object as target, so both are needed
    // to find it.
    bool scheduled(const std::string& key) {
        return engine::Director::getInstance()->getScheduler()->isScheduled(key, audio);
    }

    PzCoreAudio* audio = nullptr;
    std::string effect, track, other;
};

TEST_F(PzCoreAudioTest, EffectsFollowTheSwitchAndTheStoredVolume) {
    audio->setEFSoundVolume(0.7f);
    EXPECT_FLOAT_EQ(engine::UserDefault::getInstance()->getFloatForKey("SOUND_V", 0), 0.7f);
    struct Case {
        float volume, heard;
    };
    // A volume of -1 asks for the stored effect volume, here 0.7. Zero is a real volume and must
    // be heard as silence, not replaced by the stored value.
    for (const Case& c : {Case{-1, 0.7f}, Case{0, 0}, Case{0.25f, 0.25f}}) {
        int id = audio->playEFSound(effect, c.volume);
        ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), c.heard) << c.volume;
        EXPECT_FALSE(AudioEngine::isLoop(id));
    }
    // The switch returns the new state. While effects are off, playEFSound gives 0 and starts no
    // instance, so the playing count must not move.
    EXPECT_FALSE(audio->switchEFSound());
    const int before = AudioEngine::getPlayingAudioCount();
    EXPECT_EQ(audio->playEFSound(effect, -1), 0);
    audio->playEffect(effect);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), before);
}

TEST_F(PzCoreAudioTest, SwitchesPersistAndDriveTimelineSounds) {
    EXPECT_FALSE(audio->switchEFSound());
    // The stored number is the reverse of the switch: 1 means off and 0 means on. The default of
    // -1 tells a missing key from a stored 0.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("KEY_SOUND", -1), 1);
    // The same switch also sets the engine's flag for timeline sounds, so the two must change
    // together.
    EXPECT_FALSE(engine::EngineConfig::getCCBAudioEnable());
    EXPECT_TRUE(audio->switchEFSound());
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("KEY_SOUND", -1), 0);
    EXPECT_TRUE(engine::EngineConfig::getCCBAudioEnable());

    EXPECT_FALSE(audio->switchBGMusic());
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("KEY_MUSIC", -1), 1);
    // Reading the settings again must give the same switches: KEY_MUSIC is 1, so music stays off,
    // and KEY_SOUND is 0, so effects stay on.
    audio->initCoreAudio();
    EXPECT_FALSE(audio->bgMusicOn);
    EXPECT_TRUE(audio->efSoundOn);
}

TEST_F(PzCoreAudioTest, TracksKeptWhileMusicIsOffStartLoopingWhenItComesOn) {
    audio->setBGMusicVolume(0.6f);
    audio->switchBGMusic();  // off
    audio->playBGMusic(track, false);
    // With music off the track is only remembered, under -1, and there is no current track yet.
    EXPECT_EQ(audio->getBGTracks().at(track), -1);
    EXPECT_EQ(audio->getCurrentTrackId(), -1);
    EXPECT_TRUE(audio->switchBGMusic());
    const int id = audio->getBGTracks().at(track);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    // The track loops although playBGMusic was called with false, because switching music on is
    // what started it.
    EXPECT_TRUE(AudioEngine::isLoop(id));
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.6f);

    // Off pauses, on resumes the same instance.
    EXPECT_FALSE(audio->switchBGMusic());
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    EXPECT_TRUE(audio->switchBGMusic());
    EXPECT_EQ(audio->getBGTracks().at(track), id);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);

    // A stopped track is started again by the next off and on.
    audio->stopBGMusic(track);
    // Stopping keeps the name in the map but resets its id to -1. The engine no longer knows the
    // old id and reports ERROR for it.
    EXPECT_EQ(audio->getBGTracks().at(track), -1);
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    audio->switchBGMusic();
    audio->switchBGMusic();
    EXPECT_EQ(AudioEngine::getState(audio->getBGTracks().at(track)), State::PLAYING);

    // A new music volume reaches the running track at once, not just the next one started.
    audio->setBGMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(audio->getBGTracks().at(track)), 0.2f);
    audio->stopAllBG();
    EXPECT_TRUE(audio->getBGTracks().empty());
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(PzCoreAudioTest, ReplayingARecordedTrackLeavesNoTrackBehind) {
    audio->playBGMusic(track, true);
    const int first = audio->getBGTracks().at(track);
    // Playing a recorded name again must stop the first instance before its id is overwritten.
    // Otherwise that instance would play on with no record, and stopAllBG could not reach it; the
    // final count of 0 checks this.
    audio->playBGMusic(track, true);
    const int second = audio->getBGTracks().at(track);
    EXPECT_NE(first, second);
    EXPECT_EQ(AudioEngine::getState(first), State::ERROR);
    audio->stopAllBG();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
}

TEST_F(PzCoreAudioTest, FadeInStepsUpToTheMusicVolume) {
    struct Case {
        float musicVolume;
        int ticks;
    };
    // The volume rises by 0.03 per tick, so 0.5 needs 17 ticks (16 reach 0.48) and 1 needs 34 (33
    // reach 0.99). The last step stops at the music volume instead of going past it. A volume of 0
    // still takes one tick to end the fade.
    for (const Case& c : {Case{0.5f, 17}, Case{0.f, 1}, Case{1.f, 34}}) {
        audio->setBGMusicVolume(c.musicVolume);
        audio->playBGMusic(track, true);
        const int id = audio->getCurrentTrackId();
        audio->fadeInAudio(id);
        const std::string key = "PzBGMUSICIN" + std::to_string(id);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0);
        // Stops one tick short, where the fade must still be scheduled; the single frame further
        // down then has to finish it.
        frames(c.ticks - 1, 0.15f);
        EXPECT_TRUE(scheduled(key)) << c.musicVolume;
        // With a music volume of 0 there is no lower value to compare with, so the check is
        // skipped.
        if (c.ticks > 1) {
            EXPECT_LT(AudioEngine::getVolume(id), c.musicVolume);
        }
        frames(1, 0.15f);
        EXPECT_FALSE(scheduled(key)) << c.musicVolume;
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), c.musicVolume);
        audio->stopAllBG();
    }
}

TEST_F(PzCoreAudioTest, FadeOutStepsDownAndPauses) {
    audio->playBGMusic(track, true);
    const int id = audio->getCurrentTrackId();
    audio->fadeOutAudio(id);
    frames(1, 0.15f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.97f);
    // After 33 steps in all, 1 minus 0.99 leaves about 0.01, so the track still plays. Step 34
    // brings the volume to 0, pauses the track and ends the callback.
    frames(32, 0.15f);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    frames(1, 0.15f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0);
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    EXPECT_FALSE(scheduled("PzBGMUSICOUT" + std::to_string(id)));

    // All tracks, in name order, also those recorded as not playing.
    audio->switchBGMusic();
    audio->playBGMusic(other, true);  // recorded as -1
    // Switching music on replaces the -1 with a real id, so the keys checked in the loop are built
    // from running instances.
    audio->switchBGMusic();
    audio->fadeInAllMusic();
    for (const auto& [name, trackId] : audio->getBGTracks()) {
        EXPECT_TRUE(scheduled("PzBGMUSICIN" + std::to_string(trackId))) << name;
    }
}

TEST_F(PzCoreAudioTest, PauseAndResumeTheCurrentTrack) {
    audio->playBGMusic(track, true);
    const int id = audio->getCurrentTrackId();
    audio->onPause();
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    audio->onResume();
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    audio->onPause();
    // Music is turned off while the track is paused, so onResume must respect the switch and leave
    // it paused.
    audio->switchBGMusic();
    audio->onResume();
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
}

TEST_F(PzCoreAudioTest, PreloadReportsTheName) {
    std::vector<std::string> done;
    audio->preload(effect, [&](const std::string& name) { done.push_back(name); });
    // A null callback is allowed: the preload runs without reporting, and the list ends up with
    // one name only.
    audio->preload(effect, nullptr);
    frames(2);
    EXPECT_EQ(done, std::vector<std::string>{effect});
}

TEST_F(PzCoreAudioTest, BaseDefinitionsAreMadeOnce) {
    initBaseDef();
    PzCoreAudio* first = g_snd;
    CGString* strings = g_str;
    // A stored 1 means effects off, so if the second initBaseDef read the settings again, the last
    // check would find efSoundOn false.
    engine::UserDefault::getInstance()->setIntegerForKey("KEY_SOUND", 1);
    initBaseDef();
    EXPECT_EQ(g_snd, first);
    EXPECT_EQ(g_str, strings);
    EXPECT_EQ(g_str, CGString::instance());
    EXPECT_TRUE(g_snd->efSoundOn);  // the settings are not read again
}

}  // namespace
