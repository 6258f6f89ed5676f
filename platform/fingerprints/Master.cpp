// Master prints: pattern class -> singular points -> orientation field -> ridge
// period field -> ridges grown by iterative Gabor filtering -> resolution levels.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Geometry.h"
#include "platform/fingerprints/Random.h"
#include "platform/fingerprints/Shading.h"

namespace qorv::fp {
namespace {

using std::numbers::pi;

// The growth grid: the finger surface at the growth resolution plus a margin.
struct Grid {
    // The whole grid, margin included on both sides, is what the fields are computed over. The
    // inner size and the half sizes describe the surface alone.
    int width = 0, height = 0;        // with margin
    int innerWidth = 0, innerHeight = 0;
    double cx = 0, cy = 0;            // surface centre
    double halfWidth = 0, halfHeight = 0;
};

// Sizes come from the finger's traits in millimetres and never from the output ppi, so one finger
// has the same grid whatever resolution is asked for.
Grid growthGrid(const FingerTraits& t) {
    Grid g;
    g.innerWidth = static_cast<int>(std::lround(mmToPixels(surfaceWidthMm(t), param::kGrowthPpi)));
    g.innerHeight = static_cast<int>(std::lround(mmToPixels(surfaceLengthMm(t), param::kGrowthPpi)));
    g.width = g.innerWidth + 2 * param::kGrowthMargin;
    g.height = g.innerHeight + 2 * param::kGrowthMargin;
    g.cx = g.width / 2.0;
    g.cy = g.height / 2.0;
    // Half the surface without the margin: normalised -1 and 1 therefore fall on the surface
    // edges, and margin pixels lie beyond them.
    g.halfWidth = g.innerWidth / 2.0;
    g.halfHeight = g.innerHeight / 2.0;
    return g;
}

// Singular points in normalised surface coordinates (u across, v down, -1..1).
struct NormPoint {
    double u, v;
    // True for a core, false for a delta. orientationField turns this flag into the sign of the
    // point's half turn.
    bool core;
};

// Where cores and deltas sit differs from person to person: the loop's size
// (its ridge count between core and delta), its height on the pad, how far a
// whorl's cores lie apart.
std::vector<NormPoint> patternPoints(PatternClass pattern, Rng& rng) {
    // Drawn before the switch, so an arch uses up these two normals as well. Each pattern that has
    // points returns as many cores as deltas, so their half turns cancel far from the centre.
    const double cu = param::kCoreJitterU * rng.normal(), cv = -0.1 + param::kCoreJitterV * rng.normal();
    switch (pattern) {
    case PatternClass::Arch: return {};
    // The delta sits almost straight below the core. Elements in braces are evaluated left to
    // right, so the order of the draws is fixed here and in the cases below.
    case PatternClass::TentedArch: return {{cu, cv, true}, {cu + rng.uniform(-0.05, 0.05), cv + rng.uniform(0.14, 0.3), false}};
    case PatternClass::RightLoop:
    case PatternClass::LeftLoop: {
        // A right loop's ridges enter and leave on the right, so its delta lies left.
        const double side = pattern == PatternClass::RightLoop ? -1.0 : 1.0;
        // The core moves a little away from the delta's side. For a right loop with cu = 0 the
        // core lands at 0.05 and the delta between -0.55 and -0.27.
        const double core = cu - side * 0.05;
        return {{core, cv, true}, {core + side * rng.uniform(0.32, 0.6), cv + rng.uniform(0.28, 0.56), false}};
    }
    case PatternClass::Whorl: {
        // The gap parts the two cores vertically and the shift slants them slightly, by at most
        // 0.1 across in total.
        const double gap = rng.uniform(0.05, 0.15), shift = rng.uniform(-0.05, 0.05);
        // Both deltas share this base height, then each gets its own offset of up to 0.08, so they
        // are seldom level.
        const double low = cv + rng.uniform(0.3, 0.55);
        return {{cu - shift, cv - gap / 2, true},
                {cu + shift, cv + gap / 2, true},
                {cu - rng.uniform(0.38, 0.62), low + rng.uniform(-0.08, 0.08), false},
                {cu + rng.uniform(0.38, 0.62), low + rng.uniform(-0.08, 0.08), false}};
    }
    case PatternClass::DoubleLoop: {
        // Two loops side by side, one opening up and one down: the cores lie
        // apart on a slant.
        const double du = rng.uniform(0.07, 0.15) * (rng.uniform() < 0.5 ? -1 : 1), dv = rng.uniform(0.1, 0.2);
        const double low = cv + rng.uniform(0.32, 0.55);
        return {{cu - du, cv - dv / 2, true},
                {cu + du, cv + dv / 2, true},
                {cu - rng.uniform(0.4, 0.62), low + rng.uniform(-0.08, 0.08), false},
                {cu + rng.uniform(0.4, 0.62), low + rng.uniform(-0.08, 0.08), false}};
    }
    }
    // Reached only by a value outside the enumerators. With no points, orientationField then
    // leaves just the tilt and the warp.
    return {};
}

std::vector<SingularPoint> placeSingularPoints(PatternClass pattern, const Grid& g, Rng& rng) {
    std::vector<SingularPoint> points;
    for (const NormPoint& p : patternPoints(pattern, rng)) {
        // Large jitter could push a point off the finger. The limits hold it on the surface, at
        // least a tenth of the surface width from either side, though a clamped delta may end up
        // nearer its core than drawn.
        const double u = std::clamp(p.u, -0.8, 0.8), v = std::clamp(p.v, -0.75, 0.8);
        points.push_back({g.cx + u * g.halfWidth, g.cy + v * g.halfHeight, p.core});
    }
    return points;
}

// Ridge direction (radians, 0..pi) at each growth pixel: the zero-pole model
// around the singular points, or a smooth bulge for plain arches, turned by a
// smooth random warp so no two people's ridges run alike.
FloatImage orientationField(PatternClass pattern, const std::vector<SingularPoint>& points, const Grid& g,
                            Rng& rng) {
    // Row-major storage. The cast comes before the multiplication so the product is formed in
    // size_t, not int.
    FloatImage f{g.width, g.height, std::vector<float>(static_cast<size_t>(g.width) * g.height)};
    const double tilt = rng.uniform(-0.14, 0.14);
    // Only arches use the centre and the bulge, yet both are drawn for every pattern. Skipping
    // them would shift all later draws from the shared generator, and with them the period field
    // and the growth seeds.
    const double archCentre = rng.uniform(-0.1, 0.3);
    const double archBulge = param::kArchBulge * rng.uniform(0.6, 1.25);
    // One draw seeds both layers of the warp. Noise n enters as 2n - 1, so 0.5 means no turn, and
    // the second layer has half the cell size and half the weight.
    const uint64_t warpSeed = rng.next();
    const double warpCell = mmToPixels(param::kFlowWarpCellMm, param::kGrowthPpi);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            double theta = tilt + param::kFlowWarpRad * (2 * valueNoise(warpSeed, x, y, warpCell) - 1 +
                                                         0.5 * (2 * valueNoise(warpSeed + 1, x, y, warpCell / 2) - 1));
            if (pattern == PatternClass::Arch) {
                const double u = (x - g.cx) / g.halfWidth;
                const double v = (y - g.cy) / g.halfHeight - archCentre;
                const double s2 = param::kArchSpread * param::kArchSpread;
                // The angle of a bell-shaped hump's slope: zero on the centre line, tilted
                // opposite ways on either side, so ridges rise to the middle and fall again. The
                // last factor flattens the hump away from archCentre.
                theta += std::atan(archBulge * 2.0 * u / s2 * std::exp(-u * u / s2) * std::exp(-v * v / 0.6));
            } else {
                for (const SingularPoint& p : points) {
                    // atan2 jumps by 2 pi to the left of the point. Halved, that is a jump of pi,
                    // which is the same ridge direction, so no seam appears after the fold below.
                    const double a = std::atan2(y - p.y, x - p.x);
                    theta += p.core ? 0.5 * a : -0.5 * a;
                }
            }
            // fmod keeps the sign of its input, so a negative angle needs one more pi: -0.5
            // becomes about 2.64.
            theta = std::fmod(theta, pi);
            if (theta < 0) theta += pi;
            f.values[static_cast<size_t>(y) * g.width + x] = static_cast<float>(theta);
        }
    }
    return f;
}

// Ridge period (growth pixels), varying smoothly over the finger about the
// finger's own mean: a little finer towards the tip, coarser towards the joint.
FloatImage periodField(const Grid& g, double periodMm, Rng& rng) {
    FloatImage f{g.width, g.height, std::vector<float>(static_cast<size_t>(g.width) * g.height)};
    const double base = mmToPixels(periodMm, param::kGrowthPpi);
    // Between 0.4 and 0.8 of a full wave fits across the surface, so the spacing drifts slowly
    // rather than rippling.
    const double fx = rng.uniform(0.8, 1.6) * pi / g.innerWidth, fy = rng.uniform(0.8, 1.6) * pi / g.innerHeight;
    const double px = rng.uniform(0, 2 * pi), py = rng.uniform(0, 2 * pi);
    const double lengthwise = rng.uniform(0.02, 0.06);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const double w = 0.5 * (std::sin(fx * x + px) + std::sin(fy * y + py));
            // -1 at the top edge of the surface and 1 at the bottom, slightly beyond both in the
            // margin. With lengthwise 0.04 the period ends up 4 percent above base at the bottom,
            // before the wave is added.
            const double v = (y - g.cy) / g.halfHeight;
            f.values[static_cast<size_t>(y) * g.width + x] =
                static_cast<float>(base * (1.0 + param::kRidgePeriodVariation * w + lengthwise * v));
        }
    return f;
}

// Zero-mean Gabor kernels tuned to each orientation and period bin.
struct KernelBank {
    static constexpr int kSide = 2 * param::kGaborRadius + 1;
    static constexpr int kTaps = kSide * kSide;
    double minPeriod = 0, periodStep = 1;
    std::vector<float> taps;  // [orientation][period][kTaps]

    // Returns a pointer into taps without a range check: o and p must be valid bins, and the
    // pointer lasts only while the bank lives and taps is not resized.
    const float* kernel(int o, int p) const {
        return taps.data() + (static_cast<size_t>(o) * param::kPeriodBins + p) * kTaps;
    }
};

// Period bins are evenly spaced with both ends included: bin 0 is tuned to minPeriod and the last
// to maxPeriod. This needs at least two period bins.
KernelBank makeKernelBank(double minPeriod, double maxPeriod) {
    KernelBank bank;
    bank.minPeriod = minPeriod;
    // The floor matters when the period is the same everywhere: growRidges divides by this step.
    bank.periodStep = std::max(1e-6, (maxPeriod - minPeriod) / (param::kPeriodBins - 1));
    bank.taps.resize(static_cast<size_t>(param::kOrientationBins) * param::kPeriodBins * KernelBank::kTaps);
    const int r = param::kGaborRadius;
    for (int o = 0; o < param::kOrientationBins; ++o) {
        // Half a turn covers every case, because a kernel turned by pi is the same kernel.
        const double theta = pi * o / param::kOrientationBins;
        const double nx = -std::sin(theta), ny = std::cos(theta);  // across the ridges
        for (int p = 0; p < param::kPeriodBins; ++p) {
            const double period = minPeriod + p * bank.periodStep;
            // The envelope grows with the period, so fine and coarse kernels span the same number
            // of ridges, as far as the fixed radius allows.
            const double sigma = param::kGaborSigmaPerPeriod * period;
            std::vector<double> gauss(KernelBank::kTaps), wave(KernelBank::kTaps);
            double gaussSum = 0, productSum = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int i = (dy + r) * KernelBank::kSide + dx + r;
                    const double across = dx * nx + dy * ny;
                    const double along = dx * ny - dy * nx;
                    // The envelope is 1.6 times longer along the ridge than across it, which
                    // favours joining pieces in line over spreading sideways.
                    gauss[i] = std::exp(-(across * across) / (2 * sigma * sigma) -
                                        (along * along) / (2 * 1.6 * sigma * 1.6 * sigma));
                    wave[i] = std::cos(2 * pi * across / period);
                    gaussSum += gauss[i];
                    productSum += gauss[i] * wave[i];
                }
            float* k = bank.taps.data() + (static_cast<size_t>(o) * param::kPeriodBins + p) * KernelBank::kTaps;
            // The envelope-weighted mean of the wave. Subtracting it makes the taps sum to
            // productSum - dc * gaussSum, which is zero. Overall strength is left unscaled, since
            // growRidges rescales after each pass.
            const double dc = productSum / gaussSum;  // so flat areas give no response
            for (int i = 0; i < KernelBank::kTaps; ++i) k[i] = static_cast<float>(gauss[i] * (wave[i] - dc));
        }
    }
    return bank;
}

// Starts from scattered random spots and filters the whole field repeatedly, each pixel with the
// kernel for its local direction and period, until the spots merge into ridges. Both input fields
// must be non-empty and of equal size. The result lies in -1..1.
FloatImage growRidges(const FloatImage& orientation, const FloatImage& period, Rng& rng, const DebugSink& sink) {
    const int w = orientation.width, h = orientation.height, r = param::kGaborRadius;
    const auto [minIt, maxIt] = std::minmax_element(period.values.begin(), period.values.end());
    const KernelBank bank = makeKernelBank(*minIt, *maxIt);

    // Each pixel's kernel, chosen once.
    std::vector<const float*> kernelOf(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < kernelOf.size(); ++i) {
        int o = static_cast<int>(std::lround(orientation.values[i] / pi * param::kOrientationBins));
        // An angle within half a bin of pi rounds up to kOrientationBins, one past the last bin.
        // Direction pi equals direction 0, so it wraps instead of being clamped.
        o %= param::kOrientationBins;
        const int p = std::clamp(static_cast<int>(std::lround((period.values[i] - bank.minPeriod) / bank.periodStep)),
                                 0, param::kPeriodBins - 1);
        kernelOf[i] = bank.kernel(o, p);
    }

    // The field lives in a zero-padded buffer so kernels never leave it.
    const int pw = w + 2 * r;
    // out is separate from field so that a pass reads only the previous pass's values. Only field
    // carries the border of r pixels.
    std::vector<float> field(static_cast<size_t>(pw) * (h + 2 * r), 0.0f), out(static_cast<size_t>(w) * h);
    const double meanPeriod = 0.5 * (*minIt + *maxIt);
    // The count follows the area measured in squared ridge periods, so coarse and fine fingers
    // start equally crowded. A 400 by 600 grid with mean period 10 has 2400 such squares, times
    // the density.
    const auto seeds = static_cast<int>(param::kSeedDensity * w * h / (meanPeriod * meanPeriod));
    for (int i = 0; i < seeds; ++i) {
        const int x = static_cast<int>(rng.uniform() * w), y = static_cast<int>(rng.uniform() * h);
        // Seeds are -1 or 1 with equal chance. Two that hit the same pixel do not add up: the
        // later one replaces the earlier.
        field[static_cast<size_t>(y + r) * pw + x + r] = rng.uniform() < 0.5 ? -1.0f : 1.0f;
    }
    // The snapshot is taken before the first pass overwrites the seeds, and leaves out the
    // padding.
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
                // No + r here: in the padded buffer this index is already the top left corner of
                // the window centred on pixel (x, y).
                const float* src = &field[static_cast<size_t>(y) * pw + x];
                float sum = 0;
                for (int ky = 0; ky < side; ++ky, src += pw, k += side)
                    for (int kx = 0; kx < side; ++kx) sum += k[kx] * src[kx];
                out[static_cast<size_t>(y) * w + x] = sum;
                energy += static_cast<double>(sum) * sum;
            }
        }
        const double rms = std::sqrt(energy / (static_cast<double>(w) * h));
        // Without rescaling, repeated filtering would make the field fade or blow up. An all-zero
        // field gets gain 0 and stays zero instead of dividing by zero.
        const auto gain = static_cast<float>(rms > 0 ? param::kGrowthRms / rms : 0.0);
        // Only the inside is written, so the border stays zero for the next pass. Clamping after
        // the gain flattens strong peaks and so pushes the field towards two levels.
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
    // The four weights sum to 1. At t = 0 they are 0, 1, 0, 0; at t = 0.5 they are -0.0625,
    // 0.5625, 0.5625, -0.0625. The negative outer weights let results overshoot the input range.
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
    // Source position and weights depend on one axis only, so they are worked out once per output
    // column and once per row.
    auto taps = [&](int n, int limit) {
        std::vector<Tap> t(n);
        for (int i = 0; i < n; ++i) {
            // Maps pixel centres to pixel centres, then skips the margin. At scale 2, output pixel
            // 0 reads source position margin - 0.25.
            const double s = (i + 0.5) / scale - 0.5 + margin;
            const double f = std::floor(s);
            // The growth margin keeps the taps inside the field; the clamp only guards.
            t[i].i0 = std::clamp(static_cast<int>(f) - 1, 0, limit - 4);
            cubicWeights(s - f, t[i].w);
        }
        return t;
    };
    const std::vector<Tap> tx = taps(outW, ridges.width), ty = taps(outH, ridges.height);
    // The horizontal pass keeps every source row, margin rows too, because the vertical taps near
    // the top and bottom edges reach into them.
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
            // Maps -1 to 0, 0 to 128 and 1 to 255. The clamp catches cubic overshoot, which would
            // otherwise wrap around in a byte.
            level.ridge[static_cast<size_t>(y) * outW + x] =
                static_cast<uint8_t>(std::clamp(std::lround((v + 1.0f) * 127.5f), 0L, 255L));
        }
    }
    return level;
}

MasterPrint::Level halve(const MasterPrint::Level& src) {
    // An odd last row or column is dropped, so width 5 gives 2, but neither side falls below one
    // pixel.
    MasterPrint::Level dst{std::max(1, src.width / 2), std::max(1, src.height / 2), {}};
    dst.ridge.resize(static_cast<size_t>(dst.width) * dst.height);
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x) {
            const int sx = std::min(2 * x, src.width - 2 < 0 ? 0 : src.width - 2);
            const int sy = std::min(2 * y, src.height - 2 < 0 ? 0 : src.height - 2);
            const size_t i = static_cast<size_t>(sy) * src.width + sx;
            // With a single row or column the step becomes 0, so the same pixel is averaged with
            // itself instead of reading past the end. The + 2 below rounds to nearest: a sum of 6
            // gives 2.
            const size_t down = src.height > 1 ? src.width : 0, right = src.width > 1 ? 1 : 0;
            dst.ridge[static_cast<size_t>(y) * dst.width + x] =
                static_cast<uint8_t>((src.ridge[i] + src.ridge[i + right] + src.ridge[i + down] +
                                      src.ridge[i + down + right] + 2) / 4);
        }
    return dst;
}

// Scars and fine creases are part of the skin: white lines through the ridges
// that every impression of the finger shows at the same place.
struct SkinMark {
    // (x0, y0) is the start, (dx, dy) the vector to the end, and bend the sideways offset at the
    // middle.
    double x0, y0, dx, dy, bend, width;  // master pixels; a gently bent segment
};

std::vector<SkinMark> skinMarks(uint64_t personSeed, int finger, int w, int h, double pxPerMm) {
    // A generator of its own keeps the marks independent of the draws made while growing the
    // ridges. The number of draws does not depend on w, h or pxPerMm, so the same marks appear at
    // every resolution, only scaled.
    Rng rng(hashOf(personSeed, static_cast<uint64_t>(finger) + 0x5CA7));
    std::vector<SkinMark> marks;
    if (rng.uniform() < param::kScarShare) {
        // One or two scars, running in any direction.
        const int n = 1 + static_cast<int>(rng.uniform() * 2);
        for (int i = 0; i < n; ++i) {
            const double len = rng.uniform(3, 9) * pxPerMm, a = rng.uniform(0, pi);
            marks.push_back({w * rng.uniform(0.3, 0.7), h * rng.uniform(0.25, 0.7), len * std::cos(a), len * std::sin(a),
                             rng.uniform(-0.15, 0.15) * len, param::kScarWidthMm * rng.uniform(0.7, 1.5) * pxPerMm});
        }
    }
    if (rng.uniform() < param::kCreasedShare) {
        const int n = 1 + static_cast<int>(rng.uniform() * 4);
        for (int i = 0; i < n; ++i) {
            // Within about 26 degrees of horizontal, so fine creases run roughly across the
            // finger, unlike scars.
            const double len = rng.uniform(4, 12) * pxPerMm, a = rng.uniform(-0.45, 0.45);
            marks.push_back({w * rng.uniform(0.2, 0.6), h * rng.uniform(0.4, 0.85), len * std::cos(a), len * std::sin(a),
                             rng.uniform(-0.08, 0.08) * len,
                             param::kFineCreaseWidthMm * rng.uniform(0.8, 1.8) * pxPerMm});
        }
    }
    return marks;
}

// Multiplies ridge values down towards 0, the valley end of the scale. Marks must have non-zero
// length, which skinMarks ensures by drawing at least 3 mm.
void applyMarks(MasterPrint::Level& l, const std::vector<SkinMark>& marks) {
    for (const SkinMark& m : marks) {
        // The bent segment as short straight pieces.
        constexpr int kPieces = 12;
        const double len = std::hypot(m.dx, m.dy);
        const double nx = -m.dy / len, ny = m.dx / len;
        auto at = [&](double t, double& x, double& y) {
            // A parabola that is 0 at both ends and exactly bend at t = 0.5.
            const double b = 4 * t * (1 - t) * m.bend;
            x = m.x0 + t * m.dx + b * nx;
            y = m.y0 + t * m.dy + b * ny;
        };
        for (int k = 0; k < kPieces; ++k) {
            double ax, ay, bx, by;
            at(static_cast<double>(k) / kPieces, ax, ay);
            at(static_cast<double>(k + 1) / kPieces, bx, by);
            // Marks taper at their ends.
            const double t = (k + 0.5) / kPieces, width = m.width * (0.45 + 0.55 * std::sin(pi * t));
            // Only a box around the piece is visited, cut to the level's edges. For a piece wholly
            // outside, the range is empty and nothing is drawn.
            const int x0 = std::max(0, static_cast<int>(std::min(ax, bx) - width - 2));
            const int x1 = std::min(l.width - 1, static_cast<int>(std::max(ax, bx) + width + 2));
            const int y0 = std::max(0, static_cast<int>(std::min(ay, by) - width - 2));
            const int y1 = std::min(l.height - 1, static_cast<int>(std::max(ay, by) + width + 2));
            const double sx = bx - ax, sy = by - ay, s2 = sx * sx + sy * sy;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    // Position of the nearest point on the piece, held to 0..1 so that the
                    // distance beyond an end is measured to that end. This rounds the joints
                    // between pieces.
                    const double u = std::clamp(((x - ax) * sx + (y - ay) * sy) / s2, 0.0, 1.0);
                    const double d = std::hypot(x - ax - u * sx, y - ay - u * sy);
                    // Fully blank up to half the width from the centre line, untouched from the
                    // full width outwards, and smooth in between.
                    const double keep = smoothstep(0.5 * width, width, d);
                    uint8_t& v = l.ridge[static_cast<size_t>(y) * l.width + x];
                    v = static_cast<uint8_t>(std::lround(v * keep));
                }
        }
    }
}

// Grown ridges are nearly flat-topped; skin ridges are rounded. A binomial blur
// about a tenth of a ridge period wide rounds their flanks.
void soften(MasterPrint::Level& l, int ppi) {
    // More passes at higher resolution keep the blur in step with the ridge size: 250 ppi gets 1,
    // 500 gets 3 and 1000 gets 5.
    const int passes = std::max(1, static_cast<int>(std::lround(ppi / 200.0)));
    // Holds the row sums undivided, at most 4 * 255 = 1020, so rounding happens once per pass. It
    // also lets the vertical step write straight back into the level.
    std::vector<uint16_t> tmp(l.ridge.size());
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < l.height; ++y) {
            const uint8_t* r = &l.ridge[static_cast<size_t>(y) * l.width];
            uint16_t* t = &tmp[static_cast<size_t>(y) * l.width];
            for (int x = 0; x < l.width; ++x)
                t[x] = static_cast<uint16_t>(r[std::max(0, x - 1)] + 2 * r[x] + r[std::min(l.width - 1, x + 1)]);
        }
        for (int y = 0; y < l.height; ++y) {
            // Beyond the border the edge row stands in for its missing neighbour, so edges do not
            // fade.
            const uint16_t* up = &tmp[static_cast<size_t>(std::max(0, y - 1)) * l.width];
            const uint16_t* mid = &tmp[static_cast<size_t>(y) * l.width];
            const uint16_t* down = &tmp[static_cast<size_t>(std::min(l.height - 1, y + 1)) * l.width];
            uint8_t* r = &l.ridge[static_cast<size_t>(y) * l.width];
            for (int x = 0; x < l.width; ++x) r[x] = static_cast<uint8_t>((up[x] + 2 * mid[x] + down[x] + 8) / 16);
        }
    }
}

// Root-mean-square swing of a level's ridge values about the middle.
double ridgeSwing(const MasterPrint::Level& l) {
    double sum = 0;
    for (uint8_t v : l.ridge) sum += (v - 127.5) * (v - 127.5);
    // An empty level gives 0 instead of dividing by zero.
    return std::sqrt(sum / std::max<size_t>(1, l.ridge.size()));
}

// Order matters: marks go on after softening, so their own edges are not blurred, and before
// halving, so every coarser level inherits them.
std::vector<MasterPrint::Level> resolutionLevels(const FloatImage& ridges, const FingerTraits& t, int ppi,
                                                 const std::vector<SkinMark>& marks) {
    const int w = static_cast<int>(std::lround(mmToPixels(surfaceWidthMm(t), ppi)));
    const int h = static_cast<int>(std::lround(mmToPixels(surfaceLengthMm(t), ppi)));
    std::vector<MasterPrint::Level> levels;
    levels.push_back(resample(ridges, param::kGrowthMargin, w, h, static_cast<double>(ppi) / param::kGrowthPpi));
    soften(levels[0], ppi);
    applyMarks(levels[0], marks);
    while (static_cast<int>(levels.size()) < param::kPyramidLevels) levels.push_back(halve(levels.back()));
    // Averaging ridges with valleys flattens the coarser levels. The gain records how much to
    // stretch each one and leaves its pixels alone: swing 45 against a full 90 gives 2, and 20
    // would give 4.5 but is capped at 3. A nearly flat level keeps 1.
    const double full = ridgeSwing(levels[0]);
    for (auto& l : levels) {
        const double swing = ridgeSwing(l);
        l.gain = static_cast<float>(swing > 1 ? std::min(3.0, full / swing) : 1.0);
    }
    return levels;
}

}  // namespace

// The views refer to string literals, so they stay valid for the whole run.
std::string_view patternName(PatternClass pattern) {
    switch (pattern) {
    case PatternClass::Arch: return "arch";
    case PatternClass::TentedArch: return "tented arch";
    case PatternClass::LeftLoop: return "left loop";
    case PatternClass::RightLoop: return "right loop";
    case PatternClass::Whorl: return "whorl";
    case PatternClass::DoubleLoop: return "double loop";
    }
    return "unknown";
}

// One generator runs through points, orientation, period and growth in turn, so adding, dropping
// or reordering a draw in any step changes the steps after it. Up to the grown ridges nothing
// depends on ppi, so one finger has the same ridges at each resolution.
MasterPrint makeMaster(uint64_t personSeed, int finger, int ppi, const DebugSink& sink) {
    if (finger < 1 || finger > 10) throw std::invalid_argument("finger number must be 1..10");
    if (ppi < param::kMinPpi || ppi > param::kMaxPpi) throw std::invalid_argument("ppi must be 250..1500");

    const FingerTraits traits = fingerTraits(personSeed, finger);
    Rng rng(hashOf(hashOf(personSeed, static_cast<uint64_t>(finger)), 0x6A5));
    const Grid grid = growthGrid(traits);
    MasterPrint m;
    m.personSeed = personSeed;
    m.finger = finger;
    m.ppi = ppi;
    m.pattern = traits.pattern;
    const std::vector<SingularPoint> points = placeSingularPoints(m.pattern, grid, rng);
    const FloatImage orientation = orientationField(m.pattern, points, grid, rng);
    const FloatImage period = periodField(grid, traits.ridgePeriodMm, rng);
    // The sink is optional. When set, it receives orientation, period, seeds and ridges in that
    // order, all on the growth grid with its margin.
    if (sink) sink("orientation", orientation);
    if (sink) sink("period", period);
    const FloatImage ridges = growRidges(orientation, period, rng, sink);
    if (sink) sink("ridges", ridges);
    const double pxPerMm = mmToPixels(1.0, ppi);
    // The same rounding as in resolutionLevels, so the marks are placed for exactly the size of
    // level 0.
    const int w = static_cast<int>(std::lround(mmToPixels(surfaceWidthMm(traits), ppi)));
    const int h = static_cast<int>(std::lround(mmToPixels(surfaceLengthMm(traits), ppi)));
    m.levels = resolutionLevels(ridges, traits, ppi, skinMarks(personSeed, finger, w, h, pxPerMm));

    // Level 0 begins at the corner of the surface, so the margin comes off before scaling. At
    // scale 2, a point 30 growth pixels inside the margin lands at 60.
    const double scale = static_cast<double>(ppi) / param::kGrowthPpi;
    for (const SingularPoint& p : points)
        m.singularPoints.push_back({(p.x - param::kGrowthMargin) * scale, (p.y - param::kGrowthMargin) * scale, p.core});
    // Pad size and ridge period are stored in master pixels and not rounded, unlike the level
    // sizes.
    m.padWidth = mmToPixels(traits.padWidthMm, ppi);
    m.padLength = mmToPixels(traits.padLengthMm, ppi);
    m.roundness = traits.roundness;
    m.egg = traits.egg;
    m.ridgePeriod = mmToPixels(traits.ridgePeriodMm, ppi);
    return m;
}

}  // namespace qorv::fp
