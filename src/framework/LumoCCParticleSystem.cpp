/*
 * Simulates a particle emitter whose settings come from a plist or from a plain particle count.
 * Particle state lives in parallel arrays where the first _particleCount slots are the live ones,
 * and an init method must size them before anything is emitted. Each update emits new particles,
 * ages all live ones, drops the dead and then moves the rest by gravity or by radius. It ends in
 * updateParticleQuads and postStep, which do nothing in this class. Between onEnter and onExit a
 * system is listed in a shared vector that holds a reference to it.
 */
#include "framework/LumoCCParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#include "engine/2d/SpriteFrame.h"
#include "engine/2d/SpriteFrameCache.h"
#include "engine/base/EngineConfig.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/particle/ParticleRandom.h"
#include "engine/particle/ParticleSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"

using engine::BlendFunc;
using engine::Color4F;
using engine::EngineConfig;
using engine::ParticleRandom;
using engine::Vec2;

namespace {

using engine::readPlistColor;
using engine::readPlistFloat;
using engine::readPlistInt;

// A float as an integer, saturated (NaN gives 0).
int toInt(float value) {
    // NaN is the only value that differs from itself. It has to be caught here, since converting
    // it to int is undefined.
    if (!(value == value)) return 0;
    // As a float this constant rounds up to 2147483648, so the test catches every value too large
    // for the cast below.
    if (value >= 2147483647.f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Every float array of the particle data.
std::array<std::vector<float>*, 26> floatArrays(LumoParticleData& d) {
    // init, release and copyParticle all work through this list. A new float array must be added
    // here and the count of 26 raised with it, or it is neither sized nor carried along when a
    // particle changes slot. atlasIndex holds integers and is therefore handled separately.
    return {&d.posx,          &d.posy,
            &d.startPosX,     &d.startPosY,
            &d.emitRotation,  &d.colorR,
            &d.colorG,        &d.colorB,
            &d.colorA,        &d.deltaColorR,
            &d.deltaColorG,   &d.deltaColorB,
            &d.deltaColorA,   &d.size,
            &d.deltaSize,     &d.rotation,
            &d.deltaRotation, &d.timeToLive,
            &d.dirX,          &d.dirY,
            &d.radialAccel,   &d.tangentialAccel,
            &d.angle,         &d.degreesPerSecond,
            &d.radius,        &d.deltaRadius};
}

}  // namespace

// --- LumoParticleData --------------------------------------------------------------------------
bool LumoParticleData::init(int32_t count) {
    // Releasing first lets init run again on used data. Every failure leaves the capacity at 0, so
    // a half-sized set of arrays is never taken for a usable one.
    release();
    if (count < 0) return false;
    if (!engine::sizeParticleArrays(floatArrays(*this), count) ||
        !engine::sizeParticleArray(atlasIndex, count)) {
        release();
        return false;
    }
    capacity = count;
    return true;
}

void LumoParticleData::release() {
    engine::releaseParticleArrays(floatArrays(*this));
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<int32_t>().swap(atlasIndex);
    capacity = 0;
}

// Overwrites slot `to` and leaves `from` as it was. Both must be below capacity, as nothing is
// checked here.
void LumoParticleData::copyParticle(int to, int from) {
    engine::copyParticleEntries(floatArrays(*this), to, from);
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

// The result is autoreleased, so a caller that wants to keep it must retain it or add it to a
// parent. On failure the object is deleted directly, and its destructor drops any texture already
// set.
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

// Zero is accepted and gives a system without slots, while a negative count fails. Running it
// again on a used system discards the live particles and resets mode, position type and blending.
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

// The texture directory comes from the path as given, not from the resolved one: "fx/fire.plist"
// gives "fx/", and a bare file name gives an empty string. _plistFile must be set before the
// dictionary is read, because the name of an inline texture is built from it.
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
    // This has to run first: it sets defaults for the mode and blending that the values read below
    // replace.
    if (!initWithTotalParticles(readPlistInt(dict, "maxParticles"))) return false;

    _configName = engine::readPlistString(dict, "configName");
    // A non-empty configName changes how some numbers are read: the blend source goes through a
    // float, and the radii and the rotation speed are read as integers.
    const bool named = !_configName.empty();
    _angle = readPlistFloat(dict, "angle");
    _angleVar = readPlistFloat(dict, "angleVariance");
    _duration = readPlistFloat(dict, "duration");
    _blendFunc.src = static_cast<unsigned int>(named ? toInt(readPlistFloat(dict, "blendFuncSource"))
                                                     : readPlistInt(dict, "blendFuncSource"));
    _blendFunc.dst = static_cast<unsigned int>(readPlistInt(dict, "blendFuncDestination"));
    _startColor = readPlistColor(dict, "startColor");
    _startColorVar = readPlistColor(dict, "startColorVariance");
    _endColor = readPlistColor(dict, "finishColor");
    _endColorVar = readPlistColor(dict, "finishColorVariance");
    _startSize = readPlistFloat(dict, "startParticleSize");
    _startSizeVar = readPlistFloat(dict, "startParticleSizeVariance");
    _endSize = readPlistFloat(dict, "finishParticleSize");
    _endSizeVar = readPlistFloat(dict, "finishParticleSizeVariance");
    setPosition(readPlistFloat(dict, "sourcePositionx"), readPlistFloat(dict, "sourcePositiony"));
    _posVar = Vec2(readPlistFloat(dict, "sourcePositionVariancex"),
                   readPlistFloat(dict, "sourcePositionVariancey"));
    _startSpin = readPlistFloat(dict, "rotationStart");
    _startSpinVar = readPlistFloat(dict, "rotationStartVariance");
    _endSpin = readPlistFloat(dict, "rotationEnd");
    _endSpinVar = readPlistFloat(dict, "rotationEndVariance");

    // Only the settings of the chosen mode are read, and the other mode's fields keep their
    // values. An unknown emitter type fails the whole init, so create returns null.
    _emitterMode = readPlistInt(dict, "emitterType");
    if (_emitterMode == MODE_GRAVITY) {
        _gravity = Vec2(readPlistFloat(dict, "gravityx"), readPlistFloat(dict, "gravityy"));
        _speed = readPlistFloat(dict, "speed");
        _speedVar = readPlistFloat(dict, "speedVariance");
        _radialAccel = readPlistFloat(dict, "radialAcceleration");
        _radialAccelVar = readPlistFloat(dict, "radialAccelVariance");
        _tangentialAccel = readPlistFloat(dict, "tangentialAcceleration");
        _tangentialAccelVar = readPlistFloat(dict, "tangentialAccelVariance");
        _rotationIsDir = engine::readPlistBool(dict, "rotationIsDir");
    } else if (_emitterMode == MODE_RADIUS) {
        _startRadius =
            named ? static_cast<float>(readPlistInt(dict, "maxRadius")) : readPlistFloat(dict, "maxRadius");
        _startRadiusVar = readPlistFloat(dict, "maxRadiusVariance");
        _endRadius =
            named ? static_cast<float>(readPlistInt(dict, "minRadius")) : readPlistFloat(dict, "minRadius");
        _endRadiusVar = readPlistFloat(dict, "minRadiusVariance");
        _rotatePerSecond = named ? static_cast<float>(readPlistInt(dict, "rotatePerSecond"))
                                 : readPlistFloat(dict, "rotatePerSecond");
        _rotatePerSecondVar = readPlistFloat(dict, "rotatePerSecondVariance");
    } else {
        return false;
    }

    // The rate is chosen to emit the full particle count once per average life: 100 particles that
    // live 2 seconds give 50 per second.
    _life = readPlistFloat(dict, "particleLifespan");
    _lifeVar = readPlistFloat(dict, "particleLifespanVariance");
    // A life of 0 or less would give an endless rate: such a list emits nothing.
    _emissionRate = _life > 0.f ? _totalParticles / _life : 0.f;

    // With a batch node set, the system loads no texture of its own and leaves _yCoordFlipped
    // alone.
    if (!_batchNode) {
        // Must be cleared before setTexture, which passes it on to the blend adjustment together
        // with the blend function read above.
        _opacityModifyRGB = false;
        const std::string textureName =
            engine::resolveParticleTextureName(engine::readPlistString(dict, "textureFileName"), dirname);

        bool textured = false;
        if (!textureName.empty()) {
            // A cached sprite frame takes precedence over a texture file of the same name.
            engine::SpriteFrame* frame =
                engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(textureName);
            engine::Texture2D* texture = engine::addParticleTextureQuietly(textureName);
            if (frame) {
                setTextureWithRect(frame->getTexture(), frame->getRect(), frame->isRotated(),
                                   frame->getOffset(), frame->getOriginalSize());
                textured = true;
            } else if (texture) {
                setTexture(texture);
                textured = true;
            }
        }
        // Embedded image data is used only when neither lookup gave a texture. If it can't be
        // turned into one, init fails, but a plist with no texture at all still succeeds.
        if (!textured && dict.count("textureImageData")) {
            engine::Texture2D* texture = engine::createInlineParticleTexture(
                engine::readPlistString(dict, "textureImageData"), _plistFile + textureName);
            if (!texture) return false;
            setTexture(texture);
            // setTexture has taken its own reference, so the one from creation is dropped here.
            texture->release();
        }
        _yCoordFlipped = dict.count("yCoordFlipped") ? readPlistInt(dict, "yCoordFlipped") : 1;
    }
    return true;
}

std::string LumoCCParticleSystem::getDescription() const {
    // Two integers of up to 11 characters bring the text to 73 characters at most, so the buffer
    // holds it with its terminator.
    char buf[96];
    std::snprintf(buf, sizeof buf, "<LumoCCParticleSystem | Tag = %d, Total Particles = %d>", _tag,
                  _totalParticles);
    return buf;
}

// --- emission ----------------------------------------------------------------------------------
void LumoCCParticleSystem::addParticles(int count) {
    if (_paused) return;
    // One generator per call serves all the loops below, so changing their order changes the
    // particles that a given seed produces.
    ParticleRandom rng(static_cast<uint32_t>(std::rand()));
    // A negative count drops particles from the end of the live range, stopping at zero: 30 live
    // particles and -50 leave none.
    if (count < 0) {
        _particleCount = std::max(0, _particleCount + count);
        return;
    }
    // Limits the request to the free slots: with capacity 100 and 95 alive, asking for 10 adds 5.
    // Without this the loops would write past the arrays.
    count = std::min(count, _particleData.capacity - _particleCount);
    if (count <= 0) return;
    const int start = _particleCount;
    const int end = start + count;
    _particleCount = end;
    LumoParticleData& d = _particleData;

    // Lives are drawn first because the size, spin and radius changes below are divided by them. A
    // life clamped to 0 gets a change of 0 instead of a division by zero.
    for (int i = start; i < end; ++i) d.timeToLive[i] = std::max(0.f, rng.vary(_life, _lifeVar));
    for (int i = start; i < end; ++i) {
        d.posx[i] = _posVar.x * rng.next();
        d.posy[i] = _posVar.y * rng.next();
    }
    for (int i = start; i < end; ++i)
        engine::emitParticleColor(d, i, rng, _startColor, _startColorVar, _endColor, _endColorVar);
    for (int i = start; i < end; ++i) {
        const float life = d.timeToLive[i];
        d.size[i] = std::max(0.f, rng.vary(_startSize, _startSizeVar));
        if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
            d.deltaSize[i] = 0.f;
        } else {
            const float endSize = std::max(0.f, rng.vary(_endSize, _endSizeVar));
            // The change per second that reaches the end size just as the life runs out: from 10
            // to 30 over 2 seconds gives 10 per second.
            d.deltaSize[i] = life > 0.f ? (endSize - d.size[i]) / life : 0.f;
        }
    }
    for (int i = start; i < end; ++i) {
        const float life = d.timeToLive[i];
        d.rotation[i] = rng.vary(_startSpin, _startSpinVar);
        const float endSpin = rng.vary(_endSpin, _endSpinVar);
        d.deltaRotation[i] = life > 0.f ? (endSpin - d.rotation[i]) / life : 0.f;
    }

    // The emitter's place at the moment of emission is stored apart from the particle's own
    // offset. The free type takes it in world space, the relative type in the parent's space, and
    // any other type stores zeros.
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
            const Vec2 v = engine::drawParticleVelocity(rng, _angle, _angleVar, _speed, _speedVar);
            d.dirX[i] = v.x;
            d.dirY[i] = v.y;
            // Replaces the start rotation drawn above, but deltaRotation stays, so the particle
            // still spins from its flight direction.
            if (_rotationIsDir) d.rotation[i] = engine::particleRotationAlong(v);
        }
    } else {
        for (int i = start; i < end; ++i) {
            const float life = d.timeToLive[i];
            d.radius[i] = rng.vary(_startRadius, _startRadiusVar);
            // The factor is pi / 180: angles are kept in radians for the sine and cosine in
            // update. Despite its name, degreesPerSecond holds radians per second as well.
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

// Ends emission only: live particles keep ageing and moving in update until they die. Clearing the
// counter keeps saved-up time from causing a burst after a restart.
void LumoCCParticleSystem::stopSystem() {
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.f;
}

void LumoCCParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0.f;
    // The lives are zeroed but the count is kept, so that the next update takes these particles
    // through removeDeadParticles, where a batch node is told to disable their quads. Setting the
    // count to 0 would skip that.
    for (int i = 0; i < _particleCount; ++i) _particleData.timeToLive[i] = 0.f;
}

// Passing false doesn't undo an earlier true. The emission rate must already be known, so call
// this after the plist has been read; stopSystem clears the effect.
void LumoCCParticleSystem::setEmitFirstFrameEnabled(bool enabled) {
    if (enabled) _emitCounter = _emissionRate;
}

// One factor applies to all systems and is read on each emitting update, so a change reaches
// running emitters without a new init.
void LumoCCParticleSystem::setTotalParticleCountFactor(float factor) {
    s_totalParticleCountFactor = factor;
}

float LumoCCParticleSystem::getTotalParticleCountFactor() {
    return s_totalParticleCountFactor;
}

// This is the live list, which onEnter and onExit change. Loop over a copy if the loop may add
// systems to the scene or remove them.
const std::vector<LumoCCParticleSystem*>& LumoCCParticleSystem::getAllLumoCCParticleSystems() {
    return s_allSystems;
}

int LumoCCParticleSystem::emissionCap() const {
    return engine::particleEmissionCap(_totalParticles, s_totalParticleCountFactor);
}

// --- per-frame update --------------------------------------------------------------------------
void LumoCCParticleSystem::update(float dt) {
    // With this setting on, a hidden system freezes: it neither emits nor ages, and carries on
    // from the same state when shown again.
    if (EngineConfig::isParticleUpdateOptimize() && !_visible) return;

    if (_isActive && _emissionRate != 0.f) {
        const int cap = emissionCap();
        // Time is saved up only while there is room. Otherwise a full system would collect it and
        // emit a burst as soon as particles died.
        if (_particleCount < cap) {
            _emitCounter += dt;
            if (_emitCounter < 0.f) _emitCounter = 0.f;
        }
        const int n = engine::particleEmissionCount(_emissionRate, _emitCounter, cap - _particleCount);
        addParticles(n);
        // Takes off just the time the new particles account for and carries the rest over: at 50
        // per second, 2 particles use 0.04 s, so a counter of 0.05 keeps 0.01.
        if (n != 0 && std::isfinite(_emissionRate)) _emitCounter -= n / _emissionRate;
        _elapsed += dt;
        if (_elapsed < 0.f) _elapsed = 0.f;
        if (_duration != DURATION_INFINITY && _duration < _elapsed) stopSystem();
    }

    LumoParticleData& d = _particleData;
    for (int i = 0; i < _particleCount; ++i) d.timeToLive[i] -= dt;
    // On false the system has been detached and may no longer exist, so no member may be touched
    // after this.
    if (!removeDeadParticles()) return;

    const float flip = static_cast<float>(_yCoordFlipped);
    if (_emitterMode == MODE_GRAVITY) {
        for (int i = 0; i < _particleCount; ++i) {
            Vec2 radial(d.posx[i], d.posy[i]);
            const float length = radial.length();
            // A particle practically at the centre has no outward direction. Using zero avoids
            // dividing by almost nothing and leaves gravity as its only acceleration.
            if (length < 2e-37f)
                radial = Vec2::ZERO;
            else
                radial /= length;
            // The outward direction turned by 90 degrees: (1, 0) becomes (0, 1).
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 accel = radial * d.radialAccel[i] + tangential * d.tangentialAccel[i] + _gravity;
            // Velocity is updated before position, so the step already uses the new speed. The
            // flip factor scales both axes here, but only y in radius mode.
            d.dirX[i] += accel.x * dt;
            d.dirY[i] += accel.y * dt;
            d.posx[i] += d.dirX[i] * dt * flip;
            d.posy[i] += d.dirY[i] * dt * flip;
        }
    } else {
        for (int i = 0; i < _particleCount; ++i) {
            d.angle[i] += d.degreesPerSecond[i] * dt;
            d.radius[i] += d.deltaRadius[i] * dt;
            // The position is computed afresh from angle and radius, replacing the random offset
            // given at emission. Angle 0 with radius 10 lies at (-10, 0).
            d.posx[i] = -std::cos(d.angle[i]) * d.radius[i];
            d.posy[i] = -std::sin(d.angle[i]) * d.radius[i] * flip;
        }
    }
    engine::stepParticleLooks(d, _particleCount, dt);

    updateParticleQuads();
    if (_visible && !_batchNode) postStep();
}

// The first callback moves a surviving particle into another slot, the second switches off the
// batch quad of a slot. Quads are numbered from this system's _atlasIndex, so with a start of 200
// slot 5 is quad 205.
bool LumoCCParticleSystem::removeDeadParticles() {
    const bool kept = engine::removeDeadParticleSlots(
        _particleData, _particleCount, _isAutoRemoveOnFinish,
        [this](int to, int from) { _particleData.copyParticle(to, from); },
        [this](int32_t slot) {
            if (_batchNode) _batchNode->disableParticle(static_cast<unsigned int>(_atlasIndex + slot));
        });
    // Detaching may drop the last reference to this object, so only the local result is read
    // afterwards.
    if (!kept) engine::detachFinishedParticleSystem(this, _parent);
    return kept;
}

// Ages and moves nothing, but it is still a full update: particles already due can be emitted, and
// the quads are refreshed.
void LumoCCParticleSystem::updateWithNoTime() {
    update(0.f);
}

void LumoCCParticleSystem::updateParticleQuads() {}

void LumoCCParticleSystem::postStep() {}

// --- scene membership --------------------------------------------------------------------------
void LumoCCParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdateWithPriority(1);
    // Keeps the system alive while it is in the shared list. onExit gives this reference back.
    retain();
    s_allSystems.push_back(this);
}

void LumoCCParticleSystem::onExit() {
    // The callback runs first, while the system is still scheduled and listed. Systems that
    // weren't loaded from a file have no name to report and skip it.
    if (_onExit && !_fileName.empty()) _onExit(_fileName, this);
    unscheduleUpdate();
    Node::onExit();
    auto it = std::find(s_allSystems.begin(), s_allSystems.end(), this);
    // The reference is released only if the system was listed, so an exit without a matching enter
    // doesn't drop one it never took.
    if (it != s_allSystems.end()) {
        s_allSystems.erase(it);
        release();  // last use of this object
    }
}

// --- visibility and opacity --------------------------------------------------------------------
void LumoCCParticleSystem::setVisible(bool visible) {
    // The comparison needs the old _visible, so it must come before the base call. Setting the
    // same value again neither restarts nor stops the emitter; setVisibleOnly avoids this reset
    // altogether.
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
    // Works on the emitter's colors, not on the particle arrays, so a fade shows on particles
    // emitted from then on while live ones keep the colors they were given.
    engine::fadeParticleEmitter(_displayedOpacity, {_startColor, _startColorVar, _endColor, _endColorVar},
                                _blendFunc,
                                {_savedStartColor, _savedStartColorVar, _savedEndColor, _savedEndColorVar},
                                _savedBlendFunc, _opacitySaved);
}

// --- texture, blending, batching ---------------------------------------------------------------
void LumoCCParticleSystem::setTexture(engine::Texture2D* texture) {
    if (_texture == texture) return;
    // Retaining the new texture before releasing the old one keeps it alive even if the old one
    // held the last other reference to it. Null just clears the texture.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    updateBlendFunc();
}

void LumoCCParticleSystem::setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect,
                                              bool rotated, const Vec2& offset,
                                              const engine::Size& untrimmedSize) {
    (void)rect, (void)rotated, (void)offset, (void)untrimmedSize;
    // The frame's region, rotation and offset are ignored in this class, so only its whole texture
    // is taken over.
    setTexture(texture);
}

void LumoCCParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blendFunc == blendFunc) return;
    _blendFunc = blendFunc;
    // The adjustment to the texture runs on the new value too, so the blend function in effect may
    // differ from the one passed in.
    updateBlendFunc();
}

void LumoCCParticleSystem::updateBlendFunc() {
    engine::adaptParticleBlendToTexture(_texture, _blendFunc, _opacityModifyRGB);
}

bool LumoCCParticleSystem::isBlendAdditive() const {
    return _blendFunc == BlendFunc::ADDITIVE;
}

void LumoCCParticleSystem::setBlendAdditive(bool value) {
    _blendFunc = engine::particleBlendFunc(value, _texture);
}

void LumoCCParticleSystem::setBatchNode(engine::ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    // The batch node is stored without being retained, so it must outlive this link or be cleared
    // with null first.
    _batchNode = batchNode;
    if (batchNode) {
        // Gives each slot the quad of the same number. The loop is bounded by the capacity as
        // well, because _totalParticles may not match the arrays if they were never sized.
        for (int i = 0; i < _totalParticles && i < _particleData.capacity; ++i)
            _particleData.atlasIndex[i] = i;
    }
}
