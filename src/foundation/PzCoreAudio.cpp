/*
 * Plays effects and background music through AudioEngine under two switches and two volumes. The
 * switches and volumes are read from UserDefault when instance() first builds the object, and a
 * change to one is written back and flushed at once. The music methods share _bgTracks, which maps
 * a file name to its latest audio id, so that switching, volume changes and group fades can reach
 * the recorded tracks. Fades run as scheduler callbacks that capture the object, which therefore
 * has to outlive them.
 */
#include "foundation/PzCoreAudio.h"

#include <algorithm>
#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/UserDefault.h"
#include "foundation/StringTables.h"

using engine::AudioEngine;

// Stays null until initBaseDef runs, so code that goes through g_snd has to come after that call.
PzCoreAudio* g_snd = nullptr;

namespace {

const char* const kSoundKey = "KEY_SOUND";
const char* const kMusicKey = "KEY_MUSIC";
const char* const kSoundVolumeKey = "SOUND_V";
const char* const kMusicVolumeKey = "MUSIC_V";
// With a step of 0.03 every 0.15 seconds, a fade from 0 to 1 takes 34 ticks, about 5.1 seconds.
const float kFadeInterval = 0.15f;
const double kFadeStep = 0.03;

engine::UserDefault* store() {
    return engine::UserDefault::getInstance();
}
engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}

}  // namespace

PzCoreAudio* PzCoreAudio::instance() {
    // The static initialiser runs once, so the stored settings are loaded before the first caller
    // receives the pointer.
    static PzCoreAudio* audio = [] {
        auto* a = new PzCoreAudio();
        a->initCoreAudio();
        return a;
    }();
    return audio;
}

void initBaseDef() {
    g_str = CGString::instance();
    g_snd = PzCoreAudio::instance();
}

void PzCoreAudio::initCoreAudio() {
    // The switches are stored inverted, 0 for on and 1 for off. A missing key reads as 0, so sound
    // and music start switched on.
    efSoundOn = store()->getIntegerForKey(kSoundKey, 0) == 0;
    _efVolume = store()->getFloatForKey(kSoundVolumeKey, 1.f);
    bgMusicOn = store()->getIntegerForKey(kMusicKey, 0) == 0;
    _bgVolume = store()->getFloatForKey(kMusicVolumeKey, 1.f);
    engine::EngineConfig::setCCBAudioEnable(efSoundOn);
}

int PzCoreAudio::playEFSound(const std::string& name, float volume) {
    if (!efSoundOn) return 0;
    // Zero counts as a real volume and plays silently; only a negative value selects _efVolume.
    return AudioEngine::play2d(name, false, volume >= 0 ? volume : _efVolume);
}

void PzCoreAudio::playEffect(const std::string& name) {
    playEFSound(name, -1);
}

void PzCoreAudio::stopEFSound(int id) {
    AudioEngine::stop(id);
}

void PzCoreAudio::setEFSoundVolume(float volume) {
    _efVolume = volume;
    store()->setFloatForKey(kSoundVolumeKey, volume);
    store()->flush();
}

// Returns the new state. Effects already playing are left alone, since the switch is consulted
// only when one starts.
bool PzCoreAudio::switchEFSound() {
    efSoundOn = !efSoundOn;
    store()->setIntegerForKey(kSoundKey, efSoundOn ? 0 : 1);
    store()->flush();
    engine::EngineConfig::setCCBAudioEnable(efSoundOn);
    return efSoundOn;
}

void PzCoreAudio::playBGMusic(const std::string& name, bool loop) {
    // A track replaced under the same name would otherwise keep playing with no record of its id.
    auto old = _bgTracks.find(name);
    if (old != _bgTracks.end()) AudioEngine::stop(old->second);
    // With music off the name is still recorded, under id -1, so that switchBGMusic can start the
    // track later.
    int id = bgMusicOn ? AudioEngine::play2d(name, loop, _bgVolume) : -1;
    _bgTracks[name] = id;
    _currentTrackId = id;
}

void PzCoreAudio::stopBGMusic(const std::string& name) {
    auto it = _bgTracks.find(name);
    if (it == _bgTracks.end()) return;
    AudioEngine::stop(it->second);
    // The entry is kept but loses its id, so later volume changes and fades do not act on the old
    // one.
    it->second = -1;
}

void PzCoreAudio::stopAllBG() {
    for (const auto& [name, id] : _bgTracks) AudioEngine::stop(id);
    _bgTracks.clear();
}

bool PzCoreAudio::switchBGMusic() {
    bgMusicOn = !bgMusicOn;
    store()->setIntegerForKey(kMusicKey, bgMusicOn ? 0 : 1);
    store()->flush();
    // The id is taken by reference because a restarted track gets a new one, which must replace
    // the old one in the map.
    for (auto& [name, id] : _bgTracks) {
        const AudioEngine::AudioState state = AudioEngine::getState(id);
        if (bgMusicOn) {
            if (state == AudioEngine::AudioState::PAUSED) {
                AudioEngine::resume(id);
            } else if (!name.empty()) {
                // A track that is not paused, such as one recorded as -1 while music was off, has
                // nothing to resume and is started afresh, looping.
                AudioEngine::stop(id);
                id = AudioEngine::play2d(name, true, _bgVolume);
            }
        } else if (state == AudioEngine::AudioState::PLAYING) {
            AudioEngine::pause(id);
        }
    }
    return bgMusicOn;
}

void PzCoreAudio::setBGMusicVolume(float volume) {
    _bgVolume = volume;
    store()->setFloatForKey(kMusicVolumeKey, volume);
    store()->flush();
    for (const auto& [name, id] : _bgTracks) AudioEngine::setVolume(id, volume);
}

void PzCoreAudio::fadeInAudio(int id) {
    AudioEngine::resume(id);
    AudioEngine::setVolume(id, 0);
    // The level lives on the heap because it must survive from tick to tick, shared by any copies
    // of the callback.
    auto level = std::make_shared<float>(0.f);
    // The id is part of the key, so fades of different tracks run side by side under the same
    // target.
    const std::string key = "PzBGMUSICIN" + std::to_string(id);
    scheduler()->schedule(
        [this, id, level, key](float) {
            *level = static_cast<float>(*level + kFadeStep);
            *level = std::min({*level, _bgVolume, 1.f});
            AudioEngine::setVolume(id, *level);
            // The level was capped at the music volume, so it meets the target exactly: at 0.5 the
            // 17th tick would give 0.51 and is cut to 0.5. _bgVolume is read on each tick, so a
            // change during the fade moves the target.
            if (*level >= _bgVolume || *level >= 1.f) scheduler()->unschedule(key, this);
        },
        this, kFadeInterval, false, key);
}

void PzCoreAudio::fadeOutAudio(int id) {
    // Starts from the track's present volume, so from 0.2 silence is reached on the 7th tick.
    auto level = std::make_shared<float>(AudioEngine::getVolume(id));
    const std::string key = "PzBGMUSICOUT" + std::to_string(id);
    scheduler()->schedule(
        [this, id, level, key](float) {
            *level = std::max(0.f, static_cast<float>(*level - kFadeStep));
            AudioEngine::setVolume(id, *level);
            if (*level <= 0) {
                // Pausing instead of stopping keeps the id usable, which lets fadeInAudio resume
                // the track.
                AudioEngine::pause(id);
                scheduler()->unschedule(key, this);
            }
        },
        this, kFadeInterval, false, key);
}

void PzCoreAudio::fadeInAllMusic() {
    for (const auto& [name, id] : _bgTracks) fadeInAudio(id);
}

void PzCoreAudio::fadeOutAllMusic() {
    for (const auto& [name, id] : _bgTracks) fadeOutAudio(id);
}

void PzCoreAudio::onPause() {
    AudioEngine::pause(_currentTrackId);
}

void PzCoreAudio::onResume() {
    // The switch is checked so that music turned off by the player stays silent on return.
    if (bgMusicOn) AudioEngine::resume(_currentTrackId);
}

void PzCoreAudio::preload(const std::string& name, const std::function<void(const std::string&)>& callback) {
    // The load result is ignored: the callback gets the name whether or not loading succeeded.
    AudioEngine::preload(name, [name, callback](bool) {
        if (callback) callback(name);
    });
}
