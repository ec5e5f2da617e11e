#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"

namespace engine {
class ParticleBatchNode;
class Texture2D;
}  // namespace engine

// One array per particle field, all of one capacity. Live particles occupy 0 .. count - 1.
struct LumoParticleData {
    std::vector<float> posx, posy;            // offset from the emission point
    std::vector<float> startPosX, startPosY;  // emission point
    // The emitter's rotation at emission: world rotation in radians (free), the node's own
    // rotation in degrees (relative), 0 (grouped).
    std::vector<float> emitRotation;
    std::vector<float> colorR, colorG, colorB, colorA;
    std::vector<float> deltaColorR, deltaColorG, deltaColorB, deltaColorA;
    std::vector<float> size, deltaSize;
    std::vector<float> rotation, deltaRotation;
    std::vector<float> timeToLive;
    std::vector<int32_t> atlasIndex;
    std::vector<float> dirX, dirY;                    // gravity mode
    std::vector<float> radialAccel, tangentialAccel;  // gravity mode
    std::vector<float> angle, degreesPerSecond;       // radius mode, radians
    std::vector<float> radius, deltaRadius;           // radius mode
    int32_t capacity = 0;

    bool init(int32_t capacity);
    void release();
    void copyParticle(int to, int from);
};

// The program's own particle system read from particle property lists, on a plain node. Beside
// the usual gravity and radius modes it keeps a registry of the systems in the running scene,
// calls an exit callback with the file it was read from, can emit a burst at its first update,
// skips its update while hidden (EngineConfig::isParticleUpdateOptimize) and records the
// emitter's rotation with each particle so that its renderer (LumoCCParticleSystemQuad) keeps
// free particles in their world direction when the emitter turns. Visibility and inherited
// opacity follow the EngineConfig particle switches as for the engine's particle systems.
class LumoCCParticleSystem : public engine::Node {
public:
    enum { MODE_GRAVITY = 0, MODE_RADIUS = 1 };
    enum { POSITION_FREE = 0, POSITION_RELATIVE = 1, POSITION_GROUPED = 2 };
    static constexpr float DURATION_INFINITY = -1.f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.f;

    using ExitCallback = std::function<void(const std::string& fileName, LumoCCParticleSystem* system)>;

    static LumoCCParticleSystem* create(const std::string& plistFile);
    static LumoCCParticleSystem* createWithTotalParticles(int numberOfParticles);

    // initWithTotalParticles(150).
    bool init() override;
    virtual bool initWithFile(const std::string& plistFile);
    virtual bool initWithDictionary(const engine::ValueMap& dictionary, const std::string& dirname);
    virtual bool initWithDictionary(const engine::ValueMap& dictionary);

    // Emits `count` particles (never beyond the arrays; a negative count drops particles).
    void addParticles(int count);
    void stopSystem();
    void resetSystem();
    bool isFull() const { return _particleCount == _totalParticles; }
    int getParticleCount() const { return _particleCount; }
    float getElapsed() const { return _elapsed; }
    float getEmissionCounter() const { return _emitCounter; }
    // True: the emission counter starts at the emission rate, so the first update bursts.
    void setEmitFirstFrameEnabled(bool enabled);

    // Class-wide factor of every system's cap: trunc(total * factor).
    static void setTotalParticleCountFactor(float factor);
    static float getTotalParticleCountFactor();
    // The systems now in the running scene, in order of entry.
    static const std::vector<LumoCCParticleSystem*>& getAllLumoCCParticleSystems();
    // Runs when the system leaves the scene, with the name passed to initWithFile (only when
    // there is one).
    void setCbOnExit(const ExitCallback& callback) { _onExit = callback; }
    const std::string& getFileName() const { return _fileName; }

    // --- node overrides ------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void setVisible(bool visible) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    std::string getDescription() const override;
    void setOpacityModifyRGB(bool value) override { _opacityModifyRGB = value; }
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // --- virtual operations --------------------------------------------------------------------
    virtual void updateParticleQuads();
    virtual void postStep();
    virtual void updateWithNoTime();
    virtual bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { _isAutoRemoveOnFinish = value; }
    virtual const engine::Vec2& getGravity() const { return _gravity; }
    virtual void setGravity(const engine::Vec2& g) { _gravity = g; }
    virtual float getSpeed() const { return _speed; }
    virtual void setSpeed(float v) { _speed = v; }
    virtual float getSpeedVar() const { return _speedVar; }
    virtual void setSpeedVar(float v) { _speedVar = v; }
    virtual float getTangentialAccel() const { return _tangentialAccel; }
    virtual void setTangentialAccel(float v) { _tangentialAccel = v; }
    virtual float getTangentialAccelVar() const { return _tangentialAccelVar; }
    virtual void setTangentialAccelVar(float v) { _tangentialAccelVar = v; }
    virtual float getRadialAccel() const { return _radialAccel; }
    virtual void setRadialAccel(float v) { _radialAccel = v; }
    virtual float getRadialAccelVar() const { return _radialAccelVar; }
    virtual void setRadialAccelVar(float v) { _radialAccelVar = v; }
    virtual bool getRotationIsDir() const { return _rotationIsDir; }
    virtual void setRotationIsDir(bool v) { _rotationIsDir = v; }
    virtual float getStartRadius() const { return _startRadius; }
    virtual void setStartRadius(float v) { _startRadius = v; }
    virtual float getStartRadiusVar() const { return _startRadiusVar; }
    virtual void setStartRadiusVar(float v) { _startRadiusVar = v; }
    virtual float getEndRadius() const { return _endRadius; }
    virtual void setEndRadius(float v) { _endRadius = v; }
    virtual float getEndRadiusVar() const { return _endRadiusVar; }
    virtual void setEndRadiusVar(float v) { _endRadiusVar = v; }
    virtual float getRotatePerSecond() const { return _rotatePerSecond; }
    virtual void setRotatePerSecond(float v) { _rotatePerSecond = v; }
    virtual float getRotatePerSecondVar() const { return _rotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float v) { _rotatePerSecondVar = v; }
    virtual bool isActive() const { return _isActive; }
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool value);
    virtual engine::ParticleBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(engine::ParticleBatchNode* batchNode);
    virtual int getTotalParticles() const { return _totalParticles; }
    // Stores the number (the renderer grows its arrays).
    virtual void setTotalParticles(int total) { _totalParticles = total; }
    virtual engine::Texture2D* getTexture() const { return _texture; }
    virtual void setTexture(engine::Texture2D* texture);
    // Here only setTexture(texture); the renderer also takes the rectangle.
    virtual void setTextureWithRect(engine::Texture2D* texture, const engine::Rect& rect, bool rotated,
                                    const engine::Vec2& offset, const engine::Size& untrimmedSize);
    virtual void setBlendFunc(const engine::BlendFunc& blendFunc);
    virtual const engine::BlendFunc& getBlendFunc() const { return _blendFunc; }
    virtual void start() { resetSystem(); }
    virtual void stop() { stopSystem(); }
    virtual bool initWithTotalParticles(int numberOfParticles);
    // The node's visibility setter alone.
    virtual void setVisibleOnly(bool visible);
    virtual bool isPaused() const { return _paused; }
    virtual void pauseEmissions() { _paused = true; }
    virtual void resumeEmissions() { _paused = false; }
    virtual void updateBlendFunc();

    // --- plain members -------------------------------------------------------------------------
    int getEmitterMode() const { return _emitterMode; }
    void setEmitterMode(int mode) { _emitterMode = mode; }
    int getPositionType() const { return _positionType; }
    void setPositionType(int type) { _positionType = type; }
    float getDuration() const { return _duration; }
    void setDuration(float v) { _duration = v; }
    const engine::Vec2& getPosVar() const { return _posVar; }
    void setPosVar(const engine::Vec2& v) { _posVar = v; }
    float getLife() const { return _life; }
    void setLife(float v) { _life = v; }
    float getLifeVar() const { return _lifeVar; }
    void setLifeVar(float v) { _lifeVar = v; }
    float getAngle() const { return _angle; }
    void setAngle(float v) { _angle = v; }
    float getAngleVar() const { return _angleVar; }
    void setAngleVar(float v) { _angleVar = v; }
    float getStartSize() const { return _startSize; }
    void setStartSize(float v) { _startSize = v; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setStartSizeVar(float v) { _startSizeVar = v; }
    float getEndSize() const { return _endSize; }
    void setEndSize(float v) { _endSize = v; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setEndSizeVar(float v) { _endSizeVar = v; }
    const engine::Color4F& getStartColor() const { return _startColor; }
    void setStartColor(const engine::Color4F& c) { _startColor = c; }
    const engine::Color4F& getStartColorVar() const { return _startColorVar; }
    void setStartColorVar(const engine::Color4F& c) { _startColorVar = c; }
    const engine::Color4F& getEndColor() const { return _endColor; }
    void setEndColor(const engine::Color4F& c) { _endColor = c; }
    const engine::Color4F& getEndColorVar() const { return _endColorVar; }
    void setEndColorVar(const engine::Color4F& c) { _endColorVar = c; }
    float getStartSpin() const { return _startSpin; }
    void setStartSpin(float v) { _startSpin = v; }
    float getStartSpinVar() const { return _startSpinVar; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    float getEndSpin() const { return _endSpin; }
    void setEndSpin(float v) { _endSpin = v; }
    float getEndSpinVar() const { return _endSpinVar; }
    void setEndSpinVar(float v) { _endSpinVar = v; }
    float getEmissionRate() const { return _emissionRate; }
    void setEmissionRate(float v) { _emissionRate = v; }
    int getYCoordFlipped() const { return _yCoordFlipped; }
    const std::string& getConfigName() const { return _configName; }
    int getAllocatedParticles() const { return _allocatedParticles; }
    const LumoParticleData& getParticleData() const { return _particleData; }

protected:
    LumoCCParticleSystem();
    ~LumoCCParticleSystem() override;

    // trunc(total * factor), kept within 0 .. INT_MAX.
    int emissionCap() const;
    // Removes dead particles; false when the system removed itself from its parent.
    bool removeDeadParticles();

    bool _isAutoRemoveOnFinish = false;
    std::string _plistFile;  // resolved path
    float _elapsed = 0.f;
    engine::Vec2 _gravity;
    float _speed = 0.f, _speedVar = 0.f;
    float _tangentialAccel = 0.f, _tangentialAccelVar = 0.f;
    float _radialAccel = 0.f, _radialAccelVar = 0.f;
    bool _rotationIsDir = false;
    float _startRadius = 0.f, _startRadiusVar = 0.f;
    float _endRadius = 0.f, _endRadiusVar = 0.f;
    float _rotatePerSecond = 0.f, _rotatePerSecondVar = 0.f;
    LumoParticleData _particleData;
    std::string _configName;
    float _emitCounter = 0.f;
    engine::ParticleBatchNode* _batchNode = nullptr;
    int32_t _atlasIndex = 0;
    int32_t _allocatedParticles = 0;
    bool _isActive = true;
    int32_t _particleCount = 0;
    float _duration = 0.f;
    engine::Vec2 _posVar;
    float _life = 0.f, _lifeVar = 0.f;
    float _angle = 0.f, _angleVar = 0.f;
    int32_t _emitterMode = MODE_GRAVITY;
    float _startSize = 0.f, _startSizeVar = 0.f;
    float _endSize = 0.f, _endSizeVar = 0.f;
    engine::Color4F _startColor, _startColorVar, _endColor, _endColorVar;
    engine::Color4F _savedStartColor, _savedStartColorVar, _savedEndColor, _savedEndColorVar;
    int32_t _totalParticles = 0;
    engine::Texture2D* _texture = nullptr;
    float _startSpin = 0.f, _startSpinVar = 0.f;
    float _endSpin = 0.f, _endSpinVar = 0.f;
    float _emissionRate = 0.f;
    engine::BlendFunc _blendFunc = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    engine::BlendFunc _savedBlendFunc = engine::BlendFunc::ALPHA_PREMULTIPLIED;
    bool _opacityModifyRGB = false;
    int32_t _yCoordFlipped = 1;
    int32_t _positionType = POSITION_FREE;
    bool _paused = false;
    bool _opacitySaved = false;
    ExitCallback _onExit;
    std::string _fileName;  // as passed to initWithFile

    static std::vector<LumoCCParticleSystem*> s_allSystems;
    static float s_totalParticleCountFactor;
};
