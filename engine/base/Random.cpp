/*
 * Draws every random number from one function-local generator, seeded from the clock on first use.
 * Because the helpers share it, a result depends on the seed and on how many draws came before.
 */
#include "engine/base/Random.h"

#include <chrono>

namespace engine {

std::mt19937& getRandomEngine() {
    static std::mt19937 engine(static_cast<uint32_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count() & 0xffffffffu));
    return engine;
}

void reseedRandom(uint32_t seed) {
    getRandomEngine().seed(seed);
}

uint32_t randomRaw() {
    return static_cast<uint32_t>(getRandomEngine()());
}

int random(int a, int b) {
    if (a > b) std::swap(a, b);
    // Widening to 64 bits keeps b - a from overflowing; INT_MIN to INT_MAX gives 2^32, served by
    // one raw draw.
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a)) + 1u;
    if (range > 0xffffffffull) return static_cast<int>(static_cast<int64_t>(a) + randomRaw());
    // Largest multiple of range within 2^32; draws at or above it are rejected.
    const uint64_t limit = (0x100000000ull / range) * range;
    // For a range of 6 the limit is 4294967292, so 4 of the 2^32 values are redrawn.
    uint64_t x;
    do {
        x = randomRaw();
    } while (x >= limit);
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(x % range));
}

float rand_0_1() {
    // Keeps 24 bits, which a float holds exactly, so the result never rounds up to 1.
    return static_cast<float>(randomRaw() >> 8) * (1.0f / 16777216.0f);
}

float rand_minus1_1() {
    return rand_0_1() * 2.f - 1.f;
}

float random(float a, float b) {
    return a + (b - a) * rand_0_1();
}

double random(double a, double b) {
    // 53 random bits from two draws.
    const uint64_t hi = randomRaw() >> 5, lo = randomRaw() >> 6;
    const double u = static_cast<double>((hi << 26) | lo) * (1.0 / 9007199254740992.0);
    return a + (b - a) * u;
}

}  // namespace engine
