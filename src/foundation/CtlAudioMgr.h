#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Ref.h"

// The level-mode audio manager: its own effect and music switches ("_effectOn", "_musicOn"),
// effects limited per time interval or delayed, music tracks with stepped and smooth fades.
class CtlAudioMgr : public engine::Ref {
public:
    static CtlAudioMgr* getInstance();
    static CtlAudioMgr* g_CtlAudioMgr;

    // Wall-clock milliseconds used by the interval checks (replaceable by tests).
    using Clock = int64_t (*)();
    static void setClock(Clock clock);

    bool getSoundEnabled() const { return _effectOn; }
    bool getMusicEnabled() const { return _musicOn; }
    void setSoundEnabled(bool on);
    void setMusicEnabled(bool on);

    // -1 while effects are off.
    int playEffect(const std::string& name);
    // 0 when the interval since the last allowed play of `name` has not passed.
    int playEffect(const std::string& name, int intervalMs);
    // At the effect volume less `decrease`, never below 0.4.
    int playEffectWithDecVolume(const std::string& name, float decrease);
    void playEffectForDelay(const std::string& name, float delay);
    void playEffectForDelay(const std::string& name, int intervalMs, float delay);
    void playEffectForDelay(const std::string& name, const std::string& intervalKey, int intervalMs,
                            float delay);
    bool isIntervalTimeFinished(const std::string& key, float intervalMs);
    void stopEffect(int id);
    void stopEffectFadeOut(int id);
    void preLoadEffect(const std::string& name);

    void resetFallAudio();
    int getFallComb() const { return _fallChain; }

    void playMusic(const std::string& name);
    void playMoreMusic(const std::string& name);
    void stopMusic();
    void pauseMusic();
    void resumeMusic();
    void setBackgroundMusicVolume(float volume);
    void setBackgroundMusicVolumeIn();
    void setBackgroundMusicVolumeOut();
    void playMusicFadeOutIn(const std::string& name);
    void playMusicFadeOut(const std::string& name);

    float getMusicVolume() const { return _musicVolume; }
    const std::map<std::string, int>& getMusicTracks() const { return _musicTracks; }
    const std::map<int, float>& getFadingEffects() const { return _fadingEffects; }

private:
    CtlAudioMgr();

    void setAllTracksVolume(float volume);
    void unscheduleSmoothFades();
    // The level the smooth fade-outs start from.
    float fadeOutStartLevel() const;
    void startSmoothFadeIn();

    std::map<std::string, int64_t> _lastPlayTimes;
    bool _musicOn = true;
    float _musicVolume = 0.6f;
    float _fadeInStep = 0.04f;
    float _fadeOutStep = 0.06f;
    bool _effectOn = true;
    float _effectVolume = 1.f;
    float _stepOutCount = 8;
    float _stepInCount = 10;
    int _fallChain = 0;
    std::string _nextTrack;
    std::map<std::string, int> _musicTracks;
    std::map<int, float> _fadingEffects;
};

bool enableEffect();
void VeskplaySoundEffect(const std::string& name);
