#pragma once

// Steps that every particle emitter of the engine and of the game performs alike: reading a
// particle property list, loading its texture, emission arithmetic, per-particle arrays and the
// geometry of a particle's quad.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/2d/QuadTypes.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/particle/ParticleRandom.h"

namespace engine {

class Node;
class ParticleBatchNode;
class Texture2D;

// --- property lists ----------------------------------------------------------------------------
// The value under `key` (0, false or "" when it is missing).
float readPlistFloat(const ValueMap& dict, const char* key);
int readPlistInt(const ValueMap& dict, const char* key);
bool readPlistBool(const ValueMap& dict, const char* key);
std::string readPlistString(const ValueMap& dict, const char* key);
// The colour under `prefix` + "Red", "Green", "Blue" and "Alpha".
Color4F readPlistColor(const ValueMap& dict, const char* prefix);

// "textureFileName" as found next to the list: with `dirname` (the list's folder ending in "/")
// the name's own folder is replaced by it, a bare name is put in it.
std::string resolveParticleTextureName(const std::string& textureName, const std::string& dirname);
// The texture cache's image of that name, without a missing-file popup.
Texture2D* addParticleTextureQuietly(const std::string& name);
// The texture of a "textureImageData" entry (base64 of a deflated picture), cached under
// `cacheKey` unless it is empty. Retained for the caller; nullptr when it cannot be decoded.
Texture2D* createInlineParticleTexture(const std::string& encoded, const std::string& cacheKey);

// --- blending ----------------------------------------------------------------------------------
// Adapts the blend function and opacity-modifies-RGB to `texture` (nothing without one): the
// premultiplied blend stays for a premultiplied texture (then modifying RGB by opacity) and turns
// non-premultiplied for another.
void adaptParticleBlendToTexture(const Texture2D* texture, BlendFunc& blendFunc, bool& opacityModifyRGB);
// Additive (SRC_ALPHA, ONE), else the alpha blend that suits `texture` (premultiplied without one).
BlendFunc particleBlendFunc(bool additive, const Texture2D* texture);

// The emitter colours, by reference.
struct ParticleEmitterColors {
    Color4F& start;
    Color4F& startVar;
    Color4F& end;
    Color4F& endVar;
};

// Emitter colours and blend function under the displayed `opacity`: the first call (`isSaved`
// false) saves them; then each colour is its saved one with RGB scaled by opacity / 255 and the
// blend is the saved one at an opacity of 100 or more, additive below.
void fadeParticleEmitter(unsigned int opacity, const ParticleEmitterColors& colors, BlendFunc& blendFunc,
                         const ParticleEmitterColors& saved, BlendFunc& savedBlendFunc, bool& isSaved);

// --- emission ----------------------------------------------------------------------------------
// trunc(total * factor), kept within 0 .. INT_MAX.
int particleEmissionCap(int total, float factor);
// Particles one emission step emits at `rate` (not 0) with the emission counter at `counter`,
// `room` being the free slots under the cap (negative room is returned as it is).
int particleEmissionCount(float rate, float counter, int room);

// The start and end colours of one new particle: start r, g, b, a then end r, g, b, a, each
// base + variance * r clamped into 0 .. 1.
inline void drawParticleColors(ParticleRandom& rng, const Color4F& start, const Color4F& startVar,
                               const Color4F& end, const Color4F& endVar, Color4F& drawnStart,
                               Color4F& drawnEnd) {
    drawnStart.r = clampf(rng.vary(start.r, startVar.r), 0.f, 1.f);
    drawnStart.g = clampf(rng.vary(start.g, startVar.g), 0.f, 1.f);
    drawnStart.b = clampf(rng.vary(start.b, startVar.b), 0.f, 1.f);
    drawnStart.a = clampf(rng.vary(start.a, startVar.a), 0.f, 1.f);
    drawnEnd.r = clampf(rng.vary(end.r, endVar.r), 0.f, 1.f);
    drawnEnd.g = clampf(rng.vary(end.g, endVar.g), 0.f, 1.f);
    drawnEnd.b = clampf(rng.vary(end.b, endVar.b), 0.f, 1.f);
    drawnEnd.a = clampf(rng.vary(end.a, endVar.a), 0.f, 1.f);
}

// Draws the colours of particle `i` of `d` (see drawParticleColors()), gives it the start colour
// and a colour change per second reaching the end colour over its time to live (none without
// life). Returns the end colour. `Data` has the arrays of ParticleData's names.
template <typename Data>
Color4F emitParticleColor(Data& d, int i, ParticleRandom& rng, const Color4F& start, const Color4F& startVar,
                          const Color4F& end, const Color4F& endVar) {
    Color4F s, e;
    drawParticleColors(rng, start, startVar, end, endVar, s, e);
    const float ttl = d.timeToLive[i];
    const float inv = ttl > 0.f ? 1.f / ttl : 0.f;
    d.colorR[i] = s.r, d.colorG[i] = s.g, d.colorB[i] = s.b, d.colorA[i] = s.a;
    d.deltaColorR[i] = (e.r - s.r) * inv;
    d.deltaColorG[i] = (e.g - s.g) * inv;
    d.deltaColorB[i] = (e.b - s.b) * inv;
    d.deltaColorA[i] = (e.a - s.a) * inv;
    return e;
}

// The velocity of a new particle in gravity mode: direction angle ± angleVar degrees, speed
// speed ± speedVar (angle drawn first).
inline Vec2 drawParticleVelocity(ParticleRandom& rng, float angle, float angleVar, float speed,
                                 float speedVar) {
    const float a = degreesToRadians(rng.vary(angle, angleVar));
    const float s = rng.vary(speed, speedVar);
    return Vec2(std::cos(a) * s, std::sin(a) * s);
}

// The rotation (degrees, clockwise) of a particle that faces along `velocity`.
inline float particleRotationAlong(const Vec2& velocity) {
    return -radiansToDegrees(std::atan2(velocity.y, velocity.x));
}

// Colour, size and rotation of the first `count` particles of `d` after `dt` seconds (the size
// never below 0).
template <typename Data>
void stepParticleLooks(Data& d, int count, float dt) {
    for (int i = 0; i < count; ++i) {
        d.colorR[i] += d.deltaColorR[i] * dt;
        d.colorG[i] += d.deltaColorG[i] * dt;
        d.colorB[i] += d.deltaColorB[i] * dt;
        d.colorA[i] += d.deltaColorA[i] * dt;
        d.size[i] = std::max(0.f, d.size[i] + d.deltaSize[i] * dt);
        d.rotation[i] += d.deltaRotation[i] * dt;
    }
}

// Kills the dead particles among the first `count` of `d` (count goes down): each freed slot
// takes the last live particle (move(to, from)), whose atlas slot stays with it, while the dead
// particle's atlas slot goes to the end and is handed to disable(slot). With `stopWhenEmpty` it
// returns false as soon as the count reaches 0, leaving the rest unvisited.
template <typename Data, typename Move, typename Disable>
bool removeDeadParticleSlots(Data& d, int& count, bool stopWhenEmpty, Move move, Disable disable) {
    int i = 0;
    while (i < count) {
        if (d.timeToLive[i] > 0.f) {
            ++i;
            continue;
        }
        while (count - 1 > i && d.timeToLive[count - 1] <= 0.f) --count;
        const int last = count - 1;
        const auto freedSlot = d.atlasIndex[i];
        if (last > i) {
            move(i, last);
            d.atlasIndex[last] = freedSlot;
        }
        disable(freedSlot);
        --count;
        ++i;
        if (count == 0 && stopWhenEmpty) return false;
    }
    return true;
}

// Ends a finished system that removes itself: no more updates, and out of `parent` (if any),
// kept alive until the end of the frame since the scheduler is still running it.
void detachFinishedParticleSystem(Node* system, Node* parent);

// --- per-particle arrays -----------------------------------------------------------------------
// `v` with `count` zeroed entries; false when memory is short.
template <typename T>
bool sizeParticleArray(std::vector<T>& v, int count) {
    try {
        v.assign(static_cast<size_t>(count), T());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The same over a list of arrays (pointers), stopping at the first failure.
template <typename Arrays>
bool sizeParticleArrays(const Arrays& arrays, int count) {
    for (auto* v : arrays) {
        if (!sizeParticleArray(*v, count)) return false;
    }
    return true;
}

// Frees every array of the list.
template <typename Arrays>
void releaseParticleArrays(const Arrays& arrays) {
    for (auto* v : arrays) std::remove_reference_t<decltype(*v)>().swap(*v);
}

// Copies entry `from` of every array of the list into entry `to`.
template <typename Arrays>
void copyParticleEntries(const Arrays& arrays, int to, int from) {
    for (auto* v : arrays) (*v)[to] = (*v)[from];
}

// --- drawing ------------------------------------------------------------------------------------
// Where a system's particles are drawn, from their offset and emission point: free particles stay
// where they were emitted in the world, relative ones where they were emitted in the parent,
// grouped ones follow the node; a batched system adds its own position.
struct ParticlePlacement {
    bool free = false, relative = false;
    Vec2 currentPosition;  // the node's world origin (free), its position (relative), else 0
    Mat4 worldToNode;      // identity unless free
    Vec2 nodeOrigin;       // currentPosition through worldToNode
    Vec2 offset;           // the node's position when batched, else 0

    Vec2 place(Vec2 pos, const Vec2& start) const {
        if (free)
            pos -= nodeOrigin - worldToNode.transformPoint(start);
        else if (relative)
            pos -= currentPosition - start;
        pos += offset;
        return pos;
    }
};

// The placement for `system` now, `position` being its position.
ParticlePlacement particlePlacement(const Node* system, bool free, bool relative, const Vec2& position,
                                    bool batched);

// --- quads -------------------------------------------------------------------------------------
// Two triangles per quad (0 1 2, 3 2 1) for indices.size() / 6 quads.
void fillParticleQuadIndices(std::vector<uint16_t>& indices);

// The quads a system writes its particles to: its batch node's from `atlasIndex` on, else its
// own. nullptr (and *count 0) when there are none.
V3F_C4B_T2F_Quad* particleTargetQuads(ParticleBatchNode* batchNode, int atlasIndex,
                                      std::vector<V3F_C4B_T2F_Quad>& ownQuads, size_t* count);

// The box (x1, y1) - (x2, y2) turned by `radians` about the origin and moved to `pos`, at depth z.
inline void setTurnedQuadVertices(V3F_C4B_T2F_Quad& quad, float x1, float y1, float x2, float y2,
                                  float radians, const Vec2& pos, float z) {
    const float cr = std::cos(radians), sr = std::sin(radians);
    quad.bl.vertices = Vec3(x1 * cr - y1 * sr + pos.x, x1 * sr + y1 * cr + pos.y, z);
    quad.br.vertices = Vec3(x2 * cr - y1 * sr + pos.x, x2 * sr + y1 * cr + pos.y, z);
    quad.tr.vertices = Vec3(x2 * cr - y2 * sr + pos.x, x2 * sr + y2 * cr + pos.y, z);
    quad.tl.vertices = Vec3(x1 * cr - y2 * sr + pos.x, x1 * sr + y2 * cr + pos.y, z);
}

// Corner texture coordinates of a rectangle.
struct ParticleTexCoords {
    Tex2F bl, br, tl, tr;
};

// Texture coordinates of `pixelRect` in a texture of wide x high pixels (y down); a rotated
// rectangle is stored turned 90 degrees clockwise. All zero when either size is not positive.
ParticleTexCoords particleTexCoords(const Rect& pixelRect, float wide, float high, bool rotated);

}  // namespace engine
