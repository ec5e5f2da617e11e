#pragma once

#include <string>

namespace engine {

// Process-wide switches that change how the engine loads scene files, pictures, sprite frames,
// sounds and particle systems. Static values only; the class is never instantiated for use.
// Set and read on the engine thread.
class EngineConfig {
public:
    EngineConfig() {}
    ~EngineConfig() {}

    // Sounds of scene-file timelines are played (default true).
    static bool getCCBAudioEnable();
    static void setCCBAudioEnable(bool enable);

    // Scene-file sprite frames are looked up by frame name alone, ignoring their sheet (default false).
    static bool getIgnoreCCBPath();
    static void setIgnoreCCBPath(bool ignore);

    // Nodes made by the scene-file reader get cascading opacity (default false).
    static bool getOpacityCCBEnable();
    static void setOpacityCCBEnable(bool enable);

    // Nodes made by the scene-file reader get cascading colour (default false).
    static bool getColorCCBEnable();
    static void setColorCCBEnable(bool enable);

    // A particle system is stopped when hidden and reset when shown (default false).
    static bool getParticleVisibleReset();
    static void setParticleVisibleReset(bool reset);

    // Particle colours follow the opacity inherited from the parents (default false).
    static bool getParticleOpacity();
    static void setParticleOpacity(bool enable);

    // Setting a particle total keeps the emission rate instead of recomputing it (default false).
    static bool isCCBParticleUseEmitrate();
    static void setCCBParticleUseEmitrate(bool keep);

    // A sprite frame name that is not cached loads the picture of that name as a frame (default false).
    static bool getAutoAddSingleImage2Cache();
    static void setAutoAddSingleImage2Cache(bool enable);

    // Audio files are played from the ".ogg" file of the same base name when it exists (default false).
    static bool isAndroidMp3ReplaceOgg();
    static void setAndroidMp3ReplaceOgg(bool replace);

    // A missing picture is tried with the ".webp" extension (default false).
    static bool isPictureReplaceWebp();
    static void setPictureReplaceWebp(bool replace);

    // Hidden particle systems skip their per-frame update (default false).
    static bool isParticleUpdateOptimize();
    static void setParticleUpdateOptimize(bool optimize);

    // Lowest Android API level that uses the decoded-sound cache (default 17).
    static int minAudioCacheSupportAndroidSystemVersion();
    static void setMinAudioCacheSupportAndroidSystemVersion(int apiLevel);

    // Scene-file particle systems take their texture from the "displayFrame" frame property (default false).
    static bool isCCBParticleUseTexturePlist();
    static void setCCBParticleUseTexturePlist(bool enable);

    // A played timeline sound posts the "CCB_PLAY_SOUND" notification (default false).
    static bool pushNotificationWhenCCBSoundPlayed();
    static void setPushNotificationWhenCCBSoundPlayed(bool push);

    // Read by no engine code (default false).
    static bool isCCBParticlePositionTypeSettable();
    static void setCCBParticlePositionTypeSettable(bool settable);

    // Prefix put in front of the file names of timeline sounds (default empty).
    static std::string getCcbEfxPrefix();
    static void setCcbEfxPrefix(const std::string& prefix);

    // Picture loaded in place of a missing one (default empty: no fallback).
    static std::string getDefaultEmptyPic();
    static void setDefaultEmptyPic(const std::string& fileName);
};

}  // namespace engine
