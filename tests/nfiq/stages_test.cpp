// The measure's stages on inputs whose answer is known exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "BlockMap.h"
#include "Foreground.h"
#include "Frequency.h"
#include "Orientation.h"
#include "Params.h"
#include "Quality.h"
#include "RidgeProfile.h"
#include "Stripes.h"

namespace qvnfiq {
namespace {

constexpr double pi = std::numbers::pi;

// Greys run from 38 to 218 around a mean of 128. The phase shifts the wave so that it doesn't
// start exactly on its mean.
std::vector<double> sineProfile(int length, double period, double phase = 0.3) {
    std::vector<double> p(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) p[i] = 128 + 90 * std::sin(2 * pi * i / period + phase);
    return p;
}

// Angles of ridge normals are defined modulo pi.
double angleDistance(double a, double b) {
    // The remainder lies below pi, and the smaller of it and its complement is the short way
    // round: for 0.05 and pi - 0.05 the difference is pi - 0.1, so the distance is 0.1.
    double d = std::fmod(std::abs(a - b), pi);
    return std::min(d, pi - d);
}

TEST(ProfilePeriod, MeasuresThePeriodOfASine) {
    // 9.5 together with the 0.35 tolerance demands better than whole pixels: an answer of 9 or 10
    // would be 0.5 off and fail.
    for (double period : {5.0, 8.0, 9.5, 12.0, 16.0}) {
        const auto p = sineProfile(params::profileLength, period);
        EXPECT_NEAR(profilePeriod(p.data(), params::profileLength), period, 0.35) << period;
    }
}

TEST(ProfilePeriod, RejectsFlatAndOutOfRangeProfiles) {
    // Exactly 0.0 is the answer for "no period", hence the exact comparisons here instead of a
    // tolerance.
    const std::vector<double> flat(params::profileLength, 100.0);
    EXPECT_EQ(profilePeriod(flat.data(), params::profileLength), 0.0);
    // One ridge across the window gives too few crossings.
    const auto wide = sineProfile(params::profileLength, 40.0);
    EXPECT_EQ(profilePeriod(wide.data(), params::profileLength), 0.0);
    // A two-pixel alternation is finer than any ridge.
    std::vector<double> fine(params::profileLength);
    for (int i = 0; i < params::profileLength; ++i) fine[i] = (i % 2) ? 200 : 50;
    EXPECT_EQ(profilePeriod(fine.data(), params::profileLength), 0.0);
}

TEST(ProfileDarkShare, IsTheRidgesPartOfTheCycle) {
    std::vector<double> p(20, 200.0);
    for (int i = 0; i < 10; ++i) p[i] = 50;  // 10 dark, 10 light
    EXPECT_DOUBLE_EQ(profileDarkShare(p.data(), 20), 0.5);
    for (int i = 10; i < 15; ++i) p[i] = 50;  // ridges run together
    EXPECT_DOUBLE_EQ(profileDarkShare(p.data(), 20), 0.75);
    p[0] = 124;  // just below the middle of 50..200 still counts as ridge
    // 126 lies just above the middle, 125, so this pixel turns light. Of the 15 dark pixels 14
    // remain, and 14 / 20 = 0.7. The other pixels still span 50 to 200, so the middle hasn't
    // moved.
    p[1] = 126;
    EXPECT_DOUBLE_EQ(profileDarkShare(p.data(), 20), 0.7);
    // Without a darkest and a lightest grey there is no middle to split at; the share must be 0
    // even for a fairly dark even profile.
    const std::vector<double> flat(20, 90.0);
    EXPECT_DOUBLE_EQ(profileDarkShare(flat.data(), 20), 0.0);
}

TEST(Orientation, FindsTheDirectionAcrossStraightRidges) {
    const int w = 128, h = 128;
    for (double angle : {0.0, pi / 6, pi / 4, pi / 2, 2 * pi / 3}) {
        const auto px = test::stripes(w, h, 9.0, angle);
        const OrientationField f = orientationField({px.data(), w, h}, w / 16, h / 16);
        // Only the inner 6 x 6 blocks of the 8 x 8 grid are checked; nothing is expected of the
        // outer ring.
        for (int r = 1; r < 7; ++r)
            for (int c = 1; c < 7; ++c) {
                // The field may report the normal or its opposite, so the angles are compared
                // modulo pi. 0.05 radians is just under 3 degrees.
                EXPECT_LT(angleDistance(f.normalAngle.at(c, r), angle), 0.05) << angle;
                EXPECT_GT(f.certainty.at(c, r), 0.95f) << angle;
            }
    }
}

TEST(Orientation, NoiseHasNoCertainDirection) {
    const auto px = test::uniformNoise(128, 128, 5);
    const OrientationField f = orientationField({px.data(), 128, 128}, 8, 8);
    for (int r = 1; r < 7; ++r)
        for (int c = 1; c < 7; ++c) EXPECT_LT(f.certainty.at(c, r), 0.3f);
}

TEST(Foreground, KeepsThePrintAndDropsPaperAndItsBorder) {
    // Stripes in a 96 x 96 square of a white 160 x 160 image: blocks 1..6 hold
    // ridges; the ring of blocks at the square's edge has too few neighbours.
    const int w = 160, h = 160;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h, 255);
    const auto ridges = test::stripes(w, h, 9.0, 0.4);
    // Pixels 16 to 111 fill blocks 1 to 6 exactly, so no block mixes ridges with paper. Moving the
    // square off the 16-pixel grid would blur the expected mask.
    for (int y = 16; y < 112; ++y)
        for (int x = 16; x < 112; ++x) px[y * w + x] = ridges[y * w + x];
    const BlockMap fg = foregroundMask({px.data(), w, h}, w / 16, h / 16);
    for (int r = 0; r < fg.rows; ++r)
        for (int c = 0; c < fg.cols; ++c) {
            // Ridges fill blocks 1 to 6, but the outermost of them are dropped, which leaves 2 to
            // 5 in both directions.
            const bool inner = c >= 2 && c <= 5 && r >= 2 && r <= 5;
            EXPECT_EQ(fg.at(c, r), inner ? 1.f : 0.f) << c << "," << r;
        }
}

TEST(Foreground, CountsDarkEvenAreasAsPrint) {
    const int w = 96, h = 96;
    // Both images are equally even and differ only in brightness, so a mask based on contrast
    // alone would treat them alike and fail one of the checks. Block (2, 2) has neighbours on
    // every side.
    const std::vector<uint8_t> dark(static_cast<size_t>(w) * h, 40);
    const BlockMap fg = foregroundMask({dark.data(), w, h}, 6, 6);
    EXPECT_EQ(fg.at(2, 2), 1.f);
    const std::vector<uint8_t> paper(static_cast<size_t>(w) * h, 250);
    EXPECT_EQ(foregroundMask({paper.data(), w, h}, 6, 6).at(2, 2), 0.f);
}

TEST(PeriodConsistency, FlagsABlockThatDiffersFromItsNeighbours) {
    BlockMap period(3, 3, 9.f), fg(3, 3, 1.f);
    period.at(1, 1) = 14.f;  // 55 % off the neighbourhood's 9
    period.at(2, 2) = 10.f;  // 11 % off: within tolerance
    period.at(0, 2) = 0.f;   // no period at all
    const BlockMap ok = periodConsistency(period, fg);
    EXPECT_EQ(ok.at(1, 1), 0.f);
    EXPECT_EQ(ok.at(2, 2), 1.f);
    EXPECT_EQ(ok.at(0, 2), 0.f);
    // This corner touches the deviating centre block and must still pass: one outlier may not
    // discredit its neighbours.
    EXPECT_EQ(ok.at(0, 0), 1.f);
}

struct ClassCase {
    double score;
    int nfiq;
};

TEST(NfiqClass, MapsScoreLimitsToClasses) {
    // Limits are inclusive from below and fall from class to class. A score equal to the first
    // limit is class 1, the next smaller double class 2; below the fourth limit everything is
    // class 5.
    const ClassCase cases[] = {
        {10.0, 1},
        {params::classLimits[0], 1},
        {std::nextafter(params::classLimits[0], 0.0), 2},
        {params::classLimits[1], 2},
        {params::classLimits[2], 3},
        {params::classLimits[3], 4},
        {std::nextafter(params::classLimits[3], 0.0), 5},
        {0.0, 5},
    };
    for (const ClassCase& c : cases) EXPECT_EQ(nfiqClass(c.score), c.nfiq) << c.score;
}

class Recorder final : public DebugSink {
public:
    void stage(std::string_view name, const BlockMap& map) override {
        // Stores a copy, so the maps can be examined after rateImage has returned. If a name came
        // twice, emplace would keep the first map.
        maps.emplace(std::string(name), map);
    }
    std::map<std::string, BlockMap> maps;
};

// A print-sized area of ideal ridges: every block clear, the whole area usable.
TEST(RateImage, IdealRidgesRateBestAndReportEveryStage) {
    const int w = 400, h = 400;
    const auto px = test::stripes(w, h, 9.0, 0.7);
    Recorder sink;
    const QualityResult q = rateImage({px.data(), w, h}, &sink);
    EXPECT_EQ(q.nfiq, 1);
    EXPECT_GE(q.score, params::classLimits[0]);
    EXPECT_GT(q.features.highShare, 0.95);
    // Measured against the foreground blocks, not the whole grid, because the mask may drop blocks
    // at the border.
    EXPECT_GT(q.features.usableArea, 0.8 * q.foregroundBlocks);
    // The same ridges on a quarter of the area predict a weaker match.
    const auto small = test::stripes(200, 200, 9.0, 0.7);
    // 200 pixels give 12 x 12 whole blocks against 25 x 25 above. The sink is left out here, as it
    // is optional.
    const QualityResult s = rateImage({small.data(), 200, 200});
    EXPECT_LT(s.score, q.score);
    EXPECT_GT(s.nfiq, q.nfiq);
    for (const char* name : {"foreground", "orientation", "certainty", "clarity", "contrast",
                             "period", "darkShare", "consistency", "blockQuality"}) {
        // Must stop the test when a stage is absent, since at() on the next line would throw for
        // an unknown name.
        ASSERT_TRUE(sink.maps.count(name)) << name;
        EXPECT_EQ(sink.maps.at(name).cols, w / params::blockSize) << name;
    }
    // The period map is in pixels, so a block well inside the image must show the 9 pixels the
    // stripes were drawn with.
    EXPECT_NEAR(sink.maps.at("period").at(10, 10), 9.0, 0.35);
}

}  // namespace
}  // namespace qvnfiq
