#include "platform/toolkit/Resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QORV_STRIP_AVX2 1
#endif

namespace qorv::tk {

namespace {
// The row loops of a frame, also built for AVX2 and AVX-512 where the processor
// has them (picked once at load): two or four times the pixels per instruction.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define QORV_WIDE_VECTORS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define QORV_WIDE_VECTORS
#endif

QORV_WIDE_VECTORS void setRow16(std::uint16_t* __restrict a, const std::uint8_t* __restrict s, std::size_t n,
                                std::uint16_t w) {
    if (w == 1)
        for (std::size_t x = 0; x < n; ++x) a[x] = s[x];
    else
        for (std::size_t x = 0; x < n; ++x) a[x] = std::uint16_t(w * s[x]);
}

QORV_WIDE_VECTORS void addRow16(std::uint16_t* __restrict a, const std::uint8_t* __restrict s, std::size_t n,
                                std::uint16_t w) {
    if (w == 1)
        for (std::size_t x = 0; x < n; ++x) a[x] = std::uint16_t(a[x] + s[x]);
    else
        for (std::size_t x = 0; x < n; ++x) a[x] = std::uint16_t(a[x] + w * s[x]);
}

// Unweighted rows (a shrunk axis) summed up to four at a time: one pass over
// the sums instead of one per row.
QORV_WIDE_VECTORS void sumRows16(std::uint16_t* __restrict a, const std::uint8_t* const* rows, int count,
                                 std::size_t n, bool add) {
    const std::uint8_t* __restrict r0 = rows[0];
    const std::uint8_t* __restrict r1 = rows[count > 1 ? 1 : 0];
    const std::uint8_t* __restrict r2 = rows[count > 2 ? 2 : 0];
    const std::uint8_t* __restrict r3 = rows[count > 3 ? 3 : 0];
    switch (count * 2 + (add ? 1 : 0)) {
    case 2: for (std::size_t x = 0; x < n; ++x) a[x] = r0[x]; break;
    case 3: for (std::size_t x = 0; x < n; ++x) a[x] = std::uint16_t(a[x] + r0[x]); break;
    case 4: for (std::size_t x = 0; x < n; ++x) a[x] = std::uint16_t(r0[x] + r1[x]); break;
    case 5: for (std::size_t x = 0; x < n; ++x) a[x] = std::uint16_t(a[x] + r0[x] + r1[x]); break;
    case 6: for (std::size_t x = 0; x < n; ++x) a[x] = std::uint16_t(r0[x] + r1[x] + r2[x]); break;
    case 7: for (std::size_t x = 0; x < n; ++x) a[x] = std::uint16_t(a[x] + r0[x] + r1[x] + r2[x]); break;
    case 8: for (std::size_t x = 0; x < n; ++x) a[x] = std::uint16_t(r0[x] + r1[x] + r2[x] + r3[x]); break;
    default: for (std::size_t x = 0; x < n; ++x) a[x] = std::uint16_t(a[x] + r0[x] + r1[x] + r2[x] + r3[x]); break;
    }
}

QORV_WIDE_VECTORS void addShifted16(std::uint16_t* __restrict cur, const std::uint16_t* __restrict prev,
                                    const std::uint16_t* __restrict shifted, std::size_t n) {
    for (std::size_t c = 0; c < n; ++c) cur[c] = std::uint16_t(prev[c] + shifted[c]);
}

QORV_WIDE_VECTORS void totalsToGrey(const std::uint32_t* __restrict t, const float* __restrict scale,
                                    std::uint32_t* __restrict out, std::size_t n) {
    // Signed conversions: the sums are below 2^24, and signed ones are single instructions.
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = std::uint32_t(std::int32_t(float(std::int32_t(t[i])) * scale[i] + 0.5f));
        out[i] = 0xFF000000u | v << 16 | v << 8 | v;
    }
}

QORV_WIDE_VECTORS void levelsToGrey(const std::uint16_t* __restrict a, std::uint32_t* __restrict out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t v = a[i];
        out[i] = 0xFF000000u | v << 16 | v << 8 | v;
    }
}

// ---- strips: 16 shown rows at a time, turned so that a row's sums are lanes ----

constexpr std::size_t kLanes = 16;

#if defined(QORV_STRIP_AVX2)
// The same 16 columns at a time with AVX2: rows l and l + 8 share a register
// (columns 0-7 of both, then 8-15), and the 8 x 8 turn within each 128-bit half
// leaves column c's 16 rows in one register. Returns the columns it turned.
__attribute__((target("avx2"))) std::size_t turnRowsAvx2(const std::uint16_t* rows, std::size_t stride,
                                                         std::size_t n, std::uint16_t* out) {
    std::size_t c = 0;
    for (; c + 16 <= n; c += 16) {
        __m256i lo[8], hi[8];
        for (std::size_t l = 0; l < 8; ++l) {
            const __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + l * stride + c));
            const __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + (l + 8) * stride + c));
            lo[l] = _mm256_permute2x128_si256(top, bottom, 0x20);
            hi[l] = _mm256_permute2x128_si256(top, bottom, 0x31);
        }
        for (__m256i* a : {lo, hi}) {
            const __m256i b0 = _mm256_unpacklo_epi16(a[0], a[1]), b1 = _mm256_unpackhi_epi16(a[0], a[1]);
            const __m256i b2 = _mm256_unpacklo_epi16(a[2], a[3]), b3 = _mm256_unpackhi_epi16(a[2], a[3]);
            const __m256i b4 = _mm256_unpacklo_epi16(a[4], a[5]), b5 = _mm256_unpackhi_epi16(a[4], a[5]);
            const __m256i b6 = _mm256_unpacklo_epi16(a[6], a[7]), b7 = _mm256_unpackhi_epi16(a[6], a[7]);
            const __m256i c0 = _mm256_unpacklo_epi32(b0, b2), c1 = _mm256_unpackhi_epi32(b0, b2);
            const __m256i c2 = _mm256_unpacklo_epi32(b1, b3), c3 = _mm256_unpackhi_epi32(b1, b3);
            const __m256i c4 = _mm256_unpacklo_epi32(b4, b6), c5 = _mm256_unpackhi_epi32(b4, b6);
            const __m256i c6 = _mm256_unpacklo_epi32(b5, b7), c7 = _mm256_unpackhi_epi32(b5, b7);
            std::uint16_t* o = out + (c + (a == hi ? 8 : 0)) * kLanes;
            auto* v = reinterpret_cast<__m256i*>(o);
            _mm256_storeu_si256(v + 0, _mm256_unpacklo_epi64(c0, c4));
            _mm256_storeu_si256(v + 1, _mm256_unpackhi_epi64(c0, c4));
            _mm256_storeu_si256(v + 2, _mm256_unpacklo_epi64(c1, c5));
            _mm256_storeu_si256(v + 3, _mm256_unpackhi_epi64(c1, c5));
            _mm256_storeu_si256(v + 4, _mm256_unpacklo_epi64(c2, c6));
            _mm256_storeu_si256(v + 5, _mm256_unpackhi_epi64(c2, c6));
            _mm256_storeu_si256(v + 6, _mm256_unpacklo_epi64(c3, c7));
            _mm256_storeu_si256(v + 7, _mm256_unpackhi_epi64(c3, c7));
        }
    }
    return c;
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// out[c * 16 + l] = rows[l * stride + c] for the 16 rows and columns c < n.
void turnRows(const std::uint16_t* rows, std::size_t stride, std::size_t n, std::uint16_t* out) {
    std::size_t c = 0;
#if defined(QORV_STRIP_AVX2)
    if (hasAvx2()) c = turnRowsAvx2(rows, stride, n, out);
#endif
#if defined(__SSE2__)
    for (; c + 8 <= n; c += 8)
        for (std::size_t h = 0; h < 2; ++h) {
            const std::uint16_t* r = rows + h * 8 * stride + c;
            auto row = [&](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + k * stride)); };
            const __m128i a0 = row(0), a1 = row(1), a2 = row(2), a3 = row(3), a4 = row(4), a5 = row(5), a6 = row(6),
                          a7 = row(7);
            const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
            const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
            const __m128i b4 = _mm_unpacklo_epi16(a4, a5), b5 = _mm_unpackhi_epi16(a4, a5);
            const __m128i b6 = _mm_unpacklo_epi16(a6, a7), b7 = _mm_unpackhi_epi16(a6, a7);
            const __m128i c0 = _mm_unpacklo_epi32(b0, b2), c1 = _mm_unpackhi_epi32(b0, b2);
            const __m128i c2 = _mm_unpacklo_epi32(b1, b3), c3 = _mm_unpackhi_epi32(b1, b3);
            const __m128i c4 = _mm_unpacklo_epi32(b4, b6), c5 = _mm_unpackhi_epi32(b4, b6);
            const __m128i c6 = _mm_unpacklo_epi32(b5, b7), c7 = _mm_unpackhi_epi32(b5, b7);
            std::uint16_t* o = out + c * kLanes + h * 8;
            auto put = [&](std::size_t k, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k * kLanes), v); };
            put(0, _mm_unpacklo_epi64(c0, c4));
            put(1, _mm_unpackhi_epi64(c0, c4));
            put(2, _mm_unpacklo_epi64(c1, c5));
            put(3, _mm_unpackhi_epi64(c1, c5));
            put(4, _mm_unpacklo_epi64(c2, c6));
            put(5, _mm_unpackhi_epi64(c2, c6));
            put(6, _mm_unpacklo_epi64(c3, c7));
            put(7, _mm_unpackhi_epi64(c3, c7));
        }
#endif
    for (; c < n; ++c)
        for (std::size_t l = 0; l < kLanes; ++l) out[c * kLanes + l] = rows[l * stride + c];
}

#if defined(QORV_STRIP_AVX2)
// Pixel q of each 4 in a 128-bit half: level q three times, then a zero (0x80)
// for the alpha, for the levels 0-3, 4-7, 8-11 and 12-15 of each half.
constexpr std::uint8_t kSpread[4][32] = {
    {0, 0, 0, 128, 1, 1, 1, 128, 2, 2, 2, 128, 3, 3, 3, 128, 0, 0, 0, 128, 1, 1, 1, 128, 2, 2, 2, 128, 3, 3, 3, 128},
    {4, 4, 4, 128, 5, 5, 5, 128, 6, 6, 6, 128, 7, 7, 7, 128, 4, 4, 4, 128, 5, 5, 5, 128, 6, 6, 6, 128, 7, 7, 7, 128},
    {8, 8, 8, 128, 9, 9, 9, 128, 10, 10, 10, 128, 11, 11, 11, 128,
     8, 8, 8, 128, 9, 9, 9, 128, 10, 10, 10, 128, 11, 11, 11, 128},
    {12, 12, 12, 128, 13, 13, 13, 128, 14, 14, 14, 128, 15, 15, 15, 128,
     12, 12, 12, 128, 13, 13, 13, 128, 14, 14, 14, 128, 15, 15, 15, 128},
};

// The same for 32 columns at a time with AVX2: the two 128-bit halves turn two
// blocks at once, and byte shuffles spread each grey level over B, G and R.
// Returns the columns it wrote; the rest are left to the caller.
__attribute__((target("avx2"))) std::size_t writeStripAvx2(const std::uint8_t* levels, std::size_t n,
                                                           std::size_t rows, std::uint8_t* target,
                                                           std::size_t strideBytes) {
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSpread[0]));
    const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSpread[1]));
    const __m256i s2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSpread[2]));
    const __m256i s3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSpread[3]));
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i x[16];
        for (std::size_t k = 0; k < 16; ++k)
            x[k] = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + (i + k) * kLanes))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + (i + 16 + k) * kLanes)), 1);
        for (int round = 0; round < 4; ++round) {
            __m256i y[16];
            for (std::size_t j = 0; j < 8; ++j) {
                y[2 * j] = _mm256_unpacklo_epi8(x[j], x[j + 8]);
                y[2 * j + 1] = _mm256_unpackhi_epi8(x[j], x[j + 8]);
            }
            for (std::size_t k = 0; k < 16; ++k) x[k] = y[k];
        }
        for (std::size_t l = 0; l < rows; ++l) {
            const __m256i g = x[l];
            const __m256i p0 = _mm256_or_si256(_mm256_shuffle_epi8(g, s0), opaque);
            const __m256i p1 = _mm256_or_si256(_mm256_shuffle_epi8(g, s1), opaque);
            const __m256i p2 = _mm256_or_si256(_mm256_shuffle_epi8(g, s2), opaque);
            const __m256i p3 = _mm256_or_si256(_mm256_shuffle_epi8(g, s3), opaque);
            auto* o = reinterpret_cast<__m256i*>(target + l * strideBytes + i * 4);
            _mm256_storeu_si256(o, _mm256_permute2x128_si256(p0, p1, 0x20));
            _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
            _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
            _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
        }
    }
    return i;
}

#endif

// The strip's grey levels (16 lanes per shown column) back into the picture's
// rows as opaque grey.
void writeStrip(const std::uint8_t* levels, std::size_t n, std::size_t rows, std::uint8_t* target,
                std::size_t strideBytes) {
    std::size_t i = 0;
#if defined(QORV_STRIP_AVX2)
    if (hasAvx2()) i = writeStripAvx2(levels, n, rows, target, strideBytes);
#endif
#if defined(__SSE2__)
    const __m128i opaque = _mm_set1_epi8(char(0xFF));
    for (; i + 16 <= n; i += 16) {
        // 16 columns of 16 lanes to 16 rows of 16 columns: four rounds of pairing
        // vector j with j + 8 byte by byte turn the block over.
        __m128i x[16];
        for (std::size_t k = 0; k < 16; ++k)
            x[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + (i + k) * kLanes));
        for (int round = 0; round < 4; ++round) {
            __m128i y[16];
            for (std::size_t j = 0; j < 8; ++j) {
                y[2 * j] = _mm_unpacklo_epi8(x[j], x[j + 8]);
                y[2 * j + 1] = _mm_unpackhi_epi8(x[j], x[j + 8]);
            }
            for (std::size_t k = 0; k < 16; ++k) x[k] = y[k];
        }
        for (std::size_t l = 0; l < rows; ++l) {
            const __m128i g = x[l];
            const __m128i lo = _mm_unpacklo_epi8(g, g), hi = _mm_unpackhi_epi8(g, g);
            const __m128i loA = _mm_unpacklo_epi8(g, opaque), hiA = _mm_unpackhi_epi8(g, opaque);
            auto* o = reinterpret_cast<__m128i*>(target + l * strideBytes + i * 4);
            _mm_storeu_si128(o, _mm_unpacklo_epi16(lo, loA));
            _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(lo, loA));
            _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(hi, hiA));
            _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(hi, hiA));
        }
    }
#endif
    for (; i < n; ++i)
        for (std::size_t l = 0; l < rows; ++l) {
            const std::uint32_t v = levels[i * kLanes + l];
            reinterpret_cast<std::uint32_t*>(target + l * strideBytes)[i] = 0xFF000000u | v << 16 | v << 8 | v;
        }
}

// Sums to grey levels: each lane divided by its row's total, the column's
// total divided out through sx. Sums are below 2^24, exact as floats, and an
// average never rounds past 255 (the scale errs by a few parts in 10^7).
// Written with the compiler's vector types: 16 lanes map onto whatever
// registers the build (or the AVX2 clone) has.
using Lanes16 = std::uint16_t __attribute__((vector_size(32)));
using Lanes32 = std::uint32_t __attribute__((vector_size(64)));
using LanesI = std::int32_t __attribute__((vector_size(64)));
using LanesF = float __attribute__((vector_size(64)));
using Levels = std::uint8_t __attribute__((vector_size(16)));

// Vectors pass by reference: by value they would change the calling convention
// between the clones.
template <class V>
[[gnu::always_inline]] inline void loadLanes(V& v, const void* p) {
    std::memcpy(&v, p, sizeof v);
}

template <class V>
[[gnu::always_inline]] inline void storeLevels(const V& sums, const LanesF& scale, std::uint8_t* out) {
    const LanesF f = __builtin_convertvector(__builtin_convertvector(sums, LanesI), LanesF);
    const LanesI v = __builtin_convertvector(f * scale + 0.5f, LanesI);
#if defined(__SSE2__)
    // Narrowed by saturating packs; the compiler's own narrowing goes lane by lane.
    __m128i q[4];
    std::memcpy(q, &v, sizeof q);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3])));
#else
    const Levels b = __builtin_convertvector(v, Levels);
    std::memcpy(out, &b, sizeof b);
#endif
}

// Shrinking: shown column i sums count[i] bitmap columns from first[i], in
// 16 bits while the whole box fits.
QORV_WIDE_VECTORS void sumColumns16(const std::uint16_t* __restrict cols, const int* __restrict first,
                                    const int* __restrict count, const float* __restrict sx,
                                    const float* __restrict sy, std::uint8_t* __restrict out, std::size_t n) {
    LanesF rows;
    loadLanes(rows, sy);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t* p = cols + std::size_t(first[i]) * kLanes;
        Lanes16 acc, next;
        loadLanes(acc, p);
        for (int k = 1; k < count[i]; ++k) {
            loadLanes(next, p + std::size_t(k) * kLanes);
            acc += next;
        }
        const LanesF scale = rows * sx[i];
        storeLevels(acc, scale, out + i * kLanes);
    }
}

QORV_WIDE_VECTORS void sumColumns32(const std::uint16_t* __restrict cols, const int* __restrict first,
                                    const int* __restrict count, const float* __restrict sx,
                                    const float* __restrict sy, std::uint8_t* __restrict out, std::size_t n) {
    LanesF rows;
    loadLanes(rows, sy);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t* p = cols + std::size_t(first[i]) * kLanes;
        Lanes16 next;
        loadLanes(next, p);
        Lanes32 acc = __builtin_convertvector(next, Lanes32);
        for (int k = 1; k < count[i]; ++k) {
            loadLanes(next, p + std::size_t(k) * kLanes);
            acc += __builtin_convertvector(next, Lanes32);
        }
        const LanesF scale = rows * sx[i];
        storeLevels(acc, scale, out + i * kLanes);
    }
}

// Enlarging: two weighted neighbours per shown column (the second weight is 0
// where the column falls on a bitmap column).
QORV_WIDE_VECTORS void interpolateColumns(const std::uint16_t* __restrict cols, const int* __restrict first,
                                          const std::uint16_t* __restrict weights, const float* __restrict sx,
                                          const float* __restrict sy, std::uint8_t* __restrict out,
                                          std::size_t n, std::size_t taps) {
    LanesF rows;
    loadLanes(rows, sy);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t* p = cols + std::size_t(first[i]) * kLanes;
        const std::uint32_t w0 = weights[i * taps], w1 = taps > 1 ? weights[i * taps + 1] : 0u;
        Lanes16 left, right;
        loadLanes(left, p);
        loadLanes(right, p + kLanes);
        const Lanes32 acc = __builtin_convertvector(left, Lanes32) * w0 + __builtin_convertvector(right, Lanes32) * w1;
        const LanesF scale = rows * sx[i];
        storeLevels(acc, scale, out + i * kLanes);
    }
}

// Linear interpolation weights are in 1/256.
constexpr std::uint16_t kUnit = 256;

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
    // The same weights with a fixed number of taps per shown pixel (zeros after
    // a shorter span), so the per-pixel loops have no variable trip count.
    taps = 1;
    minCount = shownSize > 0 ? count[0] : 1;
    for (int c : count) {
        taps = std::max(taps, c);
        minCount = std::min(minCount, c);
    }
    dense.assign(n * std::size_t(taps), 0);
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < count[i]; ++k)
            dense[i * std::size_t(taps) + std::size_t(k)] = weights[std::size_t(weightAt[i] + k)];
    windowAt.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        windowAt[i] = std::size_t(count[i] - 1) * std::size_t(sourceSize + taps) + std::size_t(first[i]);
}

namespace {
// One shown row from the column sums: K taps per pixel, the total divided out
// through the row's reciprocals, grey made opaque.
template <int K, class Acc>
void shownRow(const Acc* __restrict a, const int* __restrict first, const std::uint16_t* __restrict w,
              const std::uint32_t* __restrict scale, std::uint32_t* __restrict out, int n, int taps) {
    const int k = K > 0 ? K : taps;
    for (int i = 0; i < n; ++i) {
        const Acc* in = a + first[i];
        const std::uint16_t* wi = w + std::size_t(i) * std::size_t(k);
        std::uint32_t t = 0;
        for (int j = 0; j < k; ++j) t += std::uint32_t(wi[j]) * in[j];
        auto v = std::uint32_t((std::uint64_t(t) * scale[i] + 0x80000000u) >> 32);
        v = v > 255 ? 255 : v;
        out[i] = 0xFF000000u | v * 0x010101u;
    }
}
}  // namespace

const std::uint32_t* Resampler::reciprocals(std::uint32_t totalY) {
    for (const auto& [total, values] : reciprocals_)
        if (total == totalY) return values.data();
    // Few distinct row totals occur (the spans' two lengths, or the unit of
    // interpolation), so their tables are made once per pair of sizes.
    std::vector<std::uint32_t> values(x_.total.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double r = 4294967296.0 / (double(x_.total[i]) * double(totalY));
        values[i] = r >= 4294967295.0 ? 0xFFFFFFFFu : std::uint32_t(std::lround(r));
    }
    reciprocals_.emplace_back(totalY, std::move(values));
    return reciprocals_.back().second.data();
}

void Resampler::render(const Bitmap& source, int width, int height, std::uint32_t* target, std::size_t strideBytes,
                       bool transparent, Color key) {
    if (width <= 0 || height <= 0 || source.empty() || !target) return;
    const int builtWidth = x_.shown, builtSource = x_.source;
    x_.build(source.width(), width);
    y_.build(source.height(), height);
    if (builtWidth != x_.shown || builtSource != x_.source || inverseX_.size() != x_.total.size()) {
        reciprocals_.clear();
        floatScales_.clear();
        inverseX_.resize(x_.total.size());
        for (std::size_t i = 0; i < x_.total.size(); ++i) inverseX_[i] = 1.0 / x_.total[i];
        scaleX_.resize(x_.total.size());
        for (std::size_t i = 0; i < x_.total.size(); ++i) scaleX_[i] = float(1.0 / x_.total[i]);
    }
    if (!transparent && source.format() == Bitmap::Format::Indexed8 && source.hasGreyPalette()) {
        // Frames: grey levels average as numbers, 16-bit sums while they fit.
        const bool rowSums16 = y_.maxTotal * 255u <= 0xFFFFu;
        // Boxes up to 65536 pixels keep their sums exact in single precision.
        const bool exactFloat = std::uint64_t(x_.maxTotal) * y_.maxTotal <= 65536u;
        const bool sameSize = x_.shown == x_.source && y_.shown == y_.source;
        if (rowSums16 && exactFloat && !sameSize) renderGreyStrips(source, target, strideBytes);
        else if (rowSums16) renderGrey<std::uint16_t>(source, target, strideBytes);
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
    // Zeros past the row's end for the taps a short last span does not use.
    if (acc.size() != sw + std::size_t(x_.taps)) acc.assign(sw + std::size_t(x_.taps), 0);
    Acc* __restrict a = acc.data();
    const int shownWidth = x_.shown;
    // Sums stay exact in single precision up to 2^24: boxes up to 65536 pixels.
    const bool fast = std::uint64_t(x_.maxTotal) * y_.maxTotal <= 65536u;
    for (int j = 0; j < y_.shown; ++j) {
        const auto row = std::size_t(j);
        const int r0 = y_.first[row], n = y_.count[row];
        const std::uint16_t* wy = &y_.weights[std::size_t(y_.weightAt[row])];
        // The rows of this shown row, summed column by column.
        const std::uint8_t* __restrict s = source.scanLine(r0);
        if constexpr (sizeof(Acc) == 2) {
            setRow16(a, s, sw, wy[0]);
            for (int k = 1; k < n; ++k) addRow16(a, source.scanLine(r0 + k), sw, wy[k]);
        } else if (wy[0] == 1) {
            for (std::size_t x = 0; x < sw; ++x) a[x] = s[x];
        } else {
            const Acc w = wy[0];
            for (std::size_t x = 0; x < sw; ++x) a[x] = Acc(w * s[x]);
        }
        if constexpr (sizeof(Acc) != 2)
        for (int k = 1; k < n; ++k) {
            const std::uint8_t* __restrict next = source.scanLine(r0 + k);
            if (wy[k] == 1) {
                for (std::size_t x = 0; x < sw; ++x) a[x] = Acc(a[x] + next[x]);
            } else {
                const Acc w = wy[k];
                for (std::size_t x = 0; x < sw; ++x) a[x] = Acc(a[x] + w * next[x]);
            }
        }
        // Sum over the shown pixel's columns, divided by the weights' total
        // through a 32-bit fixed-point reciprocal per column for this row.
        auto* out = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(target) + row * strideBytes);
        if (fast) {
            shownRowFast(a, sw, out, y_.total[row]);
            continue;
        }
        const std::uint32_t* scale = reciprocals(y_.total[row]);
        const int* first = x_.first.data();
        const std::uint16_t* w = x_.dense.data();
        switch (x_.taps) {
        case 1: shownRow<1>(a, first, w, scale, out, shownWidth, 1); break;
        case 2: shownRow<2>(a, first, w, scale, out, shownWidth, 2); break;
        case 3: shownRow<3>(a, first, w, scale, out, shownWidth, 3); break;
        case 4: shownRow<4>(a, first, w, scale, out, shownWidth, 4); break;
        case 5: shownRow<5>(a, first, w, scale, out, shownWidth, 5); break;
        case 6: shownRow<6>(a, first, w, scale, out, shownWidth, 6); break;
        case 7: shownRow<7>(a, first, w, scale, out, shownWidth, 7); break;
        default: shownRow<0>(a, first, w, scale, out, shownWidth, x_.taps); break;
        }
    }
}

void Resampler::renderGreyStrips(const Bitmap& source, std::uint32_t* target, std::size_t strideBytes) {
    const auto sw = std::size_t(source.width()), n = std::size_t(x_.shown);
    const auto taps = std::size_t(x_.taps);
    if (stripRows_.size() != kLanes * sw) stripRows_.assign(kLanes * sw, 0);
    // Spare zero columns past the row's end for the taps of a last span that reach beyond it.
    const std::size_t columns = (sw + std::max<std::size_t>(taps, 2)) * kLanes;
    if (stripColumns_.size() != columns) stripColumns_.assign(columns, 0);
    if (stripLevels_.size() < n * kLanes) stripLevels_.resize(n * kLanes);
    const bool shrinking = x_.shown <= x_.source, rowsShrink = y_.shown <= y_.source;
    const bool sums16 = shrinking && std::uint64_t(x_.maxTotal) * y_.maxTotal * 255u <= 0xFFFFu;
    auto* out = reinterpret_cast<std::uint8_t*>(target);
    for (int j0 = 0; j0 < y_.shown; j0 += kStrip) {
        const auto rows = std::size_t(std::min(kStrip, y_.shown - j0));
        float sy[kLanes] = {};
        for (std::size_t l = 0; l < rows; ++l) {
            const auto row = std::size_t(j0) + l;
            const int r0 = y_.first[row], count = y_.count[row];
            const std::uint16_t* wy = &y_.weights[std::size_t(y_.weightAt[row])];
            std::uint16_t* a = stripRows_.data() + l * sw;
            if (rowsShrink) {
                const std::uint8_t* lines[4];
                for (int k = 0; k < count; k += 4) {
                    const int now = std::min(4, count - k);
                    for (int m = 0; m < now; ++m) lines[m] = source.scanLine(r0 + k + m);
                    sumRows16(a, lines, now, sw, k > 0);
                }
            } else {
                setRow16(a, source.scanLine(r0), sw, wy[0]);
                for (int k = 1; k < count; ++k) addRow16(a, source.scanLine(r0 + k), sw, wy[k]);
            }
            sy[l] = float(1.0 / y_.total[row]);
        }
        // Lanes past the last shown row hold an earlier strip's sums; they are not written out.
        turnRows(stripRows_.data(), sw, sw, stripColumns_.data());
        std::uint8_t* px = stripLevels_.data();
        if (sums16) sumColumns16(stripColumns_.data(), x_.first.data(), x_.count.data(), scaleX_.data(), sy, px, n);
        else if (shrinking)
            sumColumns32(stripColumns_.data(), x_.first.data(), x_.count.data(), scaleX_.data(), sy, px, n);
        else interpolateColumns(stripColumns_.data(), x_.first.data(), x_.dense.data(), scaleX_.data(), sy, px, n, taps);
        writeStrip(px, n, rows, out + std::size_t(j0) * strideBytes, strideBytes);
    }
}

// One shown row of grey from the column sums in two passes: the sums of each
// shown pixel's taps into a row of totals (a look-up in running sums when
// shrinking, two weighted taps when enlarging, the sums themselves at the same
// size), then totals to opaque grey in a loop the compiler vectorises.
template <class Acc>
void Resampler::shownRowFast(const Acc* __restrict a, std::size_t sw, std::uint32_t* __restrict out,
                             std::uint32_t totalY) {
    const auto n = std::size_t(x_.shown);
    if (x_.shown == x_.source && totalY == 1) {
        // Shown at the bitmap's own size.
        if constexpr (sizeof(Acc) == 2) {
            levelsToGrey(a, out, n);
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t v = a[i];
                out[i] = 0xFF000000u | v << 16 | v << 8 | v;
            }
        }
        return;
    }
    if (totals_.size() < n) totals_.resize(n);
    std::uint32_t* __restrict t = totals_.data();
    if (x_.shown == x_.source) {
        for (std::size_t i = 0; i < n; ++i) t[i] = a[i];
    } else if (x_.shown < x_.source) {
        // Running sums of 1 .. taps neighbours; each shown pixel reads the one of
        // its span's length at its span's start.
        const std::size_t taps = std::size_t(x_.taps);
        if (std::uint64_t(taps) * y_.maxTotal * 255u <= 0xFFFFu) runningSums<Acc, std::uint16_t>(a, sw, windows16_, t);
        else runningSums<Acc, std::uint32_t>(a, sw, windows32_, t);
    } else {
        const int* __restrict first = x_.first.data();
        const std::uint16_t* __restrict wx = x_.dense.data();
        const std::size_t taps = std::size_t(x_.taps);
        for (std::size_t i = 0; i < n; ++i) {
            const Acc* in = a + first[i];
            std::uint32_t sum = std::uint32_t(wx[i * taps]) * in[0];
            if (taps > 1) sum += std::uint32_t(wx[i * taps + 1]) * in[1];
            t[i] = sum;
        }
    }
    totalsToGrey(t, floatScales(totalY), out, n);
}

template <class Acc, class Sum>
void Resampler::runningSums(const Acc* __restrict a, std::size_t sw, std::vector<Sum>& store,
                            std::uint32_t* __restrict t) {
    const std::size_t n = std::size_t(x_.shown), taps = std::size_t(x_.taps), len = sw + taps;
    if (store.size() < taps * len) store.resize(taps * len);
    Sum* __restrict w = store.data();
    // Sums of one are read only where a span is one pixel wide; otherwise the
    // column sums themselves start the running sums.
    constexpr bool sameType = sizeof(Acc) == sizeof(Sum);
    const bool ones = x_.minCount == 1 || !sameType;
    if (ones)
        for (std::size_t c = 0; c < len; ++c) w[c] = Sum(a[c]);
    for (std::size_t k = 1; k < taps; ++k) {
        const Sum* __restrict prev = w + (k - 1) * len;
        if constexpr (sameType)
            if (k == 1 && !ones) prev = reinterpret_cast<const Sum*>(a);
        Sum* __restrict cur = w + k * len;
        const Acc* __restrict shifted = a + k;
        if constexpr (sizeof(Acc) == 2 && sizeof(Sum) == 2) addShifted16(cur, prev, shifted, sw);
        else
            for (std::size_t c = 0; c < sw; ++c) cur[c] = Sum(prev[c] + shifted[c]);
    }
    const std::size_t* __restrict at = x_.windowAt.data();
    for (std::size_t i = 0; i < n; ++i) t[i] = w[at[i]];
}

const float* Resampler::floatScales(std::uint32_t totalY) {
    for (const auto& [total, values] : floatScales_)
        if (total == totalY) return values.data();
    std::vector<float> values(x_.total.size());
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float(1.0 / (double(x_.total[i]) * double(totalY)));
    floatScales_.emplace_back(totalY, std::move(values));
    return floatScales_.back().second.data();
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
