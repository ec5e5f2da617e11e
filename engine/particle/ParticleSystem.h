#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"

namespace engine {

class ParticleBatchNode;
class ParticleRandom;
class Texture2D;

// One array per particle field, all of one capacity. Live particles occupy 0 .. count - 1.
struct ParticleData {
    std::vector<float> posx, posy;            // offset from the emission point
    std::vector<float> startPosX, startPosY;  // emission point (world, node position or 0)
    std::vector<float> colorR, colorG, colorB, colorA;
    std::vector<float> deltaColorR, deltaColorG, deltaColorB, deltaColorA;  // per second
    std::vector<float> size, deltaSize;
    std::vector<float> rotation, deltaRotation;  // degrees
    std::vector<float> timeToLive;               // seconds left
    std::vector<unsigned int> atlasIndex;        // slot in a batch node's atlas

    struct {
        std::vector<float> dirX, dirY;  // velocity
        std::vector<float> radialAccel, tangentialAccel;
    } modeA;  // gravity mode

    struct {
        std::vector<float> angle, degreesPerSecond;  // radians, radians per second
        std::vector<float> radius, deltaRadius;
    } modeB;  // radius mode

    int maxCount = 0;

    // Sizes every array to `count` zeroed entries; false (and empty arrays) when memory is short.
    bool init(int count);
    void release();
    // Copies every field of particle `from` into slot `to`.
    void copyParticle(int to, int from);
};

// The engine's particle emitter. Particles are emitted at `emissionRate` per second up to the
// particle total while the system is active; each lives `life` ± `lifeVar` seconds and moves in
// gravity mode (speed, gravity, radial and tangential acceleration) or radius mode (a radius that
// changes from the start to the end radius while turning at `rotatePerSecond`). Colour, size and
// spin go linearly from their start to their end values over the particle's life.
//
// The base class keeps the particles and their motion; drawing is the job of subclasses
// (ParticleSystemQuad), which fill updateParticleQuads() and postStep(). The emission and
// particle steps of the per-frame update are virtual so that subclasses can extend them.
//
// Visibility and opacity follow the EngineConfig switches: with getParticleVisibleReset() a
// system that is hidden is stopped and one that is shown is reset (setVisibleOnly() bypasses
// this); with getParticleOpacity() the emitter colours follow the displayed opacity and an
// opacity below 100 turns the blend additive; with isParticleUpdateOptimize() a hidden system
// skips its per-frame update. Setting the particle total recomputes the emission rate as total /
// life unless isCCBParticleUseEmitrate() is on.
class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY, RADIUS };
    // FREE: emitted particles stay where they are in the world; RELATIVE: they follow the
    // emitter's position but not its parents'; GROUPED: they follow the emitter.
    enum class PositionType { FREE, RELATIVE, GROUPED };

    // Duration of an emitter that never stops.
    static constexpr float DURATION_INFINITY = -1.f;
    // End size / end radius meaning "same as at the start".
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.f;

    // From a particle property list; nullptr when it cannot be read or is invalid.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);

    // initWithTotalParticles(150).
    bool init() override;
    // Reads the property list; textures named in it are looked up next to the file.
    virtual bool initWithFile(const std::string& plistFile);
    virtual bool initWithDictionary(const ValueMap& dictionary);
    // `dirname`: folder (ending in "/") that a relative "textureFileName" is taken from.
    virtual bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname);
    // Allocates the particle arrays; active, free position type, gravity mode, premultiplied
    // blend, no auto-remove.
    virtual bool initWithTotalParticles(int numberOfParticles);

    std::string getDescription() const override;

    // --- running -------------------------------------------------------------------------------
    // Emits up to `count` particles (never beyond the allocated capacity). A negative count
    // drops that many particles from the end.
    virtual void addParticles(int count);
    // Stops emission: inactive, elapsed time = duration, emission counter 0. Live particles
    // run out their life.
    virtual void stopSystem();
    // Starts again: active, elapsed time 0; every live particle ends at the next update.
    virtual void resetSystem();
    bool isActive() const { return _isActive; }
    bool isFull() const { return _particleCount == _totalParticles; }
    int getParticleCount() const { return _particleCount; }
    float getElapsed() const { return _elapsed; }
    void pauseEmissions() { _paused = true; }
    void resumeEmissions() { _paused = false; }
    bool isPaused() const { return _paused; }

    void update(float dt) override;
    // update(0).
    virtual void updateWithNoTime();
    // Rebuilds whatever the subclass draws from the particles (nothing here).
    virtual void updateParticleQuads();
    // Hands the rebuilt geometry over after an update of a visible, unbatched system.
    virtual void postStep();

    // Removes the system from its parent once its last particle has died (after it stopped).
    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool autoRemove) { _isAutoRemoveOnFinish = autoRemove; }

    // Scales every system's cap (trunc(total * factor)) on emission; 1 by default.
    static void setTotalParticleCountFactor(float factor);
    static float getTotalParticleCountFactor();

    // --- visibility and opacity ----------------------------------------------------------------
    // Runs the stop / reset rule above (when switched on), then the node's setter.
    void setVisible(bool visible) override;
    // The node's setter alone.
    virtual void setVisibleOnly(bool visible);
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    void onEnter() override;
    void onExit() override;

    // --- gravity mode --------------------------------------------------------------------------
    virtual const Vec2& getGravity() const { return _modeA.gravity; }
    virtual void setGravity(const Vec2& g) { _modeA.gravity = g; }
    virtual float getSpeed() const { return _modeA.speed; }
    virtual void setSpeed(float speed) { _modeA.speed = speed; }
    virtual float getSpeedVar() const { return _modeA.speedVar; }
    virtual void setSpeedVar(float speedVar) { _modeA.speedVar = speedVar; }
    virtual float getTangentialAccel() const { return _modeA.tangentialAccel; }
    virtual void setTangentialAccel(float t) { _modeA.tangentialAccel = t; }
    virtual float getTangentialAccelVar() const { return _modeA.tangentialAccelVar; }
    virtual void setTangentialAccelVar(float t) { _modeA.tangentialAccelVar = t; }
    virtual float getRadialAccel() const { return _modeA.radialAccel; }
    virtual void setRadialAccel(float t) { _modeA.radialAccel = t; }
    virtual float getRadialAccelVar() const { return _modeA.radialAccelVar; }
    virtual void setRadialAccelVar(float t) { _modeA.radialAccelVar = t; }
    // The particle's rotation follows its initial direction.
    virtual bool getRotationIsDir() const { return _modeA.rotationIsDir; }
    virtual void setRotationIsDir(bool t) { _modeA.rotationIsDir = t; }

    // --- radius mode ---------------------------------------------------------------------------
    virtual float getStartRadius() const { return _modeB.startRadius; }
    virtual void setStartRadius(float r) { _modeB.startRadius = r; }
    virtual float getStartRadiusVar() const { return _modeB.startRadiusVar; }
    virtual void setStartRadiusVar(float r) { _modeB.startRadiusVar = r; }
    virtual float getEndRadius() const { return _modeB.endRadius; }
    virtual void setEndRadius(float r) { _modeB.endRadius = r; }
    virtual float getEndRadiusVar() const { return _modeB.endRadiusVar; }
    virtual void setEndRadiusVar(float r) { _modeB.endRadiusVar = r; }
    // Degrees per second.
    virtual float getRotatePerSecond() const { return _modeB.rotatePerSecond; }
    virtual void setRotatePerSecond(float d) { _modeB.rotatePerSecond = d; }
    virtual float getRotatePerSecondVar() const { return _modeB.rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float d) { _modeB.rotatePerSecondVar = d; }

    // --- emitter -------------------------------------------------------------------------------
    Mode getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    // Seconds of emission; DURATION_INFINITY for ever.
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    // Emission point, relative to the node.
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setSourcePosition(const Vec2& pos) { _sourcePosition = pos; }
    const Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const Vec2& pos) { _posVar = pos; }
    float getLife() const { return _life; }
    void setLife(float life) { _life = life; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float lifeVar) { _lifeVar = lifeVar; }
    // Emission direction in degrees, counter-clockwise from the x axis.
    float getAngle() const { return _angle; }
    void setAngle(float angle) { _angle = angle; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float angleVar) { _angleVar = angleVar; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float startSize) { _startSize = startSize; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float sizeVar) { _startSizeVar = sizeVar; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float endSize) { _endSize = endSize; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float sizeVar) { _endSizeVar = sizeVar; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const Color4F& color) { _startColor = color; }
    const Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const Color4F& color) { _startColorVar = color; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const Color4F& color) { _endColor = color; }
    const Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const Color4F& color) { _endColorVar = color; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float spin) { _startSpin = spin; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float pinVar) { _startSpinVar = pinVar; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float endSpin) { _endSpin = endSpin; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float endSpinVar) { _endSpinVar = endSpinVar; }
    // Particles per second.
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    virtual int getTotalParticles() const { return _totalParticles; }
    // Grows the particle arrays when needed, recomputes the emission rate (see above) and resets.
    virtual void setTotalParticles(int totalParticles);
    int getAllocatedParticles() const { return _allocatedParticles; }

    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    // 1, or -1 to mirror the motion vertically.
    int getYCoordFlipped() const { return _yCoordFlipped; }

    // --- look ----------------------------------------------------------------------------------
    virtual Texture2D* getTexture() const { return _texture; }
    // Retained; adapts the blend function to the texture's alpha (see updateBlendFunc()).
    virtual void setTexture(Texture2D* texture);
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void setBlendFunc(const BlendFunc& blendFunc);
    // (SRC_ALPHA, ONE).
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    void setOpacityModifyRGB(bool value) override { _opacityModifyRGB = value; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    virtual ParticleBatchNode* getBatchNode() const { return _batchNode; }
    // Not retained. Joining a batch numbers the atlas indices 0 .. total - 1.
    virtual void setBatchNode(ParticleBatchNode* batchNode);
    int getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(int index) { _atlasIndex = index; }

    const std::string& getConfigName() const { return _configName; }

    // The particle arrays, for subclasses and tools that inspect particles.
    const ParticleData& getParticleData() const { return _particleData; }

protected:
    ParticleSystem();
    ~ParticleSystem() override;

    // Emission part of update(): advances the counter and emits, then ends emission when the
    // duration is over.
    virtual void emitStep(float dt);
    // The part of an emission step after the counter has grown: emits what the counter allows
    // under `cap`, takes it off the counter, advances the elapsed time and stops the system once
    // its duration is over.
    void emitUpTo(int cap, float dt);
    // Particle part of update(): ages, removes and moves the live particles. False when the
    // system removed itself from its parent (auto-remove), in which case nothing may follow.
    virtual bool particleStep(float dt);
    // Kills dead particles (moving the last live one into each freed slot). False when the
    // system removed itself.
    virtual bool removeDeadParticles();
    // Moves every per-particle value of slot `from` into slot `to` (subclasses with arrays of
    // their own extend it).
    virtual void moveParticle(int to, int from);
    // Adapts the blend function and opacity-modifies-RGB to the texture.
    virtual void updateBlendFunc();
    // trunc(total * the count factor), kept within 0 .. INT_MAX.
    int emissionCap() const;
    // Number of particles one emission step emits, `room` being the free slots under the cap.
    int emissionCountFor(int room) const;
    // The emission point of new particles by position type.
    Vec2 currentEmissionPoint() const;
    // Emission steps of addParticles() for the new particles start .. end - 1: the emission point
    // (currentEmissionPoint()); in gravity mode the radial, then the tangential accelerations.
    void emitStartPositions(int start, int end);
    void emitAccelerations(ParticleRandom& rng, int start, int end);

    ParticleData _particleData;

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;
    float _elapsed = 0.f;

    struct {
        Vec2 gravity;
        float speed = 0.f, speedVar = 0.f;
        float tangentialAccel = 0.f, tangentialAccelVar = 0.f;
        float radialAccel = 0.f, radialAccelVar = 0.f;
        bool rotationIsDir = false;
    } _modeA;

    struct {
        float startRadius = 0.f, startRadiusVar = 0.f;
        float endRadius = 0.f, endRadiusVar = 0.f;
        float rotatePerSecond = 0.f, rotatePerSecondVar = 0.f;
    } _modeB;

    std::string _configName;
    float _emitCounter = 0.f;
    ParticleBatchNode* _batchNode = nullptr;
    int _atlasIndex = 0;
    bool _transformSystemDirty = false;
    int _allocatedParticles = 0;
    bool _isActive = true;
    int _particleCount = 0;

    float _duration = 0.f;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.f, _lifeVar = 0.f;
    float _angle = 0.f, _angleVar = 0.f;
    Mode _emitterMode = Mode::GRAVITY;
    float _startSize = 0.f, _startSizeVar = 0.f;
    float _endSize = 0.f, _endSizeVar = 0.f;
    Color4F _startColor, _startColorVar;
    Color4F _endColor, _endColorVar;
    float _startSpin = 0.f, _startSpinVar = 0.f;
    float _endSpin = 0.f, _endSpinVar = 0.f;
    float _emissionRate = 0.f;
    int _totalParticles = 0;
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int _yCoordFlipped = 1;
    PositionType _positionType = PositionType::FREE;
    bool _paused = false;

    // Emitter colours and blend function as they were when opacity first took hold of them.
    Color4F _savedStartColor, _savedStartColorVar;
    Color4F _savedEndColor, _savedEndColorVar;
    BlendFunc _savedBlendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacitySaved = false;

    static float s_totalParticleCountFactor;
};

}  // namespace engine
