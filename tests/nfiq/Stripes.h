#pragma once
// Test images: ideal ridge stripes, blank and random fields.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace qvnfiq::test {

// Sinusoidal ridges of `period` pixels; `normalAngle` is the direction across
// them (radians).
inline std::vector<uint8_t> stripes(int width, int height, double period, double normalAngle,
                                    double amplitude = 100.0) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height);
    const double c = std::cos(normalAngle), s = std::sin(normalAngle);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double phase = 2 * std::numbers::pi * (x * c + y * s) / period;
            px[static_cast<size_t>(y) * width + x] =
                static_cast<uint8_t>(std::lround(128 + amplitude * std::cos(phase)));
        }
    return px;
}

inline std::vector<uint8_t> uniformNoise(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> grey(0, 255);
    std::vector<uint8_t> px(static_cast<size_t>(width) * height);
    for (auto& p : px) p = static_cast<uint8_t>(grey(rng));
    return px;
}

}  // namespace qvnfiq::test
