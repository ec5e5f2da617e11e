/*
 * Plays effects and music tracks through the audio engine, obeying two switches that are kept in
 * the settings store. Music tracks live in a map from name to audio id; an entry may exist without
 * sounding, so that switching music on can start it. Volume fades are repeating scheduler
 * callbacks, each under its own key, that move a level per tick and unschedule themselves at the
 * end. The smooth fades also swap tracks once the old ones are silent, taking the name from
 * _nextTrack at that moment.
 */
#include "foundation/CtlAudioMgr.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/UserDefault.h"

using engine::AudioEngine;

CtlAudioMgr* CtlAudioMgr::g_CtlAudioMgr = nullptr;

namespace {

const char* const kEffectOnKey = "_effectOn";
const char* const kMusicOnKey = "_musicOn";

int64_t systemMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

CtlAudioMgr::Clock g_clock = systemMilliseconds;

engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}
engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

bool isLive(int id) {
    return AudioEngine::getState(id) != AudioEngine::AudioState::ERROR;
}

}  // namespace

CtlAudioMgr* CtlAudioMgr::getInstance() {
    if (!g_CtlAudioMgr) g_CtlAudioMgr = new CtlAudioMgr();
    return g_CtlAudioMgr;
}

// A null clock brings back the system clock.
void CtlAudioMgr::setClock(Clock clock) {
    g_clock = clock ? clock : systemMilliseconds;
}

// Both switches count as on until a value has been stored. The fade steps derive from the music
// volume: 0.6 / 15 = 0.04 per tick up and 0.6 / 10 = 0.06 per tick down.
CtlAudioMgr::CtlAudioMgr() {
    _musicOn = store()->getBoolForKey(kMusicOnKey, true);
    _effectOn = store()->getBoolForKey(kEffectOnKey, true);
    engine::EngineConfig::setCCBAudioEnable(_effectOn);
    _fadeInStep = _musicVolume / 15;
    _fadeOutStep = _musicVolume / 10;
}

// The field, the stored setting and the engine's CCB audio flag must change together, as the
// constructor also sets them up. Effects already playing are left alone.
void CtlAudioMgr::setSoundEnabled(bool on) {
    _effectOn = on;
    store()->setBoolForKey(kEffectOnKey, on);
    engine::EngineConfig::setCCBAudioEnable(on);
}

void CtlAudioMgr::setMusicEnabled(bool on) {
    _musicOn = on;
    store()->setBoolForKey(kMusicOnKey, on);
    // The id is bound by reference because a restarted track gets a new one, which must replace
    // the old id in the map.
    for (auto& [name, id] : _musicTracks) {
        if (!on) {
            AudioEngine::pause(id);
        } else if (AudioEngine::getState(id) == AudioEngine::AudioState::PAUSED) {
            AudioEngine::resume(id);
        } else if (!isLive(id)) {
            // Kept while music was off (or stopped meanwhile): start it now.
            id = AudioEngine::play2d(name, true, _musicVolume);
        }
    }
}

int CtlAudioMgr::playEffect(const std::string& name) {
    if (!_effectOn) return -1;
    return AudioEngine::play2d(name, false, _effectVolume);
}

// The interval check comes first and stamps the name even if the effects switch then makes the
// result -1.
int CtlAudioMgr::playEffect(const std::string& name, int intervalMs) {
    if (!isIntervalTimeFinished(name, static_cast<float>(intervalMs))) return 0;
    return playEffect(name);
}

int CtlAudioMgr::playEffectWithDecVolume(const std::string& name, float decrease) {
    // With an effect volume of 1, a decrease of 0.3 plays at 0.7, while 0.8 would leave 0.2 and is
    // raised to 0.4.
    if (!_effectOn) return -1;
    return AudioEngine::play2d(name, false, std::max(0.4f, _effectVolume - decrease));
}

// Tests and stamps in one call, so ask only when the play will follow. An unknown key counts as
// last played at time 0. With an interval of 200, a pass at 1000 refuses 1150 without moving the
// stamp and allows 1200. The absolute difference keeps a clock that was set far back from blocking
// the key until it catches up.
bool CtlAudioMgr::isIntervalTimeFinished(const std::string& key, float intervalMs) {
    const int64_t now = g_clock();
    auto it = _lastPlayTimes.find(key);
    const int64_t last = it == _lastPlayTimes.end() ? 0 : it->second;
    if (static_cast<float>(std::llabs(now - last)) < intervalMs) return false;
    _lastPlayTimes[key] = now;
    return true;
}

namespace {
// Name and delay together form the key: "pop" after 0.5 s gives "SCHEDULE_ONCE_pop0.5000000". The
// three delayed overloads share this scheme, so the interval is not part of the key.
std::string delayKey(const std::string& name, float delay) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7f", delay);
    return "SCHEDULE_ONCE_" + name + buffer;
}
}  // namespace

// The name is captured by value because the callback runs after the caller's string may be gone.
// The effects switch is read when the delay ends, not when the call is made.
void CtlAudioMgr::playEffectForDelay(const std::string& name, float delay) {
    scheduler()->schedule([this, name](float) { playEffect(name); }, this, 0, 0, delay, false,
                          delayKey(name, delay));
}

void CtlAudioMgr::playEffectForDelay(const std::string& name, int intervalMs, float delay) {
    scheduler()->schedule([this, name, intervalMs](float) { playEffect(name, intervalMs); }, this, 0, 0,
                          delay, false, delayKey(name, delay));
}

// A separate interval key lets different effects share one limit; it is tested when the delay has
// passed.
void CtlAudioMgr::playEffectForDelay(const std::string& name, const std::string& intervalKey, int intervalMs,
                                     float delay) {
    scheduler()->schedule(
        [this, name, intervalKey, intervalMs](float) {
            if (isIntervalTimeFinished(intervalKey, static_cast<float>(intervalMs))) playEffect(name);
        },
        this, 0, 0, delay, false, delayKey(name, delay));
}

void CtlAudioMgr::stopEffect(int id) {
    AudioEngine::stop(id);
}

void CtlAudioMgr::stopEffectFadeOut(int id) {
    // An id that is already fading keeps its current level, since emplace does not overwrite.
    _fadingEffects.emplace(id, 1.f);
    scheduler()->schedule(
        [this](float) {
            // One timer serves every fading effect. Each level starts at 1 and loses 0.15 per 0.1
            // s tick, so it reaches 0 and stops on the seventh tick, after about 0.7 s.
            for (auto it = _fadingEffects.begin(); it != _fadingEffects.end();) {
                it->second = std::max(0.f, it->second - 0.15f);
                AudioEngine::setVolume(it->first, it->second);
                if (it->second <= 0) {
                    AudioEngine::stop(it->first);
                    it = _fadingEffects.erase(it);
                } else {
                    ++it;
                }
            }
            if (_fadingEffects.empty()) scheduler()->unschedule("EFFECT_OUT", this);
        },
        this, 0.1f, false, "EFFECT_OUT");
}

void CtlAudioMgr::preLoadEffect(const std::string& name) {
    AudioEngine::preload(name);
}

void CtlAudioMgr::resetFallAudio() {
    _fallChain = 1;
}

void CtlAudioMgr::playMusic(const std::string& name) {
    stopMusic();
    playMoreMusic(name);
}

void CtlAudioMgr::playMoreMusic(const std::string& name) {
    // The entry is made even while music is off, so that setMusicEnabled can find the name and
    // start it later.
    _musicTracks[name] = 0;
    if (_musicOn) _musicTracks[name] = AudioEngine::play2d(name, true, _musicVolume);
}

void CtlAudioMgr::stopMusic() {
    for (const auto& [name, id] : _musicTracks) AudioEngine::stop(id);
    _musicTracks.clear();
}

// Tracks are silenced as well as paused, so resumeMusic has to restore the volume too.
void CtlAudioMgr::pauseMusic() {
    for (const auto& [name, id] : _musicTracks) {
        AudioEngine::pause(id);
        AudioEngine::setVolume(id, 0);
    }
}

void CtlAudioMgr::resumeMusic() {
    if (!_musicOn) return;
    for (const auto& [name, id] : _musicTracks) {
        AudioEngine::resume(id);
        AudioEngine::setVolume(id, _musicVolume);
    }
}

void CtlAudioMgr::setAllTracksVolume(float volume) {
    for (const auto& [name, id] : _musicTracks) AudioEngine::setVolume(id, volume);
}

// Changes only the tracks now in the map; _musicVolume stays as it is and still applies to tracks
// started or resumed later.
void CtlAudioMgr::setBackgroundMusicVolume(float volume) {
    setAllTracksVolume(volume);
}

// Rises from 1 - 0.1 * 10 = 0 to 1 in ten ticks of 0.2 s, about two seconds.
void CtlAudioMgr::setBackgroundMusicVolumeIn() {
    setAllTracksVolume(1 - 0.1f * _stepInCount);
    scheduler()->schedule(
        [this](float) {
            _stepInCount -= 1;
            setAllTracksVolume(1 - 0.1f * _stepInCount);
            if (_stepInCount <= 0) {
                // The counter is a member, so it must be put back for the next fade.
                _stepInCount = 10;
                scheduler()->unschedule("BGMUSICIN", this);
            }
        },
        this, 0.2f, false, "BGMUSICIN");
}

// The counterpart of the stepped rise: begins at 0.1 * 8 = 0.8 and reaches 0 after eight ticks,
// about 1.6 s. The tracks stay in the map, silent but not stopped.
void CtlAudioMgr::setBackgroundMusicVolumeOut() {
    setAllTracksVolume(0.1f * _stepOutCount);
    scheduler()->schedule(
        [this](float) {
            _stepOutCount -= 1;
            setAllTracksVolume(0.1f * _stepOutCount);
            if (_stepOutCount <= 0) {
                _stepOutCount = 8;
                scheduler()->unschedule("BGMUSICOUT", this);
            }
        },
        this, 0.2f, false, "BGMUSICOUT");
}

// A smooth fade still running would keep writing its own level over that of a new one. The stepped
// fades use other keys and are not touched.
void CtlAudioMgr::unscheduleSmoothFades() {
    scheduler()->unschedule("BGMUSIC_IN", this);
    scheduler()->unschedule("BGMUSIC_OUT", this);
}

// Needs at least one track, so callers deal with an empty map first. The track asked is the last
// by name, not the last started.
float CtlAudioMgr::fadeOutStartLevel() const {
    // With nothing actually sounding, a fade from the track's reported 0 would cut straight to
    // the next track; start from the music volume instead.
    const int id = _musicTracks.rbegin()->second;
    return isLive(id) ? AudioEngine::getVolume(id) : _musicVolume;
}

void CtlAudioMgr::startSmoothFadeIn() {
    // The level is shared rather than held in the closure, so copies of the callback advance the
    // same value and it lives as long as they do.
    auto level = std::make_shared<float>(0.f);
    scheduler()->schedule(
        [this, level](float) {
            *level = std::min({*level + _fadeInStep, _musicVolume, 1.f});
            setAllTracksVolume(*level);
            if (*level >= _musicVolume || *level >= 1.f) scheduler()->unschedule("BGMUSIC_IN", this);
        },
        this, 0.15f, false, "BGMUSIC_IN");
}

void CtlAudioMgr::playMusicFadeOutIn(const std::string& name) {
    _nextTrack = name;
    if (!_musicOn) {
        _musicTracks[name] = -1;
        return;
    }
    unscheduleSmoothFades();
    if (_musicTracks.empty()) {
        _musicTracks[name] = AudioEngine::play2d(name, true, 0);
        startSmoothFadeIn();
        return;
    }
    auto level = std::make_shared<float>(fadeOutStartLevel());
    scheduler()->schedule(
        [this, level](float) {
            *level = std::max(0.f, *level - _fadeOutStep);
            setAllTracksVolume(*level);
            if (*level > 0) return;
            scheduler()->unschedule("BGMUSIC_OUT", this);
            stopMusic();
            unscheduleSmoothFades();
            // Reads the member rather than a captured name, so a later request made during the
            // fade decides what plays.
            _musicTracks[_nextTrack] = AudioEngine::play2d(_nextTrack, true, 0);
            startSmoothFadeIn();
        },
        this, 0.15f, false, "BGMUSIC_OUT");
}

void CtlAudioMgr::playMusicFadeOut(const std::string& name) {
    _nextTrack = name;
    if (!_musicOn) {
        _musicTracks[name] = -1;
        return;
    }
    if (_musicTracks.empty()) {
        _musicTracks[name] = AudioEngine::play2d(name, false, 0);
        return;
    }
    unscheduleSmoothFades();
    auto level = std::make_shared<float>(fadeOutStartLevel());
    // Unlike playMusicFadeOutIn, the next track starts directly at the music volume and is played
    // once instead of looping.
    scheduler()->schedule(
        [this, level](float) {
            *level = std::max(0.f, *level - _fadeOutStep);
            setAllTracksVolume(*level);
            if (*level > 0) return;
            scheduler()->unschedule("BGMUSIC_FADEOUT", this);
            stopMusic();
            _musicTracks[_nextTrack] = AudioEngine::play2d(_nextTrack, false, _musicVolume);
            setAllTracksVolume(_musicVolume);
        },
        this, 0.15f, false, "BGMUSIC_FADEOUT");
}

bool enableEffect() {
    return CtlAudioMgr::getInstance()->getSoundEnabled();
}

void VeskplaySoundEffect(const std::string& name) {
    CtlAudioMgr::getInstance()->playEffect(name);
}
