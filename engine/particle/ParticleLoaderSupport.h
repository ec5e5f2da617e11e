#pragma once

// Scene-file properties that every particle system's loader reads alike. `System` has the
// setters of ParticleSystem's names. Each function returns false for a name it does not know
// (the loader then hands the property on to the node's loader).

#include <string>

#include "engine/base/Types.h"

namespace engine {

// "emissionRate", "duration".
template <class System>
bool setParticleFloatProperty(System* system, const std::string& name, float value) {
    if (name == "emissionRate")
        system->setEmissionRate(value);
    else if (name == "duration")
        system->setDuration(value);
    else
        return false;
    return true;
}

// "posVar", "gravity".
template <class System>
bool setParticlePointProperty(System* system, const std::string& name, const Vec2& point) {
    if (name == "posVar")
        system->setPosVar(point);
    else if (name == "gravity")
        system->setGravity(point);
    else
        return false;
    return true;
}

// Value and variance of "life", "startSize", "endSize", "startSpin", "endSpin", "angle",
// "speed", "tangentialAccel", "radialAccel", "startRadius", "endRadius", "rotatePerSecond".
template <class System>
bool setParticleFloatVarProperty(System* s, const std::string& name, float value, float variance) {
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
        return false;
    }
    return true;
}

// Colour and variance of "startColor", "endColor".
template <class System>
bool setParticleColorVarProperty(System* system, const std::string& name, const Color4F& color,
                                 const Color4F& variance) {
    if (name == "startColor") {
        system->setStartColor(color);
        system->setStartColorVar(variance);
    } else if (name == "endColor") {
        system->setEndColor(color);
        system->setEndColorVar(variance);
    } else {
        return false;
    }
    return true;
}

}  // namespace engine
