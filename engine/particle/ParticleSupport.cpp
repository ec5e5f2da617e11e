/*
 * Holds the parts of a particle emitter that need no object of their own: the functions keep no
 * state, and results come back as return values or through the caller's references. Loading runs
 * from the property readers to a texture, taken either from a file name or from picture data
 * inside the list, and the texture then decides the blend. The emission functions turn rates into
 * whole particle counts, and the drawing functions give the position, target memory and texture
 * coordinates needed to write quads.
 */
#include "engine/particle/ParticleSupport.h"

#include <limits>

#include "engine/2d/Node.h"
#include "engine/codec/Base64.h"
#include "engine/codec/ZipUtils.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

// Largest picture a property list may carry inline, inflated.
constexpr std::size_t kMaxInlineImageBytes = 16u * 1024u * 1024u;

}  // namespace

// --- property lists ----------------------------------------------------------------------------
float readPlistFloat(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? 0.f : it->second.asFloat();
}

int readPlistInt(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? 0 : it->second.asInt();
}

bool readPlistBool(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? false : it->second.asBool();
}

std::string readPlistString(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? std::string() : it->second.asString();
}

Color4F readPlistColor(const ValueMap& dict, const char* prefix) {
    const std::string p(prefix);
    // Each missing component reads as 0, so a colour without an "Alpha" entry comes out fully
    // transparent.
    return Color4F(readPlistFloat(dict, (p + "Red").c_str()), readPlistFloat(dict, (p + "Green").c_str()),
                   readPlistFloat(dict, (p + "Blue").c_str()), readPlistFloat(dict, (p + "Alpha").c_str()));
}

std::string resolveParticleTextureName(const std::string& textureName, const std::string& dirname) {
    // With dirname "fx/", both "old/fire.png" and "fire.png" become "fx/fire.png". An empty
    // dirname leaves the name alone, and an empty name stays empty instead of turning into the
    // bare folder.
    const size_t slash = textureName.rfind('/');
    if (slash != std::string::npos) {
        const std::string folder = textureName.substr(0, slash + 1);
        if (!dirname.empty() && dirname != folder) return dirname + textureName.substr(slash + 1);
    } else if (!dirname.empty() && !textureName.empty()) {
        return dirname + textureName;
    }
    return textureName;
}

Texture2D* addParticleTextureQuietly(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    // The popup setting belongs to the shared FileUtils, so the previous value is put back rather
    // than simply switched on.
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    Texture2D* texture = TextureCache::getInstance()->addImage(name);
    files->setPopupNotify(notify);
    return texture;
}

Texture2D* createInlineParticleTexture(const std::string& encoded, const std::string& cacheKey) {
    std::string deflated, pixels;
    if (!base64Decode(encoded, deflated) || deflated.empty()) return nullptr;
    // The limit applies to the inflated size, so a small entry cannot expand into an arbitrarily
    // large buffer.
    if (!ZipUtils::inflateMemory(deflated, pixels, kMaxInlineImageBytes)) return nullptr;
    auto* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    Texture2D* texture = nullptr;
    if (image->initWithImageData(reinterpret_cast<const unsigned char*>(pixels.data()), pixels.size())) {
        if (!cacheKey.empty()) {
            texture = TextureCache::getInstance()->addImage(image, cacheKey);
            // The cache has its own claim on this texture; the extra reference is the caller's.
            // The uncached branch needs none, since the object made by new already belongs to the
            // caller.
            if (texture) texture->retain();
        } else {
            // A dictionary given in code, without a file or texture name: nothing to cache it under.
            texture = new (std::nothrow) Texture2D();
            if (texture && !texture->initWithImage(image)) {
                texture->release();
                texture = nullptr;
            }
        }
    }
    image->release();
    return texture;
}

// --- blending ----------------------------------------------------------------------------------
void adaptParticleBlendToTexture(const Texture2D* texture, BlendFunc& blendFunc, bool& opacityModifyRGB) {
    if (!texture) return;
    // Cleared for every blend function, so only a premultiplied texture under the premultiplied
    // blend ends with it true.
    opacityModifyRGB = false;
    if (blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (texture->hasPremultipliedAlpha())
            opacityModifyRGB = true;
        else
            blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

BlendFunc particleBlendFunc(bool additive, const Texture2D* texture) {
    if (additive) return BlendFunc::ADDITIVE;
    if (!texture || texture->hasPremultipliedAlpha()) return BlendFunc::ALPHA_PREMULTIPLIED;
    return BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void fadeParticleEmitter(unsigned int opacity, const ParticleEmitterColors& colors, BlendFunc& blendFunc,
                         const ParticleEmitterColors& saved, BlendFunc& savedBlendFunc, bool& isSaved) {
    // Only the first call saves; writing through `saved` works although it is const, as its
    // members are references. Colours set on the emitter later are overwritten by the next fade
    // unless the caller resets isSaved.
    if (!isSaved) {
        saved.start = colors.start;
        saved.startVar = colors.startVar;
        saved.end = colors.end;
        saved.endVar = colors.endVar;
        savedBlendFunc = blendFunc;
        isSaved = true;
    }
    blendFunc = opacity >= 100 ? savedBlendFunc : BlendFunc::ADDITIVE;
    // Scaling starts from the saved colours, so repeated calls do not darken them further. At
    // opacity 51 the factor is 0.2 and a saved red of 0.5 becomes 0.1, while alpha is kept; at 255
    // the saved colours return.
    const float factor = opacity / 255.f;
    const auto scaled = [factor](const Color4F& c) {
        return Color4F(c.r * factor, c.g * factor, c.b * factor, c.a);
    };
    colors.start = scaled(saved.start);
    colors.startVar = scaled(saved.startVar);
    colors.end = scaled(saved.end);
    colors.endVar = scaled(saved.endVar);
}

// --- emission ----------------------------------------------------------------------------------
int particleEmissionCap(int total, float factor) {
    const double cap = static_cast<double>(total) * factor;
    // Written as a negated test so that NaN gives 0 as well. The upper check has to precede the
    // cast, because converting an out-of-range double to int is undefined.
    if (!(cap > 0.0)) return 0;
    if (cap >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(cap);
}

int particleEmissionCount(float rate, float counter, int room) {
    if (room <= 0) return room;
    const float wanted = rate * counter;
    // Rate 50 with counter 0.05 wants 2.5 particles: 2 with room for 10, but 1 with room for 1.
    // The negation also sends NaN here, which an infinite rate times a zero counter produces.
    if (!(wanted < static_cast<float>(room))) return room;  // also for an endless rate
    return wanted > 0.f ? static_cast<int>(wanted) : 0;
}

void detachFinishedParticleSystem(Node* system, Node* parent) {
    system->unscheduleUpdate();
    if (parent) {
        // The retain is balanced by the autorelease, so the node outlives removeChild() even if
        // the parent held the last reference.
        system->retain();
        system->autorelease();
        parent->removeChild(system, true);
    }
}

// --- drawing ------------------------------------------------------------------------------------
ParticlePlacement particlePlacement(const Node* system, bool free, bool relative, const Vec2& position,
                                    bool batched) {
    ParticlePlacement placement;
    placement.free = free;
    // Free wins when both flags are set, so at most one of the two is true in the result.
    placement.relative = !free && relative;
    if (free) {
        placement.currentPosition = system->convertToWorldSpace(Vec2::ZERO);
        placement.worldToNode = system->getWorldToNodeTransform();
    } else if (relative) {
        placement.currentPosition = position;
    }
    // For a relative system in a batch this cancels the position that place() subtracts: with
    // position 10, start 4 and pos 2 on one axis, 2 - (10 - 4) + 10 = 6, which is start plus pos.
    placement.offset = batched ? position : Vec2::ZERO;
    // Worked out once here so that place() need not transform the same point for every particle.
    placement.nodeOrigin = placement.worldToNode.transformPoint(placement.currentPosition);
    return placement;
}

// --- quads -------------------------------------------------------------------------------------
void fillParticleQuadIndices(std::vector<uint16_t>& indices) {
    const size_t quads = indices.size() / 6;
    for (size_t i = 0; i < quads; ++i) {
        // Quad 1 gets 4 5 6, 7 6 5. Sixteen-bit indices reach 16384 quads, the last one ending at
        // 16383 * 4 + 3 = 65535.
        const auto base = static_cast<uint16_t>(i * 4);
        uint16_t* idx = &indices[i * 6];
        idx[0] = base;
        idx[1] = static_cast<uint16_t>(base + 1);
        idx[2] = static_cast<uint16_t>(base + 2);
        idx[3] = static_cast<uint16_t>(base + 3);
        idx[4] = static_cast<uint16_t>(base + 2);
        idx[5] = static_cast<uint16_t>(base + 1);
    }
}

V3F_C4B_T2F_Quad* particleTargetQuads(ParticleBatchNode* batchNode, int atlasIndex,
                                      std::vector<V3F_C4B_T2F_Quad>& ownQuads, size_t* count) {
    if (batchNode) {
        const size_t total = batchNode->getQuadCount();
        // A negative index counts as 0.
        const size_t start = static_cast<size_t>(std::max(0, atlasIndex));
        if (start >= total) {
            *count = 0;
            return nullptr;
        }
        *count = total - start;
        // The count runs to the end of the batch, past this system's own run, so the caller must
        // also stop at its own total. The pointer holds only until the batch resizes its quads.
        return batchNode->getQuads() + start;
    }
    *count = ownQuads.size();
    return ownQuads.empty() ? nullptr : ownQuads.data();
}

ParticleTexCoords particleTexCoords(const Rect& pixelRect, float wide, float high, bool rotated) {
    ParticleTexCoords t;
    if (wide <= 0.f || high <= 0.f) return t;
    const float left = pixelRect.origin.x / wide;
    const float top = pixelRect.origin.y / high;
    if (!rotated) {
        // A 64 x 32 rectangle at (32, 16) in a 128 x 128 texture gives left 0.25, right 0.75, top
        // 0.125 and bottom 0.375.
        const float right = left + pixelRect.size.width / wide;
        const float bottom = top + pixelRect.size.height / high;
        t.bl = Tex2F(left, bottom);
        t.br = Tex2F(right, bottom);
        t.tl = Tex2F(left, top);
        t.tr = Tex2F(right, top);
    } else {
        // Width and height swap because the stored picture lies on its side: the same rectangle
        // now spans 0.25 to 0.5 across and 0.125 to 0.625 down. The corners turn with it, so the
        // picture's bottom left is read from the stored top left.
        const float right = left + pixelRect.size.height / wide;
        const float bottom = top + pixelRect.size.width / high;
        t.bl = Tex2F(left, top);
        t.br = Tex2F(left, bottom);
        t.tl = Tex2F(right, top);
        t.tr = Tex2F(right, bottom);
    }
    return t;
}

}  // namespace engine
