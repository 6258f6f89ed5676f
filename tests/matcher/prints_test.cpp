// Both libraries together on the generator's prints: a flat impression against
// the rolled print of the same finger scores well above the low-score line,
// against other fingers below it.
#include <gtest/gtest.h>

#include "SetFixtures.h"
#include "qvmatcher.h"

namespace qvmatcher {
namespace {

TEST(Prints, SameFingerScoresHighOtherFingersLow) {
    struct Finger {
        uint64_t person;
        int finger;
        double flatTurn, rolledTurn;
    };
    const Finger fingers[] = {{31, 2, 10, -5}, {32, 7, -30, 10}, {33, 1, 25, -20}, {34, 4, 0, 15}};
    std::vector<test::Set> flats, rolls;
    for (const Finger& f : fingers) {
        flats.push_back(test::extract(test::flatPrint(f.person, f.finger, 100 + f.person, f.flatTurn)));
        rolls.push_back(test::extract(test::rolledPrint(f.person, f.finger, 200 + f.person, f.rolledTurn)));
    }
    for (size_t i = 0; i < flats.size(); ++i)
        for (size_t j = 0; j < rolls.size(); ++j) {
            const int s = boz_direct_call(200, flats[i].get(), rolls[j].get());
            if (i == j) {
                EXPECT_GT(s, 40) << "finger " << i;
            } else {
                EXPECT_LT(s, 24) << "flat " << i << " against rolled " << j;
            }
        }
}

TEST(Prints, PartialStretchedDryAndWetImpressionsStillMatch) {
    // A flat impression that is partial, strongly stretched or wet against a
    // dry rolled print of the same finger: the cases a slap segment's
    // comparison meets at the station. Each scores well clear of the low-score
    // line; against another finger rolled the same way each stays below it.
    struct Case {
        uint64_t person;
        int finger;
        double flatMoisture, flatPartial, flatDistortion, rolledMoisture;
    };
    const Case cases[] = {
        {41, 2, 0.0, 0.45, 0.9, -0.7},  // partial and stretched, against dry
        {41, 2, 0.8, 0.0, 0.5, -0.9},   // wet against very dry
        {41, 2, 0.9, 0.5, 0.5, -0.9},   // wet and partial against very dry
        {43, 7, 0.9, 0.5, 0.5, -0.9},
    };
    for (const Case& c : cases) {
        qorv::fp::ImpressionParams f;
        f.noise = 0.1;
        f.moisture = c.flatMoisture;
        f.partial = c.flatPartial;
        f.distortion = c.flatDistortion;
        f.rotationDeg = 12;
        f.seed = c.person * 10 + static_cast<uint64_t>(c.finger);
        qorv::fp::ImpressionParams r;
        r.noise = 0.1;
        r.moisture = c.rolledMoisture;
        r.distortion = 0.5;
        r.rotationDeg = -10;
        r.seed = f.seed + 5;
        const auto master = [&](int finger) { return qorv::fp::cachedMaster(c.person, finger, 500); };
        const test::Set flat = test::extract(qorv::fp::flatImpression(*master(c.finger), f, {400, 500, 0, 0}));
        const test::Set same = test::extract(qorv::fp::rolledImpression(*master(c.finger), r, {800, 750, 0, 0}));
        const test::Set other =
            test::extract(qorv::fp::rolledImpression(*master(c.finger + 1), r, {800, 750, 0, 0}));
        EXPECT_GE(boz_direct_call(200, flat.get(), same.get()), 30) << c.person << ":" << c.finger;
        EXPECT_LT(boz_direct_call(200, flat.get(), other.get()), 24) << c.person << ":" << c.finger;
    }
}

}  // namespace
}  // namespace qvmatcher
