#include "framework/LumoCCParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/2d/SpriteFrame.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/reader/NodeLoaderLibrary.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"

using engine::V3F_C4B_T2F_Quad;
using engine::Vec2;
using engine::Vec3;

namespace {

engine::GLuint s_nextGLName = 1;

uint8_t channel(float value) {
    if (!(value > 0.f)) return 0;
    return value >= 255.f ? 255 : static_cast<uint8_t>(value);
}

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

LumoCCParticleSystemQuad::~LumoCCParticleSystemQuad() {
    if (!_batchNode) deleteGLObjects();
}

bool LumoCCParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    numberOfParticles = std::min(numberOfParticles, MAX_PARTICLES);
    if (!LumoCCParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    if (!_batchNode) {
        if (!allocMemory(numberOfParticles)) return false;
        initIndices();
        setupVBOandVAO();
    }
    setGLProgramState(engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    listenRendererRecreated();
    return true;
}

std::string LumoCCParticleSystemQuad::getDescription() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<LumoCCParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return buf;
}

// --- memory and GL objects ---------------------------------------------------------------------
bool LumoCCParticleSystemQuad::allocMemory(int count) {
    try {
        std::vector<V3F_C4B_T2F_Quad> quads(static_cast<size_t>(count));
        std::vector<uint16_t> indices(static_cast<size_t>(count) * 6);
        _quads.swap(quads);
        _indices.swap(indices);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void LumoCCParticleSystemQuad::releaseMemory() {
    std::vector<V3F_C4B_T2F_Quad>().swap(_quads);
    std::vector<uint16_t>().swap(_indices);
    std::vector<V3F_C4B_T2F_Quad>().swap(_vertexBuffer);
}

void LumoCCParticleSystemQuad::initIndices() {
    const size_t quads = _indices.size() / 6;
    for (size_t i = 0; i < quads; ++i) {
        const auto base = static_cast<uint16_t>(i * 4);
        uint16_t* idx = &_indices[i * 6];
        idx[0] = base;
        idx[1] = static_cast<uint16_t>(base + 1);
        idx[2] = static_cast<uint16_t>(base + 2);
        idx[3] = static_cast<uint16_t>(base + 3);
        idx[4] = static_cast<uint16_t>(base + 2);
        idx[5] = static_cast<uint16_t>(base + 1);
    }
}

void LumoCCParticleSystemQuad::deleteGLObjects() {
    _vao = 0;
    _buffersVBO[0] = _buffersVBO[1] = 0;
}

void LumoCCParticleSystemQuad::setupVBOandVAO() {
    deleteGLObjects();
    _vao = s_nextGLName++;
    _buffersVBO[0] = s_nextGLName++;
    _buffersVBO[1] = s_nextGLName++;
    postStep();
}

void LumoCCParticleSystemQuad::listenRendererRecreated() {
    if (_rendererRecreatedListener || !_eventDispatcher) return;
    _rendererRecreatedListener =
        engine::EventListenerCustom::create("event_renderer_recreated", [this](engine::EventCustom*) {
            deleteGLObjects();
            if (!_batchNode) setupVBOandVAO();
        });
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_rendererRecreatedListener, this);
}

V3F_C4B_T2F_Quad* LumoCCParticleSystemQuad::targetQuads(size_t* count) {
    if (_batchNode) {
        const size_t total = _batchNode->getQuadCount();
        const size_t start = static_cast<size_t>(std::max(0, _atlasIndex));
        *count = start < total ? total - start : 0;
        return *count ? _batchNode->getQuads() + start : nullptr;
    }
    *count = _quads.size();
    return _quads.empty() ? nullptr : _quads.data();
}

// --- picture -----------------------------------------------------------------------------------
void LumoCCParticleSystemQuad::setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect,
                                                  bool rotated, const Vec2& offset,
                                                  const engine::Size& untrimmedSize) {
    if (!_texture || !texture || texture->getName() != _texture->getName())
        LumoCCParticleSystem::setTexture(texture);
    _picture = makeLumoParticlePicture(_texture, rect, rotated, offset, untrimmedSize);
}

void LumoCCParticleSystemQuad::setTexture(engine::Texture2D* texture) {
    if (!texture) {
        LumoCCParticleSystem::setTexture(nullptr);
        _picture = LumoParticlePicture();
        return;
    }
    const engine::Size& size = texture->getContentSize();
    setTextureWithRect(texture, engine::Rect(0, 0, size.width, size.height), false, Vec2::ZERO, size);
}

void LumoCCParticleSystemQuad::setDisplayFrame(engine::SpriteFrame* frame) {
    if (!frame) return;
    setTextureWithRect(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(),
                       frame->getOriginalSize());
}

// --- capacity and batching ---------------------------------------------------------------------
void LumoCCParticleSystemQuad::setTotalParticles(int totalParticles) {
    if (totalParticles < 0) return;
    totalParticles = std::min(totalParticles, MAX_PARTICLES);
    if (totalParticles > _allocatedParticles) {
        LumoParticleData grown;
        if (!grown.init(totalParticles)) return;
        if (!_batchNode && !allocMemory(totalParticles)) return;
        std::swap(_particleData, grown);
        _allocatedParticles = _totalParticles = totalParticles;
        if (_batchNode) {
            for (int i = 0; i < totalParticles; ++i) _particleData.atlasIndex[i] = i;
            _batchNode->updateAllAtlasIndexes();
        } else {
            initIndices();
            setupVBOandVAO();
        }
        if (_texture) setTexture(_texture);
    } else {
        _totalParticles = totalParticles;
    }
    if (!engine::EngineConfig::isCCBParticleUseEmitrate() && _life > 0.f)
        _emissionRate = _totalParticles / _life;
    resetSystem();
}

void LumoCCParticleSystemQuad::setBatchNode(engine::ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    engine::ParticleBatchNode* previous = _batchNode;
    LumoCCParticleSystem::setBatchNode(batchNode);
    if (batchNode && !previous) {
        const size_t available = batchNode->getQuadCount();
        const size_t start = static_cast<size_t>(std::max(0, _atlasIndex));
        const size_t n = std::min(_quads.size(), static_cast<size_t>(std::max(0, _totalParticles)));
        if (start < available) {
            std::copy(_quads.begin(),
                      _quads.begin() + static_cast<std::ptrdiff_t>(std::min(n, available - start)),
                      batchNode->getQuads() + start);
        }
        releaseMemory();
        deleteGLObjects();
    } else if (!batchNode) {
        if (!allocMemory(_allocatedParticles)) {
            _particleCount = 0;
            return;
        }
        initIndices();
        if (previous) setTexture(previous->getTexture());
        setupVBOandVAO();
    }
}

// --- drawing -----------------------------------------------------------------------------------
void LumoCCParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0) return;
    size_t available = 0;
    V3F_C4B_T2F_Quad* quads = targetQuads(&available);
    if (!quads) return;

    Vec2 currentPosition;
    engine::Mat4 worldToNode;
    float rotationNow = 0.f;
    if (_positionType == POSITION_FREE) {
        currentPosition = convertToWorldSpace(Vec2::ZERO);
        worldToNode = getWorldToNodeTransform();
        rotationNow = getWordRoation();
    } else if (_positionType == POSITION_RELATIVE) {
        currentPosition = _position;
    }
    const Vec2 p1 = worldToNode.transformPoint(currentPosition);
    const Vec2 offset = _batchNode ? _position : Vec2::ZERO;
    const float cr = _displayedColor.r, cg = _displayedColor.g, cb = _displayedColor.b;
    const float op = _displayedOpacity;
    const LumoParticleData& d = _particleData;

    for (int i = 0; i < _particleCount; ++i) {
        const size_t slot = _batchNode ? static_cast<size_t>(d.atlasIndex[i]) : static_cast<size_t>(i);
        if (slot >= available) continue;
        V3F_C4B_T2F_Quad& quad = quads[slot];

        Vec2 p(d.posx[i], d.posy[i]);
        const Vec2 start(d.startPosX[i], d.startPosY[i]);
        if (_positionType == POSITION_FREE) {
            p = p.rotateByAngle(Vec2::ZERO, rotationNow - d.emitRotation[i]);
            p -= p1 - worldToNode.transformPoint(start);
        } else if (_positionType == POSITION_RELATIVE) {
            p -= currentPosition - start;
        }
        p += offset;

        const float half = d.size[i] / 2;
        const float x1 = -half * _picture.left, x2 = half * _picture.right;
        const float y1 = -half * _picture.bottom, y2 = half * _picture.top;
        const float a = -d.rotation[i] * 0.017453292f;
        const float ca = std::cos(a), sa = std::sin(a);
        quad.bl.vertices = Vec3(x1 * ca - y1 * sa + p.x, x1 * sa + y1 * ca + p.y, 0.f);
        quad.br.vertices = Vec3(x2 * ca - y1 * sa + p.x, x2 * sa + y1 * ca + p.y, 0.f);
        quad.tr.vertices = Vec3(x2 * ca - y2 * sa + p.x, x2 * sa + y2 * ca + p.y, 0.f);
        quad.tl.vertices = Vec3(x1 * ca - y2 * sa + p.x, x1 * sa + y2 * ca + p.y, 0.f);

        const float alpha = d.colorA[i];
        const float m = _opacityModifyRGB ? alpha : 1.f;
        const engine::Color4B color(channel(d.colorR[i] * m * 255.f * cr / 255.f * op / 255.f),
                                    channel(d.colorG[i] * m * 255.f * cg / 255.f * op / 255.f),
                                    channel(d.colorB[i] * m * 255.f * cb / 255.f * op / 255.f),
                                    channel(alpha * 255.f * op / 255.f));
        quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;

        quad.bl.texCoords = _picture.bl;
        quad.br.texCoords = _picture.br;
        quad.tl.texCoords = _picture.tl;
        quad.tr.texCoords = _picture.tr;
    }
}

void LumoCCParticleSystemQuad::postStep() {
    const size_t n = std::min(_quads.size(), static_cast<size_t>(std::max(0, _totalParticles)));
    try {
        _vertexBuffer.assign(_quads.begin(), _quads.begin() + static_cast<std::ptrdiff_t>(n));
    } catch (const std::bad_alloc&) {
        _vertexBuffer.clear();
    }
}

void LumoCCParticleSystemQuad::draw(engine::Renderer* renderer, const engine::Mat4& transform,
                                    uint32_t flags) {
    (void)flags;
    if (!renderer || _batchNode || _particleCount <= 0) return;
    _quadCommand.init(this, _globalZOrder, transform);
    renderer->addCommand(&_quadCommand);
}

// --- scene-file loader -------------------------------------------------------------------------
LumoCCParticleSystemQuadLoader* LumoCCParticleSystemQuadLoader::create() {
    auto* loader = new (std::nothrow) LumoCCParticleSystemQuadLoader();
    if (loader) loader->autorelease();
    return loader;
}

bool LumoCCParticleSystemQuadLoader::registerInDefaultLibrary() {
    // Kept for the process (and reachable from here for leak checkers).
    static LumoCCParticleSystemQuadLoader* s_loader = new (std::nothrow) LumoCCParticleSystemQuadLoader();
    return s_loader && engine::NodeLoaderLibrary::addDefaultNodeLoader(CLASS_NAME, s_loader);
}

engine::Node* LumoCCParticleSystemQuadLoader::createNode(engine::Node*, engine::SceneReader*) {
    return LumoCCParticleSystemQuad::create();
}

void LumoCCParticleSystemQuadLoader::handleIntegerProperty(engine::Node* node, engine::Node* parent,
                                                           const std::string& name, int value,
                                                           engine::SceneReader* reader) {
    auto* system = static_cast<LumoCCParticleSystemQuad*>(node);
    if (name == "emitterMode") {
        if (value == LumoCCParticleSystem::MODE_GRAVITY || value == LumoCCParticleSystem::MODE_RADIUS)
            system->setEmitterMode(value);
    } else if (name == "positionType") {
        system->setPositionType(value);
    } else if (name == "totalParticles") {
        system->setTotalParticles(value);
    } else {
        NodeLoader::handleIntegerProperty(node, parent, name, value, reader);
    }
}

void LumoCCParticleSystemQuadLoader::handleFloatProperty(engine::Node* node, engine::Node* parent,
                                                         const std::string& name, float value,
                                                         engine::SceneReader* reader) {
    auto* system = static_cast<LumoCCParticleSystemQuad*>(node);
    if (name == "emissionRate")
        system->setEmissionRate(value);
    else if (name == "duration")
        system->setDuration(value);
    else
        NodeLoader::handleFloatProperty(node, parent, name, value, reader);
}

void LumoCCParticleSystemQuadLoader::handlePointProperty(engine::Node* node, engine::Node* parent,
                                                         const std::string& name, const Vec2& point,
                                                         engine::SceneReader* reader) {
    auto* system = static_cast<LumoCCParticleSystemQuad*>(node);
    if (name == "posVar")
        system->setPosVar(point);
    else if (name == "gravity")
        system->setGravity(point);
    else
        NodeLoader::handlePointProperty(node, parent, name, point, reader);
}

void LumoCCParticleSystemQuadLoader::handleFloatVarProperty(engine::Node* node, engine::Node* parent,
                                                            const std::string& name, float value,
                                                            float variance, engine::SceneReader* reader) {
    auto* s = static_cast<LumoCCParticleSystemQuad*>(node);
    if (name == "life") {
        s->setLife(value), s->setLifeVar(variance);
    } else if (name == "startSize") {
        s->setStartSize(value), s->setStartSizeVar(variance);
    } else if (name == "endSize") {
        s->setEndSize(value), s->setEndSizeVar(variance);
    } else if (name == "startSpin") {
        s->setStartSpin(value), s->setStartSpinVar(variance);
    } else if (name == "endSpin") {
        s->setEndSpin(value), s->setEndSpinVar(variance);
    } else if (name == "angle") {
        s->setAngle(value), s->setAngleVar(variance);
    } else if (name == "speed") {
        s->setSpeed(value), s->setSpeedVar(variance);
    } else if (name == "tangentialAccel") {
        s->setTangentialAccel(value), s->setTangentialAccelVar(variance);
    } else if (name == "radialAccel") {
        s->setRadialAccel(value), s->setRadialAccelVar(variance);
    } else if (name == "startRadius") {
        s->setStartRadius(value), s->setStartRadiusVar(variance);
    } else if (name == "endRadius") {
        s->setEndRadius(value), s->setEndRadiusVar(variance);
    } else if (name == "rotatePerSecond") {
        s->setRotatePerSecond(value), s->setRotatePerSecondVar(variance);
    } else {
        NodeLoader::handleFloatVarProperty(node, parent, name, value, variance, reader);
    }
}

void LumoCCParticleSystemQuadLoader::handleColor4VarProperty(engine::Node* node, engine::Node* parent,
                                                             const std::string& name,
                                                             const engine::Color4F& color,
                                                             const engine::Color4F& variance,
                                                             engine::SceneReader* reader) {
    auto* system = static_cast<LumoCCParticleSystemQuad*>(node);
    if (name == "startColor") {
        system->setStartColor(color);
        system->setStartColorVar(variance);
    } else if (name == "endColor") {
        system->setEndColor(color);
        system->setEndColorVar(variance);
    } else {
        NodeLoader::handleColor4VarProperty(node, parent, name, color, variance, reader);
    }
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
        if (frame) static_cast<LumoCCParticleSystemQuad*>(node)->setDisplayFrame(frame);
    } else {
        NodeLoader::handleSpriteFrameProperty(node, parent, name, frame, reader);
    }
}
