/*
 * Fills one textured, coloured and rotated quad per live particle, and lets scene files build and
 * configure such systems. The base class simulates particles into parallel arrays;
 * updateParticleQuads turns those arrays into vertices, either in the system's own quads or in the
 * slots of a batch node. The picture stored by the texture setters supplies the corner factors and
 * texture coordinates at each fill. The scene loader registers itself during static
 * initialisation, creates the node, then passes it properties one by one, so setters with side
 * effects, such as the particle total, depend on the order of arrival.
 */
#include "framework/LumoCCParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/2d/SpriteFrame.h"
#include "engine/base/EngineConfig.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/particle/ParticleLoaderSupport.h"
#include "engine/particle/ParticleSupport.h"
#include "engine/reader/NodeLoaderLibrary.h"
#include "engine/renderer/Texture2D.h"

using engine::V3F_C4B_T2F_Quad;
using engine::Vec2;

namespace {

// Scene files name this class: its loader joins every default loader library at load time.
struct DefaultLoaderRegistration {
    DefaultLoaderRegistration() { LumoCCParticleSystemQuadLoader::registerInDefaultLibrary(); }
} s_defaultLoaderRegistration;

}  // namespace

// --- creation ----------------------------------------------------------------------------------
#define LUMO_CC_QUAD_CREATE(INIT_CALL)                            \
    auto* system = new (std::nothrow) LumoCCParticleSystemQuad(); \
    if (system && system->INIT_CALL) {                            \
        system->autorelease();                                    \
        return system;                                            \
    }                                                             \
    delete system;                                                \
    return nullptr

// The create functions share one pattern: a system whose init fails is deleted at once and null is
// returned, while a successful one is autoreleased, so the caller has to retain it or add it to a
// parent to keep it. Here init() reaches this class's initWithTotalParticles through the virtual
// call.
LumoCCParticleSystemQuad* LumoCCParticleSystemQuad::create() {
    LUMO_CC_QUAD_CREATE(init());
}

LumoCCParticleSystemQuad* LumoCCParticleSystemQuad::create(const std::string& plistFile) {
    LUMO_CC_QUAD_CREATE(initWithFile(plistFile));
}

LumoCCParticleSystemQuad* LumoCCParticleSystemQuad::create(const engine::ValueMap& dictionary) {
    LUMO_CC_QUAD_CREATE(initWithDictionary(dictionary));
}

LumoCCParticleSystemQuad* LumoCCParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    LUMO_CC_QUAD_CREATE(initWithTotalParticles(numberOfParticles));
}

#undef LUMO_CC_QUAD_CREATE

LumoCCParticleSystemQuad::LumoCCParticleSystemQuad() = default;

LumoCCParticleSystemQuad::~LumoCCParticleSystemQuad() = default;

// The cut to MAX_PARTICLES comes before both steps, so the base's particle arrays and the quads
// are made for the same number. A request for 20000 gives 16384 of each.
bool LumoCCParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    numberOfParticles = std::min(numberOfParticles, MAX_PARTICLES);
    if (!LumoCCParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    return initQuads(numberOfParticles);
}

std::string LumoCCParticleSystemQuad::getDescription() const {
    char buf[96];
    // With 32-bit ints at full width the text takes 77 characters, so it fits the buffer without
    // being cut.
    std::snprintf(buf, sizeof buf, "<LumoCCParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return buf;
}

// --- picture -----------------------------------------------------------------------------------
void LumoCCParticleSystemQuad::setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect,
                                                  bool rotated, const Vec2& offset,
                                                  const engine::Size& untrimmedSize) {
    // Textures are compared by GL name, not by pointer: another object with the same name leaves
    // the current one in place. The qualified call matters, since this class's own setTexture
    // calls back into this method and would recurse without end.
    if (!_texture || !texture || texture->getName() != _texture->getName())
        LumoCCParticleSystem::setTexture(texture);
    // Built from the member rather than the argument, so the picture always belongs to the texture
    // that was kept or just taken.
    _picture = makeLumoParticlePicture(_texture, rect, rotated, offset, untrimmedSize);
}

void LumoCCParticleSystemQuad::setTexture(engine::Texture2D* texture) {
    // Null is handled here because the size is read from the texture below. The zeroed picture
    // gives all corner factors 0, which shrinks a quad to a point.
    if (!texture) {
        LumoCCParticleSystem::setTexture(nullptr);
        _picture = LumoParticlePicture();
        return;
    }
    const engine::Size& size = texture->getContentSize();
    setTextureWithRect(texture, engine::Rect(0, 0, size.width, size.height), false, Vec2::ZERO, size);
}

void LumoCCParticleSystemQuad::setDisplayFrame(engine::SpriteFrame* frame) {
    // A null frame leaves the current texture and picture as they are.
    if (!frame) return;
    setTextureWithRect(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(),
                       frame->getOriginalSize());
}

// --- capacity and batching ---------------------------------------------------------------------
void LumoCCParticleSystemQuad::setTotalParticles(int totalParticles) {
    // A negative total is refused before anything changes, so the system is not even reset.
    if (totalParticles < 0) return;
    totalParticles = std::min(totalParticles, MAX_PARTICLES);
    // The comparison is with the allocated size, not the current total. With 150 allocated, a
    // total of 100 just lowers the limit, a later 120 still fits, and 200 makes new arrays.
    if (totalParticles > _allocatedParticles) {
        // The larger arrays are built on the side, so a failed allocation returns with the old
        // particle data and total still in use. After the swap this local holds the old arrays and
        // frees them at the end of the block; live particles are not copied over.
        LumoParticleData grown;
        if (!grown.init(totalParticles)) return;
        // Own quads are needed only without a batch node, because a batched system draws into the
        // batch's quads.
        if (!_batchNode && !allocMemory(totalParticles)) return;
        std::swap(_particleData, grown);
        _allocatedParticles = _totalParticles = totalParticles;
        if (_batchNode) {
            // The new arrays need valid slot numbers, since drawing looks up each batched
            // particle's quad through atlasIndex. They start as 0, 1, 2 and so on, before the
            // batch renumbers its systems.
            for (int i = 0; i < totalParticles; ++i) _particleData.atlasIndex[i] = i;
            _batchNode->updateAllAtlasIndexes();
        } else {
            initIndices();
            setupVBOandVAO();
        }
        // This goes through this class's setTexture, so after growth the picture covers the whole
        // texture; a sprite frame is therefore chosen after the total.
        if (_texture) setTexture(_texture);
    } else {
        _totalParticles = totalParticles;
    }
    // Emitting total / life per second lets the system level off near its total: 150 particles
    // living 3 seconds give a rate of 50. A life of zero keeps the present rate and avoids the
    // division.
    if (!engine::EngineConfig::isCCBParticleUseEmitrate() && _life > 0.f)
        _emissionRate = _totalParticles / _life;
    resetSystem();
}

// --- drawing -----------------------------------------------------------------------------------
void LumoCCParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0) return;
    size_t available = 0;
    // The quads may be the system's own or a batch's; `available` bounds the slots that may be
    // written.
    V3F_C4B_T2F_Quad* quads = targetQuads(&available);
    if (!quads) return;

    const engine::ParticlePlacement placement =
        engine::particlePlacement(this, _positionType == POSITION_FREE, _positionType == POSITION_RELATIVE,
                                  _position, _batchNode != nullptr);
    // Read once for the whole pass, in radians like the stored emitRotation values it is compared
    // with.
    const float rotationNow = placement.free ? getWordRoation() : 0.f;
    const LumoParticleData& d = _particleData;

    for (int i = 0; i < _particleCount; ++i) {
        // Unbatched particles use their array index as the slot. A negative atlas index becomes a
        // huge size_t in the cast, so the check below skips it as it does any slot past the end.
        const size_t slot = _batchNode ? static_cast<size_t>(d.atlasIndex[i]) : static_cast<size_t>(i);
        if (slot >= available) continue;
        V3F_C4B_T2F_Quad& quad = quads[slot];

        // This is still the offset from the emission point, so the turn below pivots on that point
        // and has to come before place() brings in the start position. A particle emitted at 0.5
        // rad with the emitter now at 0.8 is turned by 0.3; with no change since emission it stays
        // put.
        Vec2 p(d.posx[i], d.posy[i]);
        // Free particles keep their world direction while the emitter turns.
        if (placement.free) p = p.rotateByAngle(Vec2::ZERO, rotationNow - d.emitRotation[i]);
        p = placement.place(p, Vec2(d.startPosX[i], d.startPosY[i]));

        // The picture's factors scale half the particle size separately on each side, so a trimmed
        // frame can sit off centre. For size 20, a left factor of 1 and a right factor of 0.5 give
        // x from -10 to 5.
        const float half = d.size[i] / 2;
        const float x1 = -half * _picture.left, x2 = half * _picture.right;
        const float y1 = -half * _picture.bottom, y2 = half * _picture.top;
        // Particle rotation is kept in degrees; the factor is pi / 180 and the minus sign reverses
        // the turning direction, so 90 becomes about -1.571 rad.
        engine::setTurnedQuadVertices(quad, x1, y1, x2, y2, -d.rotation[i] * 0.017453292f, p, 0.f);
        quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors =
            displayedParticleColor(d.colorR[i], d.colorG[i], d.colorB[i], d.colorA[i]);
        // Written on each fill, so a changed picture shows at the next update without a separate
        // pass over the quads.
        setQuadTexCoords(quad, _picture);
    }
}

// --- scene-file loader -------------------------------------------------------------------------
LumoCCParticleSystemQuadLoader* LumoCCParticleSystemQuadLoader::create() {
    auto* loader = new (std::nothrow) LumoCCParticleSystemQuadLoader();
    if (loader) loader->autorelease();
    return loader;
}

// The function-local static is built on the first call, so registration during static
// initialisation does not depend on the order of other globals in the program. Later calls offer
// the same loader again, and a failed allocation returns false.
bool LumoCCParticleSystemQuadLoader::registerInDefaultLibrary() {
    // Kept for the process (and reachable from here for leak checkers).
    static LumoCCParticleSystemQuadLoader* s_loader = new (std::nothrow) LumoCCParticleSystemQuadLoader();
    return s_loader && engine::NodeLoaderLibrary::addDefaultNodeLoader(CLASS_NAME, s_loader);
}

// The property handlers below cast their node to this class without a check, which relies on the
// node coming from here.
engine::Node* LumoCCParticleSystemQuadLoader::createNode(engine::Node*, engine::SceneReader*) {
    return LumoCCParticleSystemQuad::create();
}

void LumoCCParticleSystemQuadLoader::handleIntegerProperty(engine::Node* node, engine::Node* parent,
                                                           const std::string& name, int value,
                                                           engine::SceneReader* reader) {
    auto* system = static_cast<LumoCCParticleSystemQuad*>(node);
    if (name == "emitterMode") {
        // An unknown mode is dropped and the current one stays; it is not passed to the base
        // loader either.
        if (value == LumoCCParticleSystem::MODE_GRAVITY || value == LumoCCParticleSystem::MODE_RADIUS)
            system->setEmitterMode(value);
    } else if (name == "positionType") {
        system->setPositionType(value);
    } else if (name == "totalParticles") {
        // This also resets the system and may recompute the emission rate from the life known so
        // far. An emissionRate property read afterwards replaces that rate.
        system->setTotalParticles(value);
    } else {
        NodeLoader::handleIntegerProperty(node, parent, name, value, reader);
    }
}

void LumoCCParticleSystemQuadLoader::handleFloatProperty(engine::Node* node, engine::Node* parent,
                                                         const std::string& name, float value,
                                                         engine::SceneReader* reader) {
    // The helper returns false for a name it does not handle, and the property then goes to the
    // base loader. The point, value-with-variance and colour handlers below work the same way.
    if (!engine::setParticleFloatProperty(static_cast<LumoCCParticleSystemQuad*>(node), name, value))
        NodeLoader::handleFloatProperty(node, parent, name, value, reader);
}

void LumoCCParticleSystemQuadLoader::handlePointProperty(engine::Node* node, engine::Node* parent,
                                                         const std::string& name, const Vec2& point,
                                                         engine::SceneReader* reader) {
    if (!engine::setParticlePointProperty(static_cast<LumoCCParticleSystemQuad*>(node), name, point))
        NodeLoader::handlePointProperty(node, parent, name, point, reader);
}

void LumoCCParticleSystemQuadLoader::handleFloatVarProperty(engine::Node* node, engine::Node* parent,
                                                            const std::string& name, float value,
                                                            float variance, engine::SceneReader* reader) {
    if (!engine::setParticleFloatVarProperty(static_cast<LumoCCParticleSystemQuad*>(node), name, value,
                                             variance))
        NodeLoader::handleFloatVarProperty(node, parent, name, value, variance, reader);
}

void LumoCCParticleSystemQuadLoader::handleColor4VarProperty(engine::Node* node, engine::Node* parent,
                                                             const std::string& name,
                                                             const engine::Color4F& color,
                                                             const engine::Color4F& variance,
                                                             engine::SceneReader* reader) {
    if (!engine::setParticleColorVarProperty(static_cast<LumoCCParticleSystemQuad*>(node), name, color,
                                             variance))
        NodeLoader::handleColor4VarProperty(node, parent, name, color, variance, reader);
}

void LumoCCParticleSystemQuadLoader::handleCheckProperty(engine::Node* node, engine::Node* parent,
                                                         const std::string& name, bool value,
                                                         engine::SceneReader* reader) {
    if (name == "emitFirstFrameEnabled")
        static_cast<LumoCCParticleSystemQuad*>(node)->setEmitFirstFrameEnabled(value);
    else
        NodeLoader::handleCheckProperty(node, parent, name, value, reader);
}

void LumoCCParticleSystemQuadLoader::handleBlendFuncProperty(engine::Node* node, engine::Node* parent,
                                                             const std::string& name,
                                                             const engine::BlendFunc& blendFunc,
                                                             engine::SceneReader* reader) {
    if (name == "blendFunc")
        static_cast<LumoCCParticleSystemQuad*>(node)->setBlendFunc(blendFunc);
    else
        NodeLoader::handleBlendFuncProperty(node, parent, name, blendFunc, reader);
}

void LumoCCParticleSystemQuadLoader::handleTextureProperty(engine::Node* node, engine::Node* parent,
                                                           const std::string& name,
                                                           engine::Texture2D* texture,
                                                           engine::SceneReader* reader) {
    if (name == "texture") {
        // A missing texture still counts as handled: the current picture stays and the base loader
        // is not asked.
        if (texture) static_cast<LumoCCParticleSystemQuad*>(node)->setTexture(texture);
    } else {
        NodeLoader::handleTextureProperty(node, parent, name, texture, reader);
    }
}

void LumoCCParticleSystemQuadLoader::handleSpriteFrameProperty(engine::Node* node, engine::Node* parent,
                                                               const std::string& name,
                                                               engine::SpriteFrame* frame,
                                                               engine::SceneReader* reader) {
    if (name == "displayFrame") {
        // The frame replaces the picture set by an earlier "texture" property, so when a file
        // gives both, the one read last is shown. A null frame changes nothing.
        if (frame) static_cast<LumoCCParticleSystemQuad*>(node)->setDisplayFrame(frame);
    } else {
        NodeLoader::handleSpriteFrameProperty(node, parent, name, frame, reader);
    }
}
