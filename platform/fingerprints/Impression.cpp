// Impressions of master prints: each finger is drawn by mapping output pixels
// back onto its master (placement, rotation, elastic distortion), sampling the
// ridge level that matches the output scale, and shading it.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Geometry.h"
#include "platform/fingerprints/Shading.h"

namespace qorv::fp {
namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

enum class Outline { Flat, Rolled };

// One finger on the platen, in full-image pixels (equal to master pixels).
struct FingerScene {
    const MasterPrint* master = nullptr;
    ImpressionParams params;
    double cx = 0, cy = 0;          // where the master's surface centre lands
    double angle = 0;               // radians, clockwise
    double halfWidth = 0, halfLength = 0;  // flat contact half axes
    Outline outline = Outline::Flat;
    double rollLeft = 0, rollRight = 0;    // rolled: visible surface columns, relative to the centre
};

// Elastic skin distortion: a smooth displacement that grows from the centre of
// the contact, where the skin sticks, to its border, where it slides.
struct Distortion {
    double amplitude = 0, k1x, k1y, k2x, k2y, p1, p2, p3, p4;

    Distortion(const ImpressionParams& p, double padWidth) {
        Rng rng(hashOf(p.seed, 0xD157));
        amplitude = std::clamp(p.distortion, 0.0, 1.0) * param::kDistortionAmplitude * padWidth;
        const double k = 2 * std::numbers::pi / (param::kDistortionWavelength * padWidth);
        const double a1 = rng.uniform(0, 2 * std::numbers::pi), a2 = rng.uniform(0, 2 * std::numbers::pi);
        k1x = k * std::cos(a1), k1y = k * std::sin(a1), k2x = k * std::cos(a2), k2y = k * std::sin(a2);
        p1 = rng.uniform(0, 6.3), p2 = rng.uniform(0, 6.3), p3 = rng.uniform(0, 6.3), p4 = rng.uniform(0, 6.3);
    }

    void apply(double& px, double& py, double rho) const {
        if (amplitude == 0) return;
        const double w = amplitude * std::min(1.0, rho);
        const double dx = std::sin(k1x * px + k1y * py + p1) + 0.5 * std::sin(k2x * px + k2y * py + p2);
        const double dy = std::sin(k2x * px + k2y * py + p3) + 0.5 * std::sin(k1x * px + k1y * py + p4);
        px += w * dx;
        py += w * dy;
    }
};

// A pixel coordinate clamped to 0..size-1 before it becomes an int.
int pixelIndex(double v, int size) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(size - 1))); }

void requireFinite(const ImpressionParams& p) {
    for (double v : {p.dx, p.dy, p.rotationDeg, p.distortion, p.pressure, p.noise, p.contrast, p.contact})
        if (!std::isfinite(v)) throw std::invalid_argument("impression parameters must be finite numbers");
}

// Bilinear sample of a ridge level, 0..1; off the surface is a valley.
double sampleRidge(const MasterPrint::Level& l, double x, double y) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    if (ix < 0 || iy < 0 || ix + 1 >= l.width || iy + 1 >= l.height) return 0.0;
    const double tx = x - fx, ty = y - fy;
    const uint8_t* r = &l.ridge[static_cast<size_t>(iy) * l.width + ix];
    const double top = r[0] + (r[1] - r[0]) * tx;
    const double bottom = r[l.width] + (r[l.width + 1] - r[l.width]) * tx;
    return (top + (bottom - top) * ty) / 255.0;
}

int levelFor(const MasterPrint& m, double scale) {
    int level = 0;
    while (level + 1 < static_cast<int>(m.levels.size()) && scale >= std::pow(2.0, level + 1) * 0.8) ++level;
    return level;
}

// Contact strength at pad coordinates (px, py): 1 inside, falling to 0 at the
// border; negative outside the contact.
double contactEdge(const FingerScene& f, double px, double py, double axisScale, double& rho) {
    const double fade = param::kContactFade;
    if (f.outline == Outline::Flat) {
        const double u = px / (f.halfWidth * axisScale), v = py / (f.halfLength * axisScale);
        rho = std::sqrt(u * u + v * v);
        return rho >= 1 ? -1 : smoothstep(1.0, 1.0 - fade, rho);
    }
    const double halfW = f.master->width() / 2.0;
    const double top = f.master->padLength * param::kRollTopPerLength;
    const double bottom = f.master->padLength * param::kRollBottomPerLength;
    const double u = px / halfW;
    const double v = py < 0 ? py / top : py / bottom;
    rho = py < 0 ? std::sqrt(u * u + v * v) : std::max(std::abs(u), v);
    if (rho >= 1 || px < f.rollLeft || px > f.rollRight) return -1;
    const double fadePx = fade * f.halfWidth;
    const double side = std::min(smoothstep(f.rollLeft, f.rollLeft + fadePx, px),
                                 smoothstep(f.rollRight, f.rollRight - fadePx, px));
    return std::min(side, smoothstep(1.0, 1.0 - fade, rho));
}

void drawFinger(GreyImage& img, const OutputSize& o, const FingerScene& f) {
    const MasterPrint& m = *f.master;
    if (m.levels.empty() || f.params.contact <= 0) return;
    const double axisScale = contactAxisScale(f.params);
    const Distortion distortion(f.params, m.padWidth);
    const Shade shade(f.params, std::max(o.scaleX, o.scaleY));
    const double dry = std::clamp(1.0 - f.params.pressure, 0.0, 0.5) * 2.0;
    const double poreCell = std::max(1.0, param::kDryCellPerPeriod * mmToPixels(param::kRidgePeriodMm, m.ppi));
    const uint64_t skinSeed = hashOf(m.personSeed, static_cast<uint64_t>(m.finger) + 0x500);
    const int level = levelFor(m, std::max(o.scaleX, o.scaleY));
    const MasterPrint::Level& lv = m.levels[level];
    const double toLevel = 1.0 / std::pow(2.0, level);
    const double smudgeCell = mmToPixels(param::kSmudgeCellMm, m.ppi);
    const double mcx = m.width() / 2.0, mcy = m.height() / 2.0;

    // Output pixels that can be reached: the contact's bounding circle.
    const double reach = (f.outline == Outline::Flat ? std::hypot(f.halfWidth, f.halfLength) * axisScale
                                                     : std::hypot(m.width() / 2.0, m.padLength)) +
                         distortion.amplitude;
    const int x0 = pixelIndex(std::floor((f.cx - reach) / o.scaleX), o.width);
    const int x1 = pixelIndex(std::ceil((f.cx + reach) / o.scaleX), o.width);
    const int y0 = pixelIndex(std::floor((f.cy - reach) / o.scaleY), o.height);
    const int y1 = pixelIndex(std::ceil((f.cy + reach) / o.scaleY), o.height);
    // A finger entirely off the image draws nothing.
    if (f.cx + reach < 0 || f.cy + reach < 0 || (f.cx - reach) / o.scaleX > o.width ||
        (f.cy - reach) / o.scaleY > o.height)
        return;
    const double c = std::cos(f.angle), s = std::sin(f.angle);
    // An ellipse around the whole contact, in pad coordinates.
    const double boundA = f.outline == Outline::Flat ? f.halfWidth * axisScale : m.width() / 2.0 * 1.42;
    const double boundB = f.outline == Outline::Flat
                              ? f.halfLength * axisScale
                              : m.padLength * std::max(param::kRollTopPerLength, 1.42 * param::kRollBottomPerLength);
    const double inva2 = 1.0 / (boundA * boundA), invb2 = 1.0 / (boundB * boundB);
    auto toPad = [&](double X, double Y, double& px, double& py) {
        const double qx = X - f.cx, qy = Y - f.cy;
        px = qx * c + qy * s;
        py = -qx * s + qy * c;
    };

    // Distortion and smudges vary over tens of pixels: evaluated on a coarse
    // grid over the finger's box and interpolated, which keeps a slap cheap.
    constexpr int kCell = 4;
    const int cols = (x1 - x0) / kCell + 2, rows = (y1 - y0) / kCell + 2;
    std::vector<float> offX(static_cast<size_t>(cols) * rows), offY(offX.size()), smudge(offX.size());
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const double X = (x0 + i * kCell + 0.5) * o.scaleX - 0.5, Y = (y0 + j * kCell + 0.5) * o.scaleY - 0.5;
            double px, py, rho = 0;
            toPad(X, Y, px, py);
            contactEdge(f, px, py, axisScale, rho);
            const double bx = px, by = py;
            distortion.apply(px, py, rho);
            const size_t k = static_cast<size_t>(j) * cols + i;
            offX[k] = static_cast<float>(px - bx);
            offY[k] = static_cast<float>(py - by);
            smudge[k] = static_cast<float>(shade.smudge(X, Y, smudgeCell));
        }

    for (int oy = y0; oy <= y1; ++oy) {
        const double Y = (oy + 0.5) * o.scaleY - 0.5;
        const int gj = (oy - y0) / kCell;
        const float ty = static_cast<float>((oy - y0) % kCell) / kCell;
        uint8_t* row = &img.pixels[static_cast<size_t>(oy) * o.width];
        // Only the row's span inside the bounding ellipse is visited.
        const double qy = Y - f.cy;
        const double qa = c * c * inva2 + s * s * invb2, qb = 2 * qy * c * s * (inva2 - invb2);
        const double qc = qy * qy * (s * s * inva2 + c * c * invb2) - 1;
        const double disc = qb * qb - 4 * qa * qc;
        if (disc <= 0) continue;
        const double root = std::sqrt(disc);
        const int sx0 = std::max(x0, pixelIndex(std::floor((f.cx + (-qb - root) / (2 * qa) + 0.5) / o.scaleX), o.width));
        const int sx1 = std::min(x1, pixelIndex(std::ceil((f.cx + (-qb + root) / (2 * qa) + 0.5) / o.scaleX), o.width));
        for (int ox = sx0; ox <= sx1; ++ox) {
            const double X = (ox + 0.5) * o.scaleX - 0.5;
            double px, py, rho = 0;
            toPad(X, Y, px, py);
            const double edge = contactEdge(f, px, py, axisScale, rho);
            if (edge < 0) continue;
            const int gi = (ox - x0) / kCell;
            const float tx = static_cast<float>((ox - x0) % kCell) / kCell;
            const size_t k = static_cast<size_t>(gj) * cols + gi;
            auto lerp2 = [&](const std::vector<float>& v) {
                const float top = v[k] + (v[k + 1] - v[k]) * tx;
                const float bottom = v[k + cols] + (v[k + cols + 1] - v[k + cols]) * tx;
                return top + (bottom - top) * ty;
            };
            const double mx = mcx + px + lerp2(offX), my = mcy + py + lerp2(offY);
            double ridge = sampleRidge(lv, (mx + 0.5) * toLevel - 0.5, (my + 0.5) * toLevel - 0.5);
            if (dry > 0) {
                // Pores and dry spots belong to the skin, so they sit at the same
                // place in every impression of the finger.
                const double pore = hashUniform(pixelHash(skinSeed, static_cast<int>(std::floor(mx / poreCell)),
                                                          static_cast<int>(std::floor(my / poreCell))));
                ridge -= dry * param::kDryBreakStrength * pore * pore;
            }
            const uint8_t g = toGrey(shade.grey(ridge, edge, lerp2(smudge), ox, oy));
            row[ox] = std::min(row[ox], g);
        }
    }
}

FingerScene centredScene(const MasterPrint& master, const ImpressionParams& params, const Canvas& canvas) {
    FingerScene f;
    f.master = &master;
    f.params = params;
    f.cx = canvas.width / 2.0 + params.dx;
    f.cy = canvas.height / 2.0 + params.dy;
    f.angle = params.rotationDeg * kDegToRad;
    f.halfWidth = master.padWidth / 2.0;
    f.halfLength = master.padLength / 2.0;
    return f;
}

void requireMaster(const MasterPrint& m) {
    if (m.levels.empty() || m.width() <= 0 || m.height() <= 0) throw std::invalid_argument("master print is empty");
}

}  // namespace

GreyImage flatImpression(const MasterPrint& master, const ImpressionParams& params, const Canvas& canvas) {
    requireMaster(master);
    requireFinite(params);
    const OutputSize o = outputSize(canvas);
    GreyImage img = blankImage(o, params.noise, hashOf(params.seed, 0xB6));
    drawFinger(img, o, centredScene(master, params, canvas));
    return img;
}

GreyImage rolledImpression(const MasterPrint& master, const ImpressionParams& params, const Canvas& canvas,
                           double rollFraction, int direction) {
    requireMaster(master);
    requireFinite(params);
    if (!std::isfinite(rollFraction)) throw std::invalid_argument("roll fraction must be a finite number");
    const OutputSize o = outputSize(canvas);
    GreyImage img = blankImage(o, params.noise, hashOf(params.seed, 0xB6));
    FingerScene f = centredScene(master, params, canvas);
    f.outline = Outline::Rolled;
    // Rolling without slip lays the skin down column by column: after a fraction
    // of the roll, the columns from the starting edge to the current contact show.
    const double halfW = master.width() / 2.0;
    const double first = std::min(master.padWidth, 2 * halfW);
    const double reached = first + std::clamp(rollFraction, 0.0, 1.0) * (2 * halfW - first);
    if (direction >= 0) {
        f.rollLeft = -halfW;
        f.rollRight = -halfW + reached;
    } else {
        f.rollLeft = halfW - reached;
        f.rollRight = halfW;
    }
    drawFinger(img, o, f);
    return img;
}

GreyImage slapImpression(std::span<const SlapFinger> fingers, const HandPose& pose, const Canvas& canvas) {
    const OutputSize o = outputSize(canvas);
    if (fingers.empty()) throw std::invalid_argument("a slap needs at least one finger");
    int ppi = 0;
    double noise = 0;
    uint64_t seed = 0xC0FFEE;
    std::vector<int> numbers;
    for (const SlapFinger& f : fingers) {
        numbers.push_back(f.finger);
        requireFinite(f.params);
        if (!f.master) continue;
        requireMaster(*f.master);
        if (f.master->finger != f.finger) throw std::invalid_argument("slap slot holds another finger's master");
        if (ppi && f.master->ppi != ppi) throw std::invalid_argument("slap masters differ in ppi");
        ppi = f.master->ppi;
        noise = std::max(noise, f.params.noise);
        seed = hashOf(seed, f.params.seed);
    }
    GreyImage img = blankImage(o, noise, seed);
    if (!ppi) return img;  // every finger missing
    const std::vector<FingerPlacement> places = slapLayout(numbers, pose, canvas.width, canvas.height, ppi);
    for (size_t i = 0; i < fingers.size(); ++i) {
        if (!fingers[i].master) continue;
        const SlapFinger& sf = fingers[i];
        FingerScene f;
        f.master = sf.master.get();
        f.params = sf.params;
        f.cx = places[i].cx + sf.params.dx;
        f.cy = places[i].cy + sf.params.dy;
        f.angle = (places[i].angleDeg + sf.params.rotationDeg) * kDegToRad;
        f.halfWidth = places[i].halfWidth;
        f.halfLength = places[i].halfLength;
        drawFinger(img, o, f);
    }
    return img;
}

GreyImage downscale(const GreyImage& image, int width, int height) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        throw std::invalid_argument("source image is empty or its pixels do not match its size");
    if (width <= 0 || height <= 0 || width > image.width || height > image.height)
        throw std::invalid_argument("downscaled size must be 1..source size");
    GreyImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    // Integer spans per output column, so every source pixel counts exactly once.
    std::vector<int> xs(width + 1);
    for (int x = 0; x <= width; ++x) xs[x] = static_cast<int>(static_cast<int64_t>(x) * image.width / width);
    std::vector<uint32_t> sums(width);
    for (int y = 0; y < height; ++y) {
        const int sy0 = static_cast<int>(static_cast<int64_t>(y) * image.height / height);
        const int sy1 = static_cast<int>(static_cast<int64_t>(y + 1) * image.height / height);
        std::fill(sums.begin(), sums.end(), 0u);
        for (int sy = sy0; sy < sy1; ++sy) {
            const uint8_t* src = &image.pixels[static_cast<size_t>(sy) * image.width];
            for (int x = 0; x < width; ++x)
                for (int sx = xs[x]; sx < xs[x + 1]; ++sx) sums[x] += src[sx];
        }
        for (int x = 0; x < width; ++x) {
            const uint32_t n = static_cast<uint32_t>((xs[x + 1] - xs[x]) * (sy1 - sy0));
            out.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((sums[x] + n / 2) / n);
        }
    }
    return out;
}

}  // namespace qorv::fp
