// Master prints: pattern class -> singular points -> orientation field -> ridge
// period field -> ridges grown by iterative Gabor filtering -> resolution levels.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Geometry.h"
#include "platform/fingerprints/Random.h"

namespace qorv::fp {
namespace {

using std::numbers::pi;

// The growth grid: the finger surface at the growth resolution plus a margin.
struct Grid {
    int width = 0, height = 0;        // with margin
    int innerWidth = 0, innerHeight = 0;
    double cx = 0, cy = 0;            // surface centre
    double halfWidth = 0, halfHeight = 0;
};

Grid growthGrid(int finger) {
    Grid g;
    g.innerWidth = static_cast<int>(std::lround(mmToPixels(surfaceWidthMm(finger), param::kGrowthPpi)));
    g.innerHeight = static_cast<int>(std::lround(mmToPixels(surfaceLengthMm(finger), param::kGrowthPpi)));
    g.width = g.innerWidth + 2 * param::kGrowthMargin;
    g.height = g.innerHeight + 2 * param::kGrowthMargin;
    g.cx = g.width / 2.0;
    g.cy = g.height / 2.0;
    g.halfWidth = g.innerWidth / 2.0;
    g.halfHeight = g.innerHeight / 2.0;
    return g;
}

PatternClass choosePattern(Rng& rng, int finger) {
    const double u = rng.uniform();
    if (u < param::kArchShare) return PatternClass::Arch;
    if (u < param::kTentedArchShare) return PatternClass::TentedArch;
    if (u < param::kLoopShare) {
        // In the print a right hand's little finger lies to the right.
        const bool ulnar = rng.uniform() < param::kUlnarLoopShare;
        return (ulnar == isRightHand(finger)) ? PatternClass::RightLoop : PatternClass::LeftLoop;
    }
    return PatternClass::Whorl;
}

// Singular points in normalised surface coordinates (u across, v down, -1..1).
struct NormPoint {
    double u, v;
    bool core;
};

std::vector<NormPoint> patternPoints(PatternClass pattern) {
    switch (pattern) {
    case PatternClass::Arch: return {};
    case PatternClass::TentedArch: return {{0.0, -0.02, true}, {0.0, 0.24, false}};
    case PatternClass::RightLoop: return {{0.05, -0.10, true}, {-0.42, 0.38, false}};
    case PatternClass::LeftLoop: return {{-0.05, -0.10, true}, {0.42, 0.38, false}};
    case PatternClass::Whorl:
        return {{-0.05, -0.14, true}, {0.05, 0.0, true}, {-0.46, 0.40, false}, {0.46, 0.40, false}};
    }
    return {};
}

std::vector<SingularPoint> placeSingularPoints(PatternClass pattern, const Grid& g, Rng& rng) {
    std::vector<SingularPoint> points;
    for (const NormPoint& p : patternPoints(pattern)) {
        const double u = p.u + rng.uniform(-1, 1) * param::kSingularJitter;
        const double v = p.v + rng.uniform(-1, 1) * param::kSingularJitter;
        points.push_back({g.cx + u * g.halfWidth, g.cy + v * g.halfHeight, p.core});
    }
    return points;
}

// Ridge direction (radians, 0..pi) at each growth pixel: the zero-pole model
// around the singular points, or a smooth bulge for plain arches.
FloatImage orientationField(PatternClass pattern, const std::vector<SingularPoint>& points, const Grid& g,
                            Rng& rng) {
    FloatImage f{g.width, g.height, std::vector<float>(static_cast<size_t>(g.width) * g.height)};
    const double tilt = rng.uniform(-0.08, 0.08);
    const double archCentre = rng.uniform(-0.05, 0.25);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            double theta = tilt;
            if (pattern == PatternClass::Arch) {
                const double u = (x - g.cx) / g.halfWidth;
                const double v = (y - g.cy) / g.halfHeight - archCentre;
                const double s2 = param::kArchSpread * param::kArchSpread;
                theta += std::atan(param::kArchBulge * 2.0 * u / s2 * std::exp(-u * u / s2) * std::exp(-v * v / 0.6));
            } else {
                for (const SingularPoint& p : points) {
                    const double a = std::atan2(y - p.y, x - p.x);
                    theta += p.core ? 0.5 * a : -0.5 * a;
                }
            }
            theta = std::fmod(theta, pi);
            if (theta < 0) theta += pi;
            f.values[static_cast<size_t>(y) * g.width + x] = static_cast<float>(theta);
        }
    }
    return f;
}

// Ridge period (growth pixels), varying smoothly over the finger.
FloatImage periodField(const Grid& g, Rng& rng) {
    FloatImage f{g.width, g.height, std::vector<float>(static_cast<size_t>(g.width) * g.height)};
    const double base = mmToPixels(param::kRidgePeriodMm, param::kGrowthPpi) * rng.uniform(0.94, 1.06);
    const double fx = rng.uniform(0.8, 1.6) * pi / g.innerWidth, fy = rng.uniform(0.8, 1.6) * pi / g.innerHeight;
    const double px = rng.uniform(0, 2 * pi), py = rng.uniform(0, 2 * pi);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const double w = 0.5 * (std::sin(fx * x + px) + std::sin(fy * y + py));
            f.values[static_cast<size_t>(y) * g.width + x] =
                static_cast<float>(base * (1.0 + param::kRidgePeriodVariation * w));
        }
    return f;
}

// Zero-mean Gabor kernels tuned to each orientation and period bin.
struct KernelBank {
    static constexpr int kSide = 2 * param::kGaborRadius + 1;
    static constexpr int kTaps = kSide * kSide;
    double minPeriod = 0, periodStep = 1;
    std::vector<float> taps;  // [orientation][period][kTaps]

    const float* kernel(int o, int p) const {
        return taps.data() + (static_cast<size_t>(o) * param::kPeriodBins + p) * kTaps;
    }
};

KernelBank makeKernelBank(double minPeriod, double maxPeriod) {
    KernelBank bank;
    bank.minPeriod = minPeriod;
    bank.periodStep = std::max(1e-6, (maxPeriod - minPeriod) / (param::kPeriodBins - 1));
    bank.taps.resize(static_cast<size_t>(param::kOrientationBins) * param::kPeriodBins * KernelBank::kTaps);
    const int r = param::kGaborRadius;
    for (int o = 0; o < param::kOrientationBins; ++o) {
        const double theta = pi * o / param::kOrientationBins;
        const double nx = -std::sin(theta), ny = std::cos(theta);  // across the ridges
        for (int p = 0; p < param::kPeriodBins; ++p) {
            const double period = minPeriod + p * bank.periodStep;
            const double sigma = param::kGaborSigmaPerPeriod * period;
            std::vector<double> gauss(KernelBank::kTaps), wave(KernelBank::kTaps);
            double gaussSum = 0, productSum = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int i = (dy + r) * KernelBank::kSide + dx + r;
                    const double across = dx * nx + dy * ny;
                    const double along = dx * ny - dy * nx;
                    gauss[i] = std::exp(-(across * across) / (2 * sigma * sigma) -
                                        (along * along) / (2 * 1.6 * sigma * 1.6 * sigma));
                    wave[i] = std::cos(2 * pi * across / period);
                    gaussSum += gauss[i];
                    productSum += gauss[i] * wave[i];
                }
            float* k = bank.taps.data() + (static_cast<size_t>(o) * param::kPeriodBins + p) * KernelBank::kTaps;
            const double dc = productSum / gaussSum;  // so flat areas give no response
            for (int i = 0; i < KernelBank::kTaps; ++i) k[i] = static_cast<float>(gauss[i] * (wave[i] - dc));
        }
    }
    return bank;
}

FloatImage growRidges(const FloatImage& orientation, const FloatImage& period, Rng& rng, const DebugSink& sink) {
    const int w = orientation.width, h = orientation.height, r = param::kGaborRadius;
    const auto [minIt, maxIt] = std::minmax_element(period.values.begin(), period.values.end());
    const KernelBank bank = makeKernelBank(*minIt, *maxIt);

    // Each pixel's kernel, chosen once.
    std::vector<const float*> kernelOf(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < kernelOf.size(); ++i) {
        int o = static_cast<int>(std::lround(orientation.values[i] / pi * param::kOrientationBins));
        o %= param::kOrientationBins;
        const int p = std::clamp(static_cast<int>(std::lround((period.values[i] - bank.minPeriod) / bank.periodStep)),
                                 0, param::kPeriodBins - 1);
        kernelOf[i] = bank.kernel(o, p);
    }

    // The field lives in a zero-padded buffer so kernels never leave it.
    const int pw = w + 2 * r;
    std::vector<float> field(static_cast<size_t>(pw) * (h + 2 * r), 0.0f), out(static_cast<size_t>(w) * h);
    const double meanPeriod = 0.5 * (*minIt + *maxIt);
    const auto seeds = static_cast<int>(param::kSeedDensity * w * h / (meanPeriod * meanPeriod));
    for (int i = 0; i < seeds; ++i) {
        const int x = static_cast<int>(rng.uniform() * w), y = static_cast<int>(rng.uniform() * h);
        field[static_cast<size_t>(y + r) * pw + x + r] = rng.uniform() < 0.5 ? -1.0f : 1.0f;
    }
    if (sink) {
        FloatImage s{w, h, std::vector<float>(static_cast<size_t>(w) * h)};
        for (int y = 0; y < h; ++y)
            std::copy_n(&field[static_cast<size_t>(y + r) * pw + r], w, &s.values[static_cast<size_t>(y) * w]);
        sink("seeds", s);
    }

    constexpr int side = KernelBank::kSide;
    for (int it = 0; it < param::kGrowthIterations; ++it) {
        double energy = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float* k = kernelOf[static_cast<size_t>(y) * w + x];
                const float* src = &field[static_cast<size_t>(y) * pw + x];
                float sum = 0;
                for (int ky = 0; ky < side; ++ky, src += pw, k += side)
                    for (int kx = 0; kx < side; ++kx) sum += k[kx] * src[kx];
                out[static_cast<size_t>(y) * w + x] = sum;
                energy += static_cast<double>(sum) * sum;
            }
        }
        const double rms = std::sqrt(energy / (static_cast<double>(w) * h));
        const auto gain = static_cast<float>(rms > 0 ? param::kGrowthRms / rms : 0.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                field[static_cast<size_t>(y + r) * pw + x + r] =
                    std::clamp(out[static_cast<size_t>(y) * w + x] * gain, -1.0f, 1.0f);
    }

    FloatImage ridges{w, h, std::vector<float>(static_cast<size_t>(w) * h)};
    for (int y = 0; y < h; ++y)
        std::copy_n(&field[static_cast<size_t>(y + r) * pw + r], w, &ridges.values[static_cast<size_t>(y) * w]);
    return ridges;
}

// Catmull-Rom weights for a fractional offset t in [0, 1).
void cubicWeights(double t, float wts[4]) {
    const double t2 = t * t, t3 = t2 * t;
    wts[0] = static_cast<float>(-0.5 * t3 + t2 - 0.5 * t);
    wts[1] = static_cast<float>(1.5 * t3 - 2.5 * t2 + 1.0);
    wts[2] = static_cast<float>(-1.5 * t3 + 2.0 * t2 + 0.5 * t);
    wts[3] = static_cast<float>(0.5 * t3 - 0.5 * t2);
}

// The grown field without its margin, resampled to the master's resolution
// (separable cubic), as 0..255.
MasterPrint::Level resample(const FloatImage& ridges, int margin, int outW, int outH, double scale) {
    struct Tap {
        int i0;
        float w[4];
    };
    auto taps = [&](int n, int limit) {
        std::vector<Tap> t(n);
        for (int i = 0; i < n; ++i) {
            const double s = (i + 0.5) / scale - 0.5 + margin;
            const double f = std::floor(s);
            // The growth margin keeps the taps inside the field; the clamp only guards.
            t[i].i0 = std::clamp(static_cast<int>(f) - 1, 0, limit - 4);
            cubicWeights(s - f, t[i].w);
        }
        return t;
    };
    const std::vector<Tap> tx = taps(outW, ridges.width), ty = taps(outH, ridges.height);
    std::vector<float> rows(static_cast<size_t>(ridges.height) * outW);
    for (int y = 0; y < ridges.height; ++y) {
        const float* src = &ridges.values[static_cast<size_t>(y) * ridges.width];
        for (int x = 0; x < outW; ++x) {
            const Tap& t = tx[x];
            rows[static_cast<size_t>(y) * outW + x] =
                t.w[0] * src[t.i0] + t.w[1] * src[t.i0 + 1] + t.w[2] * src[t.i0 + 2] + t.w[3] * src[t.i0 + 3];
        }
    }
    MasterPrint::Level level{outW, outH, std::vector<uint8_t>(static_cast<size_t>(outW) * outH)};
    for (int y = 0; y < outH; ++y) {
        const Tap& t = ty[y];
        const float* r0 = &rows[static_cast<size_t>(t.i0) * outW];
        for (int x = 0; x < outW; ++x) {
            const float v = t.w[0] * r0[x] + t.w[1] * r0[x + outW] + t.w[2] * r0[x + 2 * outW] + t.w[3] * r0[x + 3 * outW];
            level.ridge[static_cast<size_t>(y) * outW + x] =
                static_cast<uint8_t>(std::clamp(std::lround((v + 1.0f) * 127.5f), 0L, 255L));
        }
    }
    return level;
}

MasterPrint::Level halve(const MasterPrint::Level& src) {
    MasterPrint::Level dst{std::max(1, src.width / 2), std::max(1, src.height / 2), {}};
    dst.ridge.resize(static_cast<size_t>(dst.width) * dst.height);
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x) {
            const int sx = std::min(2 * x, src.width - 2 < 0 ? 0 : src.width - 2);
            const int sy = std::min(2 * y, src.height - 2 < 0 ? 0 : src.height - 2);
            const size_t i = static_cast<size_t>(sy) * src.width + sx;
            const size_t down = src.height > 1 ? src.width : 0, right = src.width > 1 ? 1 : 0;
            dst.ridge[static_cast<size_t>(y) * dst.width + x] =
                static_cast<uint8_t>((src.ridge[i] + src.ridge[i + right] + src.ridge[i + down] +
                                      src.ridge[i + down + right] + 2) / 4);
        }
    return dst;
}

std::vector<MasterPrint::Level> resolutionLevels(const FloatImage& ridges, int finger, int ppi) {
    const int w = static_cast<int>(std::lround(mmToPixels(surfaceWidthMm(finger), ppi)));
    const int h = static_cast<int>(std::lround(mmToPixels(surfaceLengthMm(finger), ppi)));
    std::vector<MasterPrint::Level> levels;
    levels.push_back(resample(ridges, param::kGrowthMargin, w, h, static_cast<double>(ppi) / param::kGrowthPpi));
    while (static_cast<int>(levels.size()) < param::kPyramidLevels) levels.push_back(halve(levels.back()));
    return levels;
}

}  // namespace

std::string_view patternName(PatternClass pattern) {
    switch (pattern) {
    case PatternClass::Arch: return "arch";
    case PatternClass::TentedArch: return "tented arch";
    case PatternClass::LeftLoop: return "left loop";
    case PatternClass::RightLoop: return "right loop";
    case PatternClass::Whorl: return "whorl";
    }
    return "unknown";
}

PatternClass patternOf(uint64_t personSeed, int finger) {
    if (finger < 1 || finger > 10) throw std::invalid_argument("finger number must be 1..10");
    Rng rng(hashOf(personSeed, static_cast<uint64_t>(finger)));
    return choosePattern(rng, finger);
}

MasterPrint makeMaster(uint64_t personSeed, int finger, int ppi, const DebugSink& sink) {
    if (finger < 1 || finger > 10) throw std::invalid_argument("finger number must be 1..10");
    if (ppi < param::kMinPpi || ppi > param::kMaxPpi) throw std::invalid_argument("ppi must be 250..1500");

    Rng rng(hashOf(personSeed, static_cast<uint64_t>(finger)));
    const Grid grid = growthGrid(finger);
    MasterPrint m;
    m.personSeed = personSeed;
    m.finger = finger;
    m.ppi = ppi;
    m.pattern = choosePattern(rng, finger);
    const std::vector<SingularPoint> points = placeSingularPoints(m.pattern, grid, rng);
    const FloatImage orientation = orientationField(m.pattern, points, grid, rng);
    const FloatImage period = periodField(grid, rng);
    if (sink) sink("orientation", orientation);
    if (sink) sink("period", period);
    const FloatImage ridges = growRidges(orientation, period, rng, sink);
    if (sink) sink("ridges", ridges);
    m.levels = resolutionLevels(ridges, finger, ppi);

    const double scale = static_cast<double>(ppi) / param::kGrowthPpi;
    for (const SingularPoint& p : points)
        m.singularPoints.push_back({(p.x - param::kGrowthMargin) * scale, (p.y - param::kGrowthMargin) * scale, p.core});
    m.padWidth = mmToPixels(padWidthMm(finger), ppi);
    m.padLength = mmToPixels(padLengthMm(finger), ppi);
    return m;
}

}  // namespace qorv::fp
