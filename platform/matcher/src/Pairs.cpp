#include "Pairs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#include "Params.h"

namespace qvmatcher {

namespace {

// Reference edges are indexed by the direction of their first end (32 bins of
// 11.25 degrees) and, within each, by length (bands of 4 pixels), so a probe
// edge meets only the entries near its own first direction and length.
constexpr int binShift = 11;
constexpr int bins = 1 << (16 - binShift);
constexpr float bandWidth = 4;
constexpr int bands = static_cast<int>(params::maxEdgeLength / bandWidth) + 1;
constexpr int directionTolerance = static_cast<int>(params::directionTolerance * 65536 / 360);

// One direction of a reference edge: its length, its ends' directions relative
// to it, and what the pair records.
struct Entry {
    float length;
    int16_t first, second;
    uint16_t a, b;
    Angle angle;
};

struct Index {
    std::array<uint32_t, bins * bands + 1> start{};
    std::vector<Entry> entries;
};

// Not inlined, so that the thread's index is looked up once per call.
__attribute__((noinline)) Index& indexOfThread() {
    thread_local Index index;
    return index;
}

int cellOf(Angle first, float length) {
    return (first >> binShift) * bands + std::min(bands - 1, static_cast<int>(length / bandWidth));
}

}  // namespace

void compatibleEdges(const Template& probe, const Template& ref, std::vector<EdgePair>& out) {
    out.clear();
    constexpr Angle halfTurn = 32768;
    Index& index = indexOfThread();
    // Each reference edge forward, and reversed (run from b to a: its line turns
    // half a turn and its ends swap), placed in its cell by a counting sort that
    // keeps the edges' order, so one set gives one index.
    index.start.fill(0);
    for (const Edge& r : ref.edges) {
        ++index.start[cellOf(r.betaA, r.length) + 1];
        ++index.start[cellOf(static_cast<Angle>(r.betaB - halfTurn), r.length) + 1];
    }
    for (size_t c = 1; c < index.start.size(); ++c) index.start[c] += index.start[c - 1];
    index.entries.resize(2 * ref.edges.size());
    Entry* entries = index.entries.data();
    {
        std::array<uint32_t, bins * bands> fill;
        std::copy_n(index.start.begin(), fill.size(), fill.begin());
        for (const Edge& r : ref.edges) {
            entries[fill[cellOf(r.betaA, r.length)]++] = {r.length, static_cast<int16_t>(r.betaA),
                                                          static_cast<int16_t>(r.betaB), r.a, r.b, r.angle};
            const Angle ra = static_cast<Angle>(r.betaB - halfTurn), rb = static_cast<Angle>(r.betaA - halfTurn);
            entries[fill[cellOf(ra, r.length)]++] = {r.length, static_cast<int16_t>(ra), static_cast<int16_t>(rb), r.b,
                                                     r.a, static_cast<Angle>(r.angle + halfTurn)};
        }
    }

    for (const Edge& p : probe.edges) {
        const float slack = static_cast<float>(params::lengthTolerance + params::lengthToleranceShare * p.length);
        const float lo = p.length - slack, hi = p.length + slack;
        const int bandLo = std::max(0, static_cast<int>(lo / bandWidth));
        const int bandHi = std::min(bands - 1, static_cast<int>(hi / bandWidth));
        const int16_t pa = static_cast<int16_t>(p.betaA), pb = static_cast<int16_t>(p.betaB);
        // The bins from the tolerance's low end to its high end, wrapping.
        const int first = static_cast<Angle>(p.betaA - directionTolerance) >> binShift;
        const int last = static_cast<Angle>(p.betaA + directionTolerance) >> binShift;
        const int count = ((last - first) & (bins - 1)) + 1;
        for (int k = 0; k < count; ++k) {
            const int b = (first + k) & (bins - 1);
            const Entry* it = entries + index.start[b * bands + bandLo];
            const Entry* end = entries + index.start[b * bands + bandHi + 1];
            for (; it != end; ++it) {
                if (it->length < lo || it->length > hi) continue;
                if (std::abs(static_cast<int16_t>(pa - it->first)) > directionTolerance) continue;
                if (std::abs(static_cast<int16_t>(pb - it->second)) > directionTolerance) continue;
                out.push_back({p.a, p.b, it->a, it->b, static_cast<Angle>(it->angle - p.angle)});
            }
        }
    }
}

}  // namespace qvmatcher
