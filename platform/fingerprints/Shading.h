// How a ridge value becomes a grey level on the platen: local pressure, skin
// moisture and how hard the finger is pressed move the ridge threshold (thin,
// pale ridges where the skin barely touches or is dry, merged ones where it is
// wet), contrast scales the grey range, residue greys it, noise adds pixel noise.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Parameters.h"
#include "platform/fingerprints/Random.h"

namespace qorv::fp {

inline double smoothstep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Normal quantiles at 1024 evenly spaced probabilities: pixel noise is one
// table look-up per pixel.
inline const std::array<float, 1024>& normalQuantiles() {
    static const std::array<float, 1024> table = [] {
        std::array<float, 1024> t{};
        for (int i = 0; i < 1024; ++i) {
            const double p = (i + 0.5) / 1024.0;
            double lo = -6, hi = 6;  // invert the normal distribution by bisection
            for (int k = 0; k < 60; ++k) {
                const double mid = 0.5 * (lo + hi);
                (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? lo : hi) = mid;
            }
            t[i] = static_cast<float>(0.5 * (lo + hi));
        }
        return t;
    }();
    return table;
}

// Normal pixel noise, deviation 1, from a hash.
inline double hashNormal(uint64_t h) { return normalQuantiles()[h >> 54]; }

inline double hashUniform(uint64_t h) { return static_cast<double>(h >> 11) * 0x1.0p-53; }

// Smooth value noise in 0..1 on a grid of `cell` units.
inline double valueNoise(uint64_t seed, double x, double y, double cell) {
    const double gx = x / cell, gy = y / cell;
    const double fx = std::floor(gx), fy = std::floor(gy);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = smoothstep(0, 1, gx - fx), ty = smoothstep(0, 1, gy - fy);
    const double a = hashUniform(pixelHash(seed, ix, iy)), b = hashUniform(pixelHash(seed, ix + 1, iy));
    const double c = hashUniform(pixelHash(seed, ix, iy + 1)), d = hashUniform(pixelHash(seed, ix + 1, iy + 1));
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

// The per-impression constants of the grey mapping.
struct Shade {
    double softness, contrast, dry, wet, noise, smudge, pressureBias;
    uint64_t seed;

    // `scale`: full-image pixels per output pixel. Small renderings keep the
    // ridge flanks a little softer, as averaging a print down would.
    Shade(const ImpressionParams& p, double scale)
        : softness(param::kRidgeEdgeSoftness * std::sqrt(std::max(1.0, scale))),
          contrast(std::clamp(p.contrast, 0.0, 1.0) * (0.5 + 0.5 * std::clamp(p.contact, 0.0, 1.0))),
          dry(std::clamp(-p.moisture, 0.0, 1.0)),
          wet(std::clamp(p.moisture, 0.0, 1.0)),
          noise(std::clamp(p.noise, 0.0, 1.0)),
          smudge(std::clamp(p.smudge, 0.0, 1.0)),
          pressureBias(param::kPressureThresholdSlope * (std::clamp(p.pressure, 0.3, 2.0) - 1.0)),
          seed(p.seed) {}

    // `ridge` 0..1 (1 = crest); `pressure` 0..1 the local contact pressure (0 at
    // the border of the contact); `flood` 0..1 where wet skin floods the
    // valleys; `residue` 0..1 the platen's smudge here; (ox, oy) the output
    // pixel, for pixel noise.
    double grey(double ridge, double pressure, double flood, double residue, int ox, int oy) const {
        // Low pressure and dry skin leave only the ridge crests; wet skin and
        // hard pressing widen the ridges until they run together.
        const double t = param::kRidgeThreshold - pressureBias + param::kLowPressureThinning * (1.0 - pressure) +
                         param::kDryThinning * dry - param::kWetWidening * wet - 0.5 * flood;
        const double d = smoothstep(t - softness, t + softness, ridge);
        // Crests print darker than a ridge's flanks.
        const double core = 0.78 + 0.22 * smoothstep(t, t + 0.3, ridge);
        const double c = contrast * (1.0 - 0.55 * residue);
        const double depth = c * (0.35 + 0.65 * pressure) * (1.0 - param::kDryPaling * dry);
        const double valley = param::kBackgroundGrey -
                              c * (0.45 + 0.55 * pressure) * (param::kBackgroundGrey - param::kValleyGrey) -
                              c * (20.0 * wet + 120.0 * flood);
        const double ridgeGrey = param::kBackgroundGrey - depth * (param::kBackgroundGrey - param::kRidgeGrey);
        double g = valley - d * core * (valley - std::min(valley, ridgeGrey));
        if (residue > 0) g += (param::kSmudgeGrey - g) * 0.45 * residue;
        if (noise > 0) g += noise * param::kPixelNoise * (0.3 + 0.7 * pressure) * hashNormal(fastPixelHash(seed, ox, oy));
        return g;
    }
};

inline uint8_t toGrey(double g) { return static_cast<uint8_t>(std::clamp(g, 0.0, 255.0) + 0.5); }

// The output size of a canvas, checked.
struct OutputSize {
    int width, height;
    double scaleX, scaleY;  // full-image pixels per output pixel
};

inline OutputSize outputSize(const Canvas& c) {
    constexpr int kMaxSide = 16384;
    if (c.width <= 0 || c.height <= 0 || c.width > kMaxSide || c.height > kMaxSide)
        throw std::invalid_argument("image size must be 1..16384 pixels per side");
    if (c.outWidth < 0 || c.outHeight < 0 || c.outWidth > c.width || c.outHeight > c.height)
        throw std::invalid_argument("output size must be 0 (full size) or at most the image size");
    OutputSize o{c.outWidth ? c.outWidth : c.width, c.outHeight ? c.outHeight : c.height, 0, 0};
    o.scaleX = static_cast<double>(c.width) / o.width;
    o.scaleY = static_cast<double>(c.height) / o.height;
    return o;
}

// The empty platen: an even white with a trace of sensor noise.
inline GreyImage blankImage(const OutputSize& o, double noise, uint64_t seed) {
    GreyImage img{o.width, o.height, std::vector<uint8_t>(static_cast<size_t>(o.width) * o.height, 255)};
    const double amount = param::kBackgroundNoise * (1.0 + std::clamp(noise, 0.0, 1.0));
    std::array<uint8_t, 1024> levels;
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = toGrey(param::kBackgroundGrey + amount * normalQuantiles()[i]);
    for (int y = 0; y < o.height; ++y) {
        uint8_t* row = &img.pixels[static_cast<size_t>(y) * o.width];
        for (int x = 0; x < o.width; ++x) row[x] = levels[fastPixelHash(seed, x, y) >> 54];
    }
    return img;
}

}  // namespace qorv::fp
