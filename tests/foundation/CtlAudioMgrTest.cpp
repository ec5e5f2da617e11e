/*
 * Drives the audio manager singleton and reads the results back from AudioEngine, the scheduler
 * and UserDefault. Two kinds of time are involved: g_now, which the tests move by hand and which
 * decides play intervals, and engine frames, which drive delays and fades. A fade test therefore
 * counts ticks and looks just before and just after the tick that ends it. The manager outlives
 * each test, so SetUp puts its switches and tracks into a known state, and some tests run a last
 * fade to its end before they leave.
 */
#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "TestSupport.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/UserDefault.h"
#include "foundation/CtlAudioMgr.h"

using engine::AudioEngine;
using State = engine::AudioEngine::AudioState;

namespace {

// Milliseconds. SetUp moves this forward and never back to 0, because play times noted in earlier
// tests are still held by the singleton.
int64_t g_now = 0;
int64_t testClock() {
    return g_now;
}

class CtlAudioMgrTest : public screen_test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        mgr = CtlAudioMgr::getInstance();
        CtlAudioMgr::setClock(testClock);
        g_now += 1000000;  // well past every interval of earlier tests
        // Both switches are written to UserDefault and may have been left off by an earlier test,
        // so they are turned on before anything is played.
        mgr->setSoundEnabled(true);
        mgr->setMusicEnabled(true);
        mgr->stopMusic();
        hit = writeFile("hit.wav", 64);
        a = writeFile("a_track.mp3", 64);
        b = writeFile("b_track.mp3", 64);
    }
    void TearDown() override {
        mgr->stopMusic();
        CtlAudioMgr::setClock(nullptr);
        ScreenFixture::TearDown();
    }
    // Looks the timer up by key and target, so only timers registered for the manager itself are
    // found.
    bool scheduled(const std::string& key) {
        return engine::Director::getInstance()->getScheduler()->isScheduled(key, mgr);
    }
    // at() throws for a name that is not recorded, so a missing track cannot pass for the 0 of a
    // track kept while music is off.
    int track(const std::string& name) { return mgr->getMusicTracks().at(name); }

    CtlAudioMgr* mgr = nullptr;
    std::string hit, a, b;
};

TEST_F(CtlAudioMgrTest, EffectsAndIntervals) {
    const int id = mgr->playEffect(hit);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.f);

    // The plain play above, in the same millisecond, does not count against this interval.
    EXPECT_GT(mgr->playEffect(hit, 100), 0);
    g_now += 99;
    EXPECT_EQ(mgr->playEffect(hit, 100), 0);
    g_now += 1;  // 100 ms after the allowed play: the refused one did not move the time
    EXPECT_GT(mgr->playEffect(hit, 100), 0);

    mgr->setSoundEnabled(false);
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("_effectOn", true));
    EXPECT_FALSE(engine::EngineConfig::getCCBAudioEnable());
    EXPECT_FALSE(enableEffect());
    // -1 means that effects are off, while 0 means that the interval refused the play.
    EXPECT_EQ(mgr->playEffect(hit), -1);
    g_now += 100;
    EXPECT_EQ(mgr->playEffect(hit, 100), -1);  // allowed, but effects are off
    // The call before noted its time although it made no sound. Getting 0 here instead of -1 shows
    // that the interval is checked before the switch.
    EXPECT_EQ(mgr->playEffect(hit, 100), 0);
    EXPECT_EQ(mgr->playEffectWithDecVolume(hit, 0.1f), -1);
    mgr->setSoundEnabled(true);

    struct Case {
        float decrease, volume;
    };
    // The volume is 1 minus the decrease, but 0.7 gives 0.4 instead of 0.3, so there is a lower
    // bound.
    for (const Case& c : {Case{0.7f, 0.4f}, Case{0.5f, 0.5f}, Case{0.f, 1.f}}) {
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(mgr->playEffectWithDecVolume(hit, c.decrease)), c.volume);
    }
}

TEST_F(CtlAudioMgrTest, DelayedEffectsPlayOncePerNameAndDelay) {
    // Effects of earlier tests may still count as playing, so the checks below compare with this
    // number and not with 0.
    const int before = AudioEngine::getPlayingAudioCount();
    mgr->playEffectForDelay(hit, 0.2f);
    mgr->playEffectForDelay(hit, 0.2f);
    // The key joins the prefix, the name and the delay as text: std::to_string(0.2f) gives
    // 0.200000, and one more 0 follows. Equal name and delay give an equal key, which is why the
    // two calls lead to one sound.
    EXPECT_TRUE(scheduled("SCHEDULE_ONCE_" + hit + "0.2000000"));
    frames(19);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), before);
    frames(2);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), before + 1);

    // With an interval key: the second firing inside the interval plays nothing.
    mgr->playEffectForDelay(hit, "shared", 500, 0.1f);
    // Another delay makes a second timer, so both fire. Frames do not move g_now, so no time
    // passes between the firings for the 500 ms interval and only the first is heard.
    mgr->playEffectForDelay(hit, "shared", 500, 0.3f);
    frames(40);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), before + 2);
}

TEST_F(CtlAudioMgrTest, FadingEffectsStopOnTheSeventhTick) {
    // Each tick of 0.1 s takes 0.15 off the volume: 0.85 after one, 0.10 after six, and the
    // seventh would go below zero, so the effect is stopped there.
    const int id = mgr->playEffect(hit);
    mgr->stopEffectFadeOut(id);
    frames(1, 0.1f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.85f);
    // Had this call started again from 1, five more ticks would leave 0.25 instead of 0.1.
    mgr->stopEffectFadeOut(id);  // keeps its level
    frames(5, 0.1f);
    EXPECT_NEAR(AudioEngine::getVolume(id), 0.1f, 1e-5);
    frames(1, 0.1f);
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    // The last fading effect takes the shared timer with it.
    EXPECT_TRUE(mgr->getFadingEffects().empty());
    EXPECT_FALSE(scheduled("EFFECT_OUT"));
}

TEST_F(CtlAudioMgrTest, SteppedFadesIgnoreTheMusicVolume) {
    mgr->playMoreMusic(a);
    const int id = track(a);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.6f);
    // The fade starts from 0 at once and gains 0.1 per tick up to 1, past the 0.6 at which the
    // track was started.
    mgr->setBackgroundMusicVolumeIn();
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.f);
    frames(9, 0.2f);
    EXPECT_NEAR(AudioEngine::getVolume(id), 0.9f, 1e-5);
    frames(1, 0.2f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.f);
    EXPECT_FALSE(scheduled("BGMUSICIN"));

    // The first step is taken inside the call, hence 0.8 before any frame. Eight ticks reach 0,
    // and the track goes on playing silently.
    mgr->setBackgroundMusicVolumeOut();
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.8f);
    frames(8, 0.2f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.f);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_FALSE(scheduled("BGMUSICOUT"));
    // The counters are back at their start.
    mgr->setBackgroundMusicVolumeIn();
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.f);
    // Ten ticks complete the fade, so no timer or half-way counter passes to the next test.
    frames(10, 0.2f);
}

TEST_F(CtlAudioMgrTest, MusicSwitchPausesAndBringsTracksBack) {
    mgr->playMusic(a);
    const int id = track(a);
    mgr->setMusicEnabled(false);
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("_musicOn", true));
    // With music off the track is only noted, with id 0. Turning music on resumes a under its old
    // id and starts b for the first time.
    mgr->playMoreMusic(b);
    EXPECT_EQ(track(b), 0);
    mgr->setMusicEnabled(true);
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_EQ(AudioEngine::getState(track(b)), State::PLAYING);

    mgr->pauseMusic();
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    mgr->resumeMusic();
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.6f);
    // Unlike playMoreMusic, which adds a track, playMusic replaces those recorded, so a is stopped
    // and b alone remains.
    mgr->playMusic(b);
    EXPECT_EQ(mgr->getMusicTracks().size(), 1u);
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);

    mgr->resetFallAudio();
    EXPECT_EQ(mgr->getFallComb(), 1);
}

TEST_F(CtlAudioMgrTest, ATrackKeptWhileMusicIsOffNeverNamesAnotherSound) {
    AudioEngine::end();
    const int other = AudioEngine::play2d(a, true, 1.f);  // the first sound of the process
    ASSERT_NE(other, AudioEngine::INVALID_AUDIO_ID);
    mgr->setMusicEnabled(false);
    mgr->playMoreMusic(b);  // kept with the "no track" marker 0
    // Stopping goes through the entry with marker 0, which must not reach the engine as the id of
    // a sound started elsewhere.
    mgr->stopMusic();
    EXPECT_EQ(AudioEngine::getState(other), State::PLAYING);
    // The manager did not start this sound, so the stopMusic in TearDown would leave it playing.
    AudioEngine::stop(other);
}

TEST_F(CtlAudioMgrTest, SmoothChangeFadesOutThenIn) {
    mgr->setMusicEnabled(false);
    mgr->playMusicFadeOutIn(a);
    // This path marks a track kept while music is off with -1, not with the 0 of playMoreMusic.
    EXPECT_EQ(track(a), -1);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    // Drops the -1 entry. Otherwise the next call would find a recorded track and fade that out
    // first.
    mgr->stopMusic();
    mgr->setMusicEnabled(true);

    mgr->playMusicFadeOutIn(a);  // nothing recorded: straight to the fade-in
    const int first = track(a);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(first), 0.f);
    frames(14, 0.15f);
    EXPECT_TRUE(scheduled("BGMUSIC_IN"));
    frames(1, 0.15f);
    EXPECT_FALSE(scheduled("BGMUSIC_IN"));
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(first), 0.6f);

    // Ten ticks fade a out. On the tenth a is stopped and b starts, looping, and fifteen more
    // bring b up to 0.6.
    mgr->playMusicFadeOutIn(b);
    frames(9, 0.15f);
    EXPECT_EQ(mgr->getMusicTracks().count(b), 0u);
    frames(1, 0.15f);
    EXPECT_EQ(AudioEngine::getState(first), State::ERROR);
    ASSERT_EQ(mgr->getMusicTracks().count(b), 1u);
    EXPECT_TRUE(AudioEngine::isLoop(track(b)));
    frames(15, 0.15f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(track(b)), 0.6f);
}

TEST_F(CtlAudioMgrTest, FadeOutOfATrackThatNoLongerPlaysStartsAtTheMusicVolume) {
    mgr->playMoreMusic(a);
    AudioEngine::stop(track(a));  // ended meanwhile
    mgr->playMusicFadeOutIn(b);
    // The stopped id has no level to begin with, yet the fade-out lasts the same ten ticks as one
    // from 0.6.
    frames(9, 0.15f);
    EXPECT_EQ(mgr->getMusicTracks().count(b), 0u);
    frames(1, 0.15f);
    EXPECT_EQ(mgr->getMusicTracks().count(b), 1u);
    frames(15, 0.15f);
}

TEST_F(CtlAudioMgrTest, SmoothSwitchPlaysTheNextTrackOnce) {
    mgr->playMoreMusic(a);
    mgr->playMusicFadeOut(b);
    frames(9, 0.15f);
    EXPECT_EQ(mgr->getMusicTracks().count(b), 0u);
    frames(1, 0.15f);
    ASSERT_EQ(mgr->getMusicTracks().size(), 1u);
    const int id = track(b);
    // In contrast to playMusicFadeOutIn, the new track does not loop and starts at 0.6 without a
    // fade-in.
    EXPECT_FALSE(AudioEngine::isLoop(id));
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 0.6f);
    EXPECT_FALSE(scheduled("BGMUSIC_FADEOUT"));
}

}  // namespace
