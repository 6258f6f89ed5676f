// The edge pairs a comparison starts from: every probe edge against every
// reference edge taken both ways, and no others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <tuple>
#include <vector>

#include "Pairs.h"
#include "Params.h"
#include "Template.h"

namespace qvmatcher {
namespace {

using Found = std::tuple<int, int, int, int, int>;  // pa, pb, ra, rb, rotation

// Over all pairs of edges, straight from the tolerances.
std::vector<Found> allCompatible(const Template& probe, const Template& ref) {
    const int tolerance = static_cast<int>(params::directionTolerance * 65536 / 360);
    std::vector<Found> out;
    for (const Edge& p : probe.edges)
        for (const Edge& r : ref.edges)
            for (bool reversed : {false, true}) {
                const Angle first = reversed ? static_cast<Angle>(r.betaB + 32768) : r.betaA;
                const Angle second = reversed ? static_cast<Angle>(r.betaA + 32768) : r.betaB;
                const double slack = params::lengthTolerance + params::lengthToleranceShare * p.length;
                if (std::abs(r.length - p.length) > slack || angleDifference(p.betaA, first) > tolerance ||
                    angleDifference(p.betaB, second) > tolerance)
                    continue;
                const Angle angle = reversed ? static_cast<Angle>(r.angle + 32768) : r.angle;
                out.emplace_back(p.a, p.b, reversed ? r.b : r.a, reversed ? r.a : r.b, static_cast<Angle>(angle - p.angle));
            }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Found> compatible(const Template& probe, const Template& ref) {
    EdgePairs pairs;
    compatibleEdges(probe, ref, pairs);
    std::vector<Found> out;
    for (const EdgePair& e : pairs.pairs()) out.emplace_back(e.pa, e.pb, e.ra, e.rb, e.rotation);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<qvm_minutia> randomSet(std::mt19937& rng, int count, int side) {
    std::uniform_int_distribution<int> pos(200, 200 + side), angle(0, 359);
    std::vector<qvm_minutia> list(static_cast<size_t>(count));
    for (qvm_minutia& m : list) m = {pos(rng), pos(rng), angle(rng), 1, 50};
    return list;
}

TEST(CompatibleEdges, AreAllPairsWithinTheTolerancesAndNoOthers) {
    struct Case {
        const char* what;
        int probeCount, probeSide, refCount, refSide;
        bool refIsProbe;  // the reference a copy of the probe with its directions nudged
    };
    // Sparse sets as prints give them, a set against a near copy of itself
    // (most edges find their own), and crowded sets whose cells hold more
    // entries than one block of the scan.
    const Case cases[] = {
        {"sparse", 60, 400, 70, 500, false},
        {"near copy", 80, 450, 80, 450, true},
        {"crowded", 200, 150, 250, 160, false},
        {"crowded copy", 220, 140, 220, 140, true},
    };
    std::mt19937 rng(21);
    for (const Case& c : cases) {
        std::vector<qvm_minutia> probeList = randomSet(rng, c.probeCount, c.probeSide);
        std::vector<qvm_minutia> refList = randomSet(rng, c.refCount, c.refSide);
        if (c.refIsProbe) {
            refList = probeList;
            std::uniform_int_distribution<int> nudge(-12, 12);
            for (qvm_minutia& m : refList) m.angle = (m.angle + 360 + nudge(rng)) % 360;
        }
        const qvm_minutiae probeSet{static_cast<int>(probeList.size()), probeList.data()};
        const qvm_minutiae refSet{static_cast<int>(refList.size()), refList.data()};
        const Template probe = makeTemplate(probeSet, 1000), ref = makeTemplate(refSet, 1000);
        const std::vector<Found> expected = allCompatible(probe, ref);
        EXPECT_GT(expected.size(), probe.edges.size() / 10) << c.what;
        EXPECT_EQ(compatible(probe, ref), expected) << c.what;
    }
}

}  // namespace
}  // namespace qvmatcher
