// Quality bands at their borders for both algorithms, the palm conversion and
// the panel's scale.
#include <gtest/gtest.h>

#include "evaluation/QualityRules.h"

namespace qorv {
namespace {

using enum QualityBand;

// One row serves both algorithms; which side of `t1` and `t2` is the good one depends on the
// function under test.
struct BandCase {
    const char* name;
    int32_t value, t1, t2;
    QualityBand band;
};

class NfiqBandTest : public ::testing::TestWithParam<BandCase> {};
TEST_P(NfiqBandTest, Band) {
    // Low values are good here: up to `t1` good, up to `t2` medium, above it bad.
    const auto& c = GetParam();
    EXPECT_EQ(nfiqBand(c.value, c.t1, c.t2), c.band);
}

// With both thresholds at 2 the medium band is empty, so 3 goes straight to bad. A 0 in either
// threshold switches the rating off, but 254 and 255 are tested first and stay Missing even with
// both at 0.
INSTANTIATE_TEST_SUITE_P(
    Borders, NfiqBandTest,
    ::testing::Values(BandCase{"threeAboveT1IsMedium", 3, 2, 3, Medium},
                      BandCase{"threeAtT1IsGood", 3, 3, 3, Good},
                      BandCase{"fourAboveT2IsBad", 4, 2, 3, Bad},
                      BandCase{"oneIsGood", 1, 2, 3, Good},
                      BandCase{"equalThresholdsHaveNoMedium", 3, 2, 2, Bad},
                      BandCase{"zeroT1Unrated", 5, 0, 3, Unrated},
                      BandCase{"zeroT2Unrated", 1, 3, 0, Unrated},
                      BandCase{"notEvaluatedMissing", 254, 2, 3, Missing},
                      BandCase{"failedMissing", 255, 2, 3, Missing},
                      BandCase{"missingEvenUnrated", 255, 0, 0, Missing}),
    [](const auto& info) { return std::string(info.param.name); });

class ScoreBandTest : public ::testing::TestWithParam<BandCase> {};
TEST_P(ScoreBandTest, Band) {
    // The direction is reversed: high scores are good, and a value on a threshold falls into the
    // worse band. With 40 and 60, a score of 60 is medium and 61 good, 40 is bad and 41 medium.
    const auto& c = GetParam();
    EXPECT_EQ(scoreBand(c.value, c.t1, c.t2), c.band);
}

INSTANTIATE_TEST_SUITE_P(
    Borders, ScoreBandTest,
    ::testing::Values(BandCase{"sixtyAtT2IsMedium", 60, 40, 60, Medium},
                      BandCase{"sixtyOneIsGood", 61, 40, 60, Good},
                      BandCase{"fortyAtT1IsBad", 40, 40, 60, Bad},
                      BandCase{"fortyOneIsMedium", 41, 40, 60, Medium},
                      BandCase{"zeroScoreIsBad", 0, 40, 60, Bad},
                      BandCase{"hundredIsGood", 100, 40, 60, Good},
                      BandCase{"zeroT1Unrated", 0, 0, 3, Unrated},
                      BandCase{"zeroT2Unrated", 100, 3, 0, Unrated},
                      BandCase{"notEvaluatedMissing", 254, 40, 60, Missing},
                      BandCase{"failedMissing", 255, 40, 60, Missing}),
    [](const auto& info) { return std::string(info.param.name); });

// A first threshold of 0 is enough to leave both algorithms unrated, and an unrated value must
// never ask for review, or every capture would.
TEST(QualityBands, ThresholdsZeroAndThreeLeaveEveryComputedValueUnrated) {
    for (int32_t v = 0; v <= 100; ++v) {
        EXPECT_EQ(nfiqBand(v, 0, 3), Unrated) << v;
        EXPECT_EQ(scoreBand(v, 0, 3), Unrated) << v;
        EXPECT_FALSE(bandNeedsReview(nfiqBand(v, 0, 3))) << v;
    }
}

// Missing needs a look because a value was expected and did not come; Unrated only means that
// nobody set thresholds.
TEST(QualityBands, ReviewForMediumBadAndMissingOnly) {
    EXPECT_FALSE(bandNeedsReview(Good));
    EXPECT_FALSE(bandNeedsReview(Unrated));
    EXPECT_TRUE(bandNeedsReview(Medium));
    EXPECT_TRUE(bandNeedsReview(Bad));
    EXPECT_TRUE(bandNeedsReview(Missing));
}

struct ScoreCase {
    int32_t score, nfiq;
};
class NfiqFromScoreTest : public ::testing::TestWithParam<ScoreCase> {};
// Each step of 20 points is one class, with the lower border included: 80 gives 1, 79 gives 2, and
// below 20 gives 5.
TEST_P(NfiqFromScoreTest, Value) { EXPECT_EQ(nfiqFromScore(GetParam().score), GetParam().nfiq); }

INSTANTIATE_TEST_SUITE_P(
    Borders, NfiqFromScoreTest,
    ::testing::Values(ScoreCase{100, 1}, ScoreCase{99, 1}, ScoreCase{80, 1}, ScoreCase{79, 2},
                      ScoreCase{60, 2}, ScoreCase{59, 3}, ScoreCase{40, 3}, ScoreCase{39, 4},
                      ScoreCase{20, 4}, ScoreCase{19, 5}, ScoreCase{0, 5},
                      // out of range: held to 1..5 rather than leaving the scale
                      ScoreCase{-40, 5}, ScoreCase{140, 1}));

// The score limit is cut to its low byte: 300 becomes 44. The scale code differs, so the panel can
// tell the two directions apart.
TEST(QualityLcdScale, NfiqSendsT1WithCode3ScoreSendsT2ByteWithCode2) {
    EXPECT_EQ(nfiqLcdScale(2).limit, 2);
    EXPECT_EQ(nfiqLcdScale(2).scaleCode, 3);
    EXPECT_EQ(scoreLcdScale(300).limit, 300 & 0xFF);
    EXPECT_EQ(scoreLcdScale(60).scaleCode, 2);
}

}  // namespace
}  // namespace qorv
