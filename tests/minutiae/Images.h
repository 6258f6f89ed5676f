#pragma once
// Test images: ideal ridge stripes and small binary maps drawn from text.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "Maps.h"

namespace qvminutiae::test {

// Sinusoidal dark ridges of `period` pixels running in direction `ridgeAngle`
// (radians, image coordinates), inside a white border of `margin` pixels.
inline std::vector<uint8_t> stripes(int width, int height, double period, double ridgeAngle, int margin = 0) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height, 255);
    const double nx = -std::sin(ridgeAngle), ny = std::cos(ridgeAngle);
    for (int y = margin; y < height - margin; ++y)
        for (int x = margin; x < width - margin; ++x) {
            const double phase = 2 * std::numbers::pi * (x * nx + y * ny) / period;
            px[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::lround(128 + 100 * std::cos(phase)));
        }
    return px;
}

// '#' = 1, anything else 0; all rows the same length.
inline ByteMap drawn(const std::vector<std::string>& rows) {
    ByteMap m(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) m.at(x, y) = rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#';
    return m;
}

// Fields of a print that fills the whole map with ridges in one direction.
inline BlockFields uniformFields(int width, int height, double orientation, int blockSize) {
    BlockFields f;
    f.cols = (width + blockSize - 1) / blockSize;
    f.rows = (height + blockSize - 1) / blockSize;
    f.foreground = ByteMap(f.cols, f.rows, 1);
    f.mean = FloatMap(f.cols, f.rows, 128.f);
    f.stdDev = FloatMap(f.cols, f.rows, 70.f);
    f.orientation = FloatMap(f.cols, f.rows, static_cast<float>(orientation));
    f.coherence = FloatMap(f.cols, f.rows, 0.9f);
    f.period = FloatMap(f.cols, f.rows, 9.f);
    f.borderDistance = Map<int>(f.cols, f.rows, 100);
    return f;
}

}  // namespace qvminutiae::test
