#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The engine's shared Mersenne-Twister generator. The reductions to ranges are our own, so a
// seed gives the same draws on every platform and standard library.
std::mt19937& getRandomEngine();
// Seeds the shared generator.
void reseedRandom(uint32_t seed);
// One raw 32-bit draw.
uint32_t randomRaw();
// Uniform integer in the closed range [min(a, b), max(a, b)] (rejection sampling, no bias).
int random(int a, int b);
// Uniform real in [a, b).
float random(float a, float b);
double random(double a, double b);
// Uniform real in [0, 1).
float rand_0_1();
// Uniform real in [-1, 1).
float rand_minus1_1();

}  // namespace engine
