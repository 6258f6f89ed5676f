#include "Template.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <numeric>

#include "Params.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qvmatcher {

namespace {
constexpr double pi = std::numbers::pi;
constexpr double unitsPerRadian = 65536.0 / (2 * pi);
}  // namespace

Angle angleFromRadians(double radians) {
    // Binary angles wrap by themselves: only the low 16 bits of the turn count.
    const double units = std::floor(radians * unitsPerRadian + 0.5);
    return static_cast<Angle>(static_cast<int64_t>(units) & 0xFFFF);
}

namespace {

// atan on 0..1 in binary angle units, tabulated for linear interpolation:
// within 0.0001 degrees, and several times faster than the library's atan2,
// which counts with thousands of edges per comparison.
constexpr int atanSteps = 1024;

struct AtanTable {
    float units[atanSteps + 2];
    AtanTable() {
        for (int i = 0; i <= atanSteps + 1; ++i)
            units[i] = static_cast<float>(std::atan(static_cast<double>(i) / atanSteps) * unitsPerRadian);
    }
};

const AtanTable atanTable;

// `yes` where `c` holds, else `no`, by masks: a compiler turns the plain
// conditional on floats into a branch.
inline float pick(bool c, float yes, float no) {
    const uint32_t m = 0u - static_cast<uint32_t>(c);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(yes) & m) | (std::bit_cast<uint32_t>(no) & ~m));
}

// The octant is chosen by selections rather than branches, which the signs of
// edges in every direction would make unpredictable.
inline Angle fastLineAngle(float x, float y) {
    const float ax = std::abs(x), ay = std::abs(y);
    const float hi = std::max(ax, ay), lo = std::min(ax, ay);
    const float t = (hi > 0 ? lo / hi : 0.f) * atanSteps;
    const int k = static_cast<int>(t);
    const float f = t - static_cast<float>(k);
    float a = atanTable.units[k] + f * (atanTable.units[k + 1] - atanTable.units[k]);  // 0..8192
    a = pick(ay > ax, 16384.f - a, a);
    a = pick(x < 0, 32768.f - a, a);
    a = pick(y < 0, -a, a);
    // a lies in -32768..32768: a whole turn added makes it positive, so
    // truncation rounds.
    return static_cast<Angle>(static_cast<int>(a + 65536.5f) & 0xFFFF);
}

// The lengths and angles of `count` edges from their ends' differences and
// squared lengths, rounded up to whole blocks of four (the rows have room for
// them). Four at a time in SSE2 lanes, the same operations as fastLineAngle
// and the same results; the table is read a lane at a time.
struct Geometry {
    std::vector<float> dx, dy, squared, length;
    std::vector<int32_t> angle;
    std::vector<int32_t> step;
};

constexpr size_t lanes = 4;

void edgeGeometry(Geometry& g, size_t count) {
#if defined(__SSE2__)
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128 zero = _mm_setzero_ps();
    const __m128 steps = _mm_set1_ps(static_cast<float>(atanSteps));
    const __m128 quarter = _mm_set1_ps(16384.f), half = _mm_set1_ps(32768.f), turn = _mm_set1_ps(65536.5f);
    auto pick = [](__m128 c, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(c, yes), _mm_andnot_ps(c, no)); };
    for (size_t k = 0; k < count; k += lanes) {
        const __m128 x = _mm_loadu_ps(&g.dx[k]), y = _mm_loadu_ps(&g.dy[k]);
        const __m128 ax = _mm_and_ps(x, magnitude), ay = _mm_and_ps(y, magnitude);
        const __m128 hi = _mm_max_ps(ax, ay), lo = _mm_min_ps(ax, ay);
        const __m128 t = _mm_mul_ps(_mm_and_ps(_mm_cmpgt_ps(hi, zero), _mm_div_ps(lo, hi)), steps);
        const __m128i step = _mm_cvttps_epi32(t);
        const __m128 f = _mm_sub_ps(t, _mm_cvtepi32_ps(step));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&g.step[k]), step);
        const __m128 u0 = _mm_setr_ps(atanTable.units[g.step[k]], atanTable.units[g.step[k + 1]],
                                      atanTable.units[g.step[k + 2]], atanTable.units[g.step[k + 3]]);
        const __m128 u1 = _mm_setr_ps(atanTable.units[g.step[k] + 1], atanTable.units[g.step[k + 1] + 1],
                                      atanTable.units[g.step[k + 2] + 1], atanTable.units[g.step[k + 3] + 1]);
        __m128 a = _mm_add_ps(u0, _mm_mul_ps(f, _mm_sub_ps(u1, u0)));
        a = pick(_mm_cmpgt_ps(ay, ax), _mm_sub_ps(quarter, a), a);
        a = pick(_mm_cmplt_ps(x, zero), _mm_sub_ps(half, a), a);
        a = pick(_mm_cmplt_ps(y, zero), _mm_xor_ps(a, sign), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&g.angle[k]), _mm_cvttps_epi32(_mm_add_ps(a, turn)));
        _mm_storeu_ps(&g.length[k], _mm_sqrt_ps(_mm_loadu_ps(&g.squared[k])));
    }
#else
    for (size_t k = 0; k < count; ++k) {
        g.angle[k] = fastLineAngle(g.dx[k], g.dy[k]);
        g.length[k] = std::sqrt(g.squared[k]);
    }
#endif
}

}  // namespace

Angle lineAngle(double dx, double dy) { return fastLineAngle(static_cast<float>(dx), static_cast<float>(dy)); }

Angle angleFromDegrees(double degrees) { return angleFromRadians(-degrees * pi / 180); }

double angleToRadians(Angle a) { return static_cast<int16_t>(a) / unitsPerRadian; }

const uint16_t* Template::neighboursOf(size_t i) const { return &neighbours[i * params::maxNeighbours]; }

Template makeTemplate(const qvm_minutiae& set, int maxMinutiae) {
    Template t;
    makeTemplate(set, maxMinutiae, t);
    return t;
}

namespace {

// The points in rows an edge's length high, each row in column order and
// closed by a point far to the right, so that a walk along a row stops there
// without a test of its own.
struct Rows {
    std::vector<int> xs, ys;
    std::vector<uint32_t> xy;  // column | row << 16
    std::vector<uint32_t> ids;
    std::vector<uint32_t> start;  // of each row, and past the last
};

constexpr int rowHeight = static_cast<int>(params::maxEdgeLength);
constexpr int rowCount = (QVM_MAX_SIDE - 1) / rowHeight + 1;
constexpr int farRight = 1 << 20;
constexpr uint32_t closing = 0x7FFF;  // farRight's packed form, as far as 16 bits go

// Scratch of this thread: the quality order, the points in column order, and
// the pairs of points within an edge's reach by length.
struct Scratch {
    std::vector<int> order;
    std::vector<uint32_t> byRow, spare;
    Rows rows;
    std::vector<uint64_t> byLength;  // squared length << 2 bits | a << bits | b, a < b
    std::vector<uint64_t> sorted;
    std::vector<uint64_t> kept;  // the pairs that are edges, by length
    Geometry geometry;
};

// Sorts `count` keys of squared length << 16 | lower index << 8 | higher index
// (squared lengths below 2^13) between `keys` and `spare` (room for as many);
// returns the one that holds the result. Two stable passes of a radix sort on
// the length's two bytes, then a pass of insertion that puts the few keys of
// equal length in the order of their points: it meets keys already in order
// almost everywhere, so it costs one comparison a key that its guess gets
// right.
uint64_t* sortByLength(uint64_t* keys, uint64_t* spare, size_t count) {
    uint32_t low[257] = {}, high[33] = {};
    for (size_t i = 0; i < count; ++i) {
        ++low[(keys[i] >> 16 & 0xFF) + 1];
        ++high[(keys[i] >> 24) + 1];
    }
    for (int b = 0; b < 256; ++b) low[b + 1] += low[b];
    for (int b = 0; b < 32; ++b) high[b + 1] += high[b];
    for (size_t i = 0; i < count; ++i) spare[low[keys[i] >> 16 & 0xFF]++] = keys[i];
    for (size_t i = 0; i < count; ++i) keys[high[spare[i] >> 24]++] = spare[i];
    for (size_t i = 1; i < count; ++i) {
        const uint64_t k = keys[i];
        size_t j = i;
        for (; j > 0 && keys[j - 1] > k; --j) keys[j] = keys[j - 1];
        keys[j] = k;
    }
    return keys;
}

// Writes every pair of points whose rows are the same or next to each other
// and whose columns lie an edge's length apart or less, as squared length <<
// 2 bits | lower index << bits | higher index, and keeps those within an
// edge's reach; grows `out` as needed and returns the count kept. Any pair
// within reach is met once: from its left point when both share a row, from
// the upper one otherwise. Most points met still lie beyond reach, at random:
// each one is written down and kept only when in reach, without a branch.
template <int bits>
size_t pairsInReach(const Rows& rows, size_t n, std::vector<uint64_t>& out) {
    const int minSq = static_cast<int>(std::ceil(params::minEdgeLength * params::minEdgeLength));
    const int maxSq = static_cast<int>(params::maxEdgeLength * params::maxEdgeLength);
    const int maxLength = static_cast<int>(params::maxEdgeLength);
    const int* xs = rows.xs.data();
    const int* ys = rows.ys.data();
    const uint32_t* ids = rows.ids.data();
    // Positions are whole pixels, so squared lengths are exact integers.
    size_t found = 0;
    auto meet = [&](uint64_t* keys, uint32_t u, int ux, int uy, size_t j) {
        const int dx = xs[j] - ux, dy = ys[j] - uy;
        const int sq = dx * dx + dy * dy;
        const uint32_t v = ids[j];
        keys[found] = static_cast<uint64_t>(sq) << 2 * bits | static_cast<uint64_t>(std::min(u, v)) << bits | std::max(u, v);
        found += (sq >= minSq) & (sq <= maxSq);
    };
    for (int row = 0; row < rowCount; ++row) {
        const size_t end = rows.start[static_cast<size_t>(row) + 1] - 1;  // the row's closing point
        size_t below = end + 1;  // the first point of the next row not left of reach
        for (size_t i = rows.start[static_cast<size_t>(row)]; i < end; ++i) {
            if (out.size() < found + n) out.resize(2 * (found + n));
            uint64_t* keys = out.data();
            const uint32_t u = ids[i];
            const int ux = xs[i], uy = ys[i];
            for (size_t j = i + 1; xs[j] - ux <= maxLength; ++j) meet(keys, u, ux, uy, j);
            if (row + 1 == rowCount) continue;
            while (xs[below] < ux - maxLength) ++below;
            for (size_t j = below; xs[j] - ux <= maxLength; ++j) meet(keys, u, ux, uy, j);
        }
    }
    return found;
}

#if defined(__SSE2__)
// pairsInReach<8> four points at a time in SSE2 lanes: the same keys, each lane
// written down and kept without a branch. A walk along a row stops at the
// first lane beyond reach in x (its closing point at the latest); the lanes
// after it may hold the next row and are not kept.
size_t pairsInReachVector(const Rows& rows, size_t n, std::vector<uint64_t>& out) {
    const int minSq = static_cast<int>(std::ceil(params::minEdgeLength * params::minEdgeLength));
    const int maxSq = static_cast<int>(params::maxEdgeLength * params::maxEdgeLength);
    const int maxLength = static_cast<int>(params::maxEdgeLength);
    const __m128i aboveMin = _mm_set1_epi32(minSq - 1), belowMax = _mm_set1_epi32(maxSq + 1);
    const __m128i beyond = _mm_set1_epi32(maxLength + 1);
    const uint32_t* xy = rows.xy.data();
    const uint32_t* ids = rows.ids.data();
    const int* xs = rows.xs.data();
    size_t found = 0;
    for (int row = 0; row < rowCount; ++row) {
        const size_t end = rows.start[static_cast<size_t>(row) + 1] - 1;
        size_t below = end + 1;
        for (size_t i = rows.start[static_cast<size_t>(row)]; i < end; ++i) {
            // A walk writes at most a block past the points it keeps.
            if (out.size() < found + n + rowCount + lanes) out.resize(2 * (found + n + rowCount + lanes));
            uint64_t* keys = out.data();
            const __m128i u = _mm_set1_epi32(static_cast<int>(xy[i]));
            const __m128i id = _mm_set1_epi32(static_cast<int>(ids[i]));
            auto walk = [&](size_t j) {
                for (;; j += lanes) {
                    const __m128i d = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(xy + j)), u);
                    const __m128i sq = _mm_madd_epi16(d, d);
                    const __m128i dx = _mm_srai_epi32(_mm_slli_epi32(d, 16), 16);
                    const int within = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(dx, beyond)));
                    const int run = ((within + 1) & ~within) - 1;  // the lanes before the first beyond reach
                    const int inReach = _mm_movemask_ps(
                        _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(sq, aboveMin), _mm_cmplt_epi32(sq, belowMax))));
                    const int keep = run & inReach;
                    const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ids + j));
                    // Indices below 256: the 16-bit minimum and maximum are those of the lanes.
                    const __m128i key = _mm_or_si128(
                        _mm_slli_epi32(sq, 16), _mm_or_si128(_mm_slli_epi32(_mm_min_epi16(id, other), 8), _mm_max_epi16(id, other)));
                    alignas(16) uint32_t lane[lanes];
                    _mm_store_si128(reinterpret_cast<__m128i*>(lane), key);
                    for (size_t k = 0; k < lanes; ++k) {
                        keys[found] = lane[k];
                        found += static_cast<unsigned>(keep) >> k & 1;
                    }
                    if (run != 0xF) break;
                }
            };
            walk(i + 1);
            if (row + 1 == rowCount) continue;
            while (xs[below] < xs[i] - maxLength) ++below;
            walk(below);
        }
    }
    return found;
}
#endif

// Not inlined, so that the thread's scratch is looked up once per call and not
// again after every call the caller makes.
__attribute__((noinline)) Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

}  // namespace

void makeTemplate(const qvm_minutiae& set, int maxMinutiae, Template& t) {
    constexpr int K = params::maxNeighbours;
    Scratch& w = scratch();
    // Best quality first, the earlier entry first among equals: a counting sort
    // over the qualities 0..100 of a validated set, which needs no buffer of
    // its own as a merge sort would.
    {
        uint32_t start[102] = {};
        for (int i = 0; i < set.count; ++i) ++start[100 - set.list[i].quality + 1];
        for (int q = 0; q < 101; ++q) start[q + 1] += start[q];
        w.order.resize(static_cast<size_t>(set.count));
        for (int i = 0; i < set.count; ++i) w.order[start[100 - set.list[i].quality]++] = i;
    }
    if (static_cast<int>(w.order.size()) > maxMinutiae) w.order.resize(static_cast<size_t>(maxMinutiae));

    t.points.clear();
    for (int i : w.order) {
        const qvm_minutia& m = set.list[i];
        t.points.push_back({static_cast<float>(m.x), static_cast<float>(m.y), angleFromDegrees(m.angle)});
    }
    const size_t n = t.points.size();

    // Pairs within reach, found by a sweep along rows of points, which meets
    // only those in the same row or the next and less than an edge's length
    // apart in x. Each point as row << 22 | column << 10 | index (columns
    // below 4096, at most 1000 points), ordered on row and column by three
    // passes of a radix sort, which unlike a comparison sort does not guess
    // at every step; the last pass counts the points of each row.
    w.byRow.resize(n);
    w.spare.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t x = static_cast<uint32_t>(t.points[i].x), y = static_cast<uint32_t>(t.points[i].y);
        w.byRow[i] = (y / rowHeight) << 22 | x << 10 | static_cast<uint32_t>(i);
    }
    uint32_t* byRow = w.byRow.data();
    uint32_t* spare = w.spare.data();
    uint32_t rowStart[rowCount + 1] = {};
    for (int shift = 10; shift < 28; shift += 6) {
        uint32_t start[65] = {};
        for (size_t i = 0; i < n; ++i) ++start[(byRow[i] >> shift & 63) + 1];
        for (int b = 0; b < 64; ++b) start[b + 1] += start[b];
        if (shift == 22) std::copy_n(start, rowCount + 1, rowStart);
        for (size_t i = 0; i < n; ++i) spare[start[byRow[i] >> shift & 63]++] = byRow[i];
        std::swap(byRow, spare);
    }
    // Each row followed by its closing point.
    Rows& rows = w.rows;
    // A block of lanes past the last row reads closing points too.
    const size_t slots = n + rowCount + lanes;
    rows.xs.assign(slots, farRight);
    rows.ys.assign(slots, 0);
    rows.xy.assign(slots, closing);
    rows.ids.assign(slots, 0);
    rows.start.resize(rowCount + 1);
    for (int row = 0; row <= rowCount; ++row) rows.start[static_cast<size_t>(row)] = rowStart[row] + static_cast<uint32_t>(row);
    for (int row = 0; row < rowCount; ++row) {
        size_t at = rows.start[static_cast<size_t>(row)];
        for (uint32_t k = rowStart[row]; k < rowStart[row + 1]; ++k, ++at) {
            const uint32_t id = byRow[k] & 0x3FF;
            rows.ids[at] = id;
            rows.xs[at] = static_cast<int>(byRow[k] >> 10 & 0xFFF);
            rows.ys[at] = static_cast<int>(t.points[id].y);
            rows.xy[at] = static_cast<uint32_t>(rows.xs[at]) | static_cast<uint32_t>(rows.ys[at]) << 16;
        }
    }
    // For at most 256 points both indices take a byte each, the key below 2^29
    // that the sort below takes.
    const int indexBits = n <= 256 ? 8 : 16;
    // The list keeps its size from one set to the next, so that growing it
    // never fills it first.
#if defined(__SSE2__)
    const size_t found = n <= 256 ? pairsInReachVector(rows, n, w.byLength) : pairsInReach<16>(rows, n, w.byLength);
#else
    const size_t found = n <= 256 ? pairsInReach<8>(rows, n, w.byLength) : pairsInReach<16>(rows, n, w.byLength);
#endif
    // Shortest first (by the points among equals): each point takes its K
    // nearest as neighbours, nearest first, and an edge stays when it is among
    // the nearest K of at least one of its ends. Minutiae crowded together
    // (noise, or a set made up by a host) would join every pair of them; this
    // keeps the work bounded, and a dense print loses only its longest, least
    // reliable edges.
    const uint64_t* byLength = w.byLength.data();
    if (n <= 256) {
        if (w.sorted.size() < found) w.sorted.resize(w.byLength.size());
        byLength = sortByLength(w.byLength.data(), w.sorted.data(), found);
    } else {
        std::sort(w.byLength.begin(), w.byLength.begin() + static_cast<std::ptrdiff_t>(found));
    }
    // Which pairs are edges, and each point's neighbours, without a branch:
    // whether a list is full is a guess the processor gets wrong as often as
    // right. A full list's write goes to a spare slot past the lists.
    t.neighbours.resize(n * K + 1);
    t.neighbourCount.assign(n, 0);
    uint16_t* neighbours = t.neighbours.data();
    uint8_t* counts = t.neighbourCount.data();
    const size_t spareSlot = n * K;
    if (w.kept.size() < found) w.kept.resize(w.byLength.size());
    uint64_t* kept = w.kept.data();
    size_t edges = 0;
    const uint64_t indexMask = (uint64_t{1} << indexBits) - 1;
    for (size_t k = 0; k < found; ++k) {
        const uint64_t key = byLength[k];
        const size_t a = key >> indexBits & indexMask, b = key & indexMask;
        const unsigned ca = counts[a];
        const bool roomA = ca < K;
        neighbours[roomA ? a * K + ca : spareSlot] = static_cast<uint16_t>(b);
        counts[a] = static_cast<uint8_t>(ca + roomA);
        const unsigned cb = counts[b];
        const bool roomB = cb < K;
        neighbours[roomB ? b * K + cb : spareSlot] = static_cast<uint16_t>(a);
        counts[b] = static_cast<uint8_t>(cb + roomB);
        kept[edges] = key;
        edges += roomA | roomB;
    }
    // Their lengths and angles, a block of edges at a time.
    Geometry& g = w.geometry;
    const size_t rounded = (edges + lanes - 1) / lanes * lanes;
    for (std::vector<float>* row : {&g.dx, &g.dy, &g.squared, &g.length}) row->resize(rounded);
    g.angle.resize(rounded);
    g.step.resize(rounded);
    const Point* points = t.points.data();
    for (size_t k = 0; k < rounded; ++k) {
        // The edges past the last are the first again, to fill the block.
        const uint64_t key = kept[k < edges ? k : 0];
        const Point& pa = points[key >> indexBits & indexMask];
        const Point& pb = points[key & indexMask];
        g.dx[k] = pb.x - pa.x;
        g.dy[k] = pb.y - pa.y;
        g.squared[k] = static_cast<float>(static_cast<uint32_t>(key >> 2 * indexBits));
    }
    edgeGeometry(g, rounded);
    t.edges.resize(edges);
    Edge* out = t.edges.data();
    for (size_t k = 0; k < edges; ++k) {
        const uint64_t key = kept[k];
        const uint16_t a = static_cast<uint16_t>(key >> indexBits & indexMask), b = static_cast<uint16_t>(key & indexMask);
        Edge& e = out[k];
        e.length = g.length[k];
        e.angle = static_cast<Angle>(g.angle[k] & 0xFFFF);
        e.betaA = static_cast<Angle>(points[a].direction - e.angle);
        e.betaB = static_cast<Angle>(points[b].direction - e.angle);
        e.a = a;
        e.b = b;
    }
    // A crowded set can leave hundreds of thousands of pairs behind; the thread
    // does not keep that much for the sets of prints that follow.
    constexpr size_t keptPairs = size_t{1} << 16;
    if (w.byLength.capacity() > keptPairs) {
        std::vector<uint64_t>().swap(w.byLength);
        std::vector<uint64_t>().swap(w.sorted);
        std::vector<uint64_t>().swap(w.kept);
    }
}

}  // namespace qvmatcher
