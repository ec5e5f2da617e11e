/*
 * Fills the engine's texture, sprite-frame and animation caches ahead of use and builds particle
 * systems from JSON files. Textures load asynchronously and report through a shared counter, while
 * the other functions finish their work before returning. Animation frames are looked up through
 * getSpriteFrameU, so sheets that hold them should be cached with cachePlists first.
 */
#include "foundation/ResourcePreload.h"

#include <algorithm>
#include <cstdio>

#include "engine/2d/Animation.h"
#include "engine/2d/AnimationCache.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/Vector.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"
#include "foundation/DataFunctions.h"
#include "foundation/NodeHelpers.h"
#include "framework/LumoParticleSystemQuad.h"

void preloadMultiTexturesAsync(const std::vector<std::string>& names, const std::function<void()>& onDone,
                               const std::string& suffix) {
    // Without a request no callback would run, and the loader's one reference would never be given
    // up.
    if (names.empty()) return;
    auto* loader = new CMultiTexturesLoader();
    // Fixed before the first request, so an image that reports back immediately cannot complete
    // the count early. A repeated name counts once per occurrence.
    const auto expected = static_cast<int32_t>(names.size());
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    for (const std::string& name : names) {
        cache->addImageAsync(name + suffix, [loader, expected, onDone](engine::Texture2D*) {
            ++loader->loadedCount;
            if (loader->loadedCount == expected) {
                if (onDone) onDone();
                // The callbacks hold a plain pointer, so the loader may be given up only by the
                // last of them.
                loader->autorelease();
            }
        });
    }
}

void cachePlists(const std::vector<std::string>& names, bool withExtension, const std::string& tag) {
    opTimeUsedLog("");
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& name : names)
        frames->addSpriteFramesWithFile(withExtension ? name : name + ".plist");
    opTimeUsedLog("cachePlists finished - " + tag);
}

// Pass the same names and withExtension as to cachePlists, because the frames are found by the
// sheet's file name.
void unCachePlists(const std::vector<std::string>& names, bool withExtension, const std::string& tag) {
    opTimeUsedLog("");
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& name : names)
        frames->removeSpriteFramesFromFile(withExtension ? name : name + ".plist");
    opTimeUsedLog("unCachePlists finished - " + tag);
}

void cacheAnimationAni(const std::string& format, int count, int start, float delay, const std::string& name,
                       unsigned int loops) {
    engine::Vector<engine::SpriteFrame*> frames;
    for (int k = 0; k < count; ++k) {
        // Computed wide so that any start works; the numbers run from start modulo count upward.
        long long number = (static_cast<long long>(start) + count + k) % count;
        // The remainder keeps the sign of a negative dividend: start -7 with count 5 first gives
        // -2, which becomes 3.
        if (number < 0) number += count;
        char frameName[256];
        // The format must hold exactly one int conversion; a name beyond 255 characters is cut
        // off.
        std::snprintf(frameName, sizeof frameName, format.c_str(), static_cast<int>(number));
        if (engine::SpriteFrame* frame = getSpriteFrameU(frameName)) frames.pushBack(frame);
    }
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, delay, loops);
    if (animation) engine::AnimationCache::getInstance()->addAnimation(animation, name);
}

// Useful once the old nodes are released, since textures still referenced elsewhere stay cached.
void dumpTextureInfo(bool removeUnused) {
    if (removeUnused) engine::TextureCache::getInstance()->removeUnusedTextures();
}

// A frame pattern takes precedence over an image path; with neither, the system is returned as the
// JSON configured it. The caller must retain the result or add it to a parent to keep it.
LumoParticleSystemQuad* createLumoParticle(const std::string& file) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(file);
    if (path.empty() || !files->isFileExist(path)) return nullptr;
    LumoParticleSystemQuad* system =
        LumoParticleSystemQuad::createWithJsonString(files->getStringFromFile(path));
    if (!system) return nullptr;

    const std::string& pattern = system->getBbSpriteFrameName();
    if (!pattern.empty()) {
        // Only the part before the last underscore is kept: "fx_spark_01.png" gives the base
        // "fx_spark".
        const size_t underscore = pattern.rfind('_');
        if (underscore == std::string::npos) return nullptr;  // the autorelease pool frees the system
        const std::string base = pattern.substr(0, underscore);
        // More names than the frame table holds could never be drawn.
        long long last = system->getBbMaxIndex();
        last = std::min(
            last, static_cast<long long>(system->getBbMinIndex()) + LumoParticleSystemQuad::MAX_FRAMES - 1);
        for (long long i = system->getBbMinIndex(); i <= last; ++i) {
            char frameName[512];
            // Indexes are written without leading zeros, so index 5 asks for "fx_spark_5.png". A
            // maximum below the minimum adds no frames.
            std::snprintf(frameName, sizeof frameName, "%s_%lld.png", base.c_str(), i);
            system->addSpriteFrame(std::string(frameName));
        }
    } else if (!system->getBbImagePath().empty()) {
        // A picture that cannot be loaded leaves the texture as it was, and the system is still
        // returned.
        if (engine::Texture2D* texture =
                engine::TextureCache::getInstance()->addImage(system->getBbImagePath()))
            system->setTexture(texture);
    }
    return system;
}
