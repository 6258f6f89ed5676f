#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Synth.h"

namespace beeper {
namespace {

// Zero counts as not negative, so the silent first and last samples add no extra crossing after a
// positive half wave.
int signChanges(const std::vector<int16_t>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return n;
}

struct ToneCase {
    int frequencyHz, durationMs;
};

TEST(SineTone, HasTheLengthFrequencyAndLevelAsked) {
    const ToneShape shape;  // 48 kHz, half scale
    for (const ToneCase c : {ToneCase{500, 100}, {700, 200}, {250, 1000}, {650, 200}, {2000, 30}}) {
        const auto s = sineTone(c.frequencyHz, c.durationMs, shape);
        // 48 samples per millisecond: 500 Hz for 100 ms must give 4800 samples and about 2 * 500 *
        // 100 / 1000 = 100 sign changes.
        ASSERT_EQ(s.size(), static_cast<size_t>(48 * c.durationMs)) << c.frequencyHz;
        // Two sign changes per cycle.
        const int expected = 2 * c.frequencyHz * c.durationMs / 1000;
        EXPECT_NEAR(signChanges(s), expected, 2) << c.frequencyHz;
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        EXPECT_NEAR(*hi, 16384, 40) << c.frequencyHz;
        EXPECT_NEAR(*lo, -16384, 40) << c.frequencyHz;
    }
}

TEST(SineTone, FadesInAndOutWithoutAClick) {
    const auto s = sineTone(1000, 100);
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s.back(), 0);
    // Within the 5 ms fade the level stays below the fade's line.
    for (size_t i = 0; i < 240; ++i) EXPECT_LE(std::abs(s[i]), 16384.0 * i / 240 + 1) << i;
}

TEST(SineTone, ZeroOrNegativeDurationGivesNoSamples) {
    EXPECT_TRUE(sineTone(440, 0).empty());
    EXPECT_TRUE(sineTone(440, -5).empty());
}

}  // namespace
}  // namespace beeper
