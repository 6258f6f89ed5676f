#include "Enhance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Params.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace qvminutiae {

namespace {

constexpr double pi = std::numbers::pi;
constexpr int R = params::gaborRadius;
constexpr int K = 2 * R + 1;
constexpr int B = params::blockSize;
const int periodSteps =
    static_cast<int>(std::lround((params::maxPeriod - params::minPeriod) / params::gaborPeriodStep)) + 1;

class Bank {
public:
    Bank() : weights_(static_cast<size_t>(params::gaborOrientations) * periodSteps * K * K) {
        for (int o = 0; o < params::gaborOrientations; ++o)
            for (int p = 0; p < periodSteps; ++p)
                build(o * pi / params::gaborOrientations, params::minPeriod + p * params::gaborPeriodStep,
                      &weights_[index(o, p)]);
    }

    const float* kernel(double orientation, double period) const {
        double o = std::fmod(orientation, pi);
        if (o < 0) o += pi;
        const int oi = static_cast<int>(std::lround(o / pi * params::gaborOrientations)) % params::gaborOrientations;
        const int pi_ = std::clamp(
            static_cast<int>(std::lround((period - params::minPeriod) / params::gaborPeriodStep)), 0, periodSteps - 1);
        return &weights_[index(oi, pi_)];
    }

private:
    static size_t index(int o, int p) { return (static_cast<size_t>(o) * periodSteps + p) * K * K; }

    static void build(double theta, double period, float* out) {
        const double tx = std::cos(theta), ty = std::sin(theta);
        const double sa = params::gaborSigmaAcross * period, sl = params::gaborSigmaAlong * period;
        double g[K * K], env[K * K], sumG = 0, sumEnv = 0;
        for (int v = -R; v <= R; ++v)
            for (int u = -R; u <= R; ++u) {
                const double along = u * tx + v * ty, across = -u * ty + v * tx;
                const double e = std::exp(-0.5 * (across * across / (sa * sa) + along * along / (sl * sl)));
                const int i = (v + R) * K + (u + R);
                env[i] = e;
                g[i] = e * std::cos(2 * pi * across / period);
                sumG += g[i];
                sumEnv += e;
            }
        // No response to flat grey, and unit response to ideal ridges.
        double gain = 0;
        for (int v = -R; v <= R; ++v)
            for (int u = -R; u <= R; ++u) {
                const int i = (v + R) * K + (u + R);
                g[i] -= env[i] * sumG / sumEnv;
                const double across = -u * ty + v * tx;
                gain += g[i] * std::cos(2 * pi * across / period);
            }
        for (int i = 0; i < K * K; ++i) out[i] = static_cast<float>(g[i] / gain);
    }

    std::vector<float> weights_;
};

const Bank& bank() {
    static const Bank instance;
    return instance;
}

// Grey statistic of a block interpolated between block centres.
float interpolate(const FloatMap& m, double bx, double by) {
    bx = std::clamp(bx, 0.0, m.width - 1.0);
    by = std::clamp(by, 0.0, m.height - 1.0);
    const int x0 = static_cast<int>(bx), y0 = static_cast<int>(by);
    const int x1 = std::min(x0 + 1, m.width - 1), y1 = std::min(y0 + 1, m.height - 1);
    const double fx = bx - x0, fy = by - y0;
    const double top = m.at(x0, y0) * (1 - fx) + m.at(x1, y0) * fx;
    const double bottom = m.at(x0, y1) * (1 - fx) + m.at(x1, y1) * fx;
    return static_cast<float>(top * (1 - fy) + bottom * fy);
}

// Offsets and weights of the line along the flow, per orientation step, for
// a buffer of a given stride.
class FlowLines {
public:
    static constexpr int L = params::flowSmoothRadius;
    static constexpr int taps = 2 * L + 1;

    explicit FlowLines(int stride) : offsets_(static_cast<size_t>(params::flowSmoothOrientations) * taps) {
        double sum = 0;
        for (int k = -L; k <= L; ++k) {
            weights_[k + L] = std::exp(-0.5 * k * k / (params::flowSmoothSigma * params::flowSmoothSigma));
            sum += weights_[k + L];
        }
        for (float& w : weights_) w = static_cast<float>(w / sum);
        for (int o = 0; o < params::flowSmoothOrientations; ++o) {
            const double theta = o * pi / params::flowSmoothOrientations;
            for (int k = -L; k <= L; ++k) {
                const int dx = static_cast<int>(std::lround(k * std::cos(theta)));
                const int dy = static_cast<int>(std::lround(k * std::sin(theta)));
                offsets_[static_cast<size_t>(o) * taps + (k + L)] = dy * stride + dx;
            }
        }
    }

    const int* offsets(double orientation) const {
        double o = std::fmod(orientation, pi);
        if (o < 0) o += pi;
        const int oi = static_cast<int>(std::lround(o / pi * params::flowSmoothOrientations)) %
                       params::flowSmoothOrientations;
        return &offsets_[static_cast<size_t>(oi) * taps];
    }
    const float* weights() const { return weights_; }

private:
    std::vector<int> offsets_;
    float weights_[taps] = {};
};

// One block row of the smoothing along the flow: B outputs, each the weighted
// sum of the line of taps through its pixel. The compiler leaves this loop
// scalar, so it is written in SSE2 blocks; both forms multiply and add in the
// same order and give the same bits.
static_assert(B == 8);
inline void flowRow(const float* src, const int* offsets, const float* weights, float* out, int count) {
#if defined(__SSE2__)
    __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
    for (int k = 0; k < FlowLines::taps; ++k) {
        const __m128 wgt = _mm_set1_ps(weights[k]);
        const float* row = src + offsets[k];
        lo = _mm_add_ps(lo, _mm_mul_ps(wgt, _mm_loadu_ps(row)));
        hi = _mm_add_ps(hi, _mm_mul_ps(wgt, _mm_loadu_ps(row + 4)));
    }
    float acc[B];
    _mm_storeu_ps(acc, lo);
    _mm_storeu_ps(acc + 4, hi);
#else
    float acc[B] = {};
    for (int k = 0; k < FlowLines::taps; ++k) {
        const float wgt = weights[k];
        const float* row = src + offsets[k];
        for (int i = 0; i < B; ++i) acc[i] += wgt * row[i];
    }
#endif
    for (int i = 0; i < count; ++i) out[i] = acc[i];
}

// One block row of the filter: B outputs from K rows of the padded image; this
// loop is most of the extractor's time. Built for AVX2 as well, picked at load
// time where the processor has it, and written in SSE2 blocks for the others:
// the compiler left the plain loop scalar. Without fused multiply-adds every
// form sums in the same order and gives the same bits.
#if defined(__SSE2__)
__attribute__((target("avx2"))) void filterRowAvx2(const float* src, int stride, const float* k, float* out,
                                                   int count) {
    __m256 acc = _mm256_setzero_ps();
    for (int ky = 0; ky < K; ++ky) {
        const float* row = src + static_cast<size_t>(ky) * stride;
        const float* kr = k + ky * K;
        for (int kx = 0; kx < K; ++kx)
            acc = _mm256_add_ps(acc, _mm256_mul_ps(_mm256_set1_ps(kr[kx]), _mm256_loadu_ps(row + kx)));
    }
    float sums[B];
    _mm256_storeu_ps(sums, acc);
    for (int i = 0; i < count; ++i) out[i] = sums[i];
}

void filterRowSse2(const float* src, int stride, const float* k, float* out, int count) {
    __m128 lo = _mm_setzero_ps(), hi = _mm_setzero_ps();
    for (int ky = 0; ky < K; ++ky) {
        const float* row = src + static_cast<size_t>(ky) * stride;
        const float* kr = k + ky * K;
        for (int kx = 0; kx < K; ++kx) {
            const __m128 wgt = _mm_set1_ps(kr[kx]);
            lo = _mm_add_ps(lo, _mm_mul_ps(wgt, _mm_loadu_ps(row + kx)));
            hi = _mm_add_ps(hi, _mm_mul_ps(wgt, _mm_loadu_ps(row + kx + 4)));
        }
    }
    float sums[B];
    _mm_storeu_ps(sums, lo);
    _mm_storeu_ps(sums + 4, hi);
    for (int i = 0; i < count; ++i) out[i] = sums[i];
}

using FilterRow = void (*)(const float*, int, const float*, float*, int);
// Chosen while the library loads, before any caller's thread can ask.
const FilterRow filterRow = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? filterRowAvx2 : filterRowSse2;
}();
#else
void filterRow(const float* src, int stride, const float* k, float* out, int count) {
    float acc[B] = {};
    for (int ky = 0; ky < K; ++ky) {
        const float* row = src + static_cast<size_t>(ky) * stride;
        const float* kr = k + ky * K;
        for (int kx = 0; kx < K; ++kx) {
            const float wgt = kr[kx];
            for (int i = 0; i < B; ++i) acc[i] += wgt * row[kx + i];
        }
    }
    for (int i = 0; i < count; ++i) out[i] = acc[i];
}
#endif

}  // namespace

const float* gaborKernel(double orientation, double period) { return bank().kernel(orientation, period); }

FloatMap enhance(const GreyView& image, const BlockFields& f) {
    // Normalised grey (ridges positive, about unit deviation) with a border of
    // zeros wide enough for the lines along the flow.
    constexpr int L = FlowLines::L;
    const int lineStride = image.width + 2 * L + B;
    const int linePadded = image.height + 2 * L + B;
    std::vector<float> grey(static_cast<size_t>(lineStride) * linePadded, 0.f);
    for (int y = 0; y < image.height; ++y) {
        const double by = (y + 0.5) / B - 0.5;
        float* out = &grey[static_cast<size_t>(y + L) * lineStride + L];
        const uint8_t* in = image.pixels + static_cast<size_t>(y) * image.width;
        for (int x0 = 0; x0 < image.width; x0 += B) {
            // Interpolated once per block row segment: the statistics vary slowly.
            const double bx = (x0 + B / 2.0) / B - 0.5;
            const float mean = interpolate(f.mean, bx, by);
            const float inv = 1.f / std::max(interpolate(f.stdDev, bx, by), 4.f);
            const int x1 = std::min(image.width, x0 + B);
            for (int x = x0; x < x1; ++x) out[x] = (mean - in[x]) * inv;
        }
    }

    // Smoothed along the flow of each block, with a border of zeros wide
    // enough for the kernels. Only the blocks the filter reads are: the print's
    // and those beside it (the kernel reaches less than a block).
    static_assert(R <= B);
    const int stride = image.width + 2 * R + B;
    const int padded = image.height + 2 * R + B;
    std::vector<float> norm(static_cast<size_t>(stride) * padded, 0.f);
    const FlowLines lines(lineStride);
    auto besidePrint = [&](int bx, int by) {
        for (int y = std::max(0, by - 1); y <= std::min(f.rows - 1, by + 1); ++y)
            for (int x = std::max(0, bx - 1); x <= std::min(f.cols - 1, bx + 1); ++x)
                if (f.foreground.at(x, y)) return true;
        return false;
    };
    for (int by = 0; by < f.rows; ++by)
        for (int bx = 0; bx < f.cols; ++bx) {
            if (!besidePrint(bx, by)) continue;
            const int* offsets = lines.offsets(f.orientation.at(bx, by));
            const int x0 = bx * B, y0 = by * B;
            const int w = std::min(B, image.width - x0), h = std::min(B, image.height - y0);
            for (int dy = 0; dy < h; ++dy)
                flowRow(&grey[static_cast<size_t>(y0 + dy + L) * lineStride + x0 + L], offsets, lines.weights(),
                        &norm[static_cast<size_t>(y0 + dy + R) * stride + x0 + R], w);
        }

    FloatMap result(image.width, image.height, 0.f);
    const Bank& kernels = bank();
    for (int by = 0; by < f.rows; ++by)
        for (int bx = 0; bx < f.cols; ++bx) {
            if (!f.foreground.at(bx, by)) continue;
            const float* k = kernels.kernel(f.orientation.at(bx, by), f.period.at(bx, by));
            const int x0 = bx * B, y0 = by * B;
            const int w = std::min(B, image.width - x0), h = std::min(B, image.height - y0);
            for (int dy = 0; dy < h; ++dy)
                filterRow(&norm[static_cast<size_t>(y0 + dy) * stride + x0], stride, k, &result.at(x0, y0 + dy), w);
        }
    return result;
}

}  // namespace qvminutiae
