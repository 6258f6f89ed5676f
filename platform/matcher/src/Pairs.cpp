#include "Pairs.h"

#include <cstddef>
#include <cstdlib>

#include "Params.h"

namespace qvmatcher {

std::vector<EdgePair> compatibleEdges(const Template& probe, const Template& ref) {
    std::vector<EdgePair> out;
    const int tol = static_cast<int>(params::directionTolerance * 65536 / 360);
    constexpr Angle halfTurn = 32768;
    // The reference's end directions by edge, forward and reversed (the edge run
    // from b to a: its line turns half a turn and its ends swap), side by side so
    // the tests below run over plain arrays.
    const size_t n = ref.edges.size();
    std::vector<int16_t> fa(n), fb(n), ra(n), rb(n);
    for (size_t k = 0; k < n; ++k) {
        fa[k] = static_cast<int16_t>(ref.edges[k].betaA);
        fb[k] = static_cast<int16_t>(ref.edges[k].betaB);
        ra[k] = static_cast<int16_t>(static_cast<Angle>(ref.edges[k].betaB - halfTurn));
        rb[k] = static_cast<int16_t>(static_cast<Angle>(ref.edges[k].betaA - halfTurn));
    }
    std::vector<uint8_t> hit(n);
    size_t first = 0;  // first reference edge not too short for the current probe edge
    for (const Edge& p : probe.edges) {
        const float slack = static_cast<float>(params::lengthTolerance + params::lengthToleranceShare * p.length);
        const float lo = p.length - slack, hi = p.length + slack;
        while (first < n && ref.edges[first].length < lo) ++first;
        size_t last = first;
        while (last < n && ref.edges[last].length <= hi) ++last;
        const int16_t pa = static_cast<int16_t>(p.betaA), pb = static_cast<int16_t>(p.betaB);
        for (size_t k = first; k < last; ++k) {
            const int da = std::abs(static_cast<int16_t>(pa - fa[k])), db = std::abs(static_cast<int16_t>(pb - fb[k]));
            const int ea = std::abs(static_cast<int16_t>(pa - ra[k])), eb = std::abs(static_cast<int16_t>(pb - rb[k]));
            hit[k] = static_cast<uint8_t>((da <= tol && db <= tol) | ((ea <= tol && eb <= tol) << 1));
        }
        for (size_t k = first; k < last; ++k) {
            if (hit[k] == 0) continue;
            const Edge& r = ref.edges[k];
            if (hit[k] & 1) out.push_back({p.a, p.b, r.a, r.b, static_cast<Angle>(r.angle - p.angle)});
            if (hit[k] & 2) out.push_back({p.a, p.b, r.b, r.a, static_cast<Angle>(r.angle + halfTurn - p.angle)});
        }
    }
    return out;
}

}  // namespace qvmatcher
