#pragma once

#include <climits>
#include <cmath>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

// Small numeric helpers of the grid kernel.
namespace board_detail {

// Drops the fraction; NaN gives 0 and values beyond the int range saturate.
inline int truncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

// A column or row is odd when the lowest bit of its truncated coordinate is set (-1 is odd).
inline bool isOdd(float v) {
    return (truncToInt(v) & 1) != 0;
}

// Minimal standard generator (48271, modulus 2^31 - 1) seeded with the current time in seconds.
inline std::minstd_rand timeSeededRng() {
    const long long m = 2147483647LL;
    long long seed = static_cast<long long>(std::time(nullptr)) % m;
    if (seed <= 0) seed = seed < 0 ? seed + m : 1;
    return std::minstd_rand(static_cast<std::minstd_rand::result_type>(seed));
}

// Fisher-Yates shuffle (each position from the first to the one before last swapped with a position
// drawn uniformly from itself to the end) over a fresh time-seeded generator.
template <class T>
void shuffleWithTimeSeed(std::vector<T>& v) {
    if (v.size() < 2) return;
    std::minstd_rand rng = timeSeededRng();
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        std::uniform_int_distribution<size_t> pick(i, v.size() - 1);
        std::swap(v[i], v[pick(rng)]);
    }
}

}  // namespace board_detail
