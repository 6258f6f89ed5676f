// Impressions of master prints: each finger is drawn by mapping output pixels
// back onto its master (placement, rotation, the squeeze of a pad pressed flat,
// plastic distortion), sampling the ridge level that matches the output scale,
// and shading it with the local contact pressure, skin moisture and residue.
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

enum class Outline { Flat, Rolled, Phalanx };

// One finger on the platen, in full-image pixels (equal to master pixels).
struct FingerScene {
    const MasterPrint* master = nullptr;  // null for a middle phalanx
    ImpressionParams params;
    double cx = 0, cy = 0;                 // where the contact's centre lands
    double angle = 0;                      // radians, clockwise
    double halfWidth = 0, halfLength = 0;  // flat contact half axes
    Outline outline = Outline::Flat;
    double rollLeft = 0, rollRight = 0;    // rolled: visible surface columns, relative to the centre
    // Middle phalanx: whose skin, and its ridge period (pixels).
    uint64_t personSeed = 0;
    int finger = 0;
    int ppi = 500;
    double period = 0;
};

// Plastic distortion: the middle of the contact sticks to the platen while the
// skin around it slides and turns with the finger's push, more the farther out
// it lies; a small wobble rides on top.
struct Distortion {
    double shiftX = 0, shiftY = 0, turn = 0, wobble = 0, k1x, k1y, k2x, k2y, p1, p2, p3, p4;

    Distortion(const ImpressionParams& p, double padWidth, double factor) {
        Rng rng(hashOf(p.seed, 0xD157));
        const double amount = std::clamp(p.distortion, 0.0, 1.0) * factor;
        const double a = rng.uniform(0, 2 * std::numbers::pi), shift = amount * param::kDistortionShift * padWidth;
        shiftX = shift * std::cos(a) * rng.uniform(0.5, 1.0);
        shiftY = shift * std::sin(a) * rng.uniform(0.5, 1.0);
        turn = amount * param::kDistortionTurnDeg * kDegToRad * rng.uniform(-1, 1);
        wobble = amount * param::kDistortionWobble * padWidth;
        const double k = 2 * std::numbers::pi / (param::kDistortionWavelength * padWidth);
        const double a1 = rng.uniform(0, 2 * std::numbers::pi), a2 = rng.uniform(0, 2 * std::numbers::pi);
        k1x = k * std::cos(a1), k1y = k * std::sin(a1), k2x = k * std::cos(a2), k2y = k * std::sin(a2);
        p1 = rng.uniform(0, 6.3), p2 = rng.uniform(0, 6.3), p3 = rng.uniform(0, 6.3), p4 = rng.uniform(0, 6.3);
    }

    double reach() const { return std::hypot(shiftX, shiftY) + 2 * wobble; }

    // (px, py) pad coordinates; rho 0 at the centre of the contact, 1 at its border.
    void apply(double& px, double& py, double rho) const {
        const double brake = smoothstep(0.15, 1.05, rho);
        if (brake <= 0) return;
        const double c = std::cos(turn * brake) - 1.0, s = std::sin(turn * brake);
        const double dx = brake * shiftX + c * px - s * py, dy = brake * shiftY + s * px + c * py;
        const double wx = std::sin(k1x * px + k1y * py + p1) + 0.5 * std::sin(k2x * px + k2y * py + p2);
        const double wy = std::sin(k2x * px + k2y * py + p3) + 0.5 * std::sin(k1x * px + k1y * py + p4);
        px += dx + wobble * brake * wx;
        py += dy + wobble * brake * wy;
    }
};

// A pixel coordinate clamped to 0..size-1 before it becomes an int.
int pixelIndex(double v, int size) { return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(size - 1))); }

void requireFinite(const ImpressionParams& p) {
    for (double v : {p.dx, p.dy, p.rotationDeg, p.distortion, p.pressure, p.noise, p.contrast, p.contact, p.moisture,
                     p.partial, p.unevenPressure, p.smudge})
        if (!std::isfinite(v)) throw std::invalid_argument("impression parameters must be finite numbers");
}

// Bilinear sample of a ridge level, 0..1 about 0.5, its swing restored to the
// full level's; off the surface is a valley.
double sampleRidge(const MasterPrint::Level& l, double x, double y) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    if (ix < 0 || iy < 0 || ix + 1 >= l.width || iy + 1 >= l.height) return 0.0;
    const double tx = x - fx, ty = y - fy;
    const uint8_t* r = &l.ridge[static_cast<size_t>(iy) * l.width + ix];
    const double top = r[0] + (r[1] - r[0]) * tx;
    const double bottom = r[l.width] + (r[l.width + 1] - r[l.width]) * tx;
    return 0.5 + ((top + (bottom - top) * ty) / 255.0 - 0.5) * l.gain;
}

// The finest level whose pixels are at most half an output pixel: sampling it
// keeps ridges visible at preview sizes without aliasing them.
int levelFor(const MasterPrint& m, double scale) {
    int level = 0;
    while (level + 1 < static_cast<int>(m.levels.size()) && std::pow(2.0, level + 1) <= scale / 2 + 1e-9) ++level;
    return level;
}

double superellipse(double u, double v, double n) { return std::pow(std::pow(std::abs(u), n) + std::pow(std::abs(v), n), 1.0 / n); }

// How the contact looks this time: a slightly irregular border, the side where
// a partial contact lifts, the direction of uneven pressure.
struct ContactShape {
    double w1, w2, ph1, ph2;       // border irregularity
    double partial, cutX, cutY, cutAt;  // partial contact: inside while cutX u + cutY v < cutAt
    double tiltX, tiltY;           // uneven pressure
    double creaseCurve, creaseTilt;  // rolled: shape of the crease that ends the print

    explicit ContactShape(const ImpressionParams& p) {
        Rng rng(hashOf(p.seed, 0xC0 + 7));
        w1 = rng.uniform(0.01, 0.035), w2 = rng.uniform(0.005, 0.02);
        ph1 = rng.uniform(0, 6.3), ph2 = rng.uniform(0, 6.3);
        // A finger held too high touches with its tip, one rolled onto its side
        // with that side: the lifted part is mostly the lower part or a side.
        const double a = std::numbers::pi / 2 + rng.uniform(-1.3, 1.3);
        cutX = std::cos(a), cutY = std::sin(a);
        // Without partial contact the cut lies beyond every corner of the outline.
        partial = std::clamp(p.partial, 0.0, 1.0);
        cutAt = 1.5 - param::kPartialCut * partial;
        const double b = rng.uniform(0, 2 * std::numbers::pi), amount = std::clamp(p.unevenPressure, 0.0, 1.0);
        tiltX = amount * param::kUnevenPressure * std::cos(b), tiltY = amount * param::kUnevenPressure * std::sin(b);
        creaseCurve = rng.uniform(0.05, 0.2), creaseTilt = rng.uniform(-0.08, 0.08);
    }

    double border(double u, double v) const {
        const double t = std::atan2(v, u);
        return 1.0 + w1 * std::sin(3 * t + ph1) + w2 * std::sin(5 * t + ph2);
    }
};

// Contact pressure (0..1) at pad coordinates (px, py), and rho, 0 at the middle
// of the contact and 1 at its border. Outside the contact the result is
// negative and grows with the distance, so interpolating it finds the border.
double contactPressure(const FingerScene& f, const ContactShape& shape, double px, double py, double axisScale,
                       double& rho) {
    double u, v, profile, margin;
    switch (f.outline) {
    case Outline::Flat: {
        v = py / (f.halfLength * axisScale);
        const double m = f.master ? f.master->egg : 0.0;
        u = px / (f.halfWidth * axisScale * (1.0 + m * std::clamp(v, -1.0, 1.0)));
        rho = superellipse(u, v, f.master ? f.master->roundness : 2.0) / shape.border(u, v);
        // Pressure peaks in the middle and falls off towards the border; the
        // finger rises off the platen towards its joint.
        profile = 1.6 * std::sqrt(std::max(0.0, 1.0 - rho * rho)) * (1.0 - 0.25 * smoothstep(0.2, 1.0, v));
        margin = 1.0 - rho;
        break;
    }
    case Outline::Rolled: {
        const MasterPrint& m = *f.master;
        const double top = m.padLength * param::kRollTopPerLength;
        u = px / (m.width() / 2.0 * 0.97);
        const double bottom = m.padLength * param::kRollBottomPerLength *
                              (1.0 + shape.creaseCurve * u * u + shape.creaseTilt * u);
        v = py < 0 ? py / top : py / bottom;
        // A round tip, nearly straight sides, rounded lower corners and the
        // distal crease as the lower boundary.
        rho = superellipse(u, v, py < 0 ? 2.0 : 2.7) / shape.border(u, v);
        const double fade = 0.12 * f.halfWidth;
        const double sides = std::min(smoothstep(f.rollLeft, f.rollLeft + fade, px),
                                      smoothstep(f.rollRight, f.rollRight - fade, px));
        profile = 2.0 * std::sqrt(std::max(0.0, 1.0 - rho * rho)) * (1.0 - 0.2 * smoothstep(0.4, 1.0, v)) *
                  (0.25 + 0.75 * sides);
        margin = std::min({1.0 - rho, (px - f.rollLeft) / f.halfWidth, (f.rollRight - px) / f.halfWidth});
        break;
    }
    case Outline::Phalanx:
    default: {
        u = px / (f.halfWidth * axisScale), v = py / (f.halfLength * axisScale);
        rho = superellipse(u, v, 2.6) / shape.border(u, v);
        // The middle joint touches lightly, less towards the palm.
        profile = param::kPhalanxPressure * 1.4 * std::sqrt(std::max(0.0, 1.0 - rho * rho)) *
                  (1.0 - 0.5 * smoothstep(0.0, 1.0, v));
        margin = 1.0 - rho;
        break;
    }
    }
    // Partial contact: the lifted side fades out over a band.
    const double cut = shape.partial > 0 ? shape.cutAt - (shape.cutX * u + shape.cutY * v) : 1.0;
    margin = std::min(margin, cut);
    if (margin <= 0) return 4.0 * margin - 1e-3;
    profile *= smoothstep(0.0, 0.45, cut);
    profile *= std::clamp(1.0 + shape.tiltX * u + shape.tiltY * v, 0.15, 1.4);
    return std::min(1.0, profile);
}

// Ridges of a middle phalanx: they run across the finger in gentle arcs and
// break off here and there. The slow parts (the wander of the arcs, where they
// break) are evaluated on the coarse grid.
struct PhalanxRidges {
    uint64_t seed;
    double period, curve, halfWidth;

    double wander(double px, double py) const { return period * 1.5 * (valueNoise(seed, px, py, period * 6) - 0.5); }
    double breaks(double px, double py) const { return smoothstep(0.7, 0.85, valueNoise(seed + 1, px, py, period * 1.2)); }

    double at(double px, double py, double breakValue) const {
        double phase = (py + curve * px * px / halfWidth) / period;
        phase -= std::floor(phase);
        const double r = 0.5 + 0.5 * std::cos(2 * std::numbers::pi * phase);
        return r * (1.0 - 0.7 * breakValue);
    }
};

void drawFinger(GreyImage& img, const OutputSize& o, const FingerScene& f) {
    if (f.params.contact <= 0) return;
    const bool phalanx = f.outline == Outline::Phalanx;
    if (!phalanx && (f.master == nullptr || f.master->levels.empty())) return;
    const double axisScale = contactAxisScale(f.params);
    const double padWidth = phalanx ? 2 * f.halfWidth : f.master->padWidth;
    const Distortion distortion(f.params, padWidth,
                                f.outline == Outline::Rolled ? param::kRolledDistortionFactor : 1.0);
    const ContactShape shape(f.params);
    const double scale = std::max(o.scaleX, o.scaleY);
    const Shade shade(f.params, scale);
    const double dry = shade.dry;
    const int ppi = phalanx ? f.ppi : f.master->ppi;
    const double period = phalanx ? f.period : f.master->ridgePeriod;
    const double gapCell = std::max(1.0, param::kDryGapCellPerPeriod * period);
    const double poreCell = std::max(1.0, param::kDryPoreCellPerPeriod * period);
    const uint64_t skinSeed = hashOf(phalanx ? f.personSeed : f.master->personSeed,
                                     static_cast<uint64_t>(phalanx ? f.finger + 20 : f.master->finger) + 0x500);
    const uint64_t gapSeed = hashOf(f.params.seed, 0x6A9);
    const int level = phalanx ? 0 : levelFor(*f.master, scale);
    const MasterPrint::Level* lv = phalanx ? nullptr : &f.master->levels[level];
    const double toLevel = 1.0 / std::pow(2.0, level);
    const double pxPerMm = mmToPixels(1.0, ppi);
    const double wetCell = param::kWetBlobCellMm * pxPerMm, smudgeCell = param::kSmudgeCellMm * pxPerMm;
    const double mcx = phalanx ? 0 : f.master->width() / 2.0, mcy = phalanx ? 0 : f.master->height() / 2.0;
    const bool flatTip = f.outline == Outline::Flat;
    const PhalanxRidges phalanxRidges{skinSeed, period, 0.25 + 0.2 * hashUniform(skinSeed), f.halfWidth};

    // Output pixels that can be reached: the contact's bounding circle.
    double extent = 0;
    if (f.outline == Outline::Rolled)
        extent = std::hypot(f.master->width() / 2.0, f.master->padLength * 0.75);
    else
        extent = std::hypot(f.halfWidth * (1.0 + (f.master ? f.master->egg : 0.0)), f.halfLength) * axisScale * 1.1;
    const double reach = extent + distortion.reach();
    // A finger entirely off the image draws nothing.
    if (f.cx + reach < 0 || f.cy + reach < 0 || (f.cx - reach) / o.scaleX > o.width ||
        (f.cy - reach) / o.scaleY > o.height)
        return;
    const int x0 = pixelIndex(std::floor((f.cx - reach) / o.scaleX), o.width);
    const int x1 = pixelIndex(std::ceil((f.cx + reach) / o.scaleX), o.width);
    const int y0 = pixelIndex(std::floor((f.cy - reach) / o.scaleY), o.height);
    const int y1 = pixelIndex(std::ceil((f.cy + reach) / o.scaleY), o.height);
    const double c = std::cos(f.angle), s = std::sin(f.angle);
    auto toPad = [&](double X, double Y, double& px, double& py) {
        const double qx = X - f.cx, qy = Y - f.cy;
        px = qx * c + qy * s;
        py = -qx * s + qy * c;
    };

    // Pressure, distortion, wet blobs and residue vary over many pixels: they are
    // evaluated on a coarse grid over the finger's box and interpolated, which
    // keeps a slap cheap.
    constexpr int kCell = 4;
    const int cols = (x1 - x0) / kCell + 2, rows = (y1 - y0) / kCell + 2;
    const size_t nodes = static_cast<size_t>(cols) * rows;
    std::vector<float> offX(nodes), offY(nodes), press(nodes), flood(nodes), residue(nodes);
    std::vector<float> breaks(phalanx ? nodes : 0);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const double X = (x0 + i * kCell + 0.5) * o.scaleX - 0.5, Y = (y0 + j * kCell + 0.5) * o.scaleY - 0.5;
            double px, py, rho = 1;
            toPad(X, Y, px, py);
            const size_t k = static_cast<size_t>(j) * cols + i;
            press[k] = static_cast<float>(contactPressure(f, shape, px, py, axisScale, rho));
            const double bx = px, by = py;
            distortion.apply(px, py, std::min(rho, 1.2));
            offX[k] = static_cast<float>(px - bx);
            offY[k] = static_cast<float>(py - by);
            if (phalanx) {
                offY[k] += static_cast<float>(phalanxRidges.wander(px, py));
                breaks[k] = static_cast<float>(phalanxRidges.breaks(px, py));
            }
            flood[k] = shade.wet > 0
                           ? static_cast<float>(shade.wet * smoothstep(0.6, 0.85, valueNoise(gapSeed + 3, X, Y, wetCell)))
                           : 0.0f;
            residue[k] = shade.smudge > 0 ? static_cast<float>(shade.smudge * smoothstep(0.4, 0.85,
                                                                   valueNoise(f.params.seed ^ 0x5A5A, X, Y, smudgeCell)))
                                          : 0.0f;
        }

    const double halfW = f.halfWidth, halfL = f.halfLength;
    const bool wetOn = shade.wet > 0, smudgeOn = shade.smudge > 0;
    for (int oy = y0; oy <= y1; ++oy) {
        const double Y = (oy + 0.5) * o.scaleY - 0.5;
        const int gj = (oy - y0) / kCell;
        const float ty = static_cast<float>((oy - y0) % kCell) / kCell;
        uint8_t* row = &img.pixels[static_cast<size_t>(oy) * o.width];
        for (int ox = x0; ox <= x1; ++ox) {
            const int gi = (ox - x0) / kCell;
            const size_t k = static_cast<size_t>(gj) * cols + gi;
            if (press[k] <= 0 && press[k + 1] <= 0 && press[k + cols] <= 0 && press[k + cols + 1] <= 0) continue;
            const float tx = static_cast<float>((ox - x0) % kCell) / kCell;
            auto lerp2 = [&](const std::vector<float>& v) {
                const float top = v[k] + (v[k + 1] - v[k]) * tx;
                const float bottom = v[k + cols] + (v[k + cols + 1] - v[k + cols]) * tx;
                return top + (bottom - top) * ty;
            };
            const double p = lerp2(press);
            if (p <= 0) continue;
            const double X = (ox + 0.5) * o.scaleX - 0.5;
            double px, py;
            toPad(X, Y, px, py);
            if (flatTip) {
                // The curved pad pressed flat: its sides and tip are squeezed.
                const double u = px / halfW, v = py / halfL;
                px *= 1.0 + param::kFlatSideSqueeze * u * u;
                if (v < 0) py *= 1.0 + param::kFlatTipSqueeze * v * v;
            }
            const double mx = mcx + px + lerp2(offX), my = mcy + py + lerp2(offY);
            double ridge = phalanx ? phalanxRidges.at(mx, my, lerp2(breaks))
                                   : sampleRidge(*lv, (mx + 0.5) * toLevel - 0.5, (my + 0.5) * toLevel - 0.5);
            if (dry > 0) {
                // Dry skin prints in pieces: gaps that differ between impressions
                // and pores that belong to the skin.
                const double gap = smoothstep(0.5, 0.78, valueNoise(gapSeed, mx, my, gapCell));
                const double pore = hashUniform(pixelHash(skinSeed, static_cast<int>(std::floor(mx / poreCell)),
                                                          static_cast<int>(std::floor(my / poreCell))));
                ridge -= dry * (0.6 * gap + 0.3 * pore * pore);
            }
            const uint8_t g = toGrey(shade.grey(ridge, p, wetOn ? lerp2(flood) : 0.0, smudgeOn ? lerp2(residue) : 0.0, ox, oy));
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
    uint64_t person = 0;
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
        if (ppi && f.master->personSeed != person) throw std::invalid_argument("slap masters of different people");
        ppi = f.master->ppi;
        person = f.master->personSeed;
        noise = std::max(noise, f.params.noise);
        seed = hashOf(seed, f.params.seed);
    }
    GreyImage img = blankImage(o, noise, seed);
    if (!ppi) return img;  // every finger missing
    const std::vector<FingerPlacement> places =
        slapLayout(numbers, pose, canvas.width, canvas.height, ppi, person);
    for (size_t i = 0; i < fingers.size(); ++i) {
        if (!fingers[i].master) continue;
        const SlapFinger& sf = fingers[i];
        // The middle phalanx below the tip, drawn first: where the two meet the
        // darker print wins.
        const FingerPlacement joint = phalanxPlacement(places[i]);
        FingerScene ph;
        ph.outline = Outline::Phalanx;
        ph.params = sf.params;
        ph.params.seed = hashOf(sf.params.seed, 0x9A1A);
        ph.params.partial = 0;
        ph.cx = joint.cx + sf.params.dx;
        ph.cy = joint.cy + sf.params.dy;
        ph.angle = (joint.angleDeg + sf.params.rotationDeg) * kDegToRad;
        ph.halfWidth = joint.halfWidth;
        ph.halfLength = joint.halfLength;
        ph.personSeed = sf.master->personSeed;
        ph.finger = sf.finger;
        ph.ppi = ppi;
        ph.period = sf.master->ridgePeriod * 1.05;
        drawFinger(img, o, ph);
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
