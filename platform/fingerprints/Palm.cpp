// Palms: ridge texture from a smooth phase function over the palm outline, cut
// by the flexion creases, which do not touch the platen and so stay white.
#include <algorithm>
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

    double ridge(double x, double y) const {
        double g = x * dirX + y * dirY;
        for (int i = 0; i < 3; ++i) g += ax[i] * std::sin(kx[i] * x + ky[i] * y + ph[i]);
        return 0.5 + 0.5 * std::cos(2 * pi * g / period);
    }
};

// A crease: v = c0 + c1 u + c2 u^2 over u0..u1 in palm coordinates (u across
// from the thumb side, v down, both -1..1), or the same with u and v swapped.
struct Crease {
    double c0, c1, c2, from, to;
    bool vertical;
    double width;  // in palm units

    double distance(double u, double v) const {
        const double a = vertical ? v : u, b = vertical ? u : v;
        if (a < from || a > to) return 1e9;
        const double f = c0 + c1 * a + c2 * a * a, slope = c1 + 2 * c2 * a;
        return std::abs(b - f) / std::sqrt(1 + slope * slope);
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
        const double bumps = 0.06 * std::abs(std::sin(2 * pi * (u + 1.0) / 1.0));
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
    const OutputSize o = outputSize(canvas);
    GreyImage img = blankImage(o, params.noise, hashOf(params.seed, 0xB7));
    if (params.contact <= 0) return img;

    // One pattern per hand, shared by its upper, lower and writer's palm.
    Rng rng(hashOf(personSeed, rightHand ? 0x9A1 : 0x9A2));
    const RidgeFlow flow(rng, ppi);
    Rng creaseRng(hashOf(personSeed, (rightHand ? 0x9B1 : 0x9B2) + static_cast<int>(kind)));
    const double halfW = canvas.width / 2.0, halfH = canvas.height / 2.0;
    const double unitsPerMm = mmToPixels(1.0, ppi) / halfW;
    const std::vector<Crease> creases = creasesOf(kind, creaseRng, unitsPerMm);
    const double creaseJitter = param::kCreaseJitterMm * unitsPerMm;

    const Shade shade(params, std::max(o.scaleX, o.scaleY));
    const double axisScale = 0.3 + 0.7 * std::min(1.0, params.contact);
    const double a = params.rotationDeg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    const double smudgeCell = mmToPixels(param::kSmudgeCellMm, ppi);
    // Ridges finer than a few output pixels blur into their mean, as a downscaled
    // print does.
    const double detail = smoothstep(2.0, 3.5, flow.period / std::max(o.scaleX, o.scaleY));
    const double mirror = rightHand ? -1.0 : 1.0;  // the thumb side of a right palm print lies right

    for (int oy = 0; oy < o.height; ++oy) {
        const double Y = (oy + 0.5) * o.scaleY - 0.5;
        uint8_t* row = &img.pixels[static_cast<size_t>(oy) * o.width];
        for (int ox = 0; ox < o.width; ++ox) {
            const double X = (ox + 0.5) * o.scaleX - 0.5;
            const double qx = X - halfW - params.dx, qy = Y - halfH - params.dy;
            const double px = qx * c + qy * s, py = -qx * s + qy * c;
            const double u = mirror * px / (halfW * axisScale), v = py / (halfH * axisScale);
            const double edge = palmEdge(kind, u, v);
            if (edge < 0) continue;
            double crease = 1.0;
            const double wobble = creaseJitter * (2 * valueNoise(personSeed, px, py, smudgeCell * 3) - 1);
            for (const Crease& cr : creases)
                crease = std::min(crease, smoothstep(cr.width * 0.5, cr.width, cr.distance(u, v) + wobble));
            double ridge = flow.ridge(px, py);
            ridge = 0.5 + (ridge - 0.5) * detail;
            ridge *= crease;
            row[ox] = std::min(row[ox], toGrey(shade.grey(ridge, edge, shade.smudge(X, Y, smudgeCell), ox, oy)));
        }
    }
    return img;
}

}  // namespace qorv::fp
