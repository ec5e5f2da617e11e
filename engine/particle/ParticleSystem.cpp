#include "engine/particle/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "engine/base/EngineConfig.h"
#include "engine/codec/Base64.h"
#include "engine/codec/ZipUtils.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/particle/ParticleRandom.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"

namespace engine {

namespace {

// Largest picture a property list may carry inline, inflated.
constexpr std::size_t kMaxInlineImageBytes = 16u * 1024u * 1024u;

float readFloat(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? 0.f : it->second.asFloat();
}

int readInt(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? 0 : it->second.asInt();
}

bool readBool(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? false : it->second.asBool();
}

std::string readString(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? std::string() : it->second.asString();
}

Color4F readColor(const ValueMap& dict, const char* prefix) {
    const std::string p(prefix);
    return Color4F(readFloat(dict, (p + "Red").c_str()), readFloat(dict, (p + "Green").c_str()),
                   readFloat(dict, (p + "Blue").c_str()), readFloat(dict, (p + "Alpha").c_str()));
}

template <typename T>
bool sizeArray(std::vector<T>& v, int count) {
    try {
        v.assign(static_cast<size_t>(count), T());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Color4F scaledRGB(const Color4F& c, float factor) {
    return Color4F(c.r * factor, c.g * factor, c.b * factor, c.a);
}

}  // namespace

// --- ParticleData ------------------------------------------------------------------------------
bool ParticleData::init(int count) {
    release();
    if (count < 0) return false;
    bool ok = true;
    for (auto* v : {&posx,
                    &posy,
                    &startPosX,
                    &startPosY,
                    &colorR,
                    &colorG,
                    &colorB,
                    &colorA,
                    &deltaColorR,
                    &deltaColorG,
                    &deltaColorB,
                    &deltaColorA,
                    &size,
                    &deltaSize,
                    &rotation,
                    &deltaRotation,
                    &timeToLive,
                    &modeA.dirX,
                    &modeA.dirY,
                    &modeA.radialAccel,
                    &modeA.tangentialAccel,
                    &modeB.angle,
                    &modeB.degreesPerSecond,
                    &modeB.radius,
                    &modeB.deltaRadius}) {
        ok = ok && sizeArray(*v, count);
    }
    ok = ok && sizeArray(atlasIndex, count);
    if (!ok) {
        release();
        return false;
    }
    maxCount = count;
    return true;
}

void ParticleData::release() {
    for (auto* v : {&posx,
                    &posy,
                    &startPosX,
                    &startPosY,
                    &colorR,
                    &colorG,
                    &colorB,
                    &colorA,
                    &deltaColorR,
                    &deltaColorG,
                    &deltaColorB,
                    &deltaColorA,
                    &size,
                    &deltaSize,
                    &rotation,
                    &deltaRotation,
                    &timeToLive,
                    &modeA.dirX,
                    &modeA.dirY,
                    &modeA.radialAccel,
                    &modeA.tangentialAccel,
                    &modeB.angle,
                    &modeB.degreesPerSecond,
                    &modeB.radius,
                    &modeB.deltaRadius}) {
        std::vector<float>().swap(*v);
    }
    std::vector<unsigned int>().swap(atlasIndex);
    maxCount = 0;
}

void ParticleData::copyParticle(int to, int from) {
    for (auto* v : {&posx,
                    &posy,
                    &startPosX,
                    &startPosY,
                    &colorR,
                    &colorG,
                    &colorB,
                    &colorA,
                    &deltaColorR,
                    &deltaColorG,
                    &deltaColorB,
                    &deltaColorA,
                    &size,
                    &deltaSize,
                    &rotation,
                    &deltaRotation,
                    &timeToLive,
                    &modeA.dirX,
                    &modeA.dirY,
                    &modeA.radialAccel,
                    &modeA.tangentialAccel,
                    &modeB.angle,
                    &modeB.degreesPerSecond,
                    &modeB.radius,
                    &modeB.deltaRadius}) {
        (*v)[to] = (*v)[from];
    }
    atlasIndex[to] = atlasIndex[from];
}

// --- ParticleSystem ----------------------------------------------------------------------------
float ParticleSystem::s_totalParticleCountFactor = 1.0f;

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    _particleData.release();
    if (_texture) _texture->release();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystem();
    if (system && system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    auto* system = new (std::nothrow) ParticleSystem();
    if (system && system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

bool ParticleSystem::init() {
    return initWithTotalParticles(150);
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    _plistFile = files->fullPathForFilename(plistFile);
    if (_plistFile.empty()) return false;
    ValueMap dict = files->getValueMapFromFile(_plistFile);
    if (dict.empty()) return false;
    std::string dirname;
    const size_t slash = plistFile.rfind('/');
    if (slash != std::string::npos) dirname = plistFile.substr(0, slash + 1);
    return initWithDictionary(dict, dirname);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary) {
    return initWithDictionary(dictionary, "");
}

bool ParticleSystem::initWithDictionary(const ValueMap& dict, const std::string& dirname) {
    const int maxParticles = readInt(dict, "maxParticles");
    if (!initWithTotalParticles(maxParticles)) return false;

    _configName = readString(dict, "configName");
    _angle = readFloat(dict, "angle");
    _angleVar = readFloat(dict, "angleVariance");
    _duration = readFloat(dict, "duration");
    _blendFunc.src = static_cast<unsigned int>(readInt(dict, "blendFuncSource"));
    _blendFunc.dst = static_cast<unsigned int>(readInt(dict, "blendFuncDestination"));
    _startColor = readColor(dict, "startColor");
    _startColorVar = readColor(dict, "startColorVariance");
    _endColor = readColor(dict, "finishColor");
    _endColorVar = readColor(dict, "finishColorVariance");
    _startSize = readFloat(dict, "startParticleSize");
    _startSizeVar = readFloat(dict, "startParticleSizeVariance");
    _endSize = readFloat(dict, "finishParticleSize");
    _endSizeVar = readFloat(dict, "finishParticleSizeVariance");
    setPosition(readFloat(dict, "sourcePositionx"), readFloat(dict, "sourcePositiony"));
    _posVar.x = readFloat(dict, "sourcePositionVariancex");
    _posVar.y = readFloat(dict, "sourcePositionVariancey");
    _startSpin = readFloat(dict, "rotationStart");
    _startSpinVar = readFloat(dict, "rotationStartVariance");
    _endSpin = readFloat(dict, "rotationEnd");
    _endSpinVar = readFloat(dict, "rotationEndVariance");

    const int emitterType = readInt(dict, "emitterType");
    if (emitterType == 0) {
        _emitterMode = Mode::GRAVITY;
        _modeA.gravity.x = readFloat(dict, "gravityx");
        _modeA.gravity.y = readFloat(dict, "gravityy");
        _modeA.speed = readFloat(dict, "speed");
        _modeA.speedVar = readFloat(dict, "speedVariance");
        _modeA.radialAccel = readFloat(dict, "radialAcceleration");
        _modeA.radialAccelVar = readFloat(dict, "radialAccelVariance");
        _modeA.tangentialAccel = readFloat(dict, "tangentialAcceleration");
        _modeA.tangentialAccelVar = readFloat(dict, "tangentialAccelVariance");
        _modeA.rotationIsDir = readBool(dict, "rotationIsDir");
    } else if (emitterType == 1) {
        _emitterMode = Mode::RADIUS;
        _modeB.startRadius = readFloat(dict, "maxRadius");
        _modeB.startRadiusVar = readFloat(dict, "maxRadiusVariance");
        _modeB.endRadius = readFloat(dict, "minRadius");
        _modeB.endRadiusVar = readFloat(dict, "minRadiusVariance");
        _modeB.rotatePerSecond = readFloat(dict, "rotatePerSecond");
        _modeB.rotatePerSecondVar = readFloat(dict, "rotatePerSecondVariance");
    } else {
        return false;
    }

    _life = readFloat(dict, "particleLifespan");
    _lifeVar = readFloat(dict, "particleLifespanVariance");
    _emissionRate = _life > 0.f ? _totalParticles / _life : 0.f;

    if (!_batchNode) {
        _opacityModifyRGB = false;

        std::string textureName = readString(dict, "textureFileName");
        const size_t slash = textureName.rfind('/');
        if (slash != std::string::npos) {
            const std::string folder = textureName.substr(0, slash + 1);
            if (!dirname.empty() && dirname != folder) textureName = dirname + textureName.substr(slash + 1);
        } else if (!dirname.empty() && !textureName.empty()) {
            textureName = dirname + textureName;
        }

        Texture2D* texture = nullptr;
        if (!textureName.empty()) {
            FileUtils* files = FileUtils::getInstance();
            const bool notify = files->isPopupNotify();
            files->setPopupNotify(false);
            texture = TextureCache::getInstance()->addImage(textureName);
            files->setPopupNotify(notify);
        }
        if (texture) {
            setTexture(texture);
        } else if (dict.count("textureImageData")) {
            const std::string encoded = readString(dict, "textureImageData");
            std::string deflated, pixels;
            if (!base64Decode(encoded, deflated) || deflated.empty()) return false;
            if (!ZipUtils::inflateMemory(deflated, pixels, kMaxInlineImageBytes)) return false;
            auto* image = new (std::nothrow) Image();
            if (!image) return false;
            const std::string key = _plistFile + textureName;
            if (image->initWithImageData(reinterpret_cast<const unsigned char*>(pixels.data()),
                                         pixels.size())) {
                if (!key.empty()) {
                    texture = TextureCache::getInstance()->addImage(image, key);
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
            if (!texture) return false;
            setTexture(texture);
            texture->release();
        }

        _yCoordFlipped = dict.count("yCoordFlipped") ? readInt(dict, "yCoordFlipped") : 1;
    }
    return true;
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (numberOfParticles < 0) return false;
    _totalParticles = numberOfParticles;
    if (!_particleData.init(numberOfParticles)) return false;
    _allocatedParticles = numberOfParticles;
    _particleCount = 0;
    if (_batchNode) {
        for (int i = 0; i < _totalParticles; ++i) _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
    }
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    _transformSystemDirty = false;
    return true;
}

std::string ParticleSystem::getDescription() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "<ParticleSystem | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return buf;
}

// --- emission ----------------------------------------------------------------------------------
Vec2 ParticleSystem::currentEmissionPoint() const {
    switch (_positionType) {
        case PositionType::FREE:
            return convertToWorldSpace(Vec2::ZERO);
        case PositionType::RELATIVE:
            return _position;
        default:
            return Vec2::ZERO;
    }
}

void ParticleSystem::addParticles(int count) {
    if (_paused) return;
    if (count < 0) {
        _particleCount = std::max(0, _particleCount + count);
        return;
    }
    count = std::min(count, _particleData.maxCount - _particleCount);
    if (count <= 0) return;

    ParticleRandom rng(static_cast<uint32_t>(std::rand()));
    const int start = _particleCount;
    const int end = start + count;
    _particleCount = end;
    ParticleData& d = _particleData;

    for (int i = start; i < end; ++i) d.timeToLive[i] = std::max(0.f, rng.vary(_life, _lifeVar));
    for (int i = start; i < end; ++i) d.posx[i] = rng.vary(_sourcePosition.x, _posVar.x);
    for (int i = start; i < end; ++i) d.posy[i] = rng.vary(_sourcePosition.y, _posVar.y);

    for (int i = start; i < end; ++i) {
        const float ttl = d.timeToLive[i];
        const float inv = ttl > 0.f ? 1.f / ttl : 0.f;
        const float r = clampf(rng.vary(_startColor.r, _startColorVar.r), 0.f, 1.f);
        const float g = clampf(rng.vary(_startColor.g, _startColorVar.g), 0.f, 1.f);
        const float b = clampf(rng.vary(_startColor.b, _startColorVar.b), 0.f, 1.f);
        const float a = clampf(rng.vary(_startColor.a, _startColorVar.a), 0.f, 1.f);
        const float er = clampf(rng.vary(_endColor.r, _endColorVar.r), 0.f, 1.f);
        const float eg = clampf(rng.vary(_endColor.g, _endColorVar.g), 0.f, 1.f);
        const float eb = clampf(rng.vary(_endColor.b, _endColorVar.b), 0.f, 1.f);
        const float ea = clampf(rng.vary(_endColor.a, _endColorVar.a), 0.f, 1.f);
        d.colorR[i] = r, d.colorG[i] = g, d.colorB[i] = b, d.colorA[i] = a;
        d.deltaColorR[i] = (er - r) * inv;
        d.deltaColorG[i] = (eg - g) * inv;
        d.deltaColorB[i] = (eb - b) * inv;
        d.deltaColorA[i] = (ea - a) * inv;
    }

    for (int i = start; i < end; ++i) {
        const float ttl = d.timeToLive[i];
        const float inv = ttl > 0.f ? 1.f / ttl : 0.f;
        d.size[i] = std::max(0.f, rng.vary(_startSize, _startSizeVar));
        if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
            d.deltaSize[i] = 0.f;
        } else {
            const float endSize = std::max(0.f, rng.vary(_endSize, _endSizeVar));
            d.deltaSize[i] = (endSize - d.size[i]) * inv;
        }
    }

    for (int i = start; i < end; ++i) {
        const float ttl = d.timeToLive[i];
        const float inv = ttl > 0.f ? 1.f / ttl : 0.f;
        d.rotation[i] = rng.vary(_startSpin, _startSpinVar);
        const float endSpin = rng.vary(_endSpin, _endSpinVar);
        d.deltaRotation[i] = (endSpin - d.rotation[i]) * inv;
    }

    const Vec2 origin = currentEmissionPoint();
    for (int i = start; i < end; ++i) {
        d.startPosX[i] = origin.x;
        d.startPosY[i] = origin.y;
    }

    if (_emitterMode == Mode::GRAVITY) {
        for (int i = start; i < end; ++i)
            d.modeA.radialAccel[i] = rng.vary(_modeA.radialAccel, _modeA.radialAccelVar);
        for (int i = start; i < end; ++i)
            d.modeA.tangentialAccel[i] = rng.vary(_modeA.tangentialAccel, _modeA.tangentialAccelVar);
        for (int i = start; i < end; ++i) {
            const float a = degreesToRadians(rng.vary(_angle, _angleVar));
            const float s = rng.vary(_modeA.speed, _modeA.speedVar);
            d.modeA.dirX[i] = std::cos(a) * s;
            d.modeA.dirY[i] = std::sin(a) * s;
            if (_modeA.rotationIsDir)
                d.rotation[i] = -radiansToDegrees(std::atan2(d.modeA.dirY[i], d.modeA.dirX[i]));
        }
    } else {
        for (int i = start; i < end; ++i) {
            const float ttl = d.timeToLive[i];
            const float inv = ttl > 0.f ? 1.f / ttl : 0.f;
            d.modeB.radius[i] = rng.vary(_modeB.startRadius, _modeB.startRadiusVar);
            d.modeB.angle[i] = degreesToRadians(rng.vary(_angle, _angleVar));
            d.modeB.degreesPerSecond[i] =
                degreesToRadians(rng.vary(_modeB.rotatePerSecond, _modeB.rotatePerSecondVar));
            if (_modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
                d.modeB.deltaRadius[i] = 0.f;
            } else {
                const float endRadius = rng.vary(_modeB.endRadius, _modeB.endRadiusVar);
                d.modeB.deltaRadius[i] = (endRadius - d.modeB.radius[i]) * inv;
            }
        }
    }
}

int ParticleSystem::emissionCountFor(int room) const {
    if (room <= 0 || _emissionRate == 0.f) return room < 0 ? room : 0;
    const float wanted = _emissionRate * _emitCounter;
    if (!(wanted < static_cast<float>(room))) return room;  // also for an endless rate
    return wanted > 0.f ? static_cast<int>(wanted) : 0;
}

int ParticleSystem::emissionCap() const {
    const double cap = static_cast<double>(_totalParticles) * s_totalParticleCountFactor;
    if (!(cap > 0.0)) return 0;
    if (cap >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(cap);
}

void ParticleSystem::emitStep(float dt) {
    if (!_isActive || _emissionRate == 0.f) return;
    const int cap = emissionCap();
    if (_particleCount < cap) {
        _emitCounter += dt;
        if (_emitCounter < 0.f) _emitCounter = 0.f;
    }
    const int n = emissionCountFor(cap - _particleCount);
    addParticles(n);
    if (n != 0 && std::isfinite(_emissionRate)) _emitCounter -= n / _emissionRate;

    _elapsed += dt;
    if (_elapsed < 0.f) _elapsed = 0.f;
    if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
}

void ParticleSystem::stopSystem() {
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.f;
}

void ParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0.f;
    for (int i = 0; i < _particleCount; ++i) _particleData.timeToLive[i] = 0.f;
}

// --- per-frame update --------------------------------------------------------------------------
void ParticleSystem::update(float dt) {
    if (EngineConfig::isParticleUpdateOptimize() && !_visible) return;
    emitStep(dt);
    if (!particleStep(dt)) return;
    updateParticleQuads();
    _transformSystemDirty = false;
    if (_visible && !_batchNode) postStep();
}

void ParticleSystem::updateWithNoTime() {
    update(0.f);
}

bool ParticleSystem::removeDeadParticles() {
    ParticleData& d = _particleData;
    int i = 0;
    while (i < _particleCount) {
        if (d.timeToLive[i] > 0.f) {
            ++i;
            continue;
        }
        while (_particleCount - 1 > i && d.timeToLive[_particleCount - 1] <= 0.f) --_particleCount;
        const int last = _particleCount - 1;
        // The moved particle keeps its atlas slot; the dead one's slot is cleared and goes last.
        const unsigned int freedSlot = d.atlasIndex[i];
        if (last > i) {
            moveParticle(i, last);
            d.atlasIndex[last] = freedSlot;
        }
        if (_batchNode) _batchNode->disableParticle(static_cast<unsigned int>(_atlasIndex) + freedSlot);
        --_particleCount;
        ++i;
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            unscheduleUpdate();
            if (_parent) {
                // Kept alive until the end of the frame: the scheduler is still running us.
                retain();
                autorelease();
                _parent->removeChild(this, true);
            }
            return false;
        }
    }
    return true;
}

bool ParticleSystem::particleStep(float dt) {
    ParticleData& d = _particleData;
    for (int i = 0; i < _particleCount; ++i) d.timeToLive[i] -= dt;
    if (!removeDeadParticles()) return false;

    const float flip = static_cast<float>(_yCoordFlipped);
    if (_emitterMode == Mode::GRAVITY) {
        for (int i = 0; i < _particleCount; ++i) {
            Vec2 radial(d.posx[i], d.posy[i]);
            const float len = radial.length();
            if (len > 2e-37f)
                radial /= len;
            else
                radial = Vec2::ZERO;
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 accel =
                radial * d.modeA.radialAccel[i] + tangential * d.modeA.tangentialAccel[i] + _modeA.gravity;
            d.modeA.dirX[i] += accel.x * dt;
            d.modeA.dirY[i] += accel.y * dt;
            d.posx[i] += d.modeA.dirX[i] * dt;
            d.posy[i] += d.modeA.dirY[i] * dt * flip;
        }
    } else {
        for (int i = 0; i < _particleCount; ++i) {
            d.modeB.angle[i] += d.modeB.degreesPerSecond[i] * dt;
            d.modeB.radius[i] += d.modeB.deltaRadius[i] * dt;
            d.posx[i] = -std::cos(d.modeB.angle[i]) * d.modeB.radius[i];
            d.posy[i] = -std::sin(d.modeB.angle[i]) * d.modeB.radius[i] * flip;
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
    return true;
}

void ParticleSystem::moveParticle(int to, int from) {
    _particleData.copyParticle(to, from);
}

void ParticleSystem::updateParticleQuads() {}

void ParticleSystem::postStep() {}

void ParticleSystem::setTotalParticleCountFactor(float factor) {
    s_totalParticleCountFactor = factor;
}

float ParticleSystem::getTotalParticleCountFactor() {
    return s_totalParticleCountFactor;
}

void ParticleSystem::setTotalParticles(int totalParticles) {
    if (totalParticles < 0) return;
    if (totalParticles > _allocatedParticles) {
        ParticleData grown;
        if (!grown.init(totalParticles)) return;
        std::swap(_particleData, grown);
        _allocatedParticles = totalParticles;
        if (_batchNode) {
            for (int i = 0; i < totalParticles; ++i)
                _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
        }
    }
    _totalParticles = totalParticles;
    if (!EngineConfig::isCCBParticleUseEmitrate() && _life > 0.f) _emissionRate = _totalParticles / _life;
    resetSystem();
}

// --- visibility and opacity --------------------------------------------------------------------
void ParticleSystem::setVisible(bool visible) {
    if (EngineConfig::getParticleVisibleReset() && visible != _visible) {
        if (visible)
            resetSystem();
        else
            stopSystem();
    }
    Node::setVisible(visible);
}

void ParticleSystem::setVisibleOnly(bool visible) {
    Node::setVisible(visible);
}

void ParticleSystem::updateDisplayedOpacity(uint8_t parentOpacity) {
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

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// --- look --------------------------------------------------------------------------------------
void ParticleSystem::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blendFunc == blendFunc) return;
    _blendFunc = blendFunc;
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc() {
    if (!_texture) return;
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

bool ParticleSystem::isBlendAdditive() const {
    return _blendFunc == BlendFunc::ADDITIVE;
}

void ParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        _blendFunc = BlendFunc::ADDITIVE;
    } else if (!_texture || _texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    } else {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    _batchNode = batchNode;
    if (batchNode) {
        for (int i = 0; i < _totalParticles && i < _particleData.maxCount; ++i)
            _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
    }
}

}  // namespace engine
