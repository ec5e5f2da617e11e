/*
 * Simulates a particle emitter on the CPU, keeping each particle's fields in parallel arrays whose
 * live entries are packed at the front. An init method sizes the arrays and a property list can
 * fill in the emitter settings. Each update() then first emits, as far as the time saved in the
 * emission counter and the cap allow, and next ages, removes and moves the particles before the
 * drawing hooks run. Slot numbers are not stable, because a removal moves another particle into
 * the gap. The live count, the array capacity and the configured total are separate numbers and
 * must be kept consistent by every method that touches the arrays.
 */
#include "engine/particle/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "engine/base/EngineConfig.h"
#include "engine/particle/ParticleBatchNode.h"
#include "engine/particle/ParticleRandom.h"
#include "engine/particle/ParticleSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {

// Every float array of the particle data.
std::array<std::vector<float>*, 25> floatArrays(ParticleData& d) {
    // Sizing, releasing and copying all go through this list, so a new float field has to be added
    // here and counted in the array size, or it stays empty and is not moved with its particle.
    // atlasIndex holds unsigned integers and is therefore handled separately by each caller.
    return {&d.posx,
            &d.posy,
            &d.startPosX,
            &d.startPosY,
            &d.colorR,
            &d.colorG,
            &d.colorB,
            &d.colorA,
            &d.deltaColorR,
            &d.deltaColorG,
            &d.deltaColorB,
            &d.deltaColorA,
            &d.size,
            &d.deltaSize,
            &d.rotation,
            &d.deltaRotation,
            &d.timeToLive,
            &d.modeA.dirX,
            &d.modeA.dirY,
            &d.modeA.radialAccel,
            &d.modeA.tangentialAccel,
            &d.modeB.angle,
            &d.modeB.degreesPerSecond,
            &d.modeB.radius,
            &d.modeB.deltaRadius};
}

}  // namespace

// --- ParticleData ------------------------------------------------------------------------------
bool ParticleData::init(int count) {
    // Old contents are dropped first, so calling this again starts from zeroed arrays. maxCount is
    // set last, which means a negative count or a failed allocation leaves a capacity of 0 and
    // addParticles() then adds nothing.
    release();
    if (count < 0) return false;
    if (!sizeParticleArrays(floatArrays(*this), count) || !sizeParticleArray(atlasIndex, count)) {
        release();
        return false;
    }
    maxCount = count;
    return true;
}

void ParticleData::release() {
    releaseParticleArrays(floatArrays(*this));
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<unsigned int>().swap(atlasIndex);
    maxCount = 0;
}

void ParticleData::copyParticle(int to, int from) {
    // There is no bounds check: both slots must be below maxCount.
    copyParticleEntries(floatArrays(*this), to, from);
    atlasIndex[to] = atlasIndex[from];
}

// --- ParticleSystem ----------------------------------------------------------------------------
float ParticleSystem::s_totalParticleCountFactor = 1.0f;

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem() {
    // The texture is released because setTexture() retained it. The batch node is left alone, as
    // this class holds no reference to it.
    _particleData.release();
    if (_texture) _texture->release();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new (std::nothrow) ParticleSystem();
    // A failed init deletes the object directly, since it has not yet been handed to the
    // autorelease pool. Deleting a null pointer after a failed allocation does nothing.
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
    // The folder comes from the path as the caller gave it, not from the resolved full path:
    // "fx/fire.plist" gives "fx/", and "fire.plist" gives an empty folder.
    const size_t slash = plistFile.rfind('/');
    if (slash != std::string::npos) dirname = plistFile.substr(0, slash + 1);
    return initWithDictionary(dict, dirname);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dictionary) {
    return initWithDictionary(dictionary, "");
}

bool ParticleSystem::initWithDictionary(const ValueMap& dict, const std::string& dirname) {
    const int maxParticles = readPlistInt(dict, "maxParticles");
    // This has to run before the settings are read: it puts the blend function and emitter mode
    // back to defaults and would overwrite values loaded earlier.
    if (!initWithTotalParticles(maxParticles)) return false;

    _configName = readPlistString(dict, "configName");
    _angle = readPlistFloat(dict, "angle");
    _angleVar = readPlistFloat(dict, "angleVariance");
    _duration = readPlistFloat(dict, "duration");
    // Stored directly rather than through setBlendFunc(), so no adaptation to a texture happens
    // here; setTexture() below does that once the texture is known.
    _blendFunc.src = static_cast<unsigned int>(readPlistInt(dict, "blendFuncSource"));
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
    _posVar.x = readPlistFloat(dict, "sourcePositionVariancex");
    _posVar.y = readPlistFloat(dict, "sourcePositionVariancey");
    _startSpin = readPlistFloat(dict, "rotationStart");
    _startSpinVar = readPlistFloat(dict, "rotationStartVariance");
    _endSpin = readPlistFloat(dict, "rotationEnd");
    _endSpinVar = readPlistFloat(dict, "rotationEndVariance");

    // Only the settings of the chosen mode are read; the other mode's fields keep their previous
    // values. Any type other than 0 or 1 fails the load, with the fields above already changed.
    const int emitterType = readPlistInt(dict, "emitterType");
    if (emitterType == 0) {
        _emitterMode = Mode::GRAVITY;
        _modeA.gravity.x = readPlistFloat(dict, "gravityx");
        _modeA.gravity.y = readPlistFloat(dict, "gravityy");
        _modeA.speed = readPlistFloat(dict, "speed");
        _modeA.speedVar = readPlistFloat(dict, "speedVariance");
        _modeA.radialAccel = readPlistFloat(dict, "radialAcceleration");
        _modeA.radialAccelVar = readPlistFloat(dict, "radialAccelVariance");
        _modeA.tangentialAccel = readPlistFloat(dict, "tangentialAcceleration");
        _modeA.tangentialAccelVar = readPlistFloat(dict, "tangentialAccelVariance");
        _modeA.rotationIsDir = readPlistBool(dict, "rotationIsDir");
    } else if (emitterType == 1) {
        _emitterMode = Mode::RADIUS;
        _modeB.startRadius = readPlistFloat(dict, "maxRadius");
        _modeB.startRadiusVar = readPlistFloat(dict, "maxRadiusVariance");
        _modeB.endRadius = readPlistFloat(dict, "minRadius");
        _modeB.endRadiusVar = readPlistFloat(dict, "minRadiusVariance");
        _modeB.rotatePerSecond = readPlistFloat(dict, "rotatePerSecond");
        _modeB.rotatePerSecondVar = readPlistFloat(dict, "rotatePerSecondVariance");
    } else {
        return false;
    }

    _life = readPlistFloat(dict, "particleLifespan");
    _lifeVar = readPlistFloat(dict, "particleLifespanVariance");
    // The rate that keeps the system just full: 100 particles living 2 seconds give 50 per second.
    // A life of 0 gives rate 0, with which emitStep() does nothing.
    _emissionRate = _life > 0.f ? _totalParticles / _life : 0.f;

    // A system already in a batch skips this block, so its texture, blend adaptation and vertical
    // flip stay as they were.
    if (!_batchNode) {
        _opacityModifyRGB = false;

        const std::string textureName =
            resolveParticleTextureName(readPlistString(dict, "textureFileName"), dirname);
        // The named texture has priority and the image data embedded in the list is the fallback.
        // With neither, loading still succeeds and the system has no texture; only embedded data
        // that cannot be turned into a texture is an error.
        Texture2D* texture = textureName.empty() ? nullptr : addParticleTextureQuietly(textureName);
        if (texture) {
            setTexture(texture);
        } else if (dict.count("textureImageData")) {
            texture = createInlineParticleTexture(readPlistString(dict, "textureImageData"),
                                                  _plistFile + textureName);
            if (!texture) return false;
            setTexture(texture);
            // setTexture() took its own reference, so the one held since creation is given up
            // here; without this the texture would leak.
            texture->release();
        }

        _yCoordFlipped = dict.count("yCoordFlipped") ? readPlistInt(dict, "yCoordFlipped") : 1;
    }
    return true;
}

bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (numberOfParticles < 0) return false;
    _totalParticles = numberOfParticles;
    // Replaces the arrays, so particles from an earlier init are gone and the live count goes back
    // to 0 below.
    if (!_particleData.init(numberOfParticles)) return false;
    _allocatedParticles = numberOfParticles;
    _particleCount = 0;
    if (_batchNode) {
        // Slot i draws into entry i of the system's range in the batch; the freshly sized array
        // holds only zeros, which would make all particles share one entry.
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
    // A pause blocks negative counts too, so nothing is dropped while paused.
    if (_paused) return;
    if (count < 0) {
        // Drops the highest slots without moving anything: with 10 live particles, -3 leaves 7 and
        // -20 leaves 0.
        _particleCount = std::max(0, _particleCount + count);
        return;
    }
    // With room for 100 and 95 live, a request for 10 becomes 5. The limit here is the array
    // capacity; the configured total is applied by emitStep() through its cap.
    count = std::min(count, _particleData.maxCount - _particleCount);
    if (count <= 0) return;

    // One generator serves the whole call and is passed by reference to the helpers, so reordering
    // the loops below changes which random values each field receives.
    ParticleRandom rng(static_cast<uint32_t>(std::rand()));
    const int start = _particleCount;
    const int end = start + count;
    _particleCount = end;
    ParticleData& d = _particleData;

    // Lifetimes come first because the per-second changes below are divided by them. A large
    // variance can draw a negative life, which is raised to 0.
    for (int i = start; i < end; ++i) d.timeToLive[i] = std::max(0.f, rng.vary(_life, _lifeVar));
    for (int i = start; i < end; ++i) d.posx[i] = rng.vary(_sourcePosition.x, _posVar.x);
    for (int i = start; i < end; ++i) d.posy[i] = rng.vary(_sourcePosition.y, _posVar.y);

    for (int i = start; i < end; ++i)
        emitParticleColor(d, i, rng, _startColor, _startColorVar, _endColor, _endColorVar);

    for (int i = start; i < end; ++i) {
        const float ttl = d.timeToLive[i];
        // A particle with no lifetime gets an inverse of 0, so its changes become 0 instead of
        // infinite or NaN.
        const float inv = ttl > 0.f ? 1.f / ttl : 0.f;
        d.size[i] = std::max(0.f, rng.vary(_startSize, _startSizeVar));
        if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
            d.deltaSize[i] = 0.f;
        } else {
            const float endSize = std::max(0.f, rng.vary(_endSize, _endSizeVar));
            // The change is spread evenly over the life: from size 10 to 30 in 2 seconds is +10
            // per second.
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

    emitStartPositions(start, end);

    if (_emitterMode == Mode::GRAVITY) {
        emitAccelerations(rng, start, end);
        for (int i = start; i < end; ++i) {
            const Vec2 v = drawParticleVelocity(rng, _angle, _angleVar, _modeA.speed, _modeA.speedVar);
            d.modeA.dirX[i] = v.x;
            d.modeA.dirY[i] = v.y;
            // Replaces the start spin drawn above, while deltaRotation keeps the value computed
            // from that spin.
            if (_modeA.rotationIsDir) d.rotation[i] = particleRotationAlong(v);
        }
    } else {
        for (int i = start; i < end; ++i) {
            const float ttl = d.timeToLive[i];
            const float inv = ttl > 0.f ? 1.f / ttl : 0.f;
            d.modeB.radius[i] = rng.vary(_modeB.startRadius, _modeB.startRadiusVar);
            d.modeB.angle[i] = degreesToRadians(rng.vary(_angle, _angleVar));
            // Despite the field's name the value is stored in radians per second, as
            // particleStep() adds it straight to an angle in radians.
            d.modeB.degreesPerSecond[i] =
                degreesToRadians(rng.vary(_modeB.rotatePerSecond, _modeB.rotatePerSecondVar));
            if (_modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
                d.modeB.deltaRadius[i] = 0.f;
            } else {
                // Unlike sizes, radii are not clamped, so a wide variance can yield a negative
                // one, which lands on the opposite side of the centre.
                const float endRadius = rng.vary(_modeB.endRadius, _modeB.endRadiusVar);
                d.modeB.deltaRadius[i] = (endRadius - d.modeB.radius[i]) * inv;
            }
        }
    }
}

void ParticleSystem::emitStartPositions(int start, int end) {
    // Worked out once, so all particles of one call share the same origin.
    const Vec2 origin = currentEmissionPoint();
    for (int i = start; i < end; ++i) {
        _particleData.startPosX[i] = origin.x;
        _particleData.startPosY[i] = origin.y;
    }
}

void ParticleSystem::emitAccelerations(ParticleRandom& rng, int start, int end) {
    ParticleData& d = _particleData;
    for (int i = start; i < end; ++i)
        d.modeA.radialAccel[i] = rng.vary(_modeA.radialAccel, _modeA.radialAccelVar);
    for (int i = start; i < end; ++i)
        d.modeA.tangentialAccel[i] = rng.vary(_modeA.tangentialAccel, _modeA.tangentialAccelVar);
}

int ParticleSystem::emissionCountFor(int room) const {
    // A zero rate emits nothing and must not reach the division by the rate elsewhere, but a
    // negative room is still passed on so that particles above the cap can be dropped.
    if (_emissionRate == 0.f) return room < 0 ? room : 0;
    return particleEmissionCount(_emissionRate, _emitCounter, room);
}

int ParticleSystem::emissionCap() const {
    return particleEmissionCap(_totalParticles, s_totalParticleCountFactor);
}

void ParticleSystem::emitStep(float dt) {
    // Returning here also leaves the elapsed time alone, so a system with rate 0 does not run out
    // its duration.
    if (!_isActive || _emissionRate == 0.f) return;
    const int cap = emissionCap();
    // Time is saved up only while there is room. Otherwise a full system would gather a backlog
    // and release it in a burst once particles die. emitUpTo() is still called when full, because
    // it advances the elapsed time and drops particles if the cap has shrunk.
    if (_particleCount < cap) {
        _emitCounter += dt;
        if (_emitCounter < 0.f) _emitCounter = 0.f;
    }
    emitUpTo(cap, dt);
}

void ParticleSystem::emitUpTo(int cap, float dt) {
    const int n = emissionCountFor(cap - _particleCount);
    addParticles(n);
    // Each particle costs 1 / rate seconds: at 50 per second, 3 particles take 0.06 off, and the
    // remainder carries over to the next step. The charge uses n even when a pause kept
    // addParticles() from emitting. A rate that is not finite is skipped, since NaN would spread
    // into the counter.
    if (n != 0 && std::isfinite(_emissionRate)) _emitCounter -= n / _emissionRate;

    _elapsed += dt;
    if (_elapsed < 0.f) _elapsed = 0.f;
    // The comparison is strict and comes after emission, so the step that passes the duration
    // still emits its particles.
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
    // The live count is kept and the lifetimes are zeroed, so the next particle step frees the
    // slots through removeDeadParticles(), which also disables their entries in a batch.
    for (int i = 0; i < _particleCount; ++i) _particleData.timeToLive[i] = 0.f;
}

// --- per-frame update --------------------------------------------------------------------------
void ParticleSystem::update(float dt) {
    // This freezes a hidden system entirely: emission, elapsed time and particle ages all stand
    // still until it is shown.
    if (EngineConfig::isParticleUpdateOptimize() && !_visible) return;
    // Emission comes first, so new particles are aged and moved by the same dt in this frame.
    emitStep(dt);
    // After a false result the system has been detached from its parent and may already be
    // destroyed, so no member may be touched.
    if (!particleStep(dt)) return;
    updateParticleQuads();
    _transformSystemDirty = false;
    if (_visible && !_batchNode) postStep();
}

void ParticleSystem::updateWithNoTime() {
    // With no time added, expired particles are still removed and the quads rebuilt; time left in
    // the emission counter may still produce particles.
    update(0.f);
}

bool ParticleSystem::removeDeadParticles() {
    const bool kept = removeDeadParticleSlots(
        _particleData, _particleCount, _isAutoRemoveOnFinish,
        [this](int to, int from) { moveParticle(to, from); },
        [this](unsigned int slot) {
            // Slots are local to the system while the batch counts across all its systems: a
            // system starting at 200 disables entry 205 for slot 5.
            if (_batchNode) _batchNode->disableParticle(static_cast<unsigned int>(_atlasIndex) + slot);
        });
    // Detaching may drop the last reference to this object, so it comes last and the result is
    // returned from a local variable.
    if (!kept) detachFinishedParticleSystem(this, _parent);
    return kept;
}

bool ParticleSystem::particleStep(float dt) {
    ParticleData& d = _particleData;
    // Ageing and removal come before motion, so the loops below run over surviving particles only
    // and use the reduced count.
    for (int i = 0; i < _particleCount; ++i) d.timeToLive[i] -= dt;
    if (!removeDeadParticles()) return false;

    const float flip = static_cast<float>(_yCoordFlipped);
    if (_emitterMode == Mode::GRAVITY) {
        for (int i = 0; i < _particleCount; ++i) {
            Vec2 radial(d.posx[i], d.posy[i]);
            const float len = radial.length();
            // A particle practically at the emission point has no outward direction; leaving both
            // directions at zero avoids a division by zero, and only gravity then accelerates it.
            if (len > 2e-37f)
                radial /= len;
            else
                radial = Vec2::ZERO;
            // The outward direction turned a quarter circle counter-clockwise: (1, 0) becomes (0,
            // 1).
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 accel =
                radial * d.modeA.radialAccel[i] + tangential * d.modeA.tangentialAccel[i] + _modeA.gravity;
            // Velocity is updated before position, and the position uses the new velocity. From
            // rest, with gravity y = -100 and dt = 0.1, velocity becomes -10 and the particle
            // moves by -1. The flip is applied to the movement, not to the stored velocity.
            d.modeA.dirX[i] += accel.x * dt;
            d.modeA.dirY[i] += accel.y * dt;
            d.posx[i] += d.modeA.dirX[i] * dt;
            d.posy[i] += d.modeA.dirY[i] * dt * flip;
        }
    } else {
        for (int i = 0; i < _particleCount; ++i) {
            d.modeB.angle[i] += d.modeB.degreesPerSecond[i] * dt;
            d.modeB.radius[i] += d.modeB.deltaRadius[i] * dt;
            // The position is recomputed from angle and radius each step, replacing the offset
            // that addParticles() drew from the source position and its variance. The minus signs
            // put the particle opposite its angle: angle 0 with radius 10 gives (-10, 0).
            d.posx[i] = -std::cos(d.modeB.angle[i]) * d.modeB.radius[i];
            d.posy[i] = -std::sin(d.modeB.angle[i]) * d.modeB.radius[i] * flip;
        }
    }

    stepParticleLooks(d, _particleCount, dt);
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
        // The larger arrays are built separately, so if memory is short the method returns with
        // the old arrays and total intact. After the swap the old arrays are freed with the local
        // object, and their particle values are not carried over.
        ParticleData grown;
        if (!grown.init(totalParticles)) return;
        std::swap(_particleData, grown);
        _allocatedParticles = totalParticles;
        if (_batchNode) {
            // The new arrays start with zero indices, so a batched system must be numbered again.
            for (int i = 0; i < totalParticles; ++i)
                _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
        }
    }
    // A smaller total keeps the larger arrays, so raising it again within that capacity needs no
    // allocation.
    _totalParticles = totalParticles;
    // A total of 300 with a life of 3 seconds gives 100 per second; without a positive life the
    // old rate stays.
    if (!EngineConfig::isCCBParticleUseEmitrate() && _life > 0.f) _emissionRate = _totalParticles / _life;
    resetSystem();
}

// --- visibility and opacity --------------------------------------------------------------------
void ParticleSystem::setVisible(bool visible) {
    // The test needs the old _visible, so it runs before the node's setter. Setting the same
    // visibility again neither stops nor restarts the emitter.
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
    // The node has to go first, because it brings up to date the _displayedOpacity used below.
    Node::updateDisplayedOpacity(parentOpacity);
    if (!EngineConfig::getParticleOpacity()) return;
    fadeParticleEmitter(_displayedOpacity, {_startColor, _startColorVar, _endColor, _endColorVar}, _blendFunc,
                        {_savedStartColor, _savedStartColorVar, _savedEndColor, _savedEndColorVar},
                        _savedBlendFunc, _opacitySaved);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Paired with onExit(), this ties the updates to the time the node is entered; outside it the
    // particles stand still.
    scheduleUpdateWithPriority(1);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// --- look --------------------------------------------------------------------------------------
void ParticleSystem::setTexture(Texture2D* texture) {
    if (_texture == texture) return;
    // Retaining the new texture before releasing the old one keeps it alive if the old one held
    // the last other reference to it. A null texture is accepted and clears the current one.
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    updateBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc) {
    if (_blendFunc == blendFunc) return;
    _blendFunc = blendFunc;
    // The adaptation may alter the value just stored, so getBlendFunc() can return something other
    // than what was passed.
    updateBlendFunc();
}

void ParticleSystem::updateBlendFunc() {
    adaptParticleBlendToTexture(_texture, _blendFunc, _opacityModifyRGB);
}

bool ParticleSystem::isBlendAdditive() const {
    return _blendFunc == BlendFunc::ADDITIVE;
}

void ParticleSystem::setBlendAdditive(bool additive) {
    // Bypasses updateBlendFunc(), so _opacityModifyRGB keeps its current value.
    _blendFunc = particleBlendFunc(additive, _texture);
}

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode) {
    if (_batchNode == batchNode) return;
    _batchNode = batchNode;
    if (batchNode) {
        // Bounded by the capacity as well as the total, so the loop cannot write past the array.
        // Leaving a batch keeps the old indices, and joining another numbers them afresh.
        for (int i = 0; i < _totalParticles && i < _particleData.maxCount; ++i)
            _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
    }
}

}  // namespace engine
