// Palms: ridge texture from a smooth phase function over the palm outline, cut
// by the flexion creases, which do not touch the platen and so stay white.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Geometry.h"
#include "platform/fingerprints/Shading.h"

namespace qorv::fp {
namespace {

using std::numbers::pi;

// The ridges of one palm area follow arcs around a far-off centre, gently bent:
// each area between the main creases has its own flow.
struct RidgeFlow {
    double centreX = 0, centreY = 0;
    double ax[3], kx[3], ky[3], ph[3];
    double period = 1;

    RidgeFlow(Rng& rng, double ppi) {
        const double a = rng.uniform(0, 2 * pi), r = mmToPixels(rng.uniform(35.0, 140.0), ppi);
        centreX = r * std::cos(a), centreY = r * std::sin(a);
        period = mmToPixels(param::kRidgePeriodMm * param::kPalmPeriodFactor, ppi) * rng.uniform(0.95, 1.05);
        for (int i = 0; i < 3; ++i) {
            const double wavelength = mmToPixels(rng.uniform(15.0, 40.0), ppi);
            const double b = rng.uniform(0, 2 * pi);
            kx[i] = 2 * pi / wavelength * std::cos(b);
            ky[i] = 2 * pi / wavelength * std::sin(b);
            // Amplitude * wave number below ~0.25 keeps the ridge spacing natural.
            ax[i] = rng.uniform(0.08, 0.25) / (2 * pi / wavelength);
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
        double phase = (std::hypot(x - centreX, y - centreY) + bendValue) / period;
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

    // Distance from the crease in units of its width there (creases taper
    // towards their ends), or 1e9 when clearly farther than its width.
    double distance(double u, double v) const {
        const double a = vertical ? v : u, b = vertical ? u : v;
        if (a < from || a > to) return 1e9;
        const double f = c0 + c1 * a + c2 * a * a;
        const double off = std::abs(b - f);
        if (off > reach) return 1e9;
        const double slope = c1 + 2 * c2 * a;
        const double taper = 0.3 + 0.7 * std::sin(pi * (a - from) / (to - from));
        return off / std::sqrt(1 + slope * slope) / (width * taper);
    }

    // Which side of the crease's curve (extended past its ends) a point lies on.
    bool below(double u, double v, double wobble) const {
        const double a = vertical ? v : u, b = vertical ? u : v;
        return b + wobble > c0 + c1 * a + c2 * a * a;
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
        // The main creases run across the whole palm, so the ridge flow may
        // change under them.
        c.push_back({-0.35 + j(), 0.10, 0.12, -1.0, 1.0, false, w * 1.3});    // distal transverse
        c.push_back({0.15 + j(), 0.25, 0.05, -1.0, 1.0, false, w * 1.3});     // proximal transverse
        break;
    case PalmKind::Lower:
        c.push_back({-0.35 + j(), 0.9, 0.0, -1.0, 1.0, true, w * 1.5});       // thenar crease
        c.push_back({-0.55 + j(), 0.25, 0.05, -1.0, 1.0, false, w * 1.2});    // end of the transverse crease
        break;
    case PalmKind::Writers:
        c.push_back({0.1 + j(), 0.15, 0.0, -1.0, 1.0, false, w});
        break;
    }
    for (int i = 0; i < 6; ++i) {  // minor creases
        const double from = rng.uniform(-0.9, 0.5);
        c.push_back({rng.uniform(-0.8, 0.8), rng.uniform(-0.6, 0.6), 0.0, from, from + rng.uniform(0.15, 0.4),
                     rng.uniform() < 0.5, w * 0.35});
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

// Everything of one palm impression that does not depend on how far the palm is
// placed: ridge flow, creases, the slowly varying grids. Sampled per output pixel.
class PalmField {
public:
    PalmField(PalmKind kind, uint64_t personSeed, bool rightHand, const ImpressionParams& params,
              const Canvas& canvas, int ppi, const OutputSize& o)
        : kind_(kind), o_(o), params_(params), rng_(hashOf(personSeed, rightHand ? 0x9A1 : 0x9A2)),
          flows_{RidgeFlow(rng_, ppi), RidgeFlow(rng_, ppi), RidgeFlow(rng_, ppi), RidgeFlow(rng_, ppi)} {
        // One pattern per hand, shared by its upper, lower and writer's palm.
        Rng creaseRng(hashOf(personSeed, (rightHand ? 0x9B1 : 0x9B2) + static_cast<int>(kind)));
        halfW_ = canvas.width / 2.0, halfH_ = canvas.height / 2.0;
        const double unitsPerMm = mmToPixels(1.0, ppi) / halfW_;
        creases_ = creasesOf(kind, creaseRng, unitsPerMm);
        mainCreases_ = kind == PalmKind::Writers ? 1 : 2;
        const double creaseJitter = param::kCreaseJitterMm * unitsPerMm;
        for (Crease& cr : creases_) cr.setReach(creaseJitter);
        const double a = params.rotationDeg * pi / 180.0;
        cos_ = std::cos(a), sin_ = std::sin(a);
        // Ridges finer than a few output pixels blur into their mean, as a
        // downscaled print does.
        // A preview keeps some of the texture, so a placed palm reads as skin.
        detail_ = std::max(0.35, smoothstep(2.0, 3.5, flows_[0].period / std::max(o.scaleX, o.scaleY)));
        mirror_ = rightHand ? -1.0 : 1.0;  // the thumb side of a right palm print lies right

        // The bend of the ridges, the crease wobble and smudges vary slowly:
        // computed on a coarse grid and interpolated.
        const double smudgeCell = mmToPixels(param::kSmudgeCellMm, ppi);
        const double residue = std::clamp(params.smudge, 0.0, 1.0);
        cols_ = o.width / kCell + 2, rows_ = o.height / kCell + 2;
        const size_t nodes = static_cast<size_t>(cols_) * rows_;
        for (auto& b : bend_) b.resize(nodes);
        wobble_.resize(nodes), smudge_.resize(nodes);
        for (int j = 0; j < rows_; ++j)
            for (int i = 0; i < cols_; ++i) {
                double X, Y, px, py;
                toPalm(i * kCell, j * kCell, X, Y, px, py);
                const size_t k = static_cast<size_t>(j) * cols_ + i;
                for (size_t r = 0; r < flows_.size(); ++r) bend_[r][k] = static_cast<float>(flows_[r].bend(px, py));
                // Crease wobble belongs to the hand; residue to this impression.
                wobble_[k] = static_cast<float>(creaseJitter * (2 * valueNoise(personSeed, px, py, smudgeCell * 3) - 1));
                smudge_[k] = residue > 0 ? static_cast<float>(residue * smoothstep(0.4, 0.85,
                                                                  valueNoise(params.seed ^ 0x5A5A, X, Y, smudgeCell)))
                                         : 0.0f;
            }
    }

    // Contact strength (< 0 outside the palm) and crease factor (0 on a crease)
    // of output pixel (ox, oy) with the outline shrunk to `axisScale`.
    double outline(int ox, int oy, double axisScale, double& crease) const {
        double X, Y, px, py;
        toPalm(ox, oy, X, Y, px, py);
        const double u = mirror_ * px / (halfW_ * axisScale), v = py / (halfH_ * axisScale);
        const double edge = palmEdge(kind_, u, v);
        crease = 1.0;
        if (edge < 0) return edge;
        const double w = lerp2(wobble_, ox, oy);
        for (const Crease& cr : creases_) crease = std::min(crease, smoothstep(0.5, 1.0, cr.distance(u + w, v + w)));
        return edge * hollow(ox, oy);
    }

    // Ridge value 0..1 of output pixel (ox, oy), before the creases cut it. The
    // flow changes across the main creases, where the white of the crease hides
    // the seam.
    double ridge(int ox, int oy) const {
        double X, Y, px, py;
        toPalm(ox, oy, X, Y, px, py);
        const double u = mirror_ * px / halfW_, v = py / halfH_, w = lerp2(wobble_, ox, oy);
        size_t region = 0;
        for (size_t i = 0; i < mainCreases_; ++i) region |= creases_[i].below(u, v, w) ? size_t{1} << i : 0;
        const double r = flows_[region].ridge(px, py, lerp2(bend_[region], ox, oy));
        return 0.5 + (r - 0.5) * detail_;
    }

    // The hollow of the hand presses less than its rim.
    double hollow(int ox, int oy) const {
        if (kind_ == PalmKind::Writers) return 1.0;
        double X, Y, px, py;
        toPalm(ox, oy, X, Y, px, py);
        const double u = px / halfW_, v = py / halfH_ - (kind_ == PalmKind::Upper ? 0.45 : -0.45);
        return 1.0 - 0.35 * std::exp(-(u * u + v * v) / 0.25);
    }

    double smudge(int ox, int oy) const { return lerp2(smudge_, ox, oy); }

    // Output pixel that shows, at `axisScale`, what pixel (ox, oy) shows at full
    // contact: the outline shrinks about the palm's centre.
    int scaledX(int ox, double axisScale) const { return scaled(ox, o_.scaleX, halfW_ + params_.dx, o_.width, axisScale); }
    int scaledY(int oy, double axisScale) const { return scaled(oy, o_.scaleY, halfH_ + params_.dy, o_.height, axisScale); }

private:
    static constexpr int kCell = 4;

    void toPalm(int ox, int oy, double& X, double& Y, double& px, double& py) const {
        X = (ox + 0.5) * o_.scaleX - 0.5;
        Y = (oy + 0.5) * o_.scaleY - 0.5;
        const double qx = X - halfW_ - params_.dx, qy = Y - halfH_ - params_.dy;
        px = qx * cos_ + qy * sin_;
        py = -qx * sin_ + qy * cos_;
    }

    float lerp2(const std::vector<float>& g, int ox, int oy) const {
        const size_t k = static_cast<size_t>(oy / kCell) * cols_ + ox / kCell;
        const float tx = static_cast<float>(ox % kCell) / kCell, ty = static_cast<float>(oy % kCell) / kCell;
        const float top = g[k] + (g[k + 1] - g[k]) * tx;
        const float bottom = g[k + cols_] + (g[k + cols_ + 1] - g[k + cols_]) * tx;
        return top + (bottom - top) * ty;
    }

    static int scaled(int o, double scale, double centre, int size, double axisScale) {
        const double full = (o + 0.5) * scale - 0.5;
        const double at = centre + (full - centre) / axisScale;
        return std::clamp(static_cast<int>(std::lround((at + 0.5) / scale - 0.5)), 0, size - 1);
    }

    PalmKind kind_;
    OutputSize o_;
    ImpressionParams params_;
    Rng rng_;
    std::array<RidgeFlow, 4> flows_;
    std::vector<Crease> creases_;
    size_t mainCreases_ = 0;
    double halfW_ = 0, halfH_ = 0, cos_ = 1, sin_ = 0, detail_ = 1, mirror_ = 1;
    int cols_ = 0, rows_ = 0;
    std::array<std::vector<float>, 4> bend_;
    std::vector<float> wobble_, smudge_;
};

// A palm at full contact, sampled once per output pixel. Preview frames of one
// acquisition only differ in how far the palm is placed, so they reuse it.
struct PalmLayer {
    std::vector<float> ridge, crease, edge, smudge;
};

struct PalmKey {
    PalmKind kind;
    uint64_t personSeed;
    bool rightHand;
    int width, height, outWidth, outHeight, ppi;
    double dx, dy, rotationDeg;
    bool smudged;
    uint64_t seed;
    bool operator==(const PalmKey&) const = default;
};

// Preview sizes only: a full-size palm is drawn once, as the final image.
constexpr size_t kMaxLayerPixels = size_t{1} << 20;
constexpr size_t kKeptLayers = 2;

std::shared_ptr<const PalmLayer> palmLayer(const PalmKey& key, const PalmField& field, const OutputSize& o) {
    static std::mutex mutex;
    static std::vector<std::pair<PalmKey, std::shared_ptr<const PalmLayer>>> kept;
    {
        std::lock_guard lock(mutex);
        for (const auto& [k, layer] : kept)
            if (k == key) return layer;
    }
    auto layer = std::make_shared<PalmLayer>();
    const size_t n = static_cast<size_t>(o.width) * o.height;
    layer->ridge.resize(n), layer->crease.resize(n), layer->edge.resize(n), layer->smudge.resize(n);
    for (int oy = 0; oy < o.height; ++oy)
        for (int ox = 0; ox < o.width; ++ox) {
            const size_t i = static_cast<size_t>(oy) * o.width + ox;
            double crease;
            layer->edge[i] = static_cast<float>(field.outline(ox, oy, 1.0, crease));
            layer->crease[i] = static_cast<float>(crease);
            layer->ridge[i] = static_cast<float>(field.ridge(ox, oy));
            layer->smudge[i] = static_cast<float>(field.smudge(ox, oy));
        }
    std::lock_guard lock(mutex);
    kept.insert(kept.begin(), {key, layer});
    if (kept.size() > kKeptLayers) kept.pop_back();
    return layer;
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

    const PalmField field(kind, personSeed, rightHand, params, canvas, ppi, o);
    const Shade shade(params, std::max(o.scaleX, o.scaleY));
    const double axisScale = 0.3 + 0.7 * std::min(1.0, params.contact);
    auto put = [&](uint8_t& pixel, double ridge, double crease, double edge, double smudge, int ox, int oy) {
        pixel = std::min(pixel, toGrey(shade.grey(ridge * crease, edge, 0.0, smudge, ox, oy)));
    };

    if (static_cast<size_t>(o.width) * o.height > kMaxLayerPixels) {
        for (int oy = 0; oy < o.height; ++oy) {
            uint8_t* row = &img.pixels[static_cast<size_t>(oy) * o.width];
            for (int ox = 0; ox < o.width; ++ox) {
                double crease;
                const double edge = field.outline(ox, oy, axisScale, crease);
                if (edge < 0) continue;
                put(row[ox], field.ridge(ox, oy), crease, edge, field.smudge(ox, oy), ox, oy);
            }
        }
        return img;
    }

    const PalmKey key{kind, personSeed, rightHand, canvas.width, canvas.height, o.width, o.height, ppi,
                      params.dx, params.dy, params.rotationDeg, params.noise > 0, params.seed};
    const auto layer = palmLayer(key, field, o);
    std::vector<int> fromX(static_cast<size_t>(o.width));
    for (int ox = 0; ox < o.width; ++ox) fromX[static_cast<size_t>(ox)] = field.scaledX(ox, axisScale);
    for (int oy = 0; oy < o.height; ++oy) {
        uint8_t* row = &img.pixels[static_cast<size_t>(oy) * o.width];
        const size_t own = static_cast<size_t>(oy) * o.width;
        const size_t from = static_cast<size_t>(field.scaledY(oy, axisScale)) * o.width;
        for (int ox = 0; ox < o.width; ++ox) {
            const size_t at = from + static_cast<size_t>(fromX[static_cast<size_t>(ox)]);
            const double edge = layer->edge[at];
            if (edge < 0) continue;
            put(row[ox], layer->ridge[own + ox], layer->crease[at], edge, layer->smudge[own + ox], ox, oy);
        }
    }
    return img;
}

}  // namespace qorv::fp
