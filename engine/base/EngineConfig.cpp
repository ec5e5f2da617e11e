/*
 * Stores the engine's process-wide switches in file-level variables behind static getters and
 * setters. A setter only overwrites its value: nothing is validated, announced or applied to
 * objects that already exist, so a change is seen by whoever reads the switch next. There is no
 * locking either, which is why all access belongs on one thread. The two strings live inside
 * functions because, unlike the plain values, they need a constructor to run.
 */
#include "engine/base/EngineConfig.h"

namespace engine {

namespace {
// The one boolean switch that starts on. Booleans and the integer are constant-initialised, so
// static initialisers in other files can already read their defaults.
bool s_ccbAudioEnable = true;
bool s_ignoreCCBPath = false;
bool s_opacityCCBEnable = false;
bool s_colorCCBEnable = false;
bool s_particleVisibleReset = false;
bool s_particleOpacity = false;
bool s_ccbParticleUseEmitrate = false;
bool s_autoAddSingleImage2Cache = false;
bool s_androidMp3ReplaceOgg = false;
bool s_pictureReplaceWebp = false;
bool s_particleUpdateOptimize = false;
// Stored as given; the setter applies no range check.
int s_minAudioCacheApiLevel = 17;
bool s_ccbParticleUseTexturePlist = false;
bool s_pushNotificationWhenCCBSoundPlayed = false;
bool s_ccbParticlePositionTypeSettable = false;
// Function-local so that static initialisers of other files may already use them.
std::string& ccbEfxPrefix() {
    // Constructed on the first call and shared by later ones. Returning a reference lets the
    // setter assign straight into it.
    static std::string value;
    return value;
}
std::string& defaultEmptyPic() {
    static std::string value;
    return value;
}
}  // namespace

bool EngineConfig::getCCBAudioEnable() {
    return s_ccbAudioEnable;
}
void EngineConfig::setCCBAudioEnable(bool enable) {
    s_ccbAudioEnable = enable;
}

bool EngineConfig::getIgnoreCCBPath() {
    return s_ignoreCCBPath;
}
void EngineConfig::setIgnoreCCBPath(bool ignore) {
    s_ignoreCCBPath = ignore;
}

bool EngineConfig::getOpacityCCBEnable() {
    return s_opacityCCBEnable;
}
void EngineConfig::setOpacityCCBEnable(bool enable) {
    s_opacityCCBEnable = enable;
}

bool EngineConfig::getColorCCBEnable() {
    return s_colorCCBEnable;
}
void EngineConfig::setColorCCBEnable(bool enable) {
    s_colorCCBEnable = enable;
}

bool EngineConfig::getParticleVisibleReset() {
    return s_particleVisibleReset;
}
void EngineConfig::setParticleVisibleReset(bool reset) {
    s_particleVisibleReset = reset;
}

bool EngineConfig::getParticleOpacity() {
    return s_particleOpacity;
}
void EngineConfig::setParticleOpacity(bool enable) {
    s_particleOpacity = enable;
}

bool EngineConfig::isCCBParticleUseEmitrate() {
    return s_ccbParticleUseEmitrate;
}
// True keeps the emission rate when the particle total changes; false lets it be recomputed.
void EngineConfig::setCCBParticleUseEmitrate(bool keep) {
    s_ccbParticleUseEmitrate = keep;
}

bool EngineConfig::getAutoAddSingleImage2Cache() {
    return s_autoAddSingleImage2Cache;
}
void EngineConfig::setAutoAddSingleImage2Cache(bool enable) {
    s_autoAddSingleImage2Cache = enable;
}

bool EngineConfig::isAndroidMp3ReplaceOgg() {
    return s_androidMp3ReplaceOgg;
}
void EngineConfig::setAndroidMp3ReplaceOgg(bool replace) {
    s_androidMp3ReplaceOgg = replace;
}

bool EngineConfig::isPictureReplaceWebp() {
    return s_pictureReplaceWebp;
}
void EngineConfig::setPictureReplaceWebp(bool replace) {
    s_pictureReplaceWebp = replace;
}

bool EngineConfig::isParticleUpdateOptimize() {
    return s_particleUpdateOptimize;
}
void EngineConfig::setParticleUpdateOptimize(bool optimize) {
    s_particleUpdateOptimize = optimize;
}

int EngineConfig::minAudioCacheSupportAndroidSystemVersion() {
    return s_minAudioCacheApiLevel;
}
// Raising the level excludes more devices from the cache: with 21, API levels 17 to 20 no longer
// qualify.
void EngineConfig::setMinAudioCacheSupportAndroidSystemVersion(int apiLevel) {
    s_minAudioCacheApiLevel = apiLevel;
}

bool EngineConfig::isCCBParticleUseTexturePlist() {
    return s_ccbParticleUseTexturePlist;
}
void EngineConfig::setCCBParticleUseTexturePlist(bool enable) {
    s_ccbParticleUseTexturePlist = enable;
}

bool EngineConfig::pushNotificationWhenCCBSoundPlayed() {
    return s_pushNotificationWhenCCBSoundPlayed;
}
void EngineConfig::setPushNotificationWhenCCBSoundPlayed(bool push) {
    s_pushNotificationWhenCCBSoundPlayed = push;
}

bool EngineConfig::isCCBParticlePositionTypeSettable() {
    return s_ccbParticlePositionTypeSettable;
}
void EngineConfig::setCCBParticlePositionTypeSettable(bool settable) {
    s_ccbParticlePositionTypeSettable = settable;
}

// Returns a copy, so a string the caller keeps does not follow later changes.
std::string EngineConfig::getCcbEfxPrefix() {
    return ccbEfxPrefix();
}
void EngineConfig::setCcbEfxPrefix(const std::string& prefix) {
    // Replaces the whole prefix; passing an empty string switches it off again.
    ccbEfxPrefix() = prefix;
}

std::string EngineConfig::getDefaultEmptyPic() {
    return defaultEmptyPic();
}
void EngineConfig::setDefaultEmptyPic(const std::string& fileName) {
    // The name is only stored, so a file that does not exist goes unnoticed here.
    defaultEmptyPic() = fileName;
}

}  // namespace engine
