// Segmentation of generated slaps and prints against where the generator put
// the fingertips: finding, naming, verdicts, measures, manual placement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "tests/segmenter/Slaps.h"

namespace qvfinimg::test {
namespace {

using qorv::fp::FingertipBox;
using qorv::fp::GreyImage;

// Share of dark pixels in the middle of a segment image.
double darkMiddle(const std::vector<unsigned char>& seg, int w, int h) {
    int dark = 0, all = 0;
    for (int y = h / 2 - 40; y < h / 2 + 40; ++y)
        for (int x = w / 2 - 40; x < w / 2 + 40; ++x, ++all) dark += seg[static_cast<size_t>(y) * w + x] < 128;
    return static_cast<double>(dark) / all;
}

// Share of pixels in the middle of a segment image darker than the platen.
double greyMiddle(const std::vector<unsigned char>& seg, int w, int h) {
    int grey = 0, all = 0;
    for (int y = h / 2 - 40; y < h / 2 + 40; ++y)
        for (int x = w / 2 - 40; x < w / 2 + 40; ++x, ++all) grey += seg[static_cast<size_t>(y) * w + x] < 240;
    return static_cast<double>(grey) / all;
}

struct SlapCase {
    const char* name;
    int objectCode;
    SlapSpec setup;
    std::vector<int> names;  // what each present finger is called, left to right
};

class SlapSegmentation : public testing::TestWithParam<SlapCase> {};

TEST_P(SlapSegmentation, FindsAndNamesEachFingertip) {
    const SlapCase& c = GetParam();
    Slap slap = makeSlap(c.setup);
    std::vector<unsigned char> rotation;
    uint32_t options = 0;
    if (c.setup.ppi == 1000) {
        rotation.resize(static_cast<size_t>(QVFINIMG_RotationBufferSize(slap.image.width, slap.image.height)));
        ASSERT_EQ(QVFINIMG_SetRotationBuffer(rotation.data(), static_cast<int>(rotation.size())), QVFINIMG_OK);
        options = QVFINIMG_OPT_1000DPI;
    }
    Call run;
    run.segmentWidth = 400 * c.setup.ppi / 500;
    run.segmentHeight = 500 * c.setup.ppi / 500;
    ASSERT_EQ(run(slap.image, c.objectCode, options), QVFINIMG_OK);
    QVFINIMG_SetRotationBuffer(nullptr, 0);
    EXPECT_EQ(run.verdict, 0u);
    ASSERT_EQ(run.found, static_cast<int>(c.names.size()));
    ASSERT_EQ(slap.truth.size(), c.names.size());
    for (size_t i = 0; i < slap.truth.size(); ++i) {
        const FingertipBox& t = slap.truth[i];
        const QVFINIMG_SegmentRecord* r = run.named(c.names[i]);
        ASSERT_NE(r, nullptr) << "finger " << c.names[i];
        EXPECT_GT(overlap(t, *r), 0.8) << "finger " << c.names[i];
        EXPECT_NEAR(r->centerX, t.cx, 0.1 * (t.right - t.left));
        EXPECT_NEAR(r->centerY, t.cy, 0.1 * (t.bottom - t.top));
        EXPECT_GE(r->patternValidity, 75u) << "finger " << c.names[i];
        EXPECT_GE(r->patternCompleteness, 85u) << "finger " << c.names[i];
        EXPECT_NEAR(r->inclination, t.angleDeg, 8) << "finger " << c.names[i];
        EXPECT_GT(r->score, 40);
        EXPECT_GT(darkMiddle(run.segments[r - run.records], run.segmentWidth, run.segmentHeight), 0.25);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slaps, SlapSegmentation,
    testing::Values(
        SlapCase{"rightFour", QVFINIMG_RIGHT_FOUR, {{2, 3, 4, 5}}, {2, 3, 4, 5}},
        SlapCase{"leftFourTurned", QVFINIMG_LEFT_FOUR, {{10, 9, 8, 7}, {0, 20, 15}}, {10, 9, 8, 7}},
        SlapCase{"rightFourAt1000Ppi", QVFINIMG_RIGHT_FOUR, {{2, 3, 4, 5}, {0, 0, -18}, 1000}, {2, 3, 4, 5}},
        SlapCase{"rightFourWithoutRing", QVFINIMG_RIGHT_FOUR, {{2, 3, 4, 5}, {}, 500, 2}, {2, 3, 5}},
        SlapCase{"leftFourWithoutIndex", QVFINIMG_LEFT_FOUR, {{10, 9, 8, 7}, {0, 0, 8}, 500, 3}, {10, 9, 8}},
        SlapCase{"leftFourMiddleBandaged", QVFINIMG_LEFT_FOUR, {{10, 9, 8, 7}, {}, 500, -1, 2}, {10, 9, 7}},
        SlapCase{"twoThumbs", QVFINIMG_TWO_THUMBS, {{6, 1}, {0, 0, 10}}, {6, 1}},
        // Two index fingers are segmented as two thumbs.
        SlapCase{"twoIndexes", QVFINIMG_TWO_THUMBS, {{7, 2}}, {6, 1}},
        SlapCase{"rightTwo", QVFINIMG_RIGHT_TWO, {{2, 3}, {0, 0, -12}}, {2, 3}},
        SlapCase{"leftTwoSpread", QVFINIMG_LEFT_TWO, {{8, 7}, {}, 500, -1, -1, 4}, {8, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

struct VerdictCase {
    const char* name;
    int objectCode;
    SlapSpec setup;
    uint32_t verdict;
};

class SlapVerdicts : public testing::TestWithParam<VerdictCase> {};

TEST_P(SlapVerdicts, SayWhatIsWrongWithTheSlap) {
    const VerdictCase& c = GetParam();
    Slap slap = makeSlap(c.setup);
    Call run;
    ASSERT_EQ(run(slap.image, c.objectCode), QVFINIMG_OK);
    EXPECT_EQ(run.verdict, c.verdict);
    EXPECT_GT(run.found, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, SlapVerdicts,
    testing::Values(
        VerdictCase{"leftHandForRightFour", QVFINIMG_RIGHT_FOUR, {{10, 9, 8, 7}, {0, 0, 6}}, QVFINIMG_VERDICT_HAND_MIXUP},
        VerdictCase{"rightHandForLeftFour", QVFINIMG_LEFT_FOUR, {{2, 3, 4, 5}, {0, 0, -10}}, QVFINIMG_VERDICT_HAND_MIXUP},
        VerdictCase{"leftHandWithoutMiddle", QVFINIMG_RIGHT_FOUR, {{10, 9, 8, 7}, {}, 500, 2}, QVFINIMG_VERDICT_HAND_MIXUP},
        VerdictCase{"crossedThumbs", QVFINIMG_TWO_THUMBS, {{1, 6}, {0, 0, -8}}, QVFINIMG_VERDICT_HAND_MIXUP},
        VerdictCase{"leftTwoForRightTwo", QVFINIMG_RIGHT_TWO, {{8, 7}}, QVFINIMG_VERDICT_HAND_MIXUP},
        VerdictCase{"littleFingerPastTheBorder", QVFINIMG_RIGHT_FOUR, {{2, 3, 4, 5}, {260, 0, 0}},
                    QVFINIMG_VERDICT_INCOMPLETE},
        VerdictCase{"tipsPastTheTop", QVFINIMG_LEFT_FOUR, {{10, 9, 8, 7}, {0, -330, 0}}, QVFINIMG_VERDICT_INCOMPLETE},
        VerdictCase{"fingersPressedTogether", QVFINIMG_RIGHT_FOUR, {{2, 3, 4, 5}, {}, 500, -1, -1, -8},
                    QVFINIMG_VERDICT_AMBIGUOUS},
        VerdictCase{"fourFingersForTwo", QVFINIMG_RIGHT_TWO, {{2, 3, 4, 5}}, QVFINIMG_VERDICT_AMBIGUOUS}),
    [](const auto& info) { return std::string(info.param.name); });

// Slaps of the station's population whose impressions the segmentation once
// got wrong: a thumb leaning with its hand has its lower joint beside its own
// columns, a partial thumb's pad turns its own axis, a dry thumb's outline
// breaks into two, dry fingers reach the skin's texture only in spots or not
// at all, fingertips pressed on an edge or on one side tilt their outlines
// away from the hand's axis, a wet and smudged pad's outline is dented from
// above, a thumb's lower joint lies on the axis of the other, leaning, thumb,
// a thumb touching with an edge of its pad lies beside its joint's axis, a
// partial thumb's joint lies below it within its lean, off both outlines' axes
// (and off the thumbs' shared axis, when one thumb's outline turns that too),
// a dry finger's skin breaks into a blob with a notch too small for two fingers,
// a finger joined to its own lower part has another finger's joint below it.
struct Condition {
    double pressure, moisture, partial, uneven, smudge, noise, contrast, distortion;
};

struct HardCase {
    const char* name;
    int objectCode;
    uint64_t person;
    std::vector<int> fingers;  // left to right
    qorv::fp::HandPose pose;
    std::vector<Condition> conditions;  // per finger
    uint64_t seed = 11;  // of the first finger's impression, the next ones follow
    std::vector<uint64_t> seeds = {};  // each finger's own, where the impression needs exactly these
};

class HardImpressions : public testing::TestWithParam<HardCase> {};

std::vector<qorv::fp::SlapFinger> slotsOf(const HardCase& c) {
    std::vector<qorv::fp::SlapFinger> slots;
    for (size_t i = 0; i < c.fingers.size(); ++i) {
        const Condition& k = c.conditions[i];
        qorv::fp::ImpressionParams p;
        p.pressure = k.pressure, p.moisture = k.moisture, p.partial = k.partial, p.unevenPressure = k.uneven;
        p.smudge = k.smudge, p.noise = k.noise, p.contrast = k.contrast, p.distortion = k.distortion;
        p.seed = c.seeds.empty() ? c.seed + i : c.seeds[i];
        slots.push_back({c.fingers[i], qorv::fp::cachedMaster(c.person, c.fingers[i], 500), p});
    }
    return slots;
}

// A case's slap as the generator draws it, cut into segments 400 pixels wide,
// beside where the generator put each fingertip.
struct HardRun {
    std::vector<FingertipBox> truth;
    Call run;
};

HardRun segmentHard(const HardCase& c) {
    const std::vector<qorv::fp::SlapFinger> slots = slotsOf(c);
    const qorv::fp::Canvas canvas{1600, 1500};
    GreyImage image = qorv::fp::slapImpression(slots, c.pose, canvas);
    HardRun h{qorv::fp::slapFingertips(slots, c.pose, canvas), {}};
    h.run.segmentWidth = 400;
    h.run(image, c.objectCode);
    return h;
}

TEST_P(HardImpressions, EveryFingertipIsFoundUnderItsOwnName) {
    const HardCase& c = GetParam();
    const HardRun h = segmentHard(c);
    const Call& run = h.run;
    const std::vector<FingertipBox>& truth = h.truth;
    ASSERT_EQ(run.status, QVFINIMG_OK);
    EXPECT_EQ(run.verdict & QVFINIMG_VERDICT_HAND_MIXUP, 0u);
    EXPECT_EQ(run.found, static_cast<int>(truth.size()));
    for (const FingertipBox& t : truth) {
        const QVFINIMG_SegmentRecord* r = run.named(t.finger);
        ASSERT_NE(r, nullptr) << "finger " << t.finger << " not named";
        EXPECT_TRUE(r->centerX >= t.left && r->centerX <= t.right && r->centerY >= t.top && r->centerY <= t.bottom)
            << "finger " << t.finger << " named at " << r->centerX << "," << r->centerY;
        EXPECT_GT(overlap(t, *r), 0.5) << "finger " << t.finger;
        // The finger's own inclination, not that of the part of its pad in contact.
        EXPECT_NEAR(r->inclination, t.angleDeg, 8) << "finger " << t.finger;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Population, HardImpressions,
    testing::Values(
        HardCase{"thumbJointBesideItsColumns", QVFINIMG_TWO_THUMBS, 2, {6, 1}, {26.3, -25.3, 12.7},
                 {{1.37, -0.07, 0.38, 0, 0, 0.06, 0.81, 0.71}, {1.20, 0.17, 0, 0.24, 0, 0.05, 1, 0.70}}, 3},
        HardCase{"thumbsTurnedTheOtherWay", QVFINIMG_TWO_THUMBS, 46, {6, 1}, {-19.4, 9.6, -6.9},
                 {{0.97, -0.03, 0.49, 0, 0, 0.03, 1, 0.49}, {0.86, 0.02, 0, 0.58, 0, 0.14, 1, 0.73}}},
        HardCase{"partialThumbTurnsItsPad", QVFINIMG_TWO_THUMBS, 28, {6, 1}, {19.0, -1.8, 0},
                 {{1.17, 0.45, 0, 0, 0, 0.06, 1, 0.49}, {0.81, -0.08, 0.48, 0, 0, 0.10, 1, 1.0}}, 7},
        HardCase{"dryThumbBrokenOutline", QVFINIMG_TWO_THUMBS, 39, {6, 1}, {-14.9, 7.9, 11.4},
                 {{0.75, -0.80, 0, 0.37, 0, 0.09, 1, 1.0}, {0.60, -0.01, 0, 0.76, 0, 0.14, 1, 0.42}}},
        HardCase{"dryRingFinger", QVFINIMG_LEFT_FOUR, 10, {10, 9, 8, 7}, {-25.2, 3.7, 3.6},
                 {{0.97, 0.08, 0, 0, 0, 0.12, 1, 0.31},
                  {0.82, -0.74, 0, 0, 0, 0.06, 1, 0.34},
                  {1.08, 0, 0, 0.57, 0, 0.09, 1, 0.56},
                  {0.77, 0.13, 0, 0, 0, 0.05, 1, 0.63}}},
        HardCase{"veryDryRingFingerAboveItsJoint", QVFINIMG_LEFT_FOUR, 66, {10, 9, 8, 7}, {19.2, 11.4, -2.1},
                 {{1.30, 0.09, 0.42, 0, 0.35, 0.14, 1, 0.38},
                  {1.13, -0.99, 0, 0.56, 0, 0.09, 1, 0.40},
                  {0.80, 0.05, 0, 0.43, 0, 0.05, 1, 0.52},
                  {1.14, -0.08, 0.50, 0.49, 0, 0.14, 1, 0.60}},
                 1},
        HardCase{"twoDryFingers", QVFINIMG_RIGHT_FOUR, 98, {2, 3, 4, 5}, {-0.6, -16.2, 3.7},
                 {{0.76, 0.23, 0, 0, 0, 0.12, 1, 0.49},
                  {1.14, -0.96, 0, 0, 0, 0.07, 1, 0.57},
                  {0.72, -0.92, 0, 0, 0, 0.14, 1, 0.60},
                  {0.95, 0.70, 0, 0.43, 0, 0.05, 1, 0.65}}},
        HardCase{"fingertipsTiltedByHowTheyWerePressed", QVFINIMG_RIGHT_FOUR, 143, {2, 3, 4, 5}, {-18.8, 16.1, -1.3},
                 {{0.71, -0.74, 0, 0, 0, 0.08, 1, 0.69},
                  {1.39, -0.76, 0.51, 0, 0.43, 0.15, 1, 0.32},
                  {0.55, 0.12, 0.31, 0.30, 0.74, 0.04, 1, 0.36},
                  {0.87, -0.07, 0, 0.79, 0, 0.05, 1, 0.64}},
                 0, {12943654987141573675ull, 3759532561831411024ull, 17219365017934634429ull, 4269548179841770069ull}},
        HardCase{"wetPadDentedFromAbove", QVFINIMG_LEFT_FOUR, 173, {10, 9, 8, 7}, {29.6, -7.7, -0.2},
                 {{0.89, -0.11, 0, 0.54, 0, 0.05, 1, 0.47},
                  {0.95, 0.89, 0, 0, 0.74, 0.12, 1, 0.54},
                  {1.00, 0.08, 0, 0, 0, 0.14, 1, 0.48},
                  {0.95, -0.96, 0.52, 0, 0, 0.11, 1, 0.30}},
                 0, {14289147879877253968ull, 17591411068310304952ull, 15088460639247126350ull, 11128248082867337012ull}},
        HardCase{"thumbJointOnTheOtherThumbsAxis", QVFINIMG_TWO_THUMBS, 141, {6, 1}, {8.4, 15.1, 3.7},
                 {{0.76, 0, 0, 0, 0, 0.04, 1, 0.38}, {1.20, -0.18, 0.60, 0, 0, 0.03, 1, 0.66}},
                 0, {17788609189091981369ull, 15579627905511080315ull}},
        HardCase{"thumbPadOnItsEdgeBesideItsJoint", QVFINIMG_TWO_THUMBS, 190, {6, 1}, {-12.4, 17.9, -5.2},
                 {{0.67, -0.02, 0, 0, 0, 0.06, 1, 0.41}, {0.93, -0.51, 0.34, 0, 0, 0.11, 1, 0.49}},
                 0, {10014491661105536832ull, 8256093092341896778ull}},
        HardCase{"partialThumbJointWithinItsLean", QVFINIMG_TWO_THUMBS, 310, {6, 1}, {-28.1, 7.7, -13.1},
                 {{0.80, -0.07, 0, 0.25, 0.65, 0.04, 0.52, 0.55}, {0.82, -0.92, 0.46, 0, 0, 0.11, 1, 0.43}},
                 0, {1434085925040787168ull, 8525645869007713873ull}},
        HardCase{"smudgedThumbJointOffTheSharedAxis", QVFINIMG_TWO_THUMBS, 652, {6, 1}, {17.5, -20.4, -2.4},
                 {{1.14, -0.07, 0.47, 0, 0, 0.12, 1, 0.48}, {0.99, -0.71, 0, 0, 0.49, 0.04, 1, 0.37}},
                 0, {8184361976916165316ull, 1986595410017611493ull}},
        HardCase{"dryIndexBrokenNearTheBorder", QVFINIMG_RIGHT_FOUR, 380, {2, 3, 4, 5}, {-22.5, 9.9, -14.9},
                 {{0.90, -0.99, 0, 0, 0, 0.14, 1, 0.60},
                  {0.87, -0.85, 0, 0, 0, 0.05, 1, 0.42},
                  {1.19, 0.13, 0, 0, 0, 0.10, 1, 0.49},
                  {1.12, -0.42, 0, 0, 0, 0.10, 1, 0.31}},
                 0, {7939674983953548715ull, 158385300667577923ull, 16908908297069916825ull, 1607562746894047350ull}},
        HardCase{"fingerJoinedToItsLowerPart", QVFINIMG_RIGHT_FOUR, 545, {2, 3, 4, 5}, {21.1, 27.2, -13.1},
                 {{0.85, -0.59, 0.47, 0, 0, 0.03, 1, 0.63},
                  {1.31, 0.38, 0, 0, 0, 0.09, 1, 0.34},
                  {1.11, 0.12, 0, 0.67, 0.62, 0.15, 1, 0.40},
                  {0.87, 0.02, 0.60, 0, 0, 0.08, 1, 0.57}},
                 0, {5390054568493047412ull, 1673494978360191633ull, 1809025187473147933ull, 4334189300134463309ull}}),
    [](const auto& info) { return std::string(info.param.name); });

// A left thumb pale, smudged and pressed on one side shows a small fragment of
// its pad and no joint; the fragment's outline leans as it happens to, not as
// the thumb does, so it cannot say that the hands are crossed.
TEST(ThumbNaming, AFragmentOfAPadDoesNotCrossTheHands) {
    const HardCase c{"", QVFINIMG_TWO_THUMBS, 200, {6, 1}, {2.1, -3.6, -12.9},
                     {{1.20, -0.74, 0, 0.74, 0.61, 0.11, 0.51, 0.60}, {1.06, -0.08, 0, 0, 0, 0.04, 0.52, 0.69}},
                     0, {17447936518174484503ull, 9931723468060002238ull}};
    const HardRun h = segmentHard(c);
    const Call& run = h.run;
    const std::vector<FingertipBox>& truth = h.truth;
    ASSERT_EQ(run.status, QVFINIMG_OK);
    EXPECT_EQ(run.verdict & QVFINIMG_VERDICT_HAND_MIXUP, 0u);
    ASSERT_EQ(run.found, 2);
    for (const FingertipBox& t : truth) {
        const QVFINIMG_SegmentRecord* r = run.named(t.finger);
        ASSERT_NE(r, nullptr) << "finger " << t.finger << " not named";
        EXPECT_TRUE(r->centerX >= t.left && r->centerX <= t.right && r->centerY >= t.top && r->centerY <= t.bottom)
            << "finger " << t.finger << " named at " << r->centerX << "," << r->centerY;
    }
    // The right thumb, whole and with its joint, is found whole.
    EXPECT_GT(overlap(truth[1], *run.named(1)), 0.8);
}

// A right index too dry for the automatic pass leaves only a fragment of its
// lower joint, far below the other fingertips; taken for a finger it made the
// hand a left one with that fragment as the little finger.
TEST(SlapNaming, ALowerJointWithoutItsFingertipIsNoFinger) {
    const HardCase c{"", QVFINIMG_RIGHT_FOUR, 772, {2, 3, 4, 5}, {21.4, -0.1, -4.5},
                     {{0.81, -0.96, 0, 0, 0.37, 0.13, 1, 0.71},
                      {1.07, -0.54, 0, 0, 0, 0.05, 0.50, 0.42},
                      {1.19, 0.37, 0, 0, 0, 0.14, 1, 0.62},
                      {1.09, 0.16, 0.19, 0, 0, 0.08, 1, 0.62}},
                     0, {16021213644897553526ull, 2992294660187939668ull, 2030524197335093695ull, 8356130480732468298ull}};
    const HardRun h = segmentHard(c);
    const Call& run = h.run;
    const std::vector<FingertipBox>& truth = h.truth;
    ASSERT_EQ(run.status, QVFINIMG_OK);
    EXPECT_EQ(run.verdict, 0u);
    ASSERT_EQ(run.found, 3);
    EXPECT_EQ(run.named(2), nullptr);
    for (const FingertipBox& t : truth) {
        if (t.finger == 2) continue;
        const QVFINIMG_SegmentRecord* r = run.named(t.finger);
        ASSERT_NE(r, nullptr) << "finger " << t.finger << " not named";
        EXPECT_GT(overlap(t, *r), 0.7) << "finger " << t.finger;
    }
}

TEST(ManualSegmentation, SegmentsAroundEachPointAndNamesItAsGiven) {
    Slap slap = makeSlap({{2, 3, 4, 5}, {0, 0, 5}});
    // The operator names the fingers in an order of his own; one point lies on
    // the empty platen below the hand.
    std::vector<QVFINIMG_ExpectedFinger> expected;
    const int names[4] = {5, 3, 2, 4};
    for (int n : names) {
        const FingertipBox& t = slap.truth[n - 2];
        expected.push_back({static_cast<int>(t.cx), static_cast<int>(t.cy), QVFINIMG_HAND_RIGHT, n});
    }
    expected.push_back({800, 1450, QVFINIMG_HAND_LEFT, 1});
    Call run;
    ASSERT_EQ(run(slap.image, QVFINIMG_RIGHT_FOUR, 0, {expected.begin(), expected.begin() + 4}), QVFINIMG_OK);
    EXPECT_EQ(run.verdict, 0u);
    ASSERT_EQ(run.found, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(run.records[i].finger, names[i]);
        EXPECT_EQ(run.records[i].hand, QVFINIMG_HAND_RIGHT);
        EXPECT_GT(overlap(slap.truth[names[i] - 2], run.records[i]), 0.8) << names[i];
    }
    std::vector<QVFINIMG_ExpectedFinger> two{expected[4], expected[1]};
    ASSERT_EQ(run(slap.image, QVFINIMG_RIGHT_FOUR, 0, two), QVFINIMG_OK);
    ASSERT_EQ(run.found, 1);  // nothing to segment on the empty platen
    EXPECT_EQ(run.records[0].finger, 3);
}

TEST(ManualSegmentation, APointOnAFingerNotFoundAloneStillGivesItsFingertip) {
    // Fingers pressed together are one blob; the operator's points part them.
    Slap slap = makeSlap({{2, 3}, {}, 500, -1, -1, -9, 800, 750});
    std::vector<QVFINIMG_ExpectedFinger> expected;
    for (int n : {2, 3}) {
        const FingertipBox& t = slap.truth[n - 2];
        expected.push_back({static_cast<int>(t.cx), static_cast<int>(t.cy), QVFINIMG_HAND_RIGHT, n});
    }
    Call run;
    ASSERT_EQ(run(slap.image, QVFINIMG_RIGHT_TWO, 0, expected), QVFINIMG_OK);
    ASSERT_EQ(run.found, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run.records[i].finger, 2 + i);
        EXPECT_GT(run.records[i].centerX, slap.truth[i].left);
        EXPECT_LT(run.records[i].centerX, slap.truth[i].right);
    }
}

// A print too light for the automatic pass: the operator sees it and clicks on
// it, anywhere on its pad.
struct FaintCase {
    const char* name;
    int objectCode;
    SlapSpec setup;
    std::vector<int> names;  // what each finger is called, left to right
};

class FaintFingertip : public testing::TestWithParam<FaintCase> {};

TEST_P(FaintFingertip, IsFoundAroundTheOperatorsPointAndOnlyThere) {
    const FaintCase& c = GetParam();
    Slap slap = makeSlap(c.setup);
    ASSERT_EQ(slap.truth.size(), c.names.size());
    std::vector<unsigned char> rotation;
    uint32_t options = 0;
    if (c.setup.ppi == 1000) {
        rotation.resize(static_cast<size_t>(QVFINIMG_RotationBufferSize(slap.image.width, slap.image.height)));
        ASSERT_EQ(QVFINIMG_SetRotationBuffer(rotation.data(), static_cast<int>(rotation.size())), QVFINIMG_OK);
        options = QVFINIMG_OPT_1000DPI;
    }
    const int light = c.names[static_cast<size_t>(c.setup.lightSlot)];
    const FingertipBox& tip = slap.truth[static_cast<size_t>(c.setup.lightSlot)];
    Call run;
    // The automatic pass does not take it for a finger, and the others keep their names.
    ASSERT_EQ(run(slap.image, c.objectCode, options), QVFINIMG_OK);
    EXPECT_EQ(run.verdict, 0u);
    EXPECT_EQ(run.found, static_cast<int>(c.names.size()) - 1);
    EXPECT_EQ(run.named(light), nullptr);
    for (int n : c.names) {
        if (n == light) continue;
        EXPECT_NE(run.named(n), nullptr) << n;
    }

    auto point = [](const FingertipBox& t, double along, int finger) {
        const int hand = finger > 5 ? QVFINIMG_HAND_LEFT : QVFINIMG_HAND_RIGHT;
        return QVFINIMG_ExpectedFinger{static_cast<int>(t.cx), static_cast<int>(t.cy + along * (t.bottom - t.top)),
                                       hand, finger > 5 ? finger - 5 : finger};
    };
    // Every finger placed at its centre: all of them, the light one around its fingertip.
    std::vector<QVFINIMG_ExpectedFinger> all;
    for (size_t i = 0; i < c.names.size(); ++i) all.push_back(point(slap.truth[i], 0, c.names[i]));
    ASSERT_EQ(run(slap.image, c.objectCode, options, all), QVFINIMG_OK);
    ASSERT_EQ(run.found, static_cast<int>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) {
        const QVFINIMG_SegmentRecord* r = run.named(c.names[i]);
        ASSERT_NE(r, nullptr) << c.names[i];
        EXPECT_EQ(r, &run.records[i]) << "records come in the order of the points";
        EXPECT_GT(overlap(slap.truth[i], *r), 0.75) << c.names[i];
    }
    const QVFINIMG_SegmentRecord& faint = run.records[c.setup.lightSlot];
    EXPECT_LE(faint.left, tip.cx);
    EXPECT_GE(faint.right, tip.cx);
    EXPECT_LE(faint.top, tip.cy);
    EXPECT_GE(faint.bottom, tip.cy);
    EXPECT_GE(faint.patternCompleteness, 80u);
    // Its segment image shows its own pale ridges, not the white of the platen.
    EXPECT_GT(greyMiddle(run.segments[static_cast<size_t>(c.setup.lightSlot)], run.segmentWidth, run.segmentHeight),
              0.2);
    // A click on the upper or lower part of the pad gives the same fingertip.
    for (double along : {-0.3, 0.3}) {
        ASSERT_EQ(run(slap.image, c.objectCode, options, {point(tip, along, light)}), QVFINIMG_OK);
        ASSERT_EQ(run.found, 1) << along;
        EXPECT_GT(overlap(tip, run.records[0]), 0.75) << along;
    }
    QVFINIMG_SetRotationBuffer(nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Slaps, FaintFingertip,
    testing::Values(FaintCase{"rightRingLight", QVFINIMG_RIGHT_FOUR, {{2, 3, 4, 5}, {}, 500, -1, -1, 0, 1600, 1500, 1, 2},
                              {2, 3, 4, 5}},
                    FaintCase{"leftIndexLightTurned", QVFINIMG_LEFT_FOUR,
                              {{10, 9, 8, 7}, {0, 20, 15}, 500, -1, -1, 0, 1600, 1500, 3, 3}, {10, 9, 8, 7}},
                    FaintCase{"rightLittleLightAt1000Ppi", QVFINIMG_RIGHT_FOUR,
                              {{2, 3, 4, 5}, {0, 0, -12}, 1000, -1, -1, 0, 1600, 1500, 5, 3}, {2, 3, 4, 5}},
                    // Pale ridges are told from pixel noise that is as strong as they are.
                    FaintCase{"rightRingLightOnANoisySensor", QVFINIMG_RIGHT_FOUR,
                              {{2, 3, 4, 5}, {0, 0, 6}, 500, -1, -1, 0, 1600, 1500, 42, 2, 0.25}, {2, 3, 4, 5}},
                    FaintCase{"rightMiddleLightOfTwo", QVFINIMG_RIGHT_TWO,
                              {{2, 3}, {0, 0, -10}, 500, -1, -1, 0, 1600, 1500, 8, 1}, {2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// What lies at a point where no finger prints is not made a finger: the empty
// platen, a bandage's smooth blot, sensor noise without ridges.
struct NoRidgeRow {
    const char* name;
    int emptySlot, bandagedSlot;
    bool noise;
};
const NoRidgeRow kNoRidgeRows[] = {{"empty platen", 2, -1, false}, {"bandage", -1, 2, false}, {"noise", 2, -1, true}};

// A right four-finger slap whose ring finger is missing, bandaged, or replaced
// by grey speckle as strong as ridges.
Slap noRidgeSlap(const NoRidgeRow& row, const FingertipBox& ring) {
    Slap slap = makeSlap({{2, 3, 4, 5}, {}, 500, row.emptySlot, row.bandagedSlot});
    if (row.noise) {
        uint64_t h = 12345;
        for (int y = static_cast<int>(ring.top); y < static_cast<int>(ring.bottom); ++y)
            for (int x = static_cast<int>(ring.left); x < static_cast<int>(ring.right); ++x) {
                h = h * 6364136223846793005ull + 1442695040888963407ull;
                slap.image.pixels[static_cast<size_t>(y) * slap.image.width + x] =
                    static_cast<unsigned char>(150 + (h >> 58));
            }
    }
    return slap;
}

TEST(ManualSegmentation, NoFingertipWhereNoRidgesFlow) {
    const Slap whole = makeSlap({{2, 3, 4, 5}});
    for (const NoRidgeRow& row : kNoRidgeRows) {
        Slap slap = noRidgeSlap(row, whole.truth[2]);
        std::vector<QVFINIMG_ExpectedFinger> expected;
        for (int n : {2, 3, 4, 5}) {
            const FingertipBox& t = whole.truth[static_cast<size_t>(n - 2)];
            expected.push_back({static_cast<int>(t.cx), static_cast<int>(t.cy), QVFINIMG_HAND_RIGHT, n});
        }
        Call run;
        ASSERT_EQ(run(slap.image, QVFINIMG_RIGHT_FOUR, 0, expected), QVFINIMG_OK) << row.name;
        EXPECT_EQ(run.found, 3) << row.name;
        EXPECT_EQ(run.named(4), nullptr) << row.name;
        EXPECT_NE(run.named(5), nullptr) << row.name;
    }
}

// The search for dry fingers at weaker texture makes no finger of them either.
TEST(SlapSegmentation, NoFingerWhereNoRidgesFlow) {
    const Slap whole = makeSlap({{2, 3, 4, 5}});
    for (const NoRidgeRow& row : kNoRidgeRows) {
        Slap slap = noRidgeSlap(row, whole.truth[2]);
        Call run;
        ASSERT_EQ(run(slap.image, QVFINIMG_RIGHT_FOUR), QVFINIMG_OK) << row.name;
        EXPECT_EQ(run.found, 3) << row.name;
        EXPECT_EQ(run.verdict, 0u) << row.name;
        for (int n : {2, 3, 5}) EXPECT_NE(run.named(n), nullptr) << row.name << " finger " << n;
        for (int i = 0; i < run.found; ++i) {
            const QVFINIMG_SegmentRecord& r = run.records[i];
            const FingertipBox& ring = whole.truth[2];
            EXPECT_FALSE(r.centerX > ring.left && r.centerX < ring.right && r.centerY > ring.top &&
                         r.centerY < ring.bottom)
                << row.name << ": a record where the ring finger would lie";
        }
    }
}

GreyImage flat(double rotation, double dx, double noise, double contrast, int finger = 3) {
    qorv::fp::ImpressionParams p;
    p.rotationDeg = rotation;
    p.dx = dx;
    p.noise = noise;
    p.contrast = contrast;
    p.seed = 3;
    return qorv::fp::flatImpression(*qorv::fp::cachedMaster(11, finger, 500), p, {800, 750});
}

struct PrintCase {
    const char* name;
    double rotation, dx, noise, contrast;
    int inclinationLow, inclinationHigh;
    bool validPattern, completePattern;
};

class PrintMeasures : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintMeasures, SeparateGoodFromBadAtTheUsualLimits) {
    const PrintCase& c = GetParam();
    GreyImage img = flat(c.rotation, c.dx, c.noise, c.contrast);
    Call run;
    ASSERT_EQ(run(img, QVFINIMG_SINGLE), QVFINIMG_OK);
    ASSERT_EQ(run.found, 1);
    const QVFINIMG_SegmentRecord& r = run.records[0];
    EXPECT_GE(r.inclination, c.inclinationLow);
    EXPECT_LE(r.inclination, c.inclinationHigh);
    EXPECT_EQ(r.patternValidity >= 75, c.validPattern) << r.patternValidity;
    EXPECT_EQ(r.patternCompleteness >= 85, c.completePattern) << r.patternCompleteness;
}

INSTANTIATE_TEST_SUITE_P(
    Prints, PrintMeasures,
    testing::Values(PrintCase{"upright", 0, 0, 0.1, 1, -4, 4, true, true},
                    PrintCase{"leaningRight", 22, 0, 0.1, 1, 16, 28, true, true},
                    PrintCase{"leaningLeft", -15, 0, 0.1, 1, -21, -9, true, true},
                    PrintCase{"halfPastTheBorder", 0, 330, 0.1, 1, -10, 10, true, false},
                    PrintCase{"smudgedAndFaint", 0, 0, 0.6, 0.4, -90, 90, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintScore, FallsAsThePrintDegrades) {
    int previous = 101;
    for (double noise : {0.0, 0.5, 0.8, 1.0}) {
        GreyImage img = flat(0, 0, noise, 1.0 - 0.5 * noise);
        Call run;
        ASSERT_EQ(run(img, QVFINIMG_SINGLE), QVFINIMG_OK);
        ASSERT_EQ(run.found, 1);
        EXPECT_LT(run.records[0].score, previous) << "noise " << noise;
        previous = run.records[0].score;
    }
    EXPECT_LT(previous, 50);
}

TEST(SingleImages, ABlankPlatenHasNoPrint) {
    GreyImage img{800, 750, std::vector<uint8_t>(800 * 750, 250)};
    Call run;
    ASSERT_EQ(run(img, QVFINIMG_SINGLE), QVFINIMG_OK);
    EXPECT_EQ(run.found, 0);
}

TEST(SingleImages, APrintGivesOneRecordAroundIt) {
    GreyImage img = flat(0, -120, 0.1, 1);
    Call run;
    run.records[0].image = nullptr;
    ASSERT_EQ(run(img, QVFINIMG_SINGLE), QVFINIMG_OK);
    ASSERT_EQ(run.found, 1);
    const QVFINIMG_SegmentRecord& r = run.records[0];
    EXPECT_NEAR(r.centerX, 400 - 120, 25);
    EXPECT_NEAR(r.centerY, 375, 25);
    EXPECT_EQ(r.hand, 0);
    EXPECT_EQ(r.finger, 0);
}

TEST(SingleImages, PalmsAreScoredOnlyWhenAsked) {
    qorv::fp::ImpressionParams p;
    p.noise = 0.1;
    GreyImage palm = qorv::fp::palmImpression(qorv::fp::PalmKind::Lower, 5, true, p, {2000, 2000}, 500);
    Call run;
    ASSERT_EQ(run(palm, QVFINIMG_PALM_8), QVFINIMG_OK);
    ASSERT_EQ(run.found, 1);
    EXPECT_EQ(run.records[0].score, 0);
    EXPECT_GE(run.records[0].patternValidity, 75u);
    ASSERT_EQ(run(palm, QVFINIMG_PALM_8, QVFINIMG_OPT_PALM_QUALITY), QVFINIMG_OK);
    ASSERT_EQ(run.found, 1);
    EXPECT_GT(run.records[0].score, 40);
}

TEST(Cleaning, TheEnhanceOptionWhitensThePlatenAndKeepsTheSkin) {
    Slap slap = makeSlap({{2, 3}, {}, 500, -1, -1, 0, 800, 750});
    // Dirt far from the fingers: grey specks without ridge flow.
    uint32_t h = 12345;
    for (int y = 700; y < 740; ++y)
        for (int x = 20; x < 60; ++x) {
            h = h * 1103515245u + 12345u;
            slap.image.pixels[static_cast<size_t>(y) * 800 + x] = static_cast<uint8_t>(120 + (h >> 16) % 100);
        }
    const GreyImage before = slap.image;
    Call run;
    ASSERT_EQ(run(slap.image, QVFINIMG_RIGHT_TWO), QVFINIMG_OK);
    EXPECT_EQ(slap.image.pixels, before.pixels);  // untouched without the option
    ASSERT_EQ(run(slap.image, QVFINIMG_RIGHT_TWO, QVFINIMG_OPT_ENHANCE), QVFINIMG_OK);
    EXPECT_EQ(slap.image.at(40, 720), 255);
    const FingertipBox& t = slap.truth[0];
    EXPECT_EQ(slap.image.at(int(t.cx), int(t.cy)), before.at(int(t.cx), int(t.cy)));
    EXPECT_EQ(run.found, 2);
}

TEST(Cleaning, AFaintFingertipThatTheOperatorPlacedIsKept) {
    Slap slap = makeSlap({{2, 3, 4, 5}, {}, 500, -1, -1, 0, 1600, 1500, 1, 2});
    const GreyImage before = slap.image;
    std::vector<QVFINIMG_ExpectedFinger> expected;
    for (const FingertipBox& t : slap.truth)
        expected.push_back({static_cast<int>(t.cx), static_cast<int>(t.cy), QVFINIMG_HAND_RIGHT, t.finger});
    Call run;
    ASSERT_EQ(run(slap.image, QVFINIMG_RIGHT_FOUR, QVFINIMG_OPT_ENHANCE, expected), QVFINIMG_OK);
    ASSERT_EQ(run.found, 4);
    // The light ring finger's pad is still in the image the operator accepts.
    const FingertipBox& ring = slap.truth[2];
    int kept = 0, all = 0;
    for (int y = static_cast<int>(ring.cy) - 60; y < static_cast<int>(ring.cy) + 60; ++y)
        for (int x = static_cast<int>(ring.cx) - 40; x < static_cast<int>(ring.cx) + 40; ++x, ++all)
            kept += slap.image.at(x, y) == before.at(x, y);
    EXPECT_EQ(kept, all);
    EXPECT_GT(greyMiddle(run.segments[2], run.segmentWidth, run.segmentHeight), 0.2);
    // Without the operator's point the same print is platen and goes.
    slap.image = before;
    ASSERT_EQ(run(slap.image, QVFINIMG_RIGHT_FOUR, QVFINIMG_OPT_ENHANCE), QVFINIMG_OK);
    EXPECT_EQ(slap.image.at(static_cast<int>(ring.cx), static_cast<int>(ring.cy)), 255);
}

// Equal records and segment images, byte for byte.
void expectSame(const Call& a, const Call& b) {
    ASSERT_EQ(a.found, b.found);
    EXPECT_EQ(a.verdict, b.verdict);
    for (int i = 0; i < a.found; ++i) {
        QVFINIMG_SegmentRecord x = a.records[i], y = b.records[i];
        x.image = y.image = nullptr;
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << i;
        EXPECT_EQ(a.segments[i], b.segments[i]) << i;
    }
}

TEST(Determinism, ConcurrentCallsGiveWhatSingleCallsGive) {
    std::vector<Slap> slaps{makeSlap({{2, 3, 4, 5}, {0, 0, 7}}), makeSlap({{10, 9, 8, 7}, {20, 0, -9}}),
                            makeSlap({{6, 1}}), makeSlap({{2, 3, 4, 5}, {0, 0, 3}, 1000})};
    const int codes[] = {QVFINIMG_RIGHT_FOUR, QVFINIMG_LEFT_FOUR, QVFINIMG_TWO_THUMBS, QVFINIMG_RIGHT_FOUR};
    const uint32_t options[] = {0, 0, 0, QVFINIMG_OPT_1000DPI};
    std::vector<unsigned char> rotation(static_cast<size_t>(QVFINIMG_RotationBufferSize(3200, 3000)));
    ASSERT_EQ(QVFINIMG_SetRotationBuffer(rotation.data(), static_cast<int>(rotation.size())), QVFINIMG_OK);
    std::vector<Call> alone(4), together(4);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(alone[i](slaps[i].image, codes[i], options[i]), QVFINIMG_OK);
    std::vector<std::thread> threads;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { together[i](slaps[i].image, codes[i], options[i]); });
        for (auto& t : threads) t.join();
        threads.clear();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(together[i].status, QVFINIMG_OK);
            expectSame(alone[i], together[i]);
        }
    }
    QVFINIMG_SetRotationBuffer(nullptr, 0);
}

}  // namespace
}  // namespace qvfinimg::test
