#pragma once

#include <cstdint>
#include <cstring>

namespace engine {

// The cheap generator particle emission draws from: seeded once per emission call, each draw
// advances the seed by seed * 134775813 + 1 (mod 2^32) and gives a float in [-1, 1) built from
// 15 bits of the seed.
class ParticleRandom {
public:
    explicit ParticleRandom(uint32_t seed) : _seed(seed) {}

    float next() {
        _seed = _seed * 134775813u + 1u;
        const uint32_t bits = ((_seed & 0x7fffu) << 8) | 0x40000000u;  // a float in [2, 4)
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value - 3.0f;
    }

    // base + variance * r with a fresh draw r.
    float vary(float base, float variance) { return base + variance * next(); }

    uint32_t getSeed() const { return _seed; }

private:
    uint32_t _seed;
};

}  // namespace engine
