#include "Template.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "Params.h"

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

// The octant is chosen by selections rather than branches, which the signs of
// edges in every direction would make unpredictable.
inline Angle fastLineAngle(float x, float y) {
    const float ax = std::abs(x), ay = std::abs(y);
    const float hi = std::max(ax, ay), lo = std::min(ax, ay);
    const float t = (hi > 0 ? lo / hi : 0.f) * atanSteps;
    const int k = static_cast<int>(t);
    const float f = t - static_cast<float>(k);
    float a = atanTable.units[k] + f * (atanTable.units[k + 1] - atanTable.units[k]);  // 0..8192
    a = ay > ax ? 16384.f - a : a;
    a = x < 0 ? 32768.f - a : a;
    a = y < 0 ? -a : a;
    // a lies in -32768..32768: a whole turn added makes it positive, so
    // truncation rounds.
    return static_cast<Angle>(static_cast<int>(a + 65536.5f) & 0xFFFF);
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

// Scratch of this thread: the quality order, the points in column order, and
// the pairs of points within an edge's reach by length.
struct Scratch {
    std::vector<int> order;
    std::vector<uint32_t> byX, ids;
    std::vector<int> xs, ys;
    std::vector<uint64_t> byLength;  // squared length << 32 | a << 16 | b, a < b
    std::vector<uint64_t> sorted;
};

// Sorts `count` keys below 2^32: least significant byte first, each pass
// stable, between `keys` and `spare` (room for as many); returns the one that
// holds the result. The four counts are taken in one pass over the keys, and a
// byte that all keys share is not sorted on: its pass would leave the order as
// it is.
uint64_t* radixSort(uint64_t* keys, uint64_t* spare, size_t count) {
    uint32_t start[4][257] = {};
    for (size_t i = 0; i < count; ++i) {
        const uint64_t k = keys[i];
        ++start[0][(k & 0xFF) + 1];
        ++start[1][(k >> 8 & 0xFF) + 1];
        ++start[2][(k >> 16 & 0xFF) + 1];
        ++start[3][(k >> 24 & 0xFF) + 1];
    }
    for (int digit = 0; digit < 4; ++digit) {
        uint32_t* s = start[digit];
        bool shared = false;
        for (int b = 0; b < 256; ++b) {
            shared |= s[b + 1] == count;
            s[b + 1] += s[b];
        }
        if (shared) continue;
        const int shift = 8 * digit;
        for (size_t i = 0; i < count; ++i) spare[s[keys[i] >> shift & 0xFF]++] = keys[i];
        std::swap(keys, spare);
    }
    return keys;
}

// Writes every pair of points less than an edge's length apart in x (the
// points in column order, `xs` rising) as squared length << 2 bits | lower
// index << bits | higher index, and keeps those within an edge's reach; grows
// `out` as needed and returns the count kept. Within the strip most points
// still lie beyond reach, at random: each one met is written down and kept
// only when in reach, without a branch.
template <int bits>
size_t pairsInReach(const int* xs, const int* ys, const uint32_t* ids, size_t n, std::vector<uint64_t>& out) {
    const int minSq = static_cast<int>(std::ceil(params::minEdgeLength * params::minEdgeLength));
    const int maxSq = static_cast<int>(params::maxEdgeLength * params::maxEdgeLength);
    const int maxLength = static_cast<int>(params::maxEdgeLength);
    // Positions are whole pixels, so squared lengths are exact integers.
    size_t found = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t u = ids[i];
        const int ux = xs[i], uy = ys[i];
        if (out.size() < found + n - i) out.resize(2 * (found + n - i));
        uint64_t* keys = out.data();
        for (size_t j = i + 1; j < n; ++j) {
            const int dx = xs[j] - ux;
            if (dx > maxLength) break;
            const int dy = ys[j] - uy;
            const int sq = dx * dx + dy * dy;
            const uint32_t v = ids[j];
            keys[found] = static_cast<uint64_t>(sq) << 2 * bits | static_cast<uint64_t>(std::min(u, v)) << bits | std::max(u, v);
            found += (sq >= minSq) & (sq <= maxSq);
        }
    }
    return found;
}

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

    // Pairs within reach, found by a sweep across the points in column order
    // that meets only those less than an edge's length apart in x.
    // Each point as column << 10 | index (columns below 4096, at most 1000
    // points), so a plain sort orders them, then its position in separate
    // rows for the sweep.
    w.byX.resize(n);
    for (size_t i = 0; i < n; ++i) w.byX[i] = static_cast<uint32_t>(t.points[i].x) << 10 | static_cast<uint32_t>(i);
    std::sort(w.byX.begin(), w.byX.end());
    w.xs.resize(n);
    w.ys.resize(n);
    w.ids.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t id = w.byX[i] & 0x3FF;
        w.ids[i] = id;
        w.xs[i] = static_cast<int>(w.byX[i] >> 10);
        w.ys[i] = static_cast<int>(t.points[id].y);
    }
    // For at most 256 points both indices take a byte each, the key below 2^29
    // that the radix sort below takes as it is.
    const int indexBits = n <= 256 ? 8 : 16;
    // The list keeps its size from one set to the next, so that growing it
    // never fills it first.
    const size_t found = n <= 256 ? pairsInReach<8>(w.xs.data(), w.ys.data(), w.ids.data(), n, w.byLength)
                                  : pairsInReach<16>(w.xs.data(), w.ys.data(), w.ids.data(), n, w.byLength);
    // Shortest first (by the points among equals): each point takes its K
    // nearest as neighbours, nearest first, and an edge stays when it is among
    // the nearest K of at least one of its ends. Minutiae crowded together
    // (noise, or a set made up by a host) would join every pair of them; this
    // keeps the work bounded, and a dense print loses only its longest, least
    // reliable edges.
    const uint64_t* byLength = w.byLength.data();
    if (n <= 256) {
        // Squared length and both points fit 29 bits: a radix sort, which
        // unlike a comparison sort does not guess at every step.
        if (w.sorted.size() < found) w.sorted.resize(w.byLength.size());
        byLength = radixSort(w.byLength.data(), w.sorted.data(), found);
    } else {
        std::sort(w.byLength.begin(), w.byLength.begin() + static_cast<std::ptrdiff_t>(found));
    }
    t.edges.clear();
    t.neighbours.resize(n * K);
    t.neighbourCount.assign(n, 0);
    const uint64_t indexMask = (uint64_t{1} << indexBits) - 1;
    for (size_t k = 0; k < found; ++k) {
        const uint64_t key = byLength[k];
        const uint16_t a = static_cast<uint16_t>(key >> indexBits & indexMask), b = static_cast<uint16_t>(key & indexMask);
        uint8_t &ca = t.neighbourCount[a], &cb = t.neighbourCount[b];
        const bool roomA = ca < K, roomB = cb < K;
        if (!roomA && !roomB) continue;
        if (roomA) t.neighbours[a * K + ca++] = b;
        if (roomB) t.neighbours[b * K + cb++] = a;
        const Point& pa = t.points[a];
        const Point& pb = t.points[b];
        const float dx = pb.x - pa.x, dy = pb.y - pa.y;
        Edge e;
        e.length = std::sqrt(static_cast<float>(key >> 2 * indexBits));
        e.angle = fastLineAngle(dx, dy);
        e.betaA = static_cast<Angle>(pa.direction - e.angle);
        e.betaB = static_cast<Angle>(pb.direction - e.angle);
        e.a = a;
        e.b = b;
        t.edges.push_back(e);
    }
    // A crowded set can leave hundreds of thousands of pairs behind; the thread
    // does not keep that much for the sets of prints that follow.
    constexpr size_t keptPairs = size_t{1} << 16;
    if (w.byLength.capacity() > keptPairs) {
        std::vector<uint64_t>().swap(w.byLength);
        std::vector<uint64_t>().swap(w.sorted);
    }
}

}  // namespace qvmatcher
