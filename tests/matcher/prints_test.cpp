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

}  // namespace
}  // namespace qvmatcher
