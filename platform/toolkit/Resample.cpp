#include "platform/toolkit/Resample.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qorv::tk {

namespace {
// Linear interpolation weights are in 1/256.
constexpr std::uint16_t kUnit = 256;

const std::array<std::uint32_t, 256>& greyOpaque() {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) t[i] = 0xFF000000u | i * 0x010101u;
        return t;
    }();
    return table;
}

std::uint32_t toByte(double v) {
    const double r = v + 0.5;
    return r >= 255.0 ? 255u : std::uint32_t(r);
}
}  // namespace

void Resampler::Axis::build(int sourceSize, int shownSize) {
    if (sourceSize == source && shownSize == shown) return;
    source = sourceSize;
    shown = shownSize;
    const auto n = std::size_t(shownSize);
    first.assign(n, 0);
    count.assign(n, 0);
    weightAt.assign(n, 0);
    total.assign(n, 0);
    weights.clear();
    maxTotal = 0;
    for (int i = 0; i < shownSize; ++i) {
        const auto at = std::size_t(i);
        weightAt[at] = int(weights.size());
        if (shownSize <= sourceSize) {
            // Shrinking: the bitmap pixels whose left edge falls into this shown pixel.
            const int a = int(std::int64_t(i) * sourceSize / shownSize);
            const int b = int(std::int64_t(i + 1) * sourceSize / shownSize);
            first[at] = a;
            count[at] = b - a;
            weights.insert(weights.end(), std::size_t(b - a), 1);
            total[at] = std::uint32_t(b - a);
        } else {
            // Enlarging: between the two bitmap pixels whose centres enclose this one's.
            const double pos = (i + 0.5) * sourceSize / shownSize - 0.5;
            int i0 = int(std::floor(pos));
            long f = std::lround((pos - i0) * kUnit);
            if (pos <= 0) {
                i0 = 0;
                f = 0;
            } else if (i0 >= sourceSize - 1) {
                i0 = sourceSize - 1;
                f = 0;
            }
            if (f == kUnit) {
                ++i0;
                f = 0;
            }
            first[at] = i0;
            if (f == 0) {
                count[at] = 1;
                weights.push_back(kUnit);
            } else {
                count[at] = 2;
                weights.push_back(std::uint16_t(kUnit - f));
                weights.push_back(std::uint16_t(f));
            }
            total[at] = kUnit;
        }
        maxTotal = std::max(maxTotal, total[at]);
    }
}

void Resampler::render(const Bitmap& source, int width, int height, std::uint32_t* target, std::size_t strideBytes,
                       bool transparent, Color key) {
    if (width <= 0 || height <= 0 || source.empty() || !target) return;
    const int builtWidth = x_.shown, builtSource = x_.source;
    x_.build(source.width(), width);
    y_.build(source.height(), height);
    if (builtWidth != x_.shown || builtSource != x_.source || inverseX_.size() != x_.total.size()) {
        inverseX_.resize(x_.total.size());
        for (std::size_t i = 0; i < x_.total.size(); ++i) inverseX_[i] = 1.0 / x_.total[i];
    }
    if (!transparent && source.format() == Bitmap::Format::Indexed8 && source.hasGreyPalette()) {
        // Frames: grey levels average as numbers, 16-bit sums while they fit.
        if (y_.maxTotal * 255u <= 0xFFFFu) renderGrey<std::uint16_t>(source, target, strideBytes);
        else renderGrey<std::uint32_t>(source, target, strideBytes);
    } else {
        renderColour(source, target, strideBytes, transparent, key.rgbValue() & 0xFFFFFFu);
    }
}

template <class Acc>
void Resampler::renderGrey(const Bitmap& source, std::uint32_t* target, std::size_t strideBytes) {
    std::vector<Acc>& acc = [this]() -> std::vector<Acc>& {
        if constexpr (sizeof(Acc) == 2) return acc16_;
        else return acc32_;
    }();
    const auto sw = std::size_t(source.width());
    if (acc.size() < sw) acc.resize(sw);
    Acc* a = acc.data();
    const auto& lut = greyOpaque();
    for (int j = 0; j < y_.shown; ++j) {
        const auto row = std::size_t(j);
        const int r0 = y_.first[row], n = y_.count[row];
        const std::uint16_t* wy = &y_.weights[std::size_t(y_.weightAt[row])];
        // The rows of this shown row, summed column by column.
        const std::uint8_t* s = source.scanLine(r0);
        if (wy[0] == 1) {
            for (std::size_t x = 0; x < sw; ++x) a[x] = s[x];
        } else {
            const Acc w = wy[0];
            for (std::size_t x = 0; x < sw; ++x) a[x] = Acc(w * s[x]);
        }
        for (int k = 1; k < n; ++k) {
            s = source.scanLine(r0 + k);
            if (wy[k] == 1) {
                for (std::size_t x = 0; x < sw; ++x) a[x] = Acc(a[x] + s[x]);
            } else {
                const Acc w = wy[k];
                for (std::size_t x = 0; x < sw; ++x) a[x] = Acc(a[x] + w * s[x]);
            }
        }
        const double inverseY = 1.0 / y_.total[row];
        auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(target) + row * strideBytes);
        for (int i = 0; i < x_.shown; ++i) {
            const auto col = std::size_t(i);
            const Acc* in = a + x_.first[col];
            const std::uint16_t* wx = &x_.weights[std::size_t(x_.weightAt[col])];
            std::uint32_t t = 0;
            for (int k = 0; k < x_.count[col]; ++k) t += std::uint32_t(wx[k]) * in[k];
            out[col] = lut[toByte(t * (inverseX_[col] * inverseY))];
        }
    }
}

void Resampler::renderColour(const Bitmap& source, std::uint32_t* target, std::size_t strideBytes, bool transparent,
                             std::uint32_t key) {
    const auto sw = std::size_t(source.width());
    if (acc32_.size() < sw * 4) acc32_.resize(sw * 4);
    if (expanded_.size() < sw * 4) expanded_.resize(sw * 4);
    const bool indexed = source.format() == Bitmap::Format::Indexed8;
    const auto& palette = source.palette();
    // One bitmap row as premultiplied A, R, G, B bytes.
    auto expand = [&](int y) {
        const std::uint8_t* s = source.scanLine(y);
        std::uint8_t* e = expanded_.data();
        for (std::size_t x = 0; x < sw; ++x, e += 4) {
            std::uint32_t rgb;
            if (indexed) rgb = palette[s[x]] & 0xFFFFFFu;
            else rgb = std::uint32_t(s[3 * x + 2]) << 16 | std::uint32_t(s[3 * x + 1]) << 8 | s[3 * x];
            if (transparent && rgb == key) {
                e[0] = e[1] = e[2] = e[3] = 0;
            } else {
                e[0] = 255;
                e[1] = std::uint8_t(rgb >> 16);
                e[2] = std::uint8_t(rgb >> 8);
                e[3] = std::uint8_t(rgb);
            }
        }
    };
    std::uint32_t* a = acc32_.data();
    for (int j = 0; j < y_.shown; ++j) {
        const auto row = std::size_t(j);
        const int r0 = y_.first[row], n = y_.count[row];
        const std::uint16_t* wy = &y_.weights[std::size_t(y_.weightAt[row])];
        std::fill(a, a + sw * 4, 0u);
        for (int k = 0; k < n; ++k) {
            expand(r0 + k);
            const std::uint32_t w = wy[k];
            const std::uint8_t* e = expanded_.data();
            for (std::size_t c = 0; c < sw * 4; ++c) a[c] += w * e[c];
        }
        const double inverseY = 1.0 / y_.total[row];
        auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(target) + row * strideBytes);
        for (int i = 0; i < x_.shown; ++i) {
            const auto col = std::size_t(i);
            const std::uint32_t* in = a + std::size_t(x_.first[col]) * 4;
            const std::uint16_t* wx = &x_.weights[std::size_t(x_.weightAt[col])];
            std::uint64_t t[4] = {0, 0, 0, 0};
            for (int k = 0; k < x_.count[col]; ++k)
                for (int c = 0; c < 4; ++c) t[c] += std::uint64_t(wx[k]) * in[4 * k + c];
            const double scale = inverseX_[col] * inverseY;
            const std::uint32_t alpha = transparent ? toByte(double(t[0]) * scale) : 255u;
            out[col] = alpha << 24 | toByte(double(t[1]) * scale) << 16 | toByte(double(t[2]) * scale) << 8 |
                       toByte(double(t[3]) * scale);
        }
    }
}

}  // namespace qorv::tk
