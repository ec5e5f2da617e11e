#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

class LumoParticleSystemQuad;

// Counts the finished loads of one preloadMultiTexturesAsync call. Made with one reference, held
// by the per-image callbacks and handed to the autorelease pool when the last image finished.
class CMultiTexturesLoader : public engine::Ref {
public:
    CMultiTexturesLoader() = default;
    int32_t loadedCount = 0;
};

// Loads name + suffix of every name asynchronously into the texture cache and calls onDone once,
// on the engine thread, when all have finished (a file that fails to load counts as finished).
// An empty list starts nothing and never calls onDone.
void preloadMultiTexturesAsync(const std::vector<std::string>& names, const std::function<void()>& onDone,
                               const std::string& suffix);

// Adds (removes) the frames of every sheet to (from) the sprite-frame cache, in list order. The
// sheet file is the name itself with `withExtension`, else name + ".plist". `tag` only names the
// operation in the timing log.
void cachePlists(const std::vector<std::string>& names, bool withExtension, const std::string& tag);
void unCachePlists(const std::vector<std::string>& names, bool withExtension, const std::string& tag);

// Stores under `name` in the animation cache an animation of the frames `format` (printf, one
// integer) names for the numbers start, start + 1, ... taken modulo `count`, each shown `delay`
// seconds, played `loops` times. A count of 0 or less gives an animation without frames; a
// number whose frame cannot be had (neither cached nor a picture file) is left out.
void cacheAnimationAni(const std::string& format, int count, int start, float delay, const std::string& name,
                       unsigned int loops);

// With `removeUnused`, drops the textures nothing uses any more from the texture cache.
void dumpTextureInfo(bool removeUnused);

// A new JSON-configured particle system (autoreleased) from the file, with the animation frames
// its "bb_spriteFrameName" pattern names ("<base>_<n>.png" for n from "bb_minIndex" to
// "bb_maxIndex", at most LumoParticleSystemQuad::MAX_FRAMES names) or else the picture of
// "bb_imagePath". Null when the file does not exist, is not a valid document, or has a frame
// pattern without "_".
LumoParticleSystemQuad* createLumoParticle(const std::string& file);
