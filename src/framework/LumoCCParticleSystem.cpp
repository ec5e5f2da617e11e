#include "framework/LumoCCParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/EngineConfig.h"
#include "engine/codec/Base64.h"
#include "engine/codec/ZipUtils.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/particle/ParticleRandom.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

using engine::BlendFunc;
using engine::Color4F;
using engine::EngineConfig;
using engine::ParticleRandom;
using engine::Vec2;

namespace {

// Largest picture a property list may carry inline, inflated.
constexpr std::size_t kMaxInlineImageBytes = 16u * 1024u * 1024u;

template <typename T>
bool sizeArray(std::vector<T>& v, int32_t count) {
    try {
        v.assign(static_cast<size_t>(count), T());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const engine::Value& valueOf(const engine::ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? engine::Value::Null : it->second;
}

float readFloat(const engine::ValueMap& dict, const char* key) {
    return valueOf(dict, key).asFloat();
}

int readInt(const engine::ValueMap& dict, const char* key) {
    return valueOf(dict, key).asInt();
}

Color4F scaledRGB(const Color4F& c, float factor) {
    return Color4F(c.r * factor, c.g * factor, c.b * factor, c.a);
}

// A float as an integer, saturated (NaN gives 0).
int toInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

// --- LumoParticleData --------------------------------------------------------------------------
bool LumoParticleData::init(int32_t count) {
    release();
    if (count < 0) return false;
    bool ok = true;
    for (auto* v :
         {&posx,        &posy,       &startPosX,   &startPosY,       &emitRotation,  &colorR,
          &colorG,      &colorB,     &colorA,      &deltaColorR,     &deltaColorG,   &deltaColorB,
          &deltaColorA, &size,       &deltaSize,   &rotation,        &deltaRotation, &timeToLive,
          &dirX,        &dirY,       &radialAccel, &tangentialAccel, &angle,         &degreesPerSecond,
          &radius,      &deltaRadius}) {
        ok = ok && sizeArray(*v, count);
    }
    ok = ok && sizeArray(atlasIndex, count);
    if (!ok) {
        release();
        return false;
    }
    capacity = count;
    return true;
}

void LumoParticleData::release() {
    for (auto* v :
         {&posx,        &posy,       &startPosX,   &startPosY,       &emitRotation,  &colorR,
          &colorG,      &colorB,     &colorA,      &deltaColorR,     &deltaColorG,   &deltaColorB,
          &deltaColorA, &size,       &deltaSize,   &rotation,        &deltaRotation, &timeToLive,
          &dirX,        &dirY,       &radialAccel, &tangentialAccel, &angle,         &degreesPerSecond,
          &radius,      &deltaRadius}) {
        std::vector<float>().swap(*v);
    }
    std::vector<int32_t>().swap(atlasIndex);
    capacity = 0;
}

void LumoParticleData::copyParticle(int to, int from) {
    for (auto* v :
         {&posx,        &posy,       &startPosX,   &startPosY,       &emitRotation,  &colorR,
          &colorG,      &colorB,     &colorA,      &deltaColorR,     &deltaColorG,   &deltaColorB,
          &deltaColorA, &size,       &deltaSize,   &rotation,        &deltaRotation, &timeToLive,
          &dirX,        &dirY,       &radialAccel, &tangentialAccel, &angle,         &degreesPerSecond,
          &radius,      &deltaRadius}) {
        (*v)[to] = (*v)[from];
    }
    atlasIndex[to] = atlasIndex[from];
}

// --- LumoCCParticleSystem ----------------------------------------------------------------------
std::vector<LumoCCParticleSystem*> LumoCCParticleSystem::s_allSystems;
float LumoCCParticleSystem::s_totalParticleCountFactor = 1.0f;

LumoCCParticleSystem::LumoCCParticleSystem() = default;

LumoCCParticleSystem::~LumoCCParticleSystem() {
    _particleData.release();
    if (_texture) _texture->release();
}

LumoCCParticleSystem* LumoCCParticleSystem::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) LumoCCParticleSystem();
    if (system && system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

LumoCCParticleSystem* LumoCCParticleSystem::createWithTotalParticles(int numberOfParticles) {
    auto* system = new (std::nothrow) LumoCCParticleSystem();
    if (system && system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

bool LumoCCParticleSystem::init() {
    return initWithTotalParticles(150);
}

bool LumoCCParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (numberOfParticles < 0) return false;
    _totalParticles = numberOfParticles;
    if (!_particleData.init(numberOfParticles)) return false;
    _allocatedParticles = numberOfParticles;
    _particleCount = 0;
    if (_batchNode) {
        for (int i = 0; i < numberOfParticles; ++i) _particleData.atlasIndex[i] = i;
    }
    _isActive = true;
    _positionType = POSITION_FREE;
    _emitterMode = MODE_GRAVITY;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _isAutoRemoveOnFinish = false;
    return true;
}

bool LumoCCParticleSystem::initWithFile(const std::string& plistFile) {
    _fileName = plistFile;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    _plistFile = files->fullPathForFilename(plistFile);
    const engine::ValueMap dict = files->getValueMapFromFile(_plistFile);
    std::string dirname;
    const size_t slash = plistFile.rfind('/');
    if (slash != std::string::npos) dirname = plistFile.substr(0, slash + 1);
    return initWithDictionary(dict, dirname);
}

bool LumoCCParticleSystem::initWithDictionary(const engine::ValueMap& dictionary) {
    return initWithDictionary(dictionary, "");
}

bool LumoCCParticleSystem::initWithDictionary(const engine::ValueMap& dict, const std::string& dirname) {
    if (!initWithTotalParticles(readInt(dict, "maxParticles"))) return false;

    _configName = valueOf(dict, "configName").asString();
    const bool named = !_configName.empty();
    _angle = readFloat(dict, "angle");
    _angleVar = readFloat(dict, "angleVariance");
    _duration = readFloat(dict, "duration");
    _blendFunc.src = static_cast<unsigned int>(named ? toInt(readFloat(dict, "blendFuncSource"))
                                                     : readInt(dict, "blendFuncSource"));
    _blendFunc.dst = static_cast<unsigned int>(readInt(dict, "blendFuncDestination"));
    _startColor = Color4F(readFloat(dict, "startColorRed"), readFloat(dict, "startColorGreen"),
                          readFloat(dict, "startColorBlue"), readFloat(dict, "startColorAlpha"));
    _startColorVar =
        Color4F(readFloat(dict, "startColorVarianceRed"), readFloat(dict, "startColorVarianceGreen"),
                readFloat(dict, "startColorVarianceBlue"), readFloat(dict, "startColorVarianceAlpha"));
    _endColor = Color4F(readFloat(dict, "finishColorRed"), readFloat(dict, "finishColorGreen"),
                        readFloat(dict, "finishColorBlue"), readFloat(dict, "finishColorAlpha"));
    _endColorVar =
        Color4F(readFloat(dict, "finishColorVarianceRed"), readFloat(dict, "finishColorVarianceGreen"),
                readFloat(dict, "finishColorVarianceBlue"), readFloat(dict, "finishColorVarianceAlpha"));
    _startSize = readFloat(dict, "startParticleSize");
    _startSizeVar = readFloat(dict, "startParticleSizeVariance");
    _endSize = readFloat(dict, "finishParticleSize");
    _endSizeVar = readFloat(dict, "finishParticleSizeVariance");
    setPosition(readFloat(dict, "sourcePositionx"), readFloat(dict, "sourcePositiony"));
    _posVar = Vec2(readFloat(dict, "sourcePositionVariancex"), readFloat(dict, "sourcePositionVariancey"));
    _startSpin = readFloat(dict, "rotationStart");
    _startSpinVar = readFloat(dict, "rotationStartVariance");
    _endSpin = readFloat(dict, "rotationEnd");
    _endSpinVar = readFloat(dict, "rotationEndVariance");

    _emitterMode = readInt(dict, "emitterType");
    if (_emitterMode == MODE_GRAVITY) {
        _gravity = Vec2(readFloat(dict, "gravityx"), readFloat(dict, "gravityy"));
        _speed = readFloat(dict, "speed");
        _speedVar = readFloat(dict, "speedVariance");
        _radialAccel = readFloat(dict, "radialAcceleration");
        _radialAccelVar = readFloat(dict, "radialAccelVariance");
        _tangentialAccel = readFloat(dict, "tangentialAcceleration");
        _tangentialAccelVar = readFloat(dict, "tangentialAccelVariance");
        _rotationIsDir = valueOf(dict, "rotationIsDir").asBool();
    } else if (_emitterMode == MODE_RADIUS) {
        _startRadius = named ? static_cast<float>(readInt(dict, "maxRadius")) : readFloat(dict, "maxRadius");
        _startRadiusVar = readFloat(dict, "maxRadiusVariance");
        _endRadius = named ? static_cast<float>(readInt(dict, "minRadius")) : readFloat(dict, "minRadius");
        _endRadiusVar = readFloat(dict, "minRadiusVariance");
        _rotatePerSecond =
            named ? static_cast<float>(readInt(dict, "rotatePerSecond")) : readFloat(dict, "rotatePerSecond");
        _rotatePerSecondVar = readFloat(dict, "rotatePerSecondVariance");
    } else {
        return false;
    }

    _life = readFloat(dict, "particleLifespan");
    _lifeVar = readFloat(dict, "particleLifespanVariance");
    // A life of 0 or less would give an endless rate: such a list emits nothing.
    _emissionRate = _life > 0.f ? _totalParticles / _life : 0.f;

    if (!_batchNode) {
        _opacityModifyRGB = false;
        std::string textureName = valueOf(dict, "textureFileName").asString();
        const size_t slash = textureName.rfind('/');
        if (slash != std::string::npos) {
            const std::string folder = textureName.substr(0, slash + 1);
            if (!dirname.empty() && dirname != folder) textureName = dirname + textureName.substr(slash + 1);
        } else if (!dirname.empty() && !textureName.empty()) {
            textureName = dirname + textureName;
        }

        bool textured = false;
        if (!textureName.empty()) {
            engine::SpriteFrame* frame =
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(textureName);
            engine::FileUtils* files = engine::FileUtils::getInstance();
            const bool notify = files->isPopupNotify();
            files->setPopupNotify(false);
            engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(textureName);
            files->setPopupNotify(notify);
            if (frame) {
                setTextureWithRect(frame->getTexture(), frame->getRect(), frame->isRotated(),
                                   frame->getOffset(), frame->getOriginalSize());
                textured = true;
            } else if (texture) {
                setTexture(texture);
                textured = true;
            }
        }
        if (!textured && dict.count("textureImageData")) {
            std::string deflated, pixels;
            if (!engine::base64Decode(valueOf(dict, "textureImageData").asString(), deflated) ||
                deflated.empty())
                return false;
            if (!engine::ZipUtils::inflateMemory(deflated, pixels, kMaxInlineImageBytes)) return false;
            auto* image = new (std::nothrow) engine::Image();
            if (!image) return false;
            engine::Texture2D* texture = nullptr;
            const std::string key = _plistFile + textureName;
            if (image->initWithImageData(reinterpret_cast<const unsigned char*>(pixels.data()),
                                         pixels.size())) {
                if (!key.empty()) {
                    texture = engine::TextureCache::getInstance()->addImage(image, key);
                    if (texture) texture->retain();
                } else {
                    // A list given in code, without a file or texture name: nothing to cache it under.
                    texture = new (std::nothrow) engine::Texture2D();
                    if (texture && !texture->initWithImage(image)) {
                        texture->release();
                        texture = nullptr;
                    }
                }
            }
            image->release();
            if (!texture) return false;
            setTexture(texture);
            texture->release();
        }
        _yCoordFlipped = dict.count("yCoordFlipped") ? readInt(dict, "yCoordFlipped") : 1;
    }
    return true;
}

std::string LumoCCParticleSystem::getDescription() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<LumoCCParticleSystem | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return buf;
}

// --- emission ----------------------------------------------------------------------------------
void LumoCCParticleSystem::addParticles(int count) {
    if (_paused) return;
    ParticleRandom rng(static_cast<uint32_t>(std::rand()));
    if (count < 0) {
        _particleCount = std::max(0, _particleCount + count);
        return;
    }
    count = std::min(count, _particleData.capacity - _particleCount);
    if (count <= 0) return;
    const int start = _particleCount;
    const int end = start + count;
    _particleCount = end;
    LumoParticleData& d = _particleData;

    for (int i = start; i < end; ++i) d.timeToLive[i] = std::max(0.f, rng.vary(_life, _lifeVar));
    for (int i = start; i < end; ++i) {
        d.posx[i] = _posVar.x * rng.next();
        d.posy[i] = _posVar.y * rng.next();
    }
    for (int i = start; i < end; ++i) {
        const float life = d.timeToLive[i];
        const float inv = life > 0.f ? 1.f / life : 0.f;
        const float r = engine::clampf(rng.vary(_startColor.r, _startColorVar.r), 0.f, 1.f);
        const float g = engine::clampf(rng.vary(_startColor.g, _startColorVar.g), 0.f, 1.f);
        const float b = engine::clampf(rng.vary(_startColor.b, _startColorVar.b), 0.f, 1.f);
        const float a = engine::clampf(rng.vary(_startColor.a, _startColorVar.a), 0.f, 1.f);
        const float er = engine::clampf(rng.vary(_endColor.r, _endColorVar.r), 0.f, 1.f);
        const float eg = engine::clampf(rng.vary(_endColor.g, _endColorVar.g), 0.f, 1.f);
        const float eb = engine::clampf(rng.vary(_endColor.b, _endColorVar.b), 0.f, 1.f);
        const float ea = engine::clampf(rng.vary(_endColor.a, _endColorVar.a), 0.f, 1.f);
        d.colorR[i] = r, d.colorG[i] = g, d.colorB[i] = b, d.colorA[i] = a;
        d.deltaColorR[i] = (er - r) * inv;
        d.deltaColorG[i] = (eg - g) * inv;
        d.deltaColorB[i] = (eb - b) * inv;
        d.deltaColorA[i] = (ea - a) * inv;
    }
    for (int i = start; i < end; ++i) {
        const float life = d.timeToLive[i];
        d.size[i] = std::max(0.f, rng.vary(_startSize, _startSizeVar));
        if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
            d.deltaSize[i] = 0.f;
        } else {
            const float endSize = std::max(0.f, rng.vary(_endSize, _endSizeVar));
            d.deltaSize[i] = life > 0.f ? (endSize - d.size[i]) / life : 0.f;
        }
    }
    for (int i = start; i < end; ++i) {
        const float life = d.timeToLive[i];
        d.rotation[i] = rng.vary(_startSpin, _startSpinVar);
        const float endSpin = rng.vary(_endSpin, _endSpinVar);
        d.deltaRotation[i] = life > 0.f ? (endSpin - d.rotation[i]) / life : 0.f;
    }

    Vec2 origin;
    float rotation = 0.f;
    if (_positionType == POSITION_FREE) {
        origin = convertToWorldSpace(Vec2::ZERO);
        rotation = getWordRoation();
    } else if (_positionType == POSITION_RELATIVE) {
        origin = _position;
        rotation = getRotation();
    }
    for (int i = start; i < end; ++i) {
        d.startPosX[i] = origin.x;
        d.startPosY[i] = origin.y;
        d.emitRotation[i] = rotation;
    }

    if (_emitterMode == MODE_GRAVITY) {
        for (int i = start; i < end; ++i) d.radialAccel[i] = rng.vary(_radialAccel, _radialAccelVar);
        for (int i = start; i < end; ++i)
            d.tangentialAccel[i] = rng.vary(_tangentialAccel, _tangentialAccelVar);
        for (int i = start; i < end; ++i) {
            const float a = rng.vary(_angle, _angleVar) * 0.017453292f;
            const float s = rng.vary(_speed, _speedVar);
            d.dirX[i] = std::cos(a) * s;
            d.dirY[i] = std::sin(a) * s;
            if (_rotationIsDir) d.rotation[i] = -std::atan2(d.dirY[i], d.dirX[i]) * 57.29578f;
        }
    } else {
        for (int i = start; i < end; ++i) {
            const float life = d.timeToLive[i];
            d.radius[i] = rng.vary(_startRadius, _startRadiusVar);
            d.angle[i] = rng.vary(_angle, _angleVar) * 0.017453292f;
            d.degreesPerSecond[i] = rng.vary(_rotatePerSecond, _rotatePerSecondVar) * 0.017453292f;
            if (_endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
                d.deltaRadius[i] = 0.f;
            } else {
                const float endRadius = rng.vary(_endRadius, _endRadiusVar);
                d.deltaRadius[i] = life > 0.f ? (endRadius - d.radius[i]) / life : 0.f;
            }
        }
    }
}

void LumoCCParticleSystem::stopSystem() {
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.f;
}

void LumoCCParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0.f;
    for (int i = 0; i < _particleCount; ++i) _particleData.timeToLive[i] = 0.f;
}

void LumoCCParticleSystem::setEmitFirstFrameEnabled(bool enabled) {
    if (enabled) _emitCounter = _emissionRate;
}

void LumoCCParticleSystem::setTotalParticleCountFactor(float factor) {
    s_totalParticleCountFactor = factor;
}

float LumoCCParticleSystem::getTotalParticleCountFactor() {
    return s_totalParticleCountFactor;
}

const std::vector<LumoCCParticleSystem*>& LumoCCParticleSystem::getAllLumoCCParticleSystems() {
    return s_allSystems;
}

int LumoCCParticleSystem::emissionCap() const {
    const double cap = static_cast<double>(_totalParticles) * s_totalParticleCountFactor;
    if (!(cap > 0.0)) return 0;
    if (cap >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(cap);
}

// --- per-frame update --------------------------------------------------------------------------
void LumoCCParticleSystem::update(float dt) {
    if (EngineConfig::isParticleUpdateOptimize() && !_visible) return;

    if (_isActive && _emissionRate != 0.f) {
        const int cap = emissionCap();
        if (_particleCount < cap) {
            _emitCounter += dt;
            if (_emitCounter < 0.f) _emitCounter = 0.f;
        }
        const int room = cap - _particleCount;
        int n = room;
        if (room > 0) {
            const float wanted = _emissionRate * _emitCounter;
            if (wanted < static_cast<float>(room)) n = wanted > 0.f ? static_cast<int>(wanted) : 0;
        }
        addParticles(n);
        if (n != 0 && std::isfinite(_emissionRate)) _emitCounter -= n / _emissionRate;
        _elapsed += dt;
        if (_elapsed < 0.f) _elapsed = 0.f;
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }

    LumoParticleData& d = _particleData;
    for (int i = 0; i < _particleCount; ++i) d.timeToLive[i] -= dt;
    if (!removeDeadParticles()) return;

    const float flip = static_cast<float>(_yCoordFlipped);
    if (_emitterMode == MODE_GRAVITY) {
        for (int i = 0; i < _particleCount; ++i) {
            Vec2 radial(d.posx[i], d.posy[i]);
            const float length = radial.length();
            if (length < 2e-37f)
                radial = Vec2::ZERO;
            else
                radial /= length;
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 accel = radial * d.radialAccel[i] + tangential * d.tangentialAccel[i] + _gravity;
            d.dirX[i] += accel.x * dt;
            d.dirY[i] += accel.y * dt;
            d.posx[i] += d.dirX[i] * dt * flip;
            d.posy[i] += d.dirY[i] * dt * flip;
        }
    } else {
        for (int i = 0; i < _particleCount; ++i) {
            d.angle[i] += d.degreesPerSecond[i] * dt;
            d.radius[i] += d.deltaRadius[i] * dt;
            d.posx[i] = -std::cos(d.angle[i]) * d.radius[i];
            d.posy[i] = -std::sin(d.angle[i]) * d.radius[i] * flip;
        }
    }
    for (int i = 0; i < _particleCount; ++i) {
        d.colorR[i] += d.deltaColorR[i] * dt;
        d.colorG[i] += d.deltaColorG[i] * dt;
        d.colorB[i] += d.deltaColorB[i] * dt;
        d.colorA[i] += d.deltaColorA[i] * dt;
        d.size[i] = std::max(0.f, d.size[i] + d.deltaSize[i] * dt);
        d.rotation[i] += d.deltaRotation[i] * dt;
    }

    updateParticleQuads();
    if (_visible && !_batchNode) postStep();
}

bool LumoCCParticleSystem::removeDeadParticles() {
    LumoParticleData& d = _particleData;
    int i = 0;
    while (i < _particleCount) {
        if (d.timeToLive[i] > 0.f) {
            ++i;
            continue;
        }
        while (_particleCount - 1 > i && d.timeToLive[_particleCount - 1] <= 0.f) --_particleCount;
        const int last = _particleCount - 1;
        // The moved particle keeps its atlas slot; the dead one's slot is cleared and goes last.
        const int32_t freedSlot = d.atlasIndex[i];
        if (last > i) {
            d.copyParticle(i, last);
            d.atlasIndex[last] = freedSlot;
        }
        if (_batchNode) _batchNode->disableParticle(static_cast<unsigned int>(_atlasIndex + freedSlot));
        --_particleCount;
        ++i;
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            unscheduleUpdate();
            if (_parent) {
                retain();
                autorelease();
                _parent->removeChild(this, true);
            }
            return false;
        }
    }
    return true;
}

void LumoCCParticleSystem::updateWithNoTime() {
    update(0.f);
}

void LumoCCParticleSystem::updateParticleQuads() {}

void LumoCCParticleSystem::postStep() {}

// --- scene membership --------------------------------------------------------------------------
void LumoCCParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
    retain();
    s_allSystems.push_back(this);
}

void LumoCCParticleSystem::onExit() {
    if (_onExit && !_fileName.empty()) _onExit(_fileName, this);
    unscheduleUpdate();
    Node::onExit();
    auto it = std::find(s_allSystems.begin(), s_allSystems.end(), this);
    if (it != s_allSystems.end()) {
        s_allSystems.erase(it);
        release();  // last use of this object
    }
}

// --- visibility and opacity --------------------------------------------------------------------
void LumoCCParticleSystem::setVisible(bool visible) {
    if (EngineConfig::getParticleVisibleReset() && visible != _visible) {
        if (visible)
            resetSystem();
        else
            stopSystem();
    }
    Node::setVisible(visible);
}

void LumoCCParticleSystem::setVisibleOnly(bool visible) {
    Node::setVisible(visible);
}

void LumoCCParticleSystem::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    if (!EngineConfig::getParticleOpacity()) return;
    if (!_opacitySaved) {
        _savedStartColor = _startColor;
        _savedStartColorVar = _startColorVar;
        _savedEndColor = _endColor;
        _savedEndColorVar = _endColorVar;
        _savedBlendFunc = _blendFunc;
        _opacitySaved = true;
    }
    const unsigned int opacity = _displayedOpacity;
    _blendFunc = opacity >= 100 ? _savedBlendFunc : BlendFunc::ADDITIVE;
    const float factor = opacity / 255.f;
    _startColor = scaledRGB(_savedStartColor, factor);
    _startColorVar = scaledRGB(_savedStartColorVar, factor);
    _endColor = scaledRGB(_savedEndColor, factor);
    _endColorVar = scaledRGB(_savedEndColorVar, factor);
}

// --- texture, blending, batching ---------------------------------------------------------------
void LumoCCParticleSystem::setTexture(engine::Texture2D* texture) {
    if (_texture == texture) return;
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    updateBlendFunc();
}

void LumoCCParticleSystem::setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect,
                                              bool rotated, const Vec2& offset,
                                              const engine::Size& untrimmedSize) {
    (void)rect, (void)rotated, (void)offset, (void)untrimmedSize;
    setTexture(texture);
}

void LumoCCParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blendFunc == blendFunc) return;
    _blendFunc = blendFunc;
    updateBlendFunc();
}

void LumoCCParticleSystem::updateBlendFunc() {
    if (!_texture) return;
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

bool LumoCCParticleSystem::isBlendAdditive() const {
    return _blendFunc == BlendFunc::ADDITIVE;
}

void LumoCCParticleSystem::setBlendAdditive(bool value) {
    if (value)
        _blendFunc = BlendFunc::ADDITIVE;
    else if (!_texture || _texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    else
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void LumoCCParticleSystem::setBatchNode(engine::ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    _batchNode = batchNode;
    if (batchNode) {
        for (int i = 0; i < _totalParticles && i < _particleData.capacity; ++i)
            _particleData.atlasIndex[i] = i;
    }
}
