#pragma once

#include <functional>
#include <map>
#include <string>

// The shared audio facade: effects at a stored volume, background tracks recorded by file name,
// the effect and music switches and timed fades. Switches and volumes persist in the settings
// store ("KEY_SOUND", "KEY_MUSIC", "SOUND_V", "MUSIC_V").
class PzCoreAudio {
public:
    static PzCoreAudio* instance();

    // Reads the switches and volumes from the settings store.
    void initCoreAudio();

    // 0 when effects are off; a negative volume plays at the stored effect volume.
    int playEFSound(const std::string& name, float volume);
    void playEffect(const std::string& name);
    void stopEFSound(int id);
    void setEFSoundVolume(float volume);
    bool switchEFSound();

    void playBGMusic(const std::string& name, bool loop);
    void stopBGMusic(const std::string& name);
    void stopAllBG();
    bool switchBGMusic();
    void setBGMusicVolume(float volume);

    void fadeInAudio(int id);
    void fadeOutAudio(int id);
    void fadeInAllMusic();
    void fadeOutAllMusic();

    void onPause();
    void onResume();

    void preload(const std::string& name, const std::function<void(const std::string&)>& callback);

    float getEFSoundVolume() const { return _efVolume; }
    float getBGMusicVolume() const { return _bgVolume; }
    // File name to audio id; -1 marks a track recorded but not playing.
    const std::map<std::string, int>& getBGTracks() const { return _bgTracks; }
    int getCurrentTrackId() const { return _currentTrackId; }

    bool bgMusicOn = true;
    bool efSoundOn = true;

private:
    PzCoreAudio() = default;

    float _efVolume = 1.f;
    float _bgVolume = 1.f;
    std::map<std::string, int> _bgTracks;
    int _currentTrackId = 0;
};

// Set by initBaseDef.
extern PzCoreAudio* g_snd;

// Makes sure the string table and the audio facade exist and sets g_str and g_snd.
void initBaseDef();
