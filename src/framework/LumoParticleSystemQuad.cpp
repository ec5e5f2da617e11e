/*
 * Creates particle systems, keeps a table of picture records for their animation frames and writes
 * one quad per live particle. The setTexture and addSpriteFrame calls end in setTextureWithRect,
 * which adopts the first texture and appends a record; LumoParticleSystem counts those records in
 * _frameCount and gives each particle an index. On drawing, updateParticleQuads joins the engine's
 * particle arrays, the extra arrays and the frame table. Quads, indices and GL buffers must follow
 * the particle capacity, so setTotalParticles allocates in a fixed order.
 */
#include "framework/LumoParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/EngineConfig.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/particle/ParticleSupport.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

using engine::V3F_C4B_T2F_Quad;
using engine::Vec2;

const char* LumoParticleSystemQuad::EVENT_RENDERER_RECREATED = "event_renderer_recreated";

// --- creation ----------------------------------------------------------------------------------
#define LUMO_QUAD_CREATE(INIT_CALL)                             \
    auto* system = new (std::nothrow) LumoParticleSystemQuad(); \
    if (system && system->INIT_CALL) {                          \
        system->autorelease();                                  \
        return system;                                          \
    }                                                           \
    delete system;                                              \
    return nullptr

LumoParticleSystemQuad* LumoParticleSystemQuad::create() {
    // The macro supplies the whole body: an initialised system is returned autoreleased, a failed
    // one is deleted and null returned. Its last return has no semicolon, so the call must bring
    // it.
    LUMO_QUAD_CREATE(init());
}

LumoParticleSystemQuad* LumoParticleSystemQuad::create(const std::string& plistFile) {
    LUMO_QUAD_CREATE(initWithFile(plistFile));
}

LumoParticleSystemQuad* LumoParticleSystemQuad::create(const engine::ValueMap& dictionary) {
    LUMO_QUAD_CREATE(initWithDictionary(dictionary));
}

LumoParticleSystemQuad* LumoParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    LUMO_QUAD_CREATE(initWithTotalParticles(numberOfParticles));
}

LumoParticleSystemQuad* LumoParticleSystemQuad::createWithJsonString(const std::string& json) {
    LUMO_QUAD_CREATE(initWithJsonString(json));
}

LumoParticleSystemQuad* LumoParticleSystemQuad::createWithJsonFile(const std::string& path) {
    LUMO_QUAD_CREATE(initWithJsonFile(path));
}

#undef LUMO_QUAD_CREATE

LumoParticleSystemQuad::LumoParticleSystemQuad() = default;

LumoParticleSystemQuad::~LumoParticleSystemQuad() = default;

bool LumoParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    // Cut before either allocation so that the particle arrays and the quads get the same count.
    // With four vertices per quad, 16384 particles use vertices 0 to 65535, the full range of a
    // 16-bit index; a request for 20000 becomes 16384.
    numberOfParticles = std::min(numberOfParticles, MAX_PARTICLES);
    if (!LumoParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    return initQuads(numberOfParticles);
}

std::string LumoParticleSystemQuad::getDescription() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<LumoParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return buf;
}

// --- frames ------------------------------------------------------------------------------------
void LumoParticleSystemQuad::addSpriteFrame(const std::string& frameName) {
    if (frameName.empty()) return;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    engine::SpriteFrame* frame = cache->getSpriteFrameByName(frameName);
    if (!frame && engine::EngineConfig::getAutoAddSingleImage2Cache()) {
        engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(frameName);
        if (texture) {
            const engine::Size& size = texture->getContentSize();
            frame =
                engine::SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, size.width, size.height));
            // Cached under the picture's name, so that a later call with the same name finds the
            // frame in the first lookup.
            if (frame) cache->addSpriteFrame(frame, frameName);
        }
    }
    if (frame) addSpriteFrame(frame);
}

void LumoParticleSystemQuad::addSpriteFrame(engine::SpriteFrame* frame) {
    if (!frame) return;
    setTextureWithRect(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(),
                       frame->getOriginalSize());
}

void LumoParticleSystemQuad::setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect,
                                                bool rotated, const Vec2& offset,
                                                const engine::Size& untrimmedSize) {
    // The qualified call goes past this class's setTexture, which would come straight back here
    // while _texture is still null and never end. The texture is taken even when the frame table
    // turns out to be full.
    if (!_texture && texture) ParticleSystem::setTexture(texture);
    if (_frameCount >= MAX_FRAMES) return;  // the table is full: further frames are ignored
    // The record is built against _texture, not the argument, so a rectangle from a second texture
    // would be read as a place in the first one.
    _frames[static_cast<size_t>(_frameCount)] =
        makeLumoParticlePicture(_texture, rect, rotated, offset, untrimmedSize);
    ++_frameCount;
}

void LumoParticleSystemQuad::setTexture(engine::Texture2D* texture) {
    if (!texture) return;
    const engine::Size& size = texture->getContentSize();
    setTextureWithRect(texture, engine::Rect(0, 0, size.width, size.height), false, Vec2::ZERO, size);
}

// --- capacity and batching ---------------------------------------------------------------------
void LumoParticleSystemQuad::setTotalParticles(int totalParticles) {
    if (totalParticles < 0) return;
    totalParticles = std::min(totalParticles, MAX_PARTICLES);
    // Worked out before the base call, because _allocatedParticles is compared again afterwards to
    // learn whether the growth succeeded.
    const bool grows = totalParticles > _allocatedParticles;
    if (grows && !_batchNode) {
        // Quads and their indices are made first; if that fails, the particle total stays as it
        // was. A batched system skips this step.
        if (!allocMemory(totalParticles)) return;
        initIndices();
    }
    LumoParticleSystem::setTotalParticles(totalParticles);
    // A growth that failed changed nothing else: no new GL objects, no extra frame.
    if (!grows || _allocatedParticles < totalParticles) return;
    if (_batchNode)
        _batchNode->updateAllAtlasIndexes();
    else
        setupVBOandVAO();
    // Going through setTexture also registers a whole-texture frame, so a successful growth with a
    // texture raises _frameCount by one while the table has room.
    if (_texture) setTexture(_texture);
}

// --- drawing -----------------------------------------------------------------------------------
void LumoParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0) return;
    size_t available = 0;
    V3F_C4B_T2F_Quad* quads = targetQuads(&available);
    if (!quads) return;

    const engine::ParticlePlacement placement =
        engine::particlePlacement(this, _positionType == PositionType::FREE,
                                  _positionType == PositionType::RELATIVE, _position, _batchNode != nullptr);

    const engine::ParticleData& d = _particleData;
    const LumoParticleDataExpansion& e = _expansion;
    for (int i = 0; i < _particleCount; ++i) {
        // In a batch the particle's atlas index picks its quad; otherwise quads follow particle
        // order.
        const size_t slot = _batchNode ? d.atlasIndex[i] : static_cast<size_t>(i);
        // Guards the write below: with 100 quads available, slots 0 to 99 are written and slot 100
        // is skipped.
        if (slot >= available) continue;
        V3F_C4B_T2F_Quad& quad = quads[slot];

        const Vec2 p = placement.place(Vec2(d.posx[i], d.posy[i]), Vec2(d.startPosX[i], d.startPosY[i]));

        // Clamped to the table's size, not to _frameCount; with no frame registered, index 0 reads
        // a default record.
        const int frameIndex = std::min(std::max(e.frameIndex[i], 0), MAX_FRAMES - 1);
        const FrameRecord& f = _frames[static_cast<size_t>(frameIndex)];
        const float w = e.width[i], h = e.height[i];
        // The corner factors scale each half of the box separately. A width of 40 with left 1 and
        // right 0.5 runs from -20 to 10, so a trimmed frame may lie off centre.
        const float x1 = -w / 2 * f.left, x2 = w / 2 * f.right;
        const float y1 = -h / 2 * f.bottom, y2 = h / 2 * f.top;
        // Degrees become radians with the sign turned: a rotation of 90 is passed as about -1.571.
        engine::setTurnedQuadVertices(quad, x1, y1, x2, y2, -d.rotation[i] * 0.017453292f, p, e.z[i]);
        quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors =
            displayedParticleColor(d.colorR[i], d.colorG[i], d.colorB[i], d.colorA[i]);
        setQuadTexCoords(quad, f);
    }
}
