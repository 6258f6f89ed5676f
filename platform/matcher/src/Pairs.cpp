#include "Pairs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#include "Params.h"

namespace qvmatcher {

namespace {

constexpr int binShift = 12;  // 16 bins of 22.5 degrees, at least twice the tolerance
constexpr int bins = 1 << (16 - binShift);
static_assert((1 << binShift) >= 2 * params::directionTolerance * 65536 / 360,
              "the tolerance on both sides of an angle reaches at most two bins");

// Reference edges by the direction of their first end, each bin in length order.
struct Entry {
    float length;
    int16_t first, second;  // end directions relative to the edge
    uint16_t edge;
};

}  // namespace

std::vector<EdgePair> compatibleEdges(const Template& probe, const Template& ref) {
    std::vector<EdgePair> out;
    const int tol = static_cast<int>(params::directionTolerance * 65536 / 360);
    constexpr Angle halfTurn = 32768;
    // Each reference edge forward, and reversed (run from b to a: its line turns
    // half a turn and its ends swap). Filled in length order, so every bin is.
    std::array<std::vector<Entry>, bins> forward, reversed;
    for (size_t k = 0; k < ref.edges.size(); ++k) {
        const Edge& r = ref.edges[k];
        const Angle ra = static_cast<Angle>(r.betaB - halfTurn), rb = static_cast<Angle>(r.betaA - halfTurn);
        forward[r.betaA >> binShift].push_back(
            {r.length, static_cast<int16_t>(r.betaA), static_cast<int16_t>(r.betaB), static_cast<uint16_t>(k)});
        reversed[ra >> binShift].push_back(
            {r.length, static_cast<int16_t>(ra), static_cast<int16_t>(rb), static_cast<uint16_t>(k)});
    }
    out.reserve(probe.edges.size() * 2);
    auto scan = [&](const std::vector<Entry>& bin, const Edge& p, float lo, float hi, bool reverse) {
        auto it = std::lower_bound(bin.begin(), bin.end(), lo, [](const Entry& e, float v) { return e.length < v; });
        const int16_t pa = static_cast<int16_t>(p.betaA), pb = static_cast<int16_t>(p.betaB);
        for (; it != bin.end() && it->length <= hi; ++it) {
            if (std::abs(static_cast<int16_t>(pa - it->first)) > tol) continue;
            if (std::abs(static_cast<int16_t>(pb - it->second)) > tol) continue;
            const Edge& r = ref.edges[it->edge];
            if (reverse)
                out.push_back({p.a, p.b, r.b, r.a, static_cast<Angle>(r.angle + halfTurn - p.angle)});
            else
                out.push_back({p.a, p.b, r.a, r.b, static_cast<Angle>(r.angle - p.angle)});
        }
    };
    for (const Edge& p : probe.edges) {
        const float slack = static_cast<float>(params::lengthTolerance + params::lengthToleranceShare * p.length);
        const float lo = p.length - slack, hi = p.length + slack;
        // The bins the tolerance around the probe's first end reaches: one or two.
        const int b0 = static_cast<Angle>(p.betaA - tol) >> binShift, b1 = static_cast<Angle>(p.betaA + tol) >> binShift;
        for (auto* set : {&forward, &reversed}) {
            scan((*set)[static_cast<size_t>(b0)], p, lo, hi, set == &reversed);
            if (b1 != b0) scan((*set)[static_cast<size_t>(b1)], p, lo, hi, set == &reversed);
        }
    }
    return out;
}

}  // namespace qvmatcher
