#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/particle/ParticleSystem.h"

// Per-particle arrays that LumoParticleSystem adds to the engine's, all of one capacity.
struct LumoParticleDataExpansion {
    std::vector<float> alphaStart;  // alpha at emission (0..1)
    std::vector<float> alphaDelta;  // end alpha - start alpha
    std::vector<float> width;       // current width, points
    std::vector<float> widthStart;
    std::vector<float> widthDelta;
    std::vector<float> height;  // current height, points
    std::vector<float> heightStart;
    std::vector<float> heightDelta;
    std::vector<float> spinStart;  // rotation at emission, degrees
    std::vector<float> spinDelta;
    std::vector<float> lifePercentRate;  // percent of life per second
    std::vector<float> lifePercent;      // elapsed life, 0..100
    std::vector<int32_t> frameIndex;     // animation frame now drawn
    std::vector<int32_t> frameStart;     // animation frame drawn at emission
    std::vector<float> z;                // depth of the particle's vertices
    std::vector<float> zSpeed;           // factor of the z speed law
    std::vector<float> lifeStart;        // initial life, seconds
    int32_t capacity = 0;

    // Every array with `capacity` zeroed entries; false (and nothing allocated) when memory is short.
    bool init(int32_t capacity);
    void release();
    void copyParticle(int to, int from);
};

// A particle emitter configured from a designer's JSON document. Beside the engine system's
// emitter it gives each particle a width and a height, and applies laws over the particle's
// life: tables of 101 entries indexed by the whole percent of life elapsed, for the width and
// height change, the spin, the alpha and x / y / z speed offsets; a wind whose strength follows
// its own table over a cycle; a depth (z) per particle; and sprite-frame animation (frames are
// registered by the renderer, LumoParticleSystemQuad).
//
// The document is outside input: tables shorter than 101 entries hold their last value (an empty
// table reads as 0), a wind cycle of 0 or less keeps the wind at its first entry, a particle of
// no life ends at once, frame indices always fall inside the registered frames, and totals above
// MAX_PARTICLES are cut to it.
class LumoParticleSystem : public engine::ParticleSystem {
public:
    // Most particles a system holds (its quads are addressed with 16-bit indices).
    static constexpr int MAX_PARTICLES = 16384;
    // Share of the particle total kept alive by the configured emission rate.
    static constexpr float EMISSION_SHARE = 0.85f;

    static LumoParticleSystem* createWithJsonString(const std::string& json);
    static LumoParticleSystem* createWithJsonFile(const std::string& path);

    // False for text that is not JSON, a negative "maxParticles" or memory shortage.
    virtual bool initWithJsonString(const std::string& json);
    // Reads the whole file (an unreadable file gives empty text, which fails).
    virtual bool initWithJsonFile(const std::string& path);
    // Also sizes the extra arrays.
    bool initWithTotalParticles(int numberOfParticles) override;

    void addParticles(int count) override;
    void update(float dt) override;
    // Grows the extra arrays with the engine's.
    void setTotalParticles(int totalParticles) override;

    const LumoParticleDataExpansion& getExpansion() const { return _expansion; }
    int getFrameCount() const { return _frameCount; }
    float getFrameRate() const { return _frameRate; }
    float getWindPhase() const { return _windPhase; }
    float getWindPhaseRate() const { return _windPhaseRate; }
    const std::string& getBbSpriteFrameName() const { return bb_spriteFrameName; }
    const std::string& getBbImagePath() const { return bb_imagePath; }
    int getBbMinIndex() const { return bb_minIndex; }
    int getBbMaxIndex() const { return bb_maxIndex; }

protected:
    LumoParticleSystem();
    ~LumoParticleSystem() override;

    void moveParticle(int to, int from) override;
    // The value of a life-law table at `index` (see the class comment for short tables).
    static float lawAt(const std::vector<float>& table, int index);
    // `value` wrapped into 0 .. count - 1 (0 when there are no frames).
    static int wrapFrame(double value, int count);
    // Emission, wind, life and law steps of update(); false when the system removed itself.
    bool stepParticles(float dt);

    LumoParticleDataExpansion _expansion;

    std::vector<float> sizeWidthChangeLaw;
    std::vector<float> sizeHeightChangeLaw;
    std::vector<float> spinChangeLaw;
    std::vector<float> colorAChangeLaw;
    std::vector<float> speedXOffset;
    std::vector<float> speedYOffset;
    std::vector<float> speedZOffset;
    std::vector<float> windOffset;

    float maxSpeendZOffset = 0.f;
    float sourcePositionVariancez = 0.f;
    float startParticleSizeWidth = 0.f;
    float startParticleSizeWidthVariance = 0.f;
    float finishParticleSizeWidth = 0.f;
    float finishParticleSizeWidthVariance = 0.f;
    float startParticleSizeHeight = 0.f;
    float startParticleSizeHeightVariance = 0.f;
    float finishParticleSizeHeight = 0.f;
    float finishParticleSizeHeightVariance = 0.f;
    float maxWindX = 0.f;
    float maxWindY = 0.f;
    float windCycle = 0.f;

    float _windPhase = 0.f;
    float _windPhaseRate = 0.f;
    int32_t _frameCount = 0;  // frames registered by the renderer
    float _frameRate = -1.f;

    std::string bb_spriteFrameName;
    std::string bb_imagePath;
    int32_t bb_minIndex = 0;
    int32_t bb_maxIndex = 0;
};
