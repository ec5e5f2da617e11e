/*
 * Runs a particle system whose settings come from a JSON document. Each particle is spread over
 * the engine's particle arrays and the parallel arrays of _expansion, both read at the same index,
 * with the live ones packed from 0 to _particleCount - 1. addParticles() draws start values and
 * total changes once; stepParticles() then ages the particles, removes the dead and works out
 * alpha, size, rotation and frame anew from those start values. Tables indexed by the percentage
 * of life passed say how much of each change applies. update() turns the result into quads and
 * uploads them if the system is visible and unbatched.
 */
#include "framework/LumoParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/base/EngineConfig.h"
#include "engine/particle/ParticleRandom.h"
#include "engine/particle/ParticleSupport.h"
#include "engine/platform/FileUtils.h"
#include "json11/json11.hpp"

using engine::EngineConfig;
using engine::ParticleRandom;

namespace {

// A missing key or a value that is not a number reads as 0, so no setting is mandatory.
float number(const json11::Json& doc, const char* key) {
    return static_cast<float>(doc[key].number_value());
}

// A missing key gives an empty table, which lawAt() reads as 0 everywhere. An item that is not a
// number becomes 0 but keeps its place, so the later percentages do not shift.
std::vector<float> table(const json11::Json& doc, const char* key) {
    std::vector<float> values;
    const json11::Json::array& items = doc[key].array_items();
    values.reserve(items.size());
    for (const json11::Json& item : items) values.push_back(static_cast<float>(item.number_value()));
    return values;
}

// Every float array of the expansion.
std::array<std::vector<float>*, 15> floatArrays(LumoParticleDataExpansion& e) {
    // Sizing, releasing and copying all go through this list, so a float array left out of it
    // would stay unsized and would not follow its particle. The two integer frame arrays are
    // handled separately beside it.
    return {&e.alphaStart,      &e.alphaDelta,  &e.width,       &e.widthStart, &e.widthDelta,
            &e.height,          &e.heightStart, &e.heightDelta, &e.spinStart,  &e.spinDelta,
            &e.lifePercentRate, &e.lifePercent, &e.z,           &e.zSpeed,     &e.lifeStart};
}

}  // namespace

// --- LumoParticleDataExpansion -----------------------------------------------------------------
bool LumoParticleDataExpansion::init(int32_t count) {
    // All or nothing: if one array cannot be sized, everything is released again. The capacity is
    // set last, so a capacity above 0 means that every array has that many entries. A count of 0
    // is valid.
    release();
    if (count < 0) return false;
    if (!engine::sizeParticleArrays(floatArrays(*this), count) ||
        !engine::sizeParticleArray(frameIndex, count) || !engine::sizeParticleArray(frameStart, count)) {
        release();
        return false;
    }
    capacity = count;
    return true;
}

void LumoParticleDataExpansion::release() {
    engine::releaseParticleArrays(floatArrays(*this));
    std::vector<int32_t>().swap(frameIndex);
    std::vector<int32_t>().swap(frameStart);
    capacity = 0;
}

// Indexing is unchecked here, so both indices must lie below the capacity.
void LumoParticleDataExpansion::copyParticle(int to, int from) {
    engine::copyParticleEntries(floatArrays(*this), to, from);
    frameIndex[to] = frameIndex[from];
    frameStart[to] = frameStart[from];
}

// --- creation and configuration ----------------------------------------------------------------
LumoParticleSystem::LumoParticleSystem() = default;

LumoParticleSystem::~LumoParticleSystem() {
    _expansion.release();
}

LumoParticleSystem* LumoParticleSystem::createWithJsonString(const std::string& json) {
    auto* system = new (std::nothrow) LumoParticleSystem();
    // Only a fully initialised system goes to the autorelease pool; a failed one is deleted at
    // once. Deleting is also fine when the allocation itself returned null.
    if (system && system->initWithJsonString(json)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

LumoParticleSystem* LumoParticleSystem::createWithJsonFile(const std::string& path) {
    auto* system = new (std::nothrow) LumoParticleSystem();
    if (system && system->initWithJsonFile(path)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

bool LumoParticleSystem::initWithJsonFile(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const engine::Data data = files->getDataFromFile(files->fullPathForFilename(path));
    std::string text;
    // An unreadable file leaves the text empty, which the parser reports as an error, so the
    // caller gets false just as for a malformed document.
    if (!data.isNull()) text.assign(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
    return initWithJsonString(text);
}

bool LumoParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (numberOfParticles < 0) return false;
    // The expansion is sized before the base class is initialised, so a shortage of memory here
    // ends the call before the base is touched.
    if (!_expansion.init(numberOfParticles)) return false;
    return ParticleSystem::initWithTotalParticles(numberOfParticles);
}

bool LumoParticleSystem::initWithJsonString(const std::string& json) {
    std::string error;
    const json11::Json doc = json11::Json::parse(json, error);
    // A parse error returns before any member has changed.
    if (!error.empty()) return false;

    int total = doc["maxParticles"].int_value();
    if (total < 0) return false;
    // Too large a total is lowered to the limit, whereas a negative one rejects the document. The
    // arrays are sized from the lowered value.
    total = std::min(total, MAX_PARTICLES);
    if (!initWithTotalParticles(total)) return false;

    _angle = number(doc, "angle");
    _angleVar = number(doc, "angleVariance");
    _duration = number(doc, "duration");
    _blendFunc.src = static_cast<unsigned int>(doc["blendFuncSource"].int_value());
    _blendFunc.dst = static_cast<unsigned int>(doc["blendFuncDestination"].int_value());
    const int positionType = doc["positionType"].int_value();
    // Any number other than 1 or 2, and so a missing key too, gives FREE.
    _positionType = positionType == 1   ? PositionType::RELATIVE
                    : positionType == 2 ? PositionType::GROUPED
                                        : PositionType::FREE;
    _startColor.a = number(doc, "startColorAlpha");
    _startColor.b = number(doc, "startColorBlue");
    _startColor.g = number(doc, "startColorGreen");
    _startColor.r = number(doc, "startColorRed");
    _startColorVar.a = number(doc, "startColorVarianceAlpha");
    _startColorVar.b = number(doc, "startColorVarianceBlue");
    _startColorVar.g = number(doc, "startColorVarianceGreen");
    _startColorVar.r = number(doc, "startColorVarianceRed");
    _endColor.a = number(doc, "finishColorAlpha");
    _endColor.b = number(doc, "finishColorBlue");
    _endColor.g = number(doc, "finishColorGreen");
    _endColor.r = number(doc, "finishColorRed");
    _endColorVar.a = number(doc, "finishColorVarianceAlpha");
    _endColorVar.b = number(doc, "finishColorVarianceBlue");
    _endColorVar.g = number(doc, "finishColorVarianceGreen");
    _endColorVar.r = number(doc, "finishColorVarianceRed");
    startParticleSizeWidth = number(doc, "startParticleSizeWidth");
    startParticleSizeWidthVariance = number(doc, "startParticleSizeWidthVariance");
    finishParticleSizeWidth = number(doc, "finishParticleSizeWidth");
    finishParticleSizeWidthVariance = number(doc, "finishParticleSizeWidthVariance");
    startParticleSizeHeight = number(doc, "startParticleSizeHeight");
    startParticleSizeHeightVariance = number(doc, "startParticleSizeHeightVariance");
    finishParticleSizeHeight = number(doc, "finishParticleSizeHeight");
    finishParticleSizeHeightVariance = number(doc, "finishParticleSizeHeightVariance");
    _posVar.x = number(doc, "sourcePositionVariancex");
    _posVar.y = number(doc, "sourcePositionVariancey");
    sourcePositionVariancez = number(doc, "sourcePositionVariancez");
    _startSpin = number(doc, "rotationStart");
    _startSpinVar = number(doc, "rotationStartVariance");
    _endSpin = number(doc, "rotationEnd");
    _endSpinVar = number(doc, "rotationEndVariance");
    // Read as an integer, so 12.5 becomes 12. The value -1 is special: stepParticles() then
    // spreads the frames over the particle's life instead of playing them at a fixed rate.
    _frameRate = static_cast<float>(doc["frameRate"].int_value());
    // The document cannot choose the mode: loading one always selects gravity.
    _emitterMode = Mode::GRAVITY;
    _modeA.gravity.x = number(doc, "gravityx");
    _modeA.gravity.y = number(doc, "gravityy");
    _modeA.speed = number(doc, "speed");
    _modeA.speedVar = number(doc, "speedVariance");
    _modeA.radialAccel = number(doc, "radialAcceleration");
    _modeA.radialAccelVar = number(doc, "radialAccelVariance");
    _modeA.tangentialAccel = number(doc, "tangentialAcceleration");
    _modeA.tangentialAccelVar = number(doc, "tangentialAccelVariance");
    _modeA.rotationIsDir = doc["rotationIsDir"].bool_value();
    _life = number(doc, "particleLifespan");
    _lifeVar = number(doc, "particleLifespanVariance");
    // A life of 0 or less would give an endless rate: such a document emits nothing.
    _emissionRate = _life > 0.f ? _totalParticles / _life * EMISSION_SHARE : 0.f;
    sizeWidthChangeLaw = table(doc, "sizeWidthChangeLaw");
    sizeHeightChangeLaw = table(doc, "sizeHeightChangeLaw");
    spinChangeLaw = table(doc, "spinChangeLaw");
    colorAChangeLaw = table(doc, "colorAChangeLaw");
    speedXOffset = table(doc, "speedXOffset");
    speedYOffset = table(doc, "speedYOffset");
    maxSpeendZOffset = number(doc, "maxSpeendZOffset");
    speedZOffset = table(doc, "speedZOffset");
    maxWindX = number(doc, "maxWindX");
    maxWindY = number(doc, "maxWindY");
    windCycle = number(doc, "windCycle");
    windOffset = table(doc, "windOffset");
    // The phase moves on by 100 table entries per windCycle: a cycle of 4 seconds gives 25 entries
    // a second, so the phase is 50 after 2 seconds.
    _windPhase = 0.f;
    // A cycle of 0 or less would make the phase endless: the wind then stays at phase 0.
    _windPhaseRate = windCycle > 0.f ? 100.f / windCycle : 0.f;
    bb_spriteFrameName = doc["bb_spriteFrameName"].string_value();
    bb_imagePath = doc["bb_imagePath"].string_value();
    bb_minIndex = doc["bb_minIndex"].int_value();
    bb_maxIndex = doc["bb_maxIndex"].int_value();
    return true;
}

// --- emission ----------------------------------------------------------------------------------
float LumoParticleSystem::lawAt(const std::vector<float>& table, int index) {
    // An empty table gives 0, which leaves a size, alpha or spin at its start value. Other indices
    // are clamped, so a table of 3 entries answers index 57 with its last one.
    if (table.empty()) return 0.f;
    return table[static_cast<size_t>(std::min(std::max(index, 0), static_cast<int>(table.size()) - 1))];
}

int LumoParticleSystem::wrapFrame(double value, int count) {
    // Wraps in both directions: with 8 frames, 9.7 gives 1 and -1 gives 7. The remainder is taken
    // as a double because a long-running value may not fit an int, and casting such a value is
    // undefined.
    if (count <= 0 || !std::isfinite(value)) return 0;
    double wrapped = std::fmod(std::trunc(value), static_cast<double>(count));
    if (wrapped < 0.0) wrapped += count;
    return std::min(static_cast<int>(wrapped), count - 1);
}

void LumoParticleSystem::addParticles(int count) {
    // While paused, neither adding nor removing has an effect. Every property is drawn in its own
    // loop from one generator, so changing the order of the loops or adding a draw changes all
    // later values for the same seed.
    if (_paused) return;
    ParticleRandom rng(static_cast<uint32_t>(std::rand()));
    if (count < 0) {
        // Removal only lowers the count, so the particles at the end of the arrays go first. Their
        // old entries stay until new particles overwrite them.
        _particleCount = std::max(0, _particleCount + count);
        return;
    }
    // Both sets of arrays must have room. With 95 alive, a maxCount of 100 and a capacity of 120,
    // a request for 10 adds 5.
    count = std::min(count, std::min(_particleData.maxCount, _expansion.capacity) - _particleCount);
    if (count <= 0) return;
    const int start = _particleCount;
    const int end = start + count;
    _particleCount = end;
    engine::ParticleData& d = _particleData;
    LumoParticleDataExpansion& e = _expansion;

    for (int i = start; i < end; ++i) {
        const float life = std::max(0.f, rng.vary(_life, _lifeVar));
        d.timeToLive[i] = life;
        e.lifeStart[i] = life;
        e.lifePercent[i] = 0.f;
        // A particle without life, or one too short for a finite percent rate, is at its end at
        // once (one without life is removed at the next update).
        const float rate = life > 0.f ? 100.f / life : 0.f;
        const bool ended = life <= 0.f || !std::isfinite(rate);
        // A life of 4 seconds gives 25 percent per second.
        e.lifePercentRate[i] = ended ? 0.f : rate;
        if (ended) e.lifePercent[i] = 100.f;
    }
    for (int i = start; i < end; ++i) {
        // |r| reaches 1 for r = -1: the last frame is the highest index.
        const float r = std::fabs(rng.next());
        // With 8 frames, 0.6 picks frame 4, and 1 would give 8, which is limited to 7.
        const int frame = _frameCount > 0 ? std::min(static_cast<int>(_frameCount * r), _frameCount - 1) : 0;
        e.frameIndex[i] = e.frameStart[i] = frame;
    }
    for (int i = start; i < end; ++i) {
        d.posx[i] = rng.vary(_sourcePosition.x, _posVar.x);
        d.posy[i] = rng.vary(_sourcePosition.y, _posVar.y);
    }
    for (int i = start; i < end; ++i) {
        // Depth has no base value, only a variance around 0. zSpeed is a fixed factor per particle
        // that scales the shared speedZOffset table.
        e.z[i] = sourcePositionVariancez * rng.next();
        e.zSpeed[i] = maxSpeendZOffset * rng.next();
    }
    for (int i = start; i < end; ++i) {
        const engine::Color4F endColor =
            engine::emitParticleColor(d, i, rng, _startColor, _startColorVar, _endColor, _endColorVar);
        e.alphaStart[i] = d.colorA[i];
        // This is the whole change over the life, to be scaled by colorAChangeLaw, unlike the
        // colour deltas of the other channels, which are applied per second.
        e.alphaDelta[i] = endColor.a - d.colorA[i];
    }
    for (int i = start; i < end; ++i) {
        e.width[i] = e.widthStart[i] =
            std::max(0.f, rng.vary(startParticleSizeWidth, startParticleSizeWidthVariance));
        e.height[i] = e.heightStart[i] =
            std::max(0.f, rng.vary(startParticleSizeHeight, startParticleSizeHeightVariance));
    }
    for (int i = start; i < end; ++i) {
        // A finish width of -1 means that there is none: the variance then applies to the start
        // width. Start 20 and finish 30 give a delta of 10. Without a finish, start 2 and a drawn
        // change of -2.5 give -2, so that the full change ends at 0 and not below.
        if (finishParticleSizeWidth != -1.f) {
            e.widthDelta[i] =
                std::max(0.f, rng.vary(finishParticleSizeWidth, finishParticleSizeWidthVariance)) -
                e.widthStart[i];
        } else {
            const float delta = finishParticleSizeWidthVariance * rng.next();
            e.widthDelta[i] = e.widthStart[i] + delta < 0.f ? -e.widthStart[i] : delta;
        }
    }
    for (int i = start; i < end; ++i) {
        // Height follows the same rule with its own draws, so a particle's proportions may change
        // during its life.
        if (finishParticleSizeHeight != -1.f) {
            e.heightDelta[i] =
                std::max(0.f, rng.vary(finishParticleSizeHeight, finishParticleSizeHeightVariance)) -
                e.heightStart[i];
        } else {
            const float delta = finishParticleSizeHeightVariance * rng.next();
            e.heightDelta[i] = e.heightStart[i] + delta < 0.f ? -e.heightStart[i] : delta;
        }
    }
    for (int i = start; i < end; ++i) {
        const float rotation = rng.vary(_startSpin, _startSpinVar);
        d.rotation[i] = rotation;
        e.spinStart[i] = rotation;
        // An end spin of -1 makes the change relative to the start, by the variance alone.
        // Otherwise the delta leads to the drawn end angle: from 30 to 90 it is 60.
        e.spinDelta[i] =
            _endSpin == -1.f ? _endSpinVar * rng.next() : rng.vary(_endSpin, _endSpinVar) - rotation;
    }
    emitStartPositions(start, end);
    if (_emitterMode == Mode::GRAVITY) {
        emitAccelerations(rng, start, end);
        for (int i = start; i < end; ++i) {
            const engine::Vec2 v =
                engine::drawParticleVelocity(rng, _angle, _angleVar, _modeA.speed, _modeA.speedVar);
            d.modeA.dirX[i] = v.x;
            d.modeA.dirY[i] = v.y;
            // The rotation drawn earlier is replaced by one that follows the velocity. atan2 gives
            // radians, turned into degrees and subtracted: a velocity straight along +y is 90
            // degrees, so a start spin of 0 gives -90.
            if (_modeA.rotationIsDir) {
                const float rotation = rng.vary(_startSpin, _startSpinVar) -
                                       std::atan2(d.modeA.dirY[i], d.modeA.dirX[i]) * 57.29578f;
                d.rotation[i] = rotation;
                e.spinStart[i] = rotation;
            }
        }
    } else {
        for (int i = start; i < end; ++i) {
            // Angles are kept in radians here, as stepParticles() passes them straight to cos and
            // sin. The radius changes per second: from 10 to 50 over a life of 2 it grows by 20,
            // and without life it stays as it is.
            const float life = d.timeToLive[i];
            d.modeB.radius[i] = rng.vary(_modeB.startRadius, _modeB.startRadiusVar);
            d.modeB.angle[i] = rng.vary(_angle, _angleVar) * 0.017453292f;
            d.modeB.degreesPerSecond[i] =
                rng.vary(_modeB.rotatePerSecond, _modeB.rotatePerSecondVar) * 0.017453292f;
            if (_modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
                d.modeB.deltaRadius[i] = 0.f;
            } else {
                const float endRadius = rng.vary(_modeB.endRadius, _modeB.endRadiusVar);
                d.modeB.deltaRadius[i] = life > 0.f ? (endRadius - d.modeB.radius[i]) / life : 0.f;
            }
        }
    }
}

void LumoParticleSystem::moveParticle(int to, int from) {
    // Both sets of arrays must move together, or the particle at `to` would combine its new
    // position and colour with another particle's size, life and frame.
    ParticleSystem::moveParticle(to, from);
    _expansion.copyParticle(to, from);
}

// --- per-frame update --------------------------------------------------------------------------
void LumoParticleSystem::update(float dt) {
    // With this option on, time stands still for a hidden system: it neither emits nor ages, and
    // carries on from the same state when shown again.
    if (EngineConfig::isParticleUpdateOptimize() && !_visible) return;
    // After a false result the quads are not rebuilt and nothing is uploaded.
    if (!stepParticles(dt)) return;
    if (_particleCount > 0) updateParticleQuads();
    _transformSystemDirty = false;
    if (_visible && !_batchNode) postStep();
}

bool LumoParticleSystem::stepParticles(float dt) {
    // The wind phase advances only while the system emits. Once emission has stopped, the
    // remaining particles feel the wind at the phase last reached.
    if (_isActive && _emissionRate != 0.f) {
        _windPhase += _windPhaseRate * dt;
        const int cap = emissionCap();
        // Grows also while the system is full.
        _emitCounter += dt;
        if (_emitCounter < 0.f) _emitCounter = 0.f;
        emitUpTo(cap, dt);
    }

    // The phase wraps over the 101 entries 0 to 100, so 101.5 reads entry 0 again. One wind value
    // serves all particles in this step.
    const float wind = lawAt(windOffset, wrapFrame(_windPhase, 101));
    engine::ParticleData& d = _particleData;
    LumoParticleDataExpansion& e = _expansion;
    for (int i = 0; i < _particleCount; ++i) {
        d.timeToLive[i] -= dt;
        // With a life of 4, a step of 0.1 seconds adds 2.5 percent. The clamp keeps the later
        // table index within 0 to 100.
        e.lifePercent[i] = engine::clampf(e.lifePercent[i] + e.lifePercentRate[i] * dt, 0.f, 100.f);
    }
    // Removal follows ageing and precedes movement, so the loop below reads the reduced
    // _particleCount and works on the survivors only.
    if (!removeDeadParticles()) return false;

    const float flip = static_cast<float>(_yCoordFlipped);
    const engine::Vec2 windAccel(maxWindX * wind, maxWindY * wind);
    for (int i = 0; i < _particleCount; ++i) {
        const int percent = static_cast<int>(e.lifePercent[i]);  // 0..100
        if (_emitterMode == Mode::GRAVITY) {
            engine::Vec2 radial(d.posx[i], d.posy[i]);
            const float length = radial.length();
            // At the origin there is no direction to divide out, so the particle gets neither
            // radial nor tangential acceleration in this step. Elsewhere the tangent is the radial
            // direction turned by 90 degrees: (1, 0) gives (0, 1).
            if (length < 2e-37f)
                radial = engine::Vec2::ZERO;
            else
                radial /= length;
            const engine::Vec2 tangential(-radial.y, radial.x);
            const engine::Vec2 accel = radial * d.modeA.radialAccel[i] +
                                       tangential * d.modeA.tangentialAccel[i] + _modeA.gravity + windAccel;
            // The velocity changes first and the position then uses the new velocity, so swapping
            // these steps would alter the paths.
            d.modeA.dirX[i] += accel.x * dt;
            d.modeA.dirY[i] += accel.y * dt;
            d.posx[i] += d.modeA.dirX[i] * dt * flip;
            d.posy[i] += d.modeA.dirY[i] * dt * flip;
            // The table speeds shift the position directly and never enter the velocity, so they
            // do not build up: an entry of 30 over 0.1 seconds moves the particle by 3.
            d.posx[i] += lawAt(speedXOffset, percent) * dt;
            d.posy[i] += lawAt(speedYOffset, percent) * dt;
            e.z[i] += lawAt(speedZOffset, percent) * e.zSpeed[i] * dt;
        } else {
            d.modeB.angle[i] += d.modeB.degreesPerSecond[i] * dt;
            d.modeB.radius[i] += d.modeB.deltaRadius[i] * dt;
            // The position is computed anew from angle and radius instead of being added to; angle
            // 0 and radius 10 give x = -10.
            d.posx[i] = -std::cos(d.modeB.angle[i]) * d.modeB.radius[i];
            d.posy[i] = -std::sin(d.modeB.angle[i]) * d.modeB.radius[i] * flip;
        }

        d.colorR[i] += d.deltaColorR[i] * dt;
        d.colorG[i] += d.deltaColorG[i] * dt;
        d.colorB[i] += d.deltaColorB[i] * dt;
        // From alpha 1 to 0, a table entry of 40 gives 0.6. Starting from alphaStart each time
        // keeps rounding errors from adding up.
        d.colorA[i] = e.alphaStart[i] + e.alphaDelta[i] * (lawAt(colorAChangeLaw, percent) * 0.01f);

        // Start 20, delta 10 and a table entry of 50 give 25. An entry above 100 can carry a
        // shrinking particle past its end size, hence the floor at 0.
        e.width[i] =
            std::max(0.f, e.widthStart[i] + e.widthDelta[i] * lawAt(sizeWidthChangeLaw, percent) * 0.01f);
        e.height[i] =
            std::max(0.f, e.heightStart[i] + e.heightDelta[i] * lawAt(sizeHeightChangeLaw, percent) * 0.01f);

        if (_frameRate != -1.f) {
            // The age is the start life minus the time left. At 10 frames a second, an age of 0.75
            // adds 7 frames: start frame 3 gives 10, which wraps to 2 with 8 frames.
            e.frameIndex[i] =
                wrapFrame(static_cast<double>(e.frameStart[i]) +
                              std::trunc(static_cast<double>(e.lifeStart[i] - d.timeToLive[i]) * _frameRate),
                          _frameCount);
        } else {
            // Here the life decides the pace: with 8 frames and start frame 3, 50 percent adds
            // trunc(3.5) = 3 and shows frame 6.
            e.frameIndex[i] = wrapFrame(
                e.frameStart[i] + std::trunc(static_cast<double>(_frameCount - 1) * (percent * 0.01f)),
                _frameCount);
        }

        // With rotationIsDir set, the rotation stays as it was at emission and the spin table is
        // not used.
        if (!_modeA.rotationIsDir) {
            d.rotation[i] = e.spinStart[i] + e.spinDelta[i] * (lawAt(spinChangeLaw, percent) * 0.01f);
        }
    }
    return true;
}

void LumoParticleSystem::setTotalParticles(int totalParticles) {
    if (totalParticles < 0) return;
    totalParticles = std::min(totalParticles, MAX_PARTICLES);
    // The expansion only ever grows here; a smaller total keeps the larger capacity. If the new
    // arrays cannot be allocated, the call returns before the base class learns of the new total,
    // so the old limit stays in force.
    if (totalParticles > _expansion.capacity) {
        LumoParticleDataExpansion grown;
        if (!grown.init(totalParticles)) return;
        std::swap(_expansion, grown);
    }
    ParticleSystem::setTotalParticles(totalParticles);
}
