#include "Pairs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Entries are tested a block at a time; the rows run a block past their end so
// that the last block reads nothing outside them.
constexpr int block = 8;

// One direction of a reference edge: what the tests read, in rows of their
// own, and what a pair records.
struct Ends {
    uint16_t a, b;
    Angle angle;
};

struct Index {
    std::array<uint32_t, bins * bands + 1> start{};
    std::vector<float> length;
    std::vector<Angle> first, second;  // directions of the ends relative to the edge
    std::vector<Ends> ends;
};

// Not inlined, so that the thread's index is looked up once per call.
__attribute__((noinline)) Index& indexOfThread() {
    thread_local Index index;
    return index;
}

int cellOf(Angle first, float length) {
    return (first >> binShift) * bands + std::min(bands - 1, static_cast<int>(length / bandWidth));
}

// The tests of one probe edge against a block of entries from `i`, as a bit a
// entry: lengths within `slack`, and both ends' directions within the
// tolerance. `pa` and `pb` are the probe's directions plus the tolerance, so
// that a difference within it lies in 0..2 tolerance.
struct ProbeTests {
    float length, slack;
    uint16_t pa, pb;
};

#if defined(__SSE2__)
inline unsigned blockMatches(const ProbeTests& p, const Index& index, size_t i) {
    const __m128 length = _mm_set1_ps(p.length), slack = _mm_set1_ps(p.slack);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 d0 = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(&index.length[i]), length), magnitude);
    const __m128 d1 = _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(&index.length[i + 4]), length), magnitude);
    const __m128i nearLength = _mm_packs_epi32(_mm_castps_si128(_mm_cmple_ps(d0, slack)), _mm_castps_si128(_mm_cmple_ps(d1, slack)));
    const __m128i limit = _mm_set1_epi16(static_cast<short>(2 * directionTolerance));
    const __m128i zero = _mm_setzero_si128();
    const __m128i da = _mm_sub_epi16(_mm_set1_epi16(static_cast<short>(p.pa)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(&index.first[i])));
    const __m128i db = _mm_sub_epi16(_mm_set1_epi16(static_cast<short>(p.pb)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(&index.second[i])));
    // Unsigned a <= limit where a - limit saturates to 0.
    const __m128i nearA = _mm_cmpeq_epi16(_mm_subs_epu16(da, limit), zero);
    const __m128i nearB = _mm_cmpeq_epi16(_mm_subs_epu16(db, limit), zero);
    const __m128i all = _mm_and_si128(nearLength, _mm_and_si128(nearA, nearB));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(all, zero)));
}
#else
inline unsigned blockMatches(const ProbeTests& p, const Index& index, size_t i) {
    unsigned bits = 0;
    for (int k = 0; k < block; ++k) {
        const unsigned da = static_cast<uint16_t>(p.pa - index.first[i + k]);
        const unsigned db = static_cast<uint16_t>(p.pb - index.second[i + k]);
        const bool match = (std::abs(index.length[i + k] - p.length) <= p.slack) & (da <= 2 * directionTolerance) &
                           (db <= 2 * directionTolerance);
        bits |= static_cast<unsigned>(match) << k;
    }
    return bits;
}
#endif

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
    const size_t entries = 2 * ref.edges.size();
    index.length.resize(entries + block);
    index.first.resize(entries + block);
    index.second.resize(entries + block);
    index.ends.resize(entries + block);
    {
        std::array<uint32_t, bins * bands> fill;
        std::copy_n(index.start.begin(), fill.size(), fill.begin());
        auto place = [&](float length, Angle first, Angle second, Ends ends) {
            const uint32_t at = fill[cellOf(first, length)]++;
            index.length[at] = length;
            index.first[at] = first;
            index.second[at] = second;
            index.ends[at] = ends;
        };
        for (const Edge& r : ref.edges) {
            place(r.length, r.betaA, r.betaB, {r.a, r.b, r.angle});
            place(r.length, static_cast<Angle>(r.betaB - halfTurn), static_cast<Angle>(r.betaA - halfTurn),
                  {r.b, r.a, static_cast<Angle>(r.angle + halfTurn)});
        }
    }

    // Each probe edge tests one block of entries in each bin it reaches (three
    // or four), and more only where a cell's range runs longer, so that the
    // length of a range is not a guess the processor makes. A block's first
    // match (or its last entry) is written whether there is one or not and
    // kept when there is; further ones are rare.
    const uint32_t* start = index.start.data();
    size_t found = 0;
    for (const Edge& p : probe.edges) {
        const float slack = static_cast<float>(params::lengthTolerance + params::lengthToleranceShare * p.length);
        const int bandLo = std::max(0, static_cast<int>((p.length - slack) / bandWidth));
        const int bandHi = std::min(bands - 1, static_cast<int>((p.length + slack) / bandWidth));
        const ProbeTests tests{p.length, slack, static_cast<uint16_t>(p.betaA + directionTolerance),
                               static_cast<uint16_t>(p.betaB + directionTolerance)};
        // The bins from the tolerance's low end to its high end, wrapping.
        const int first = static_cast<Angle>(p.betaA - directionTolerance) >> binShift;
        const int last = static_cast<Angle>(p.betaA + directionTolerance) >> binShift;
        const int count = ((last - first) & (bins - 1)) + 1;
        for (int k = 0; k < count; ++k) {
            const int b = (first + k) & (bins - 1);
            const uint32_t from = start[b * bands + bandLo];
            const uint32_t to = start[b * bands + bandHi + 1];
            if (out.storage.size() < found + (to - from) + block) out.storage.resize(2 * (found + (to - from) + block));
            EdgePair* pair = out.storage.data();
            uint32_t i = from;
            do {
                const uint32_t left = to - i;
                unsigned bits = blockMatches(tests, index, i) & ((1u << std::min<uint32_t>(left, block)) - 1);
                const unsigned j = static_cast<unsigned>(__builtin_ctz(bits | 1u << (block - 1)));
                const Ends& e = index.ends[i + j];
                pair[found] = {p.a, p.b, e.a, e.b, static_cast<Angle>(e.angle - p.angle)};
                found += bits != 0;
                bits &= bits - 1;
                while (bits != 0) {
                    const Ends& more = index.ends[i + static_cast<unsigned>(__builtin_ctz(bits))];
                    pair[found++] = {p.a, p.b, more.a, more.b, static_cast<Angle>(more.angle - p.angle)};
                    bits &= bits - 1;
                }
                i += block;
            } while (i < to);
        }
    }
    out.count = found;
}

}  // namespace qvmatcher
