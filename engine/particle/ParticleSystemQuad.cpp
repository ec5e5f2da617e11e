/*
 * Turns the live particles of a system into textured quads and queues them for drawing. An update
 * rebuilds the quads, a separate step copies them into the vertex buffer, and drawing queues a
 * command that refers back to this node. Outside a batch the quads are this object's own; inside
 * one they belong to the batch. The texture rectangle and its corner coordinates are kept, so they
 * can be written again after a reallocation.
 */
#include "engine/particle/ParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/2d/SpriteFrame.h"
#include "engine/base/Director.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/particle/ParticleSupport.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

// Clamping first keeps the cast within a byte; the fraction is then cut off, so 0.5 gives 127 and
// 1.2 gives 255.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(clampf(v, 0.f, 1.f) * 255.f);
}

}  // namespace

// The result is autoreleased, so the caller has to retain it or add it to a parent to keep it. A
// failed init deletes the object and gives null.
ParticleSystemQuad* ParticleSystemQuad::create() {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->init()) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithDictionary(dictionary)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    auto* system = new (std::nothrow) ParticleSystemQuad();
    if (system && system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad::ParticleSystemQuad() = default;

ParticleSystemQuad::~ParticleSystemQuad() = default;

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    // Each quad has four vertices, so 16384 quads use the indices 0 to 65535, the full range of 16
    // bits.
    if (numberOfParticles > MAX_PARTICLES) return false;
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    // A batched system writes into the batch's quads and needs no memory of its own. On failure
    // both totals are zeroed, so they don't promise particles without storage.
    if (!_batchNode) {
        if (!allocMemory(numberOfParticles)) {
            _particleData.release();
            _allocatedParticles = _totalParticles = 0;
            return false;
        }
        initIndices();
    }
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

std::string ParticleSystemQuad::getDescription() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return buf;
}

// The new vectors are built aside and swapped in once all three exist, so a failed allocation
// leaves the old ones intact. A quad takes six indices, for two triangles. The old contents are
// dropped, so the indices must be filled again afterwards.
bool ParticleSystemQuad::allocMemory(int count) {
    try {
        std::vector<V3F_C4B_T2F_Quad> quads(static_cast<size_t>(count));
        std::vector<uint16_t> indices(static_cast<size_t>(count) * 6);
        std::vector<V3F_C4B_T2F_Quad> buffer(static_cast<size_t>(count));
        _quads.swap(quads);
        _indices.swap(indices);
        _vertexBuffer.swap(buffer);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ParticleSystemQuad::releaseMemory() {
    // Swapping with an empty vector gives the storage back, which clear() need not do.
    std::vector<V3F_C4B_T2F_Quad>().swap(_quads);
    std::vector<uint16_t>().swap(_indices);
    std::vector<V3F_C4B_T2F_Quad>().swap(_vertexBuffer);
}

void ParticleSystemQuad::initIndices() {
    fillParticleQuadIndices(_indices);
}

V3F_C4B_T2F_Quad* ParticleSystemQuad::targetQuads(size_t* count) {
    return particleTargetQuads(_batchNode, _atlasIndex, _quads, count);
}

// --- texture -----------------------------------------------------------------------------------
void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (!texture) {
        ParticleSystem::setTexture(nullptr);
        return;
    }
    const Size& size = texture->getContentSize();
    setTextureWithRect(texture, Rect(0, 0, size.width, size.height), false);
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect, bool rotated) {
    // The base setter is named explicitly, because the virtual one leads back here and would
    // recurse.
    if (!_texture || !texture || texture->getName() != _texture->getName())
        ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect, rotated);
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return;
    setTextureWithRect(frame->getTexture(), frame->getRect(), frame->isRotated());
}

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect, bool rotated) {
    _textureRect = pointRect;
    _textureRectRotated = rotated;
    // Points become pixels: at a scale factor of 2, a 32 x 32 rectangle at (10, 20) covers 64 x 64
    // pixels from (20, 40).
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    // Without a texture, the rectangle's own size stands in for the texture's.
    float wide = rect.size.width;
    float high = rect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const ParticleTexCoords coords = particleTexCoords(rect, wide, high, rotated);
    _texBL = coords.bl;
    _texBR = coords.br;
    _texTL = coords.tl;
    _texTR = coords.tr;

    size_t count = 0;
    V3F_C4B_T2F_Quad* quads = targetQuads(&count);
    count = std::min(count, static_cast<size_t>(std::max(0, _totalParticles)));
    for (size_t i = 0; i < count; ++i) {
        quads[i].bl.texCoords = _texBL;
        quads[i].br.texCoords = _texBR;
        quads[i].tl.texCoords = _texTL;
        quads[i].tr.texCoords = _texTR;
    }
}

// --- capacity and batching ---------------------------------------------------------------------
void ParticleSystemQuad::setTotalParticles(int totalParticles) {
    if (totalParticles < 0 || totalParticles > MAX_PARTICLES) return;
    // Memory grows before the base class takes the new total, so a failed allocation leaves the
    // old total in force. With 150 allocated, 200 reallocates and 100 keeps the larger buffers.
    if (totalParticles > _allocatedParticles && !_batchNode) {
        if (!allocMemory(totalParticles)) return;
        initIndices();
    }
    ParticleSystem::setTotalParticles(totalParticles);
    // The batch renumbers first, because the coordinates below go to quads found through
    // _atlasIndex.
    if (_batchNode) _batchNode->updateAllAtlasIndexes();
    if (_texture) initTexCoordsWithRect(_textureRect, _textureRectRotated);
}

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    ParticleBatchNode* previous = _batchNode;
    ParticleSystem::setBatchNode(batchNode);
    if (batchNode) {
        releaseMemory();
    } else if (previous) {
        // Leaving a batch needs own memory again. If there is none, the particle count drops to
        // zero, which makes updates and draws return early.
        if (!allocMemory(_allocatedParticles)) {
            _particleCount = 0;
            return;
        }
        initIndices();
        setTexture(previous->getTexture());
    }
}

// --- drawing -----------------------------------------------------------------------------------
void ParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0) return;
    size_t available = 0;
    V3F_C4B_T2F_Quad* quads = targetQuads(&available);
    if (!quads) return;

    const ParticlePlacement placement =
        particlePlacement(this, _positionType == PositionType::FREE, _positionType == PositionType::RELATIVE,
                          _position, _batchNode != nullptr);

    const ParticleData& d = _particleData;
    for (int i = 0; i < _particleCount; ++i) {
        // A batched particle carries its own slot number, which need not match its place in the
        // particle arrays.
        const size_t slot = _batchNode ? d.atlasIndex[i] : static_cast<size_t>(i);
        if (slot >= available) continue;
        V3F_C4B_T2F_Quad& quad = quads[slot];

        const Vec2 pos = placement.place(Vec2(d.posx[i], d.posy[i]), Vec2(d.startPosX[i], d.startPosY[i]));

        const float a = d.colorA[i];
        // With _opacityModifyRGB the colour is premultiplied: red 1 at alpha 0.5 is stored as 127.
        // The clamp keeps an alpha above 1 from brightening the colour.
        const float m = _opacityModifyRGB ? clampf(a, 0.f, 1.f) : 1.f;
        const Color4B color(toByte(d.colorR[i] * m), toByte(d.colorG[i] * m), toByte(d.colorB[i] * m),
                            toByte(a));
        quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;

        const float half = d.size[i] * 0.5f;
        const float x1 = -half, y1 = -half, x2 = half, y2 = half;
        if (d.rotation[i] != 0.f) {
            setTurnedQuadVertices(quad, x1, y1, x2, y2, -degreesToRadians(d.rotation[i]), pos, 0.f);
        } else {
            quad.bl.vertices = Vec3(pos.x + x1, pos.y + y1, 0.f);
            quad.br.vertices = Vec3(pos.x + x2, pos.y + y1, 0.f);
            quad.tl.vertices = Vec3(pos.x + x1, pos.y + y2, 0.f);
            quad.tr.vertices = Vec3(pos.x + x2, pos.y + y2, 0.f);
        }
        quad.bl.texCoords = _texBL;
        quad.br.texCoords = _texBR;
        quad.tl.texCoords = _texTL;
        quad.tr.texCoords = _texTR;
    }
}

void ParticleSystemQuad::postStep() {
    // While batched, both vectors are empty, so n is 0 and nothing is copied. Otherwise the copy
    // covers the total, not just the live particles.
    const size_t n =
        std::min({_quads.size(), _vertexBuffer.size(), static_cast<size_t>(std::max(0, _totalParticles))});
    std::copy(_quads.begin(), _quads.begin() + static_cast<std::ptrdiff_t>(n), _vertexBuffer.begin());
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)flags;
    if (!renderer || _batchNode || _particleCount <= 0) return;
    // The command is a member because the renderer is handed its address, which must stay valid
    // until the queue is processed.
    _quadCommand.init(this, _globalZOrder, transform);
    renderer->addCommand(&_quadCommand);
}

}  // namespace engine
