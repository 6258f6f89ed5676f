// Palms: ridge texture from a smooth phase function over the palm outline, cut
// by the flexion creases, which do not touch the platen and so stay white.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Geometry.h"
#include "platform/fingerprints/Shading.h"

namespace qorv::fp {
namespace {

using std::numbers::pi;

// Ridges follow the level lines of a gently bent plane; the bend is kept small
// enough that the ridge spacing stays within the natural range.
struct RidgeFlow {
    double dirX, dirY;
    double ax[3], ay[3], kx[3], ky[3], ph[3];
    double period;

    RidgeFlow(Rng& rng, double ppi) {
        const double a = rng.uniform(0.15, 0.6) * pi;
        dirX = std::cos(a), dirY = std::sin(a);
        period = mmToPixels(param::kRidgePeriodMm * 1.08, ppi);
        for (int i = 0; i < 3; ++i) {
            const double wavelength = mmToPixels(rng.uniform(18.0, 45.0), ppi);
            const double b = rng.uniform(0, 2 * pi);
            kx[i] = 2 * pi / wavelength * std::cos(b);
            ky[i] = 2 * pi / wavelength * std::sin(b);
            // Amplitude * wave number below ~0.2 keeps the phase gradient near 1.
            ax[i] = rng.uniform(0.08, 0.2) / (2 * pi / wavelength);
            ay[i] = 0;
            ph[i] = rng.uniform(0, 2 * pi);
        }
    }

    // The slowly varying part of the phase (pixels).
    double bend(double x, double y) const {
        double g = 0;
        for (int i = 0; i < 3; ++i) g += ax[i] * std::sin(kx[i] * x + ky[i] * y + ph[i]);
        return g;
    }

    // 0.5 + 0.5 cos(2 pi phase), from a table: one per output pixel adds up.
    double ridge(double x, double y, double bendValue) const {
        static const std::array<float, 1025> wave = [] {
            std::array<float, 1025> t{};
            for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(0.5 + 0.5 * std::cos(2 * pi * i / 1024.0));
            return t;
        }();
        double phase = (x * dirX + y * dirY + bendValue) / period;
        phase = (phase - std::floor(phase)) * 1024.0;
        const int i = static_cast<int>(phase);
        return wave[i] + (wave[i + 1] - wave[i]) * (phase - i);
    }
};

// A crease: v = c0 + c1 u + c2 u^2 over u0..u1 in palm coordinates (u across
// from the thumb side, v down, both -1..1), or the same with u and v swapped.
struct Crease {
    double c0, c1, c2, from, to;
    bool vertical;
    double width;  // in palm units

    // Distance from the crease, or 1e9 when clearly farther than its width.
    double distance(double u, double v) const {
        const double a = vertical ? v : u, b = vertical ? u : v;
        if (a < from || a > to) return 1e9;
        const double f = c0 + c1 * a + c2 * a * a;
        const double off = std::abs(b - f);
        if (off > reach) return 1e9;
        const double slope = c1 + 2 * c2 * a;
        return off / std::sqrt(1 + slope * slope);
    }

    // Offsets beyond this cannot lie within the crease's width plus its wobble.
    double reach = 1e9;
    void setReach(double wobble) {
        const double maxSlope = std::abs(c1) + 2 * std::abs(c2);
        reach = (width + wobble) * std::sqrt(1 + maxSlope * maxSlope);
    }
};

std::vector<Crease> creasesOf(PalmKind kind, Rng& rng, double unitsPerMm) {
    const double w = param::kCreaseWidthMm * unitsPerMm;
    auto j = [&] { return rng.uniform(-0.06, 0.06); };
    std::vector<Crease> c;
    switch (kind) {
    case PalmKind::Upper:
        c.push_back({-0.35 + j(), 0.10, 0.12, -0.2, 1.0, false, w * 1.3});    // distal transverse
        c.push_back({0.15 + j(), 0.25, 0.05, -1.0, 0.6, false, w * 1.3});     // proximal transverse
        break;
    case PalmKind::Lower:
        c.push_back({-0.35 + j(), 0.9, 0.0, -1.0, 0.5, true, w * 1.5});       // thenar crease
        c.push_back({-0.55 + j(), 0.25, 0.05, -0.8, 0.9, false, w * 1.2});    // end of the transverse crease
        break;
    case PalmKind::Writers:
        c.push_back({0.1 + j(), 0.15, 0.0, -0.9, 0.9, false, w});
        break;
    }
    for (int i = 0; i < 6; ++i) {  // minor creases
        const double from = rng.uniform(-0.9, 0.5);
        c.push_back({rng.uniform(-0.8, 0.8), rng.uniform(-0.6, 0.6), 0.0, from, from + rng.uniform(0.15, 0.4),
                     rng.uniform() < 0.5, w * 0.6});
    }
    return c;
}

// Contact strength at palm coordinates (u from the thumb side, v down).
double palmEdge(PalmKind kind, double u, double v) {
    const double fade = 0.05;
    switch (kind) {
    case PalmKind::Upper: {
        // Finger bases bulge along the top edge.
        const double t = 2.0 * (u + 1.0) - std::floor(2.0 * (u + 1.0));
        const double bumps = 0.06 * 4.0 * t * (1.0 - t);
        const double top = -0.80 + bumps;
        if (std::abs(u) > 0.92 || v < top) return -1;
        return std::min(smoothstep(0.92, 0.92 - fade, std::abs(u)), smoothstep(top, top + fade, v));
    }
    case PalmKind::Lower: {
        const double bottom = 0.75 - 0.3 * u * u;
        if (std::abs(u) > 0.92 || v > bottom) return -1;
        return std::min(smoothstep(0.92, 0.92 - fade, std::abs(u)), smoothstep(bottom, bottom - fade, v));
    }
    case PalmKind::Writers: {
        const double rho = std::sqrt((u / 0.8) * (u / 0.8) + (v / 0.95) * (v / 0.95));
        return rho >= 1 ? -1 : smoothstep(1.0, 1.0 - fade, rho);
    }
    }
    return -1;
}

}  // namespace

GreyImage palmImpression(PalmKind kind, uint64_t personSeed, bool rightHand, const ImpressionParams& params,
                         const Canvas& canvas, int ppi) {
    if (ppi < param::kMinPpi || ppi > param::kMaxPpi) throw std::invalid_argument("ppi must be 250..1500");
    for (double v : {params.dx, params.dy, params.rotationDeg, params.pressure, params.noise, params.contrast,
                     params.contact})
        if (!std::isfinite(v)) throw std::invalid_argument("impression parameters must be finite numbers");
    const OutputSize o = outputSize(canvas);
    GreyImage img = blankImage(o, params.noise, hashOf(params.seed, 0xB7));
    if (params.contact <= 0) return img;

    // One pattern per hand, shared by its upper, lower and writer's palm.
    Rng rng(hashOf(personSeed, rightHand ? 0x9A1 : 0x9A2));
    const RidgeFlow flow(rng, ppi);
    Rng creaseRng(hashOf(personSeed, (rightHand ? 0x9B1 : 0x9B2) + static_cast<int>(kind)));
    const double halfW = canvas.width / 2.0, halfH = canvas.height / 2.0;
    const double unitsPerMm = mmToPixels(1.0, ppi) / halfW;
    std::vector<Crease> creases = creasesOf(kind, creaseRng, unitsPerMm);
    const double creaseJitter = param::kCreaseJitterMm * unitsPerMm;
    for (Crease& cr : creases) cr.setReach(creaseJitter);

    const Shade shade(params, std::max(o.scaleX, o.scaleY));
    const double axisScale = 0.3 + 0.7 * std::min(1.0, params.contact);
    const double a = params.rotationDeg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    const double smudgeCell = mmToPixels(param::kSmudgeCellMm, ppi);
    // Ridges finer than a few output pixels blur into their mean, as a downscaled
    // print does.
    const double detail = smoothstep(2.0, 3.5, flow.period / std::max(o.scaleX, o.scaleY));
    const double mirror = rightHand ? -1.0 : 1.0;  // the thumb side of a right palm print lies right

    auto toPalm = [&](int ox, int oy, double& X, double& Y, double& px, double& py) {
        X = (ox + 0.5) * o.scaleX - 0.5;
        Y = (oy + 0.5) * o.scaleY - 0.5;
        const double qx = X - halfW - params.dx, qy = Y - halfH - params.dy;
        px = qx * c + qy * s;
        py = -qx * s + qy * c;
    };

    // The bend of the ridges, the crease wobble and smudges vary slowly: computed
    // on a coarse grid and interpolated.
    constexpr int kCell = 4;
    const int cols = o.width / kCell + 2, rows = o.height / kCell + 2;
    std::vector<float> bend(static_cast<size_t>(cols) * rows), wobble(bend.size()), smudge(bend.size());
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            double X, Y, px, py;
            toPalm(i * kCell, j * kCell, X, Y, px, py);
            const size_t k = static_cast<size_t>(j) * cols + i;
            bend[k] = static_cast<float>(flow.bend(px, py));
            wobble[k] = static_cast<float>(creaseJitter * (2 * valueNoise(personSeed, px, py, smudgeCell * 3) - 1));
            smudge[k] = static_cast<float>(shade.smudge(X, Y, smudgeCell));
        }

    for (int oy = 0; oy < o.height; ++oy) {
        uint8_t* row = &img.pixels[static_cast<size_t>(oy) * o.width];
        const int gj = oy / kCell;
        const float ty = static_cast<float>(oy % kCell) / kCell;
        for (int ox = 0; ox < o.width; ++ox) {
            double X, Y, px, py;
            toPalm(ox, oy, X, Y, px, py);
            const double u = mirror * px / (halfW * axisScale), v = py / (halfH * axisScale);
            const double edge = palmEdge(kind, u, v);
            if (edge < 0) continue;
            const size_t k = static_cast<size_t>(gj) * cols + ox / kCell;
            const float tx = static_cast<float>(ox % kCell) / kCell;
            auto lerp2 = [&](const std::vector<float>& g) {
                const float top = g[k] + (g[k + 1] - g[k]) * tx;
                const float bottom = g[k + cols] + (g[k + cols + 1] - g[k + cols]) * tx;
                return top + (bottom - top) * ty;
            };
            double crease = 1.0;
            const double w = lerp2(wobble);
            for (const Crease& cr : creases)
                crease = std::min(crease, smoothstep(cr.width * 0.5, cr.width, cr.distance(u, v) + w));
            double ridge = detail > 0 ? flow.ridge(px, py, lerp2(bend)) : 0.5;
            ridge = 0.5 + (ridge - 0.5) * detail;
            ridge *= crease;
            row[ox] = std::min(row[ox], toGrey(shade.grey(ridge, edge, lerp2(smudge), ox, oy)));
        }
    }
    return img;
}

}  // namespace qorv::fp
