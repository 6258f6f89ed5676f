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
    Angle first, second;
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

void compatibleEdges(const Template& probe, const Template& ref, EdgePairs& out) {
    out.count = 0;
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
            entries[fill[cellOf(r.betaA, r.length)]++] = {r.length, r.betaA, r.betaB, r.a, r.b, r.angle};
            const Angle ra = static_cast<Angle>(r.betaB - halfTurn), rb = static_cast<Angle>(r.betaA - halfTurn);
            entries[fill[cellOf(ra, r.length)]++] = {r.length, ra, rb, r.b, r.a, static_cast<Angle>(r.angle + halfTurn)};
        }
    }

    // The scan writes down every entry it meets as a pair and keeps those that
    // match: about half of the tests fail at random, and without branches on
    // them the loop does not stall on each guess gone wrong.
    size_t found = 0;
    for (const Edge& p : probe.edges) {
        const float slack = static_cast<float>(params::lengthTolerance + params::lengthToleranceShare * p.length);
        const int bandLo = std::max(0, static_cast<int>((p.length - slack) / bandWidth));
        const int bandHi = std::min(bands - 1, static_cast<int>((p.length + slack) / bandWidth));
        const uint16_t pa = p.betaA, pb = p.betaB;
        // The bins from the tolerance's low end to its high end, wrapping.
        const int first = static_cast<Angle>(p.betaA - directionTolerance) >> binShift;
        const int last = static_cast<Angle>(p.betaA + directionTolerance) >> binShift;
        const int count = ((last - first) & (bins - 1)) + 1;
        for (int k = 0; k < count; ++k) {
            const int b = (first + k) & (bins - 1);
            const uint32_t from = index.start[b * bands + bandLo], to = index.start[b * bands + bandHi + 1];
            if (out.storage.size() < found + (to - from)) out.storage.resize(2 * (found + (to - from)));
            EdgePair* pair = out.storage.data();
            for (uint32_t i = from; i < to; ++i) {
                const Entry& e = entries[i];
                // Angle differences in -tolerance..tolerance, shifted to 0..2 tolerance.
                const unsigned da = static_cast<uint16_t>(pa - e.first + directionTolerance);
                const unsigned db = static_cast<uint16_t>(pb - e.second + directionTolerance);
                const bool match = (std::abs(e.length - p.length) <= slack) & (da <= 2 * directionTolerance) &
                                   (db <= 2 * directionTolerance);
                pair[found] = {p.a, p.b, e.a, e.b, static_cast<Angle>(e.angle - p.angle)};
                found += match;
            }
        }
    }
    out.count = found;
}

}  // namespace qvmatcher
