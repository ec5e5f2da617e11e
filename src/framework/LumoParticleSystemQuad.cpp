#include "framework/LumoParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/EngineConfig.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

using engine::Tex2F;
using engine::V3F_C4B_T2F_Quad;
using engine::Vec2;
using engine::Vec3;

const char* LumoParticleSystemQuad::EVENT_RENDERER_RECREATED = "event_renderer_recreated";

namespace {

// GL names as a driver hands them out (nothing reaches a GPU on this host).
engine::GLuint s_nextGLName = 1;

uint8_t channel(float value) {
    if (!(value > 0.f)) return 0;
    return value >= 255.f ? 255 : static_cast<uint8_t>(value);
}

}  // namespace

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

LumoParticleSystemQuad::~LumoParticleSystemQuad() {
    if (!_batchNode) deleteGLObjects();
}

bool LumoParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    numberOfParticles = std::min(numberOfParticles, MAX_PARTICLES);
    if (!LumoParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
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

std::string LumoParticleSystemQuad::getDescription() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<LumoParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return buf;
}

// --- memory and GL objects ---------------------------------------------------------------------
bool LumoParticleSystemQuad::allocMemory(int count) {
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

void LumoParticleSystemQuad::releaseMemory() {
    std::vector<V3F_C4B_T2F_Quad>().swap(_quads);
    std::vector<uint16_t>().swap(_indices);
    std::vector<V3F_C4B_T2F_Quad>().swap(_vertexBuffer);
}

void LumoParticleSystemQuad::initIndices() {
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

void LumoParticleSystemQuad::deleteGLObjects() {
    _vao = 0;
    _buffersVBO[0] = _buffersVBO[1] = 0;
}

void LumoParticleSystemQuad::setupVBOandVAO() {
    deleteGLObjects();
    _vao = s_nextGLName++;
    _buffersVBO[0] = s_nextGLName++;
    _buffersVBO[1] = s_nextGLName++;
    try {
        _vertexBuffer.assign(_quads.begin(), _quads.begin() + std::min<std::ptrdiff_t>(
                                                                  static_cast<std::ptrdiff_t>(_quads.size()),
                                                                  std::max(0, _totalParticles)));
    } catch (const std::bad_alloc&) {
        _vertexBuffer.clear();
    }
}

void LumoParticleSystemQuad::listenRendererRecreated() {
    if (_rendererRecreatedListener || !_eventDispatcher) return;
    _rendererRecreatedListener =
        engine::EventListenerCustom::create(EVENT_RENDERER_RECREATED, [this](engine::EventCustom*) {
            deleteGLObjects();
            if (!_batchNode) setupVBOandVAO();
        });
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_rendererRecreatedListener, this);
}

V3F_C4B_T2F_Quad* LumoParticleSystemQuad::targetQuads(size_t* count) {
    if (_batchNode) {
        const size_t total = _batchNode->getQuadCount();
        const size_t start = static_cast<size_t>(std::max(0, _atlasIndex));
        *count = start < total ? total - start : 0;
        return *count ? _batchNode->getQuads() + start : nullptr;
    }
    *count = _quads.size();
    return _quads.empty() ? nullptr : _quads.data();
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
    if (!_texture && texture) ParticleSystem::setTexture(texture);
    if (_frameCount >= MAX_FRAMES) return;  // the table is full: further frames are ignored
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
    const bool grows = totalParticles > _allocatedParticles;
    if (grows && !_batchNode) {
        if (!allocMemory(totalParticles)) return;
        initIndices();
    }
    LumoParticleSystem::setTotalParticles(totalParticles);
    if (!grows) return;
    if (_batchNode)
        _batchNode->updateAllAtlasIndexes();
    else
        setupVBOandVAO();
    if (_texture) setTexture(_texture);
}

void LumoParticleSystemQuad::setBatchNode(engine::ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    engine::ParticleBatchNode* previous = _batchNode;
    ParticleSystem::setBatchNode(batchNode);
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
void LumoParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0) return;
    size_t available = 0;
    V3F_C4B_T2F_Quad* quads = targetQuads(&available);
    if (!quads) return;

    Vec2 currentPosition;
    engine::Mat4 worldToNode;
    if (_positionType == PositionType::FREE) {
        currentPosition = convertToWorldSpace(Vec2::ZERO);
        worldToNode = getWorldToNodeTransform();
    } else if (_positionType == PositionType::RELATIVE) {
        currentPosition = _position;
    }
    const Vec2 p1 = worldToNode.transformPoint(currentPosition);
    const Vec2 offset = _batchNode ? _position : Vec2::ZERO;

    const float cr = _displayedColor.r, cg = _displayedColor.g, cb = _displayedColor.b;
    const float op = _displayedOpacity;
    const engine::ParticleData& d = _particleData;
    const LumoParticleDataExpansion& e = _expansion;
    for (int i = 0; i < _particleCount; ++i) {
        const size_t slot = _batchNode ? d.atlasIndex[i] : static_cast<size_t>(i);
        if (slot >= available) continue;
        V3F_C4B_T2F_Quad& quad = quads[slot];

        Vec2 p(d.posx[i], d.posy[i]);
        const Vec2 start(d.startPosX[i], d.startPosY[i]);
        if (_positionType == PositionType::FREE)
            p -= p1 - worldToNode.transformPoint(start);
        else if (_positionType == PositionType::RELATIVE)
            p -= currentPosition - start;
        p += offset;

        const int frameIndex = std::min(std::max(e.frameIndex[i], 0), MAX_FRAMES - 1);
        const FrameRecord& f = _frames[static_cast<size_t>(frameIndex)];
        const float w = e.width[i], h = e.height[i];
        const float x1 = -w / 2 * f.left, x2 = w / 2 * f.right;
        const float y1 = -h / 2 * f.bottom, y2 = h / 2 * f.top;
        const float a = -d.rotation[i] * 0.017453292f;
        const float ca = std::cos(a), sa = std::sin(a);
        const float z = e.z[i];
        quad.bl.vertices = Vec3(x1 * ca - y1 * sa + p.x, x1 * sa + y1 * ca + p.y, z);
        quad.br.vertices = Vec3(x2 * ca - y1 * sa + p.x, x2 * sa + y1 * ca + p.y, z);
        quad.tr.vertices = Vec3(x2 * ca - y2 * sa + p.x, x2 * sa + y2 * ca + p.y, z);
        quad.tl.vertices = Vec3(x1 * ca - y2 * sa + p.x, x1 * sa + y2 * ca + p.y, z);

        const float alpha = d.colorA[i];
        const float m = _opacityModifyRGB ? alpha : 1.f;
        const engine::Color4B color(channel(d.colorR[i] * m * 255.f * cr / 255.f * op / 255.f),
                                    channel(d.colorG[i] * m * 255.f * cg / 255.f * op / 255.f),
                                    channel(d.colorB[i] * m * 255.f * cb / 255.f * op / 255.f),
                                    channel(alpha * 255.f * op / 255.f));
        quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = color;

        quad.bl.texCoords = f.bl;
        quad.br.texCoords = f.br;
        quad.tl.texCoords = f.tl;
        quad.tr.texCoords = f.tr;
    }
}

void LumoParticleSystemQuad::postStep() {
    const size_t n = std::min(_quads.size(), static_cast<size_t>(std::max(0, _totalParticles)));
    try {
        _vertexBuffer.assign(_quads.begin(), _quads.begin() + static_cast<std::ptrdiff_t>(n));
    } catch (const std::bad_alloc&) {
        _vertexBuffer.clear();
    }
}

void LumoParticleSystemQuad::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) {
    (void)flags;
    if (!renderer || _batchNode || _particleCount <= 0) return;
    _quadCommand.init(this, _globalZOrder, transform);
    renderer->addCommand(&_quadCommand);
}
