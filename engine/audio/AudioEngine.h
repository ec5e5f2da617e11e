#pragma once

#include <functional>
#include <string>

namespace engine {

// The audio engine: a static API over numbered sound instances. Engine thread only.
//
// This build is headless: nothing is heard, but every playing instance advances by the time of
// each frame (an engine-priority per-frame update of the Director's scheduler), so a sound that
// does not loop finishes after its duration and its finish callback runs on the engine thread.
// Lengths come from the file (see AudioFileInfo::probe); contents of an unknown format last
// AudioFileInfo::DEFAULT_DURATION seconds.
//
// File names. Before a file is played, preloaded or uncached, with
// EngineConfig::isAndroidMp3ReplaceOgg() on, the name up to its last point followed by ".ogg"
// (".ogg" appended when the name has no point) is used when such a file exists; otherwise the
// name is kept. Finish callbacks receive the name actually used.
//
// Decoded-sound cache. When the device API level is at least
// EngineConfig::minAudioCacheSupportAndroidSystemVersion(), a played or preloaded file is decoded
// once into a cache keyed by its name, and later plays of that name use the cache (even when the
// file has gone). Below that level nothing is cached: every play reads the file, and preload
// decodes nothing and reports success.
class AudioEngine {
public:
    enum class AudioState { ERROR = -1, INITIALIZING, PLAYING, PAUSED };

    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;
    static constexpr int DEFAULT_MAX_INSTANCES = 24;
    // Device API level unless set.
    static constexpr int DEFAULT_DEVICE_API_LEVEL = 28;

    // Starts an instance; its id, or INVALID_AUDIO_ID when the file cannot be played (no name, a
    // missing or undecodable file) or the maximum number of instances is playing. The volume is
    // clamped to [0, 1].
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f);

    // Operations on an id that is not playing (stopped, finished, never given) do nothing.
    static void setLoop(int audioID, bool loop);
    static bool isLoop(int audioID);
    static void setVolume(int audioID, float volume);
    // 0 for an unknown id.
    static float getVolume(int audioID);
    static void pause(int audioID);
    static void pauseAll();
    static void resume(int audioID);
    static void resumeAll();
    // Ends the instance without its finish callback.
    static void stop(int audioID);
    static void stopAll();

    // Seconds into the current pass (a looping instance starts again at 0); 0 for an unknown id.
    static float getCurrentTime(int audioID);
    // TIME_UNKNOWN for an unknown id.
    static float getDuration(int audioID);
    // ERROR for an unknown id.
    static AudioState getState(int audioID);

    // Called once with the id and the file name when the instance plays to its end without loop.
    static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);

    // At least 1; false (and no change) otherwise. Instances above a lowered maximum keep playing.
    static bool setMaxAudioInstance(int maxInstances);
    static int getMaxAudioInstance();
    // Instances playing or paused.
    static int getPlayingAudioCount();

    // Decodes the file into the cache; the callback (when set) runs on the engine thread at the
    // next frame with true when the file can be played (always true below the cache's API level).
    static void preload(const std::string& filePath, std::function<void(bool)> callback = nullptr);
    // Stops the instances of the file and drops its cached sound.
    static void uncache(const std::string& filePath);
    // Stops everything and empties the cache.
    static void uncacheAll();

    // The device's Android API level, as the host stands in for it.
    static void setDeviceApiLevel(int apiLevel);
    static int getDeviceApiLevel();

    // Stops everything, empties the cache and restores the maximum and the device API level.
    static void end();

private:
    AudioEngine() = delete;
};

}  // namespace engine
