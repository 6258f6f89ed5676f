// Verdict lines and panel details of refused slaps, single-image verdicts,
// pattern verdicts and what the sequence check shows.
#include <gtest/gtest.h>

#include "evaluation/SequenceCheck.h"
#include "evaluation/VerdictRules.h"

namespace qorv {
namespace {

// The name becomes part of the generated test's name, so it must be unique and consist of letters,
// digits and underscores. A detail of 0 means the panel gets none.
struct VerdictCase {
    const char* name;
    uint32_t verdict;
    int32_t found;
    std::vector<int> messages;
    int detail;
};

class SlapRefusalTest : public ::testing::TestWithParam<VerdictCase> {};
TEST_P(SlapRefusalTest, LinesAndDetail) {
    const auto& c = GetParam();
    // The found count matters only for whether there are segments at all: it chooses between the
    // two texts of a mix-up and of an incomplete slap.
    const auto v = slapRefusalVerdict(c.verdict, c.found);
    EXPECT_EQ(v.messages, c.messages);
    EXPECT_EQ(v.detail, c.detail);
}

// Lines are collected bit by bit from the lowest, while the first detail is kept. For 0x7 with
// nothing found the bits give 63, 65 and 67, and the panel keeps 66 from the first. When no known
// bit is set, message 11 stands alone, so a refused slap never ends up without a line.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, SlapRefusalTest,
    ::testing::Values(
        VerdictCase{"mixUpWithSegmentsIsPossible", 0x1, 3, {62}, 67},
        VerdictCase{"mixUpWithoutSegments", 0x1, 0, {63}, 66},
        VerdictCase{"incompleteWithSegmentsIsPossible", 0x2, 2, {64}, 73},
        VerdictCase{"incompleteWithoutSegments", 0x2, 0, {65}, 72},
        VerdictCase{"ambiguous", 0x4, 4, {67}, 71},
        // the second text stays on the line, the first detail goes to the panel
        VerdictCase{"mixUpAndIncompleteKeepsFirstDetail", 0x3, 2, {62, 64}, 67},
        VerdictCase{"allThree", 0x7, 0, {63, 65, 67}, 66},
        VerdictCase{"noBitGoesManual", 0, 0, {11}, 0},
        VerdictCase{"unknownBitGoesManual", 0x8, 4, {11}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// There is no found count here; whether the image is a palm takes its place in choosing the text.
struct SingleCase {
    const char* name;
    uint32_t verdict;
    bool palm;
    std::vector<int> messages;
    int detail;
};

class SingleImageVerdictTest : public ::testing::TestWithParam<SingleCase> {};
TEST_P(SingleImageVerdictTest, LinesAndDetail) {
    const auto& c = GetParam();
    const auto v = singleImageVerdict(c.verdict, c.palm);
    EXPECT_EQ(v.messages, c.messages);
    EXPECT_EQ(v.detail, c.detail);
}

// Bit 0x4 means message 81 with detail 67 for a palm, but 67 with detail 71 for a finger. Unlike a
// refused slap, an image with no bit, or with 0x2 alone, gives an empty list and no fallback line.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, SingleImageVerdictTest,
    ::testing::Values(SingleCase{"mixUp", 0x1, false, {80}, 66},
                      SingleCase{"palmPossibleMixUp", 0x4, true, {81}, 67},
                      SingleCase{"fingerAmbiguous", 0x4, false, {67}, 71},
                      SingleCase{"mixUpThenPossibleKeepsFirstDetail", 0x5, true, {80, 81}, 66},
                      SingleCase{"incompleteAloneAddsNothing", 0x2, false, {}, 0},
                      SingleCase{"none", 0, true, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The six arguments form three pairs, and a pair counts only when both of its flags are true. The
// pairs are tried in order and give screen 25, 24 or 23; the first one that counts hides the
// others.
TEST(PatternVerdict, FirstShownVerdictWins) {
    const auto all = patternVerdict(true, true, true, true, true, true);
    // The assertion ends the test when there is no verdict, since the lines below dereference it.
    ASSERT_TRUE(all);
    EXPECT_EQ(all->screen, 25);
    EXPECT_EQ(all->message, 57);

    const auto incomplete = patternVerdict(false, true, true, true, true, true);
    ASSERT_TRUE(incomplete);
    EXPECT_EQ(incomplete->screen, 24);
    EXPECT_EQ(incomplete->message, 58);

    // The first two pairs are half set and must be passed over, so the third decides.
    const auto inclination = patternVerdict(true, false, true, false, true, true);
    ASSERT_TRUE(inclination);
    EXPECT_EQ(inclination->screen, 23);
    EXPECT_EQ(inclination->message, 66);
}

// Each call leaves one flag false in every pair, first the leading one and then the second, so
// neither flag is enough by itself.
TEST(PatternVerdict, FoundButNotAskedForIsNoVerdict) {
    EXPECT_FALSE(patternVerdict(false, true, false, true, false, true));
    EXPECT_FALSE(patternVerdict(true, false, true, false, true, false));
}

}  // namespace
}  // namespace qorv

namespace qorv {
namespace {

// Failures of the detector or the matcher put up a text but still pass, so a library failure does
// not hold up the capture. A low score is the one outcome that refuses, and it brings a screen and
// message 27 instead of a text.
TEST(SequenceVerdicts, OnlyARollUnlikeItsSlapFailsLibraryFailuresAreToldAndPass) {
    using O = SequenceCheckResult::Outcome;
    struct Case {
        O outcome;
        bool passed;
        std::u16string box;
        int32_t screen;
        int message;
    };
    const Case cases[] = {
        {O::Passed, true, u"", 0, 0},
        {O::NoReference, true, u"", 0, 0},
        {O::DetectorFailed, true, u"get_minutiae error!", 0, 0},
        {O::MatcherFailed, true, u"boz_direct_call error!", 0, 0},
        {O::LowScore, false, u"", lcd::screenSequence, 27},
    };
    for (const Case& c : cases) {
        const SequenceVerdict v = sequenceVerdict(c.outcome);
        EXPECT_EQ(v.passed, c.passed) << int(c.outcome);
        // The text pointer can be null, and building a std::u16string from null is undefined, so
        // null is turned into an empty string before the comparison.
        EXPECT_EQ(v.box ? std::u16string(v.box) : std::u16string(), c.box) << int(c.outcome);
        EXPECT_EQ(v.screen, c.screen) << int(c.outcome);
        EXPECT_EQ(v.message, c.message) << int(c.outcome);
    }
}

}  // namespace
}  // namespace qorv
