// Slaps: hand geometry of the layout and the finger blobs in the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/fingerprints/Fingerprints.h"
#include "tests/fingerprints/Measure.h"

namespace qorv::fp {
namespace {

// Because 25.4 is a double, the division keeps its fraction: about 19.69 pixels to the millimetre.
// It fits only layouts computed at 500, so the one at 1000 further down is not measured with it.
constexpr double kPxPerMm = 500 / 25.4;

struct LayoutCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and made of letters,
    // digits or underscores, as googletest demands.
    const char* name;
    std::vector<int> fingers;  // left to right in the image
    int width, height;
};

class SlapGeometry : public testing::TestWithParam<LayoutCase> {};

TEST_P(SlapGeometry, FingersSitSideBySideInsideTheImage) {
    const LayoutCase& c = GetParam();
    const auto places = slapLayout(c.fingers, {}, c.width, c.height, 500, 50);
    // Fatal on mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(places.size(), c.fingers.size());
    for (size_t i = 0; i < places.size(); ++i) {
        const FingerPlacement& p = places[i];
        EXPECT_EQ(p.finger, c.fingers[i]);
        // The edges are taken from the half sizes alone; the finger's lean is not part of these
        // bounds.
        EXPECT_GT(p.cx - p.halfWidth, 0);
        EXPECT_LT(p.cx + p.halfWidth, c.width);
        EXPECT_GT(p.cy - p.halfLength, 0);
        EXPECT_LT(p.cy + p.halfLength, c.height);
        EXPECT_GT(p.halfLength, p.halfWidth);
        if (i > 0) {
            EXPECT_GT(p.cx - p.halfWidth, places[i - 1].cx + places[i - 1].halfWidth);  // no overlap
        }
    }
}

TEST_P(SlapGeometry, FingerBlobsSitWhereTheLayoutPutsThem) {
    const LayoutCase& c = GetParam();
    std::vector<SlapFinger> slots;
    // slapImpression is given no person number, so the layout below is asked for with the masters'
    // number, 50. Spread differs between persons, and another number would look for the blobs in
    // the wrong places.
    for (int f : c.fingers) slots.push_back({f, cachedMaster(50, f, 500), {}});
    const GreyImage img = slapImpression(slots, {}, {c.width, c.height});
    ASSERT_EQ(img.width, c.width);
    ASSERT_EQ(img.height, c.height);
    for (const FingerPlacement& p : slapLayout(c.fingers, {}, c.width, c.height, 500, 50)) {
        // Above the crease: the middle joint below the tip is not part of it.
        const test::Point blob = test::darkCentroid(img, static_cast<int>(p.cx - p.halfWidth * 1.2),
                                                    static_cast<int>(p.cy - p.halfLength * 1.3),
                                                    static_cast<int>(p.cx + p.halfWidth * 1.2),
                                                    static_cast<int>(p.cy + p.halfLength * 1.0));
        // 3.14 * halfWidth * halfLength is the area of the fingertip's ellipse, and 30 % of it
        // must be dark. With half sizes of 100 and 150 that is 14130 of 47100 pixels.
        EXPECT_GT(blob.n, 3.14 * p.halfWidth * p.halfLength * 0.3) << p.finger;
        EXPECT_NEAR(blob.x, p.cx, p.halfWidth * 0.2) << p.finger;
        EXPECT_NEAR(blob.y, p.cy, p.halfLength * 0.2) << p.finger;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Objects, SlapGeometry,
    testing::Values(LayoutCase{"rightFour", {2, 3, 4, 5}, 1600, 1500}, LayoutCase{"leftFour", {10, 9, 8, 7}, 1600, 1500},
                    LayoutCase{"twoThumbs", {6, 1}, 1600, 1000}, LayoutCase{"rightTwo", {2, 3}, 800, 750},
                    LayoutCase{"leftTwo", {8, 7}, 800, 750}, LayoutCase{"twoIndexes", {7, 2}, 800, 750},
                    LayoutCase{"swappedRightFour", {10, 9, 8, 7}, 1600, 1500}),
    [](const auto& info) { return std::string(info.param.name); });

// The finger must be among the places, because the search result is dereferenced directly. The
// returned reference points into the vector and lives no longer than it.
const FingerPlacement& placeOf(const std::vector<FingerPlacement>& places, int finger) {
    return *std::find_if(places.begin(), places.end(), [&](const FingerPlacement& p) { return p.finger == finger; });
}

TEST(SlapLayout, MiddleFingerReachesHighestAndLittleFingerSitsLowest) {
    for (const std::vector<int>& hand : {std::vector<int>{2, 3, 4, 5}, std::vector<int>{10, 9, 8, 7}}) {
        const auto places = slapLayout(hand, {}, 1600, 1500, 500);
        // Image y grows downwards, so a smaller top means a finger that reaches higher.
        auto top = [&](int f) { return placeOf(places, f).cy - placeOf(places, f).halfLength; };
        // Numbers run from index to little finger on both hands, 2 to 5 and 7 to 10, though the
        // left hand is listed in reverse. Looking places up by number rather than by position lets
        // the same checks serve both.
        const int index = hand[0] == 2 ? 2 : 7, middle = index + 1, ring = index + 2, little = index + 3;
        EXPECT_LT(top(middle), top(index));
        EXPECT_LT(top(middle), top(ring));
        // 5 mm is about 98 pixels here.
        EXPECT_GT(top(little), top(ring) + 5 * kPxPerMm);
        EXPECT_GT(top(little), top(index) + 5 * kPxPerMm);
    }
}

// The fingers of one hand point towards the palm, so the outer ones lean
// outwards; two hands' thumbs lean towards each other. Hands differ in how
// widely their fingers are spread.
TEST(SlapLayout, OneHandFansOutAndTwoHandsTiltInwards) {
    std::vector<double> gaps;
    for (uint64_t person = 1; person <= 20; ++person) {
        SCOPED_TRACE(person);
        const auto right = slapLayout(std::vector<int>{2, 3, 4, 5}, {}, 1600, 1500, 500, person);
        // A negative angle leans the tip to the left and a positive one to the right, so the index
        // finger of a right hand leans away from the little finger.
        EXPECT_LT(right.front().angleDeg, 0);
        EXPECT_GT(right.back().angleDeg, 0);
        EXPECT_GT(right.back().angleDeg - right.front().angleDeg, 4);
        EXPECT_LT(right.back().angleDeg - right.front().angleDeg, 25);
        // The empty strip between the right edge of the index finger and the left edge of the
        // middle finger, collected per person for the comparison after the loop.
        gaps.push_back((right[1].cx - right[1].halfWidth) - (right[0].cx + right[0].halfWidth));
        const auto thumbs = slapLayout(std::vector<int>{6, 1}, {}, 1600, 1000, 500, person);
        EXPECT_GT(thumbs[0].angleDeg, 0);
        EXPECT_LT(thumbs[1].angleDeg, 0);
        EXPECT_NEAR(thumbs[0].cy, thumbs[1].cy, 8 * kPxPerMm);
        EXPECT_GT(thumbs[0].halfWidth, right[0].halfWidth);  // thumbs are the widest fingers
        const auto crossed = slapLayout(std::vector<int>{1, 6}, {}, 1600, 1000, 500, person);
        EXPECT_LT(crossed[0].angleDeg, 0);  // the right thumb on the left leans away
        EXPECT_GT(crossed[1].angleDeg, 0);
    }
    const auto [narrow, wide] = std::minmax_element(gaps.begin(), gaps.end());
    // Among the twenty persons the widest gap must exceed the narrowest by 1 mm, about 20 pixels;
    // a layout that ignored the person would give 0.
    EXPECT_GT(*wide - *narrow, 1.0 * kPxPerMm);
}

// Below each fingertip a slap shows the crease and then the middle phalanx:
// print there, a lighter band between, and the lower half of the platen used.
TEST(Slap, ShowsTheMiddleJointsBelowTheTips) {
    const std::vector<int> hand{2, 3, 4, 5};
    std::vector<SlapFinger> slots;
    for (int f : hand) slots.push_back({f, cachedMaster(55, f, 500), {}});
    const GreyImage img = slapImpression(slots, {}, {1600, 1500});
    // Share of dark pixels in a square around a point, from 0 to 1. A radius of 40 covers 81 x 81
    // = 6561 pixels.
    auto darkAround = [&](double cx, double cy, double r) {
        long n = 0, dark = 0;
        for (int y = static_cast<int>(cy - r); y <= cy + r; ++y)
            for (int x = static_cast<int>(cx - r); x <= cx + r; ++x) {
                ++n;
                dark += img.at(x, y) < test::kDark;
            }
        return static_cast<double>(dark) / n;
    };
    for (const FingerPlacement& tip : slapLayout(hand, {}, 1600, 1500, 500, 55)) {
        SCOPED_TRACE(tip.finger);
        const FingerPlacement joint = phalanxPlacement(tip);
        EXPECT_GT(joint.cy, tip.cy + tip.halfLength);
        const double a = tip.angleDeg * std::numbers::pi / 180;
        // Walks 1.09 half-lengths from the tip's centre along the finger's own axis towards the
        // palm, just past the end of the tip. With a half-length of 200 and a lean of 10 degrees,
        // the 218 pixels become about 38 to the left and 215 down.
        const double creaseX = tip.cx - (tip.halfLength * 1.09) * std::sin(a);
        const double creaseY = tip.cy + (tip.halfLength * 1.09) * std::cos(a);
        // The joint is sampled above its centre, by 0.4 of its half-length, on the side facing the
        // crease.
        const double tipDark = darkAround(tip.cx, tip.cy, 40), jointDark = darkAround(joint.cx, joint.cy - joint.halfLength * 0.4, 40);
        // A small radius, 25 x 25 pixels, keeps the print on either side from swamping the narrow
        // band.
        const double creaseDark = darkAround(creaseX, creaseY, 12);
        EXPECT_GT(jointDark, 0.15);
        EXPECT_LT(creaseDark, 0.5 * jointDark);
        EXPECT_LT(creaseDark, 0.5 * tipDark);
    }
    long lower = 0;
    for (int y = 750; y < 1500; ++y)
        for (int x = 0; x < 1600; ++x) lower += img.at(x, y) < test::kDark;
    // 40000 is about 3.3 % of the 1.2 million pixels in the lower half.
    EXPECT_GT(lower, 40000);
}

TEST(SlapLayout, HandPoseMovesAndTurnsTheWholeHand) {
    const std::vector<int> hand{2, 3, 4, 5};
    const auto base = slapLayout(hand, {}, 1600, 1500, 500);
    // The pose is a shift in x, a shift in y and a turn in degrees.
    const auto moved = slapLayout(hand, {30, -20, 0}, 1600, 1500, 500);
    const auto turned = slapLayout(hand, {0, 0, 180}, 1600, 1500, 500);
    for (size_t i = 0; i < base.size(); ++i) {
        EXPECT_NEAR(moved[i].cx - base[i].cx, 30, 1e-9);
        EXPECT_NEAR(moved[i].cy - base[i].cy, -20, 1e-9);
        // Half a turn about the centre mirrors the positions through it.
        EXPECT_NEAR(turned[i].cx, 1600 - base[i].cx, 1e-6);
        EXPECT_NEAR(turned[i].cy, 1500 - base[i].cy, 1e-6);
        // Angles are not wrapped: a lean of 12 becomes 192, not -168.
        EXPECT_NEAR(turned[i].angleDeg, base[i].angleDeg + 180, 1e-9);
    }
    // Twice the pixels at twice the resolution is the same physical area, so a finger keeps its
    // size in millimetres and doubles in pixels.
    const auto high = slapLayout(hand, {}, 3200, 3000, 1000);
    EXPECT_NEAR(high[0].halfWidth, 2 * base[0].halfWidth, 1e-9);
}

TEST(Slap, MissingFingerLeavesItsPlaceEmptyAndTheOthersInPlace) {
    const std::vector<int> hand{2, 3, 4, 5};
    std::vector<SlapFinger> slots;
    for (int f : hand) slots.push_back({f, cachedMaster(51, f, 500), {}});
    const GreyImage full = slapImpression(slots, {}, {1600, 1500});
    // The slot keeps its finger number and loses only its master, so the layout still reserves the
    // place.
    slots[2].master.reset();  // ring finger missing
    const GreyImage gap = slapImpression(slots, {}, {1600, 1500});
    for (const FingerPlacement& p : slapLayout(hand, {}, 1600, 1500, 500, 51)) {
        const int x0 = static_cast<int>(p.cx - p.halfWidth), x1 = static_cast<int>(p.cx + p.halfWidth);
        const int y0 = static_cast<int>(p.cy - p.halfLength), y1 = static_cast<int>(p.cy + p.halfLength);
        const test::Point a = test::darkCentroid(full, x0, y0, x1, y1), b = test::darkCentroid(gap, x0, y0, x1, y1);
        if (p.finger == 4) {
            // Not a single dark pixel may remain, which also shows that no neighbour's print
            // reaches into this box.
            EXPECT_EQ(b.n, 0);
        } else {
            // Exact equality, not a tolerance: removing one finger must leave the others' pixels
            // as they were.
            EXPECT_EQ(a.n, b.n) << p.finger;
            EXPECT_DOUBLE_EQ(a.x, b.x) << p.finger;
        }
    }
    for (auto& s : slots) s.master.reset();
    // Slots without any master give a blank image, whereas an empty list of slots is refused.
    EXPECT_EQ(test::darkShare(slapImpression(slots, {}, {1600, 1500})), 0.0);
}

TEST(Slap, SlapFingerMatchesTheRolledPrintOfTheSameFinger) {
    const std::vector<int> hand{2, 3, 4, 5};
    std::vector<SlapFinger> slots;
    for (int f : hand) slots.push_back({f, cachedMaster(52, f, 500), {}});
    const GreyImage slap = slapImpression(slots, {}, {1600, 1500});
    const auto places = slapLayout(hand, {}, 1600, 1500, 500, 52);
    const FingerPlacement& middle = places[1];
    // Upright the middle finger so a translation search suffices.
    ImpressionParams upright;
    // The rolled prints are turned by the angle the finger has in the slap, leaving only a shift
    // between the two images.
    upright.rotationDeg = middle.angleDeg;
    const GreyImage same = rolledImpression(*cachedMaster(52, 3, 500), upright, {800, 750});
    // The ring finger of the same person serves as the counter-example: without it, a measure that
    // scores any two prints highly would pass.
    const GreyImage other = rolledImpression(*cachedMaster(52, 4, 500), upright, {800, 750});
    const int cx = static_cast<int>(middle.cx), cy = static_cast<int>(middle.cy);
    EXPECT_GT(test::alignedCorrelation(slap, cx, cy, same, 400, 375, 110, 24), 0.5);
    EXPECT_LT(test::alignedCorrelation(slap, cx, cy, other, 400, 375, 110, 24), 0.35);
}

// Ridge swing left after removing each pixel's 5 x 5 neighbourhood mean, over
// a window: how visible the ridges are.
double ridgeSwing(const GreyImage& g, int cx, int cy, int r) {
    double sum = 0;
    long n = 0;
    for (int y = cy - r; y < cy + r; ++y)
        for (int x = cx - r; x < cx + r; ++x) {
            int local = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) local += g.at(x + dx, y + dy);
            const double d = g.at(x, y) - local / 25.0;
            sum += d * d, ++n;
        }
    return std::sqrt(sum / n);
}

// A preview is the slap at preview size: the same fingers in the same places,
// and still showing their ridges rather than grey blots.
TEST(Slap, PreviewIsTheSlapAtPreviewSize) {
    std::vector<SlapFinger> slots;
    for (int f : {2, 3, 4, 5}) slots.push_back({f, cachedMaster(53, f, 500), {}});
    // The last two sizes ask for the preview, a quarter of the slap in each direction.
    const GreyImage small = slapImpression(slots, {}, {1600, 1500, 400, 375});
    const GreyImage reference = downscale(slapImpression(slots, {}, {1600, 1500}), 400, 375);
    ASSERT_EQ(small.pixels.size(), reference.pixels.size());
    // Blocks of 8 x 8 preview pixels carry the same amount of print.
    double diff = 0;
    int blocks = 0;
    // Only whole blocks count: 50 across and 46 down, leaving the last 7 rows out.
    for (int by = 0; by + 8 <= 375; by += 8)
        for (int bx = 0; bx + 8 <= 400; bx += 8, ++blocks) {
            double a = 0, b = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) a += small.at(x, y), b += reference.at(x, y);
            // Summing before subtracting lets ridges that fall a pixel apart cancel within a
            // block; dividing by 64 gives the difference in mean grey level.
            diff += std::abs(a - b) / 64;
        }
    EXPECT_LT(diff / blocks, 8.0);
    for (const FingerPlacement& p : slapLayout(std::vector<int>{2, 3, 4, 5}, {}, 1600, 1500, 500, 53)) {
        // Layout places are in slap pixels, and 1600 / 400 = 4 brings them to preview pixels.
        const int cx = static_cast<int>(p.cx / 4), cy = static_cast<int>(p.cy / 4);
        EXPECT_GT(ridgeSwing(small, cx, cy, 12), 25.0) << p.finger;
    }
}

TEST(Slap, RefusesInconsistentFingers) {
    const auto index = cachedMaster(54, 2, 500);
    // The slot says finger 3 while its master was made for finger 2.
    const std::vector<SlapFinger> wrongSlot{{3, index, {}}};
    EXPECT_THROW(slapImpression(wrongSlot, {}, {1600, 1500}), std::invalid_argument);
    // Each finger matches its master here, but the masters have different resolutions, 500 and
    // 1000.
    const std::vector<SlapFinger> mixed{{2, index, {}}, {3, cachedMaster(54, 3, 1000), {}}};
    EXPECT_THROW(slapImpression(mixed, {}, {1600, 1500}), std::invalid_argument);
    EXPECT_THROW(slapImpression(std::vector<SlapFinger>{}, {}, {1600, 1500}), std::invalid_argument);
    EXPECT_THROW(slapLayout(std::vector<int>{}, {}, 1600, 1500, 500), std::invalid_argument);
    // One valid number does not rescue the list: 11 lies beyond the ten fingers.
    EXPECT_THROW(slapLayout(std::vector<int>{2, 11}, {}, 1600, 1500, 500), std::invalid_argument);
    EXPECT_THROW(slapLayout(std::vector<int>{2}, {}, 0, 1500, 500), std::invalid_argument);
    EXPECT_THROW(slapLayout(std::vector<int>{2}, {std::nan(""), 0, 0}, 1600, 1500, 500), std::invalid_argument);
    std::vector<SlapFinger> nanFinger{{2, index, {}}};
    // Finger and master agree, so the infinite shift is the only ground for refusal.
    nanFinger[0].params.dy = INFINITY;
    EXPECT_THROW(slapImpression(nanFinger, {}, {1600, 1500}), std::invalid_argument);
}

}  // namespace
}  // namespace qorv::fp
