// Flat and rolled impressions: determinism, sizes and previews, that one finger's
// impressions match and different fingers' do not, and the degradations.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/fingerprints/Fingerprints.h"
#include "tests/fingerprints/Measure.h"

namespace qorv::fp {
namespace {

using test::alignedCorrelation;
using test::darkBox;
using test::darkCentroid;
using test::darkShare;

const Canvas kFlat{400, 500};
const Canvas kRoll{800, 750};

// Default conditions with a chosen seed, so two impressions can differ in their random part alone.
ImpressionParams withSeed(uint64_t seed) {
    ImpressionParams p;
    p.seed = seed;
    return p;
}

// Noise, distortion, rotation and pressure are all set, so state carried over between calls in any
// of them would show up as differing bytes.
TEST(Impression, SameParametersGiveTheSameBytes) {
    const auto m = cachedMaster(1, 2, 500);
    ImpressionParams p = withSeed(5);
    p.noise = 0.4, p.distortion = 0.5, p.rotationDeg = 7, p.pressure = 0.7;
    EXPECT_EQ(flatImpression(*m, p, kFlat).pixels, flatImpression(*m, p, kFlat).pixels);
    EXPECT_EQ(rolledImpression(*m, p, kRoll, 0.6).pixels, rolledImpression(*m, p, kRoll, 0.6).pixels);
    ImpressionParams q = p;
    q.seed = 6;  // another impression: other noise and distortion
    EXPECT_NE(flatImpression(*m, p, kFlat).pixels, flatImpression(*m, q, kFlat).pixels);
}

TEST(Impression, OutputHasTheCanvasOrPreviewSize) {
    const auto m = cachedMaster(1, 2, 500);
    struct Row {
        Canvas canvas;
        int w, h;
    };
    // Without a preview size the output takes the canvas size. The 201 x 187 row does not divide
    // 800 x 750 evenly, and 1 x 1 is the smallest canvas.
    for (const Row& r : {Row{{400, 500}, 400, 500}, Row{{400, 500, 100, 125}, 100, 125}, Row{{800, 750, 201, 187}, 201, 187},
                         Row{{1, 1}, 1, 1}}) {
        const GreyImage flat = flatImpression(*m, {}, r.canvas);
        EXPECT_EQ(flat.width, r.w);
        EXPECT_EQ(flat.height, r.h);
        EXPECT_EQ(flat.pixels.size(), static_cast<size_t>(r.w) * r.h);
        EXPECT_EQ(rolledImpression(*m, {}, r.canvas).pixels.size(), static_cast<size_t>(r.w) * r.h);
    }
}

TEST(Impression, RefusesBadCanvasesAndEmptyMasters) {
    const auto m = cachedMaster(1, 2, 500);
    // In order: zero width, negative height, negative preview width, a preview wider than its
    // canvas (401 against 400), and a canvas side that is too large.
    for (const Canvas& c : {Canvas{0, 500}, Canvas{400, -1}, Canvas{400, 500, -1, 10}, Canvas{400, 500, 401, 500},
                            Canvas{100000, 10}}) {
        EXPECT_THROW(flatImpression(*m, {}, c), std::invalid_argument);
        EXPECT_THROW(rolledImpression(*m, {}, c), std::invalid_argument);
    }
    EXPECT_THROW(flatImpression(MasterPrint{}, {}, kFlat), std::invalid_argument);
}

TEST(Impression, RefusesNonFiniteParameters) {
    const auto m = cachedMaster(1, 2, 500);
    const double bad[] = {std::nan(""), INFINITY, -INFINITY};
    for (double v : bad) {
        // Pointers to members let one body try each field in turn; p is made afresh each time, so
        // exactly one parameter is bad when the call must throw.
        for (double ImpressionParams::*field : {&ImpressionParams::dx, &ImpressionParams::rotationDeg,
                                                &ImpressionParams::pressure, &ImpressionParams::noise,
                                                &ImpressionParams::contact}) {
            ImpressionParams p;
            p.*field = v;
            EXPECT_THROW(flatImpression(*m, p, kFlat), std::invalid_argument);
            EXPECT_THROW(rolledImpression(*m, p, kRoll), std::invalid_argument);
            EXPECT_THROW(palmImpression(PalmKind::Upper, 1, true, p, {100, 100}, 500), std::invalid_argument);
        }
        // The roll's progress fraction is checked as well, although finite values outside 0 to 1
        // are accepted and clamped.
        EXPECT_THROW(rolledImpression(*m, {}, kRoll, v), std::invalid_argument);
    }
}

// A finger pushed far off the platen leaves the image blank instead of
// overflowing pixel coordinates.
TEST(Impression, FingerFarOffTheImageDrawsNothing) {
    const auto m = cachedMaster(1, 2, 500);
    // 2000 pixels already clears both canvases, while 1e12 does not fit a 32-bit int and would
    // overflow if converted to a pixel coordinate unchecked.
    for (double d : {-1e12, -2000.0, 2000.0, 1e12}) {
        ImpressionParams p;
        p.dx = d;
        EXPECT_EQ(darkShare(flatImpression(*m, p, kFlat)), 0.0) << d;
        // dx goes back to 0 so that the vertical push alone has to empty the image.
        p.dx = 0, p.dy = d;
        EXPECT_EQ(darkShare(rolledImpression(*m, p, kRoll)), 0.0) << d;
    }
}

// A preview is the same scene rendered small: it looks like the full image
// box-filtered down.
TEST(Impression, PreviewMatchesTheDownscaledFullImage) {
    const auto m = cachedMaster(2, 3, 500);
    const ImpressionParams p = withSeed(3);
    const GreyImage full = rolledImpression(*m, p, kRoll);
    const GreyImage small = rolledImpression(*m, p, {800, 750, 200, 187});
    const GreyImage reference = downscale(full, 200, 187);
    double diff = 0;
    // Mean absolute difference per pixel in grey levels. The bytes are promoted to int before
    // subtracting, so a darker preview pixel does not wrap around.
    for (size_t i = 0; i < small.pixels.size(); ++i) diff += std::abs(small.pixels[i] - reference.pixels[i]);
    EXPECT_LT(diff / small.pixels.size(), 12.0);
    const test::Box a = darkBox(small), b = darkBox(reference);
    // Six preview pixels are about 24 in the full image, as 800 / 200 = 4.
    EXPECT_NEAR(a.width(), b.width(), 6);
    EXPECT_NEAR(a.height(), b.height(), 6);
}

TEST(Impression, ContactScalesWithResolution) {
    const GreyImage low = flatImpression(*cachedMaster(4, 2, 500), {}, {400, 500});
    const GreyImage high = flatImpression(*cachedMaster(4, 2, 1000), {}, {800, 1000});
    // Doubling the resolution and the canvas must double the contact in pixels. The tolerance is 6
    // percent of the larger box, so 30 pixels for a width of 500.
    EXPECT_NEAR(darkBox(high).width(), 2.0 * darkBox(low).width(), 0.06 * darkBox(high).width());
    EXPECT_NEAR(darkBox(high).height(), 2.0 * darkBox(low).height(), 0.06 * darkBox(high).height());
}

// Matching: impressions of one finger correlate clearly better after alignment
// than impressions of different fingers, across the ways a finger is pressed.
struct MatchCase {
    // One comparison against the fixed flat print of finger 2: which finger makes the second
    // print, whether it is rolled, how it is pressed, and whether the two should match.
    const char* name;
    int fingerB;
    bool rolledB;
    ImpressionParams b;
    bool same;
};

class Matching : public testing::TestWithParam<MatchCase> {};

TEST_P(Matching, SameFingerCorrelatesAndOthersDoNot) {
    const MatchCase& c = GetParam();
    const GreyImage a = flatImpression(*cachedMaster(11, 2, 500), withSeed(1), kFlat);
    const auto mb = cachedMaster(11, c.fingerB, 500);
    const GreyImage b = c.rolledB ? rolledImpression(*mb, c.b, kRoll) : flatImpression(*mb, c.b, kFlat);
    // The centre of a's contact, searched around where it should lie in b.
    const int bcx = b.width / 2 + static_cast<int>(c.b.dx), bcy = b.height / 2 + static_cast<int>(c.b.dy);
    // A 120-pixel window is searched up to 24 pixels around the expected spot. On the 400 x 500
    // canvas it stays inside for the shifts used here, so each offset is really compared.
    const double r = alignedCorrelation(a, a.width / 2, a.height / 2, b, bcx, bcy, 120, 24);
    // The limits leave a gap from 0.35 to 0.55, so a match has to be clearly better than a
    // non-match and not just above one common threshold.
    if (c.same) {
        EXPECT_GT(r, 0.55);
    } else {
        EXPECT_LT(r, 0.35);
    }
}

ImpressionParams moved(double dx, double dy, double rot, double distortion, double noise, uint64_t seed) {
    ImpressionParams p;
    p.dx = dx, p.dy = dy, p.rotationDeg = rot, p.distortion = distortion, p.noise = noise, p.seed = seed;
    return p;
}

// Rotation stays small because the alignment only shifts: 1.5 degrees moves a point 60 pixels from
// the centre by about 1.6 pixels, which ridges tolerate. The non-matching cases use other fingers
// of the same person.
INSTANTIATE_TEST_SUITE_P(
    Fingers, Matching,
    testing::Values(MatchCase{"shifted", 2, false, moved(17, -11, 0, 0, 0, 2), true},
                    MatchCase{"shiftedTurnedNoisy", 2, false, moved(-9, 14, 1.5, 0.3, 0.3, 3), true},
                    MatchCase{"rolled", 2, true, moved(0, 0, 0, 0.2, 0.1, 4), true},
                    MatchCase{"otherFinger", 3, false, moved(0, 0, 0, 0, 0, 2), false},
                    MatchCase{"otherHandSameKind", 7, false, moved(5, 5, 0, 0, 0, 2), false},
                    MatchCase{"otherFingerRolled", 4, true, moved(0, 0, 0, 0.2, 0.1, 4), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both prints use the same finger number, seed and conditions, so the person is the only
// difference and a high correlation could come only from the ridge patterns being too alike.
TEST(Impression, OtherPersonsSameFingerDoesNotMatch) {
    const GreyImage a = flatImpression(*cachedMaster(11, 2, 500), withSeed(1), kFlat);
    for (uint64_t person : {12u, 13u, 14u}) {
        const GreyImage b = flatImpression(*cachedMaster(person, 2, 500), withSeed(1), kFlat);
        EXPECT_LT(alignedCorrelation(a, 200, 250, b, 200, 250, 120, 24), 0.35) << person;
    }
}

// Statistics of the contact area of a flat impression.
struct ContactStats {
    // range is the spread between the 5th and 95th percentile greys. darkShare counts greys below
    // 128, a stricter limit than kDark, so its values are not comparable with test::darkShare.
    double meanGrey = 0, range = 0, roughness = 0, darkShare = 0;
};

// Measures a fixed 160 x 200 window around the image centre and reads one pixel beyond it on each
// side, so the image must be larger than that. On the flat canvas it covers x 120 to 279 and y 150
// to 349.
ContactStats contactStats(const GreyImage& g) {
    // The middle of the contact, away from its fading border.
    const int x0 = g.width / 2 - 80, y0 = g.height / 2 - 100;
    std::vector<int> values;
    double rough = 0;
    for (int y = y0; y < y0 + 200; ++y)
        for (int x = x0; x < x0 + 160; ++x) {
            values.push_back(g.at(x, y));
            // Clean ridges are smooth along at least one direction (their length);
            // noise is rough in every direction.
            const int v = 2 * g.at(x, y);
            // Second differences in four directions, of which the smallest counts. An even ramp
            // 10, 20, 30 gives 40 - 10 - 30 = 0, while a lone speck of 50 on black gives 100 in
            // all four directions and so always adds up.
            rough += std::min({std::abs(v - g.at(x - 1, y) - g.at(x + 1, y)), std::abs(v - g.at(x, y - 1) - g.at(x, y + 1)),
                               std::abs(v - g.at(x - 1, y - 1) - g.at(x + 1, y + 1)),
                               std::abs(v - g.at(x - 1, y + 1) - g.at(x + 1, y - 1))});
        }
    std::sort(values.begin(), values.end());
    ContactStats s;
    for (int v : values) s.meanGrey += v;
    s.meanGrey /= values.size();
    // Of the 32000 sorted values, those at index 30400 and 1600 are compared, so a few extreme
    // pixels cannot stretch the range.
    s.range = values[values.size() * 95 / 100] - values[values.size() * 5 / 100];
    s.roughness = rough / values.size();
    s.darkShare = static_cast<double>(std::count_if(values.begin(), values.end(), [](int v) { return v < 128; })) /
                  values.size();
    return s;
}

// Master and seed are the same in every call, so two results differ only through the parameter
// set. The setter is a plain function pointer, so the lambdas passed in must not capture anything.
ContactStats statsWith(void (*set)(ImpressionParams&, double), double value) {
    ImpressionParams p = withSeed(21);
    set(p, value);
    return contactStats(flatImpression(*cachedMaster(20, 3, 500), p, kFlat));
}

TEST(Degradation, NoiseRaisesPixelRoughnessSteadily) {
    auto set = [](ImpressionParams& p, double v) { p.noise = v; };
    const double clean = statsWith(set, 0).roughness;
    double last = clean;
    for (double v : {0.25, 0.5, 0.75, 1.0}) {
        const double r = statsWith(set, v).roughness;
        // Each step must add at least 5 percent, which over four steps guarantees only a factor of
        // about 1.22; the check after the loop demands the larger total rise.
        EXPECT_GT(r, last * 1.05) << v;
        last = r;
    }
    EXPECT_GT(last, 2.5 * clean);
}

TEST(Degradation, LowContrastNarrowsTheGreyRange) {
    auto set = [](ImpressionParams& p, double v) { p.contrast = v; };
    const double full = statsWith(set, 1.0).range;
    // The ratios below mean something only if the full-contrast print has a wide range to lose.
    EXPECT_GT(full, 150);
    double last = full;
    for (double v : {0.75, 0.5, 0.25}) {
        const double r = statsWith(set, v).range;
        // The remaining range follows the contrast value almost directly: at 0.5 between 0.38 and
        // 0.62 of the full range.
        EXPECT_NEAR(r / full, v, 0.12) << v;
        EXPECT_LT(r, last);
        last = r;
    }
    // The print gets lighter overall, so the range is lost mainly from its dark end and not from
    // the white between the ridges.
    EXPECT_GT(statsWith(set, 0.25).meanGrey, statsWith(set, 1.0).meanGrey + 40);
}

// Dry skin prints thin, pale, broken ridges; wet skin wide ones that run
// together; pressing harder widens them a little.
TEST(Degradation, MoistureAndPressureSetTheRidgeWidth) {
    auto moisture = [](ImpressionParams& p, double v) { p.moisture = v; };
    // Starts at the driest setting and climbs, so every later step must be both darker and more
    // covered than the one before it.
    ContactStats last = statsWith(moisture, -1.0);
    EXPECT_LT(last.darkShare, 0.25);
    for (double v : {-0.5, 0.0, 0.5, 1.0}) {
        const ContactStats s = statsWith(moisture, v);
        EXPECT_GT(s.darkShare, last.darkShare + 0.04) << v;
        EXPECT_LT(s.meanGrey, last.meanGrey) << v;
        last = s;
    }
    EXPECT_GT(last.darkShare, 0.55);
    // Normal skin prints ridges and valleys of roughly equal width, so the dark share must lie
    // between 0.33 and 0.57.
    EXPECT_NEAR(statsWith(moisture, 0.0).darkShare, 0.45, 0.12);
    // Dry ridges are also paler: their darkest greys stay lighter.
    EXPECT_GT(statsWith(moisture, -1.0).meanGrey, statsWith(moisture, 0.0).meanGrey + 25);

    auto pressure = [](ImpressionParams& p, double v) { p.pressure = v; };
    EXPECT_LT(statsWith(pressure, 0.6).darkShare, statsWith(pressure, 1.0).darkShare);
    EXPECT_LT(statsWith(pressure, 1.0).darkShare, statsWith(pressure, 1.6).darkShare);
}

// Only part of the pad touches: the contact shrinks and its middle moves away
// from the lifted side.
TEST(Degradation, PartialContactShowsOnlyPartOfThePad) {
    const auto m = cachedMaster(20, 3, 500);
    const Canvas wide{600, 700};
    auto dark = [&](double partial) {
        ImpressionParams p = withSeed(4);
        p.partial = partial;
        // The centroid serves twice: its pixel count n measures the contact's area, its position
        // shows where the contact lies.
        return darkCentroid(flatImpression(*m, p, wide));
    };
    const test::Point whole = dark(0), half = dark(0.5), edge = dark(0.9);
    EXPECT_LT(half.n, 0.85 * whole.n);
    // Together with the line above, the edge contact keeps less than 0.6 x 0.85 = 0.51 of the
    // whole one.
    EXPECT_LT(edge.n, 0.6 * half.n);
    // An empty print would leave its centroid at (0, 0) and pass the distance check below for the
    // wrong reason.
    EXPECT_GT(edge.n, 0);
    // Only the distance is checked, so the test does not depend on which side of the finger is
    // lifted.
    EXPECT_GT(std::hypot(edge.x - whole.x, edge.y - whole.y), 30);
}

TEST(Degradation, PressureAndPlacementChangeTheContactArea) {
    const auto m = cachedMaster(20, 3, 500);
    auto area = [&](double pressure, double contact) {
        ImpressionParams p;
        p.pressure = pressure, p.contact = contact;
        // The bounding box is used instead of the dark pixel count because pressure also widens
        // the ridges, which would raise the count even if the contact did not grow.
        const test::Box b = darkBox(flatImpression(*m, p, kFlat));
        return static_cast<double>(b.width()) * b.height();
    };
    EXPECT_LT(area(0.7, 1), area(1, 1));
    EXPECT_LT(area(1, 1), area(1.4, 1));
    EXPECT_LT(area(1, 0.3), area(1, 0.7));
    EXPECT_LT(area(1, 0.7), area(1, 1));
    ImpressionParams away;
    away.contact = 0;
    // A contact of 0 means the finger is not touching yet, so not one dark pixel may remain.
    EXPECT_EQ(darkShare(flatImpression(*m, away, kFlat)), 0.0);
}

// Skin sticks in the middle of the contact and slides at its border.
TEST(Degradation, DistortionMovesTheBorderMoreThanTheCentre) {
    const auto m = cachedMaster(20, 3, 500);
    ImpressionParams bent = withSeed(21);
    bent.distortion = 1;
    // Both prints share seed 21, so the distortion is the only thing that changes between them.
    const GreyImage a = flatImpression(*m, withSeed(21), kFlat), b = flatImpression(*m, bent, kFlat);
    auto change = [&](int x0, int y0, int size) {
        double d = 0;
        for (int y = y0; y < y0 + size; ++y)
            for (int x = x0; x < x0 + size; ++x) d += std::abs(a.at(x, y) - b.at(x, y));
        return d / (size * size);
    };
    // The square spans x 185 to 214 and y 235 to 264, around the canvas centre at (200, 250).
    const double centre = change(185, 235, 30);
    EXPECT_LT(centre, 25);
    // The three border patches must average more than 40 grey levels together. Their sum is
    // checked because a single patch may happen to move along its ridges and change little.
    EXPECT_GT(change(90, 150, 30) + change(280, 320, 30) + change(100, 330, 30), 3 * 40.0);
}

TEST(Impression, DisplacementAndRotationMoveTheContact) {
    const auto m = cachedMaster(20, 3, 500);
    const Canvas wide{600, 600};
    const test::Point c0 = darkCentroid(flatImpression(*m, {}, wide));
    ImpressionParams p;
    p.dx = 40, p.dy = -25;
    const test::Point c1 = darkCentroid(flatImpression(*m, p, wide));
    EXPECT_NEAR(c1.x - c0.x, 40, 3);
    EXPECT_NEAR(c1.y - c0.y, -25, 3);

    ImpressionParams turned;
    turned.rotationDeg = 90;
    // The canvas is square, so the upright and the turned finger have the same room and neither
    // shape comes from clipping.
    const test::Box upright = darkBox(flatImpression(*m, {}, {600, 600}));
    const test::Box across = darkBox(flatImpression(*m, turned, {600, 600}));
    EXPECT_GT(upright.height(), upright.width() * 1.2);
    EXPECT_GT(across.width(), across.height() * 1.2);
}

TEST(Rolled, IsWiderThanTheFlatImpression) {
    for (int finger : {1, 2, 5}) {
        const auto m = cachedMaster(30, finger, 500);
        // The flat print is drawn on the roll canvas too, so the narrower flat canvas cannot limit
        // its width.
        EXPECT_GT(darkBox(rolledImpression(*m, {}, kRoll)).width(), 1.35 * darkBox(flatImpression(*m, {}, kRoll)).width())
            << finger;
    }
}

TEST(Rolled, CompositeGrowsFromTheStartingEdge) {
    const auto m = cachedMaster(30, 2, 500);
    int lastWidth = 0;
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const test::Box b = darkBox(rolledImpression(*m, {}, kRoll, f, +1));
        // lastWidth starts at 0, so even a roll at fraction 0 must already show some contact.
        EXPECT_GT(b.width(), lastWidth) << f;
        lastWidth = b.width();
    }
    const test::Box whole = darkBox(rolledImpression(*m, {}, kRoll, 1.0));
    const test::Box forward = darkBox(rolledImpression(*m, {}, kRoll, 0.1, +1));
    const test::Box backward = darkBox(rolledImpression(*m, {}, kRoll, 0.1, -1));
    // Direction +1 starts at the left edge: after a tenth of the roll the left border is in place
    // and the right one is still over 100 pixels short. Direction -1 mirrors this.
    EXPECT_NEAR(forward.x0, whole.x0, 3);
    EXPECT_LT(forward.x1, whole.x1 - 100);
    EXPECT_NEAR(backward.x1, whole.x1, 3);
    EXPECT_GT(backward.x0, whole.x0 + 100);
    // A finished roll shows the whole finger whichever way it went.
    EXPECT_EQ(rolledImpression(*m, {}, kRoll, 1.0, +1).pixels, rolledImpression(*m, {}, kRoll, 1.0, -1).pixels);
    // Out-of-range fractions are clamped rather than drawing outside the finger.
    EXPECT_EQ(rolledImpression(*m, {}, kRoll, 7.0).pixels, rolledImpression(*m, {}, kRoll, 1.0).pixels);
    EXPECT_EQ(rolledImpression(*m, {}, kRoll, -3.0).pixels, rolledImpression(*m, {}, kRoll, 0.0).pixels);
}

// A live scan: grey ridges with soft flanks (many mid-grey pixels, not a
// black-and-white drawing), an even white platen around the finger, and
// ridges that fade out where the pressure falls off at the border.
TEST(LiveScanLook, GreyRidgesOnACleanPlatenFadingAtTheBorder) {
    const auto m = cachedMaster(20, 3, 500);
    ImpressionParams p = withSeed(9);
    p.noise = 0.1;
    const GreyImage g = flatImpression(*m, p, {800, 750});
    const test::Box box = darkBox(g);
    long inside = 0, mid = 0, outside = 0, outsideDark = 0;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const int v = g.at(x, y);
            // Ten pixels of margin keep the fading border out of the platen count. Pixels between
            // this margin and the central area below count towards neither share.
            if (x < box.x0 - 10 || x > box.x1 + 10 || y < box.y0 - 10 || y > box.y1 + 10) {
                ++outside;
                outsideDark += v < 248;
            } else if (std::abs(x - (box.x0 + box.x1) / 2) < box.width() / 4 &&
                       std::abs(y - (box.y0 + box.y1) / 2) < box.height() / 4) {
                // The central area is half the box in each direction: for a box 200 wide, the
                // columns less than 50 pixels from its middle.
                ++inside;
                mid += v > 70 && v < 190;
            }
        }
    // A pure black-and-white drawing would have almost no mid-greys and a flat grey patch nothing
    // else, so the share is bounded on both sides.
    EXPECT_GT(static_cast<double>(mid) / inside, 0.25);
    EXPECT_LT(static_cast<double>(mid) / inside, 0.7);
    EXPECT_LT(static_cast<double>(outsideDark) / outside, 0.001);

    // Grey range in the middle of the contact against a band near its side.
    auto range = [&](int x0, int x1) {
        std::vector<int> v;
        const int cy = (box.y0 + box.y1) / 2;
        for (int y = cy - 40; y < cy + 40; ++y)
            for (int x = x0; x < x1; ++x) v.push_back(g.at(x, y));
        std::sort(v.begin(), v.end());
        return v[v.size() * 95 / 100] - v[v.size() * 5 / 100];
    };
    const int cx = (box.x0 + box.x1) / 2;
    // Compares a strip 40 pixels wide in the middle with one 12 wide just inside the left edge,
    // over the same 80 rows. Weaker ridges at the side have a smaller grey range.
    EXPECT_GT(range(cx - 20, cx + 20), range(box.x0 + 2, box.x0 + 14) + 40);
}

// A rolled print ends at the distal crease with rounded corners: its lower
// boundary is no straight cut across the finger.
TEST(Rolled, LowerBoundaryIsRoundedLikeAFinger) {
    for (uint64_t person : {30u, 31u, 32u}) {
        const GreyImage g = rolledImpression(*cachedMaster(person, 2, 500), withSeed(3), kRoll);
        const test::Box box = darkBox(g);
        // The lowest print pixel of each column across the middle half.
        std::vector<int> lowest;
        // An eighth of the width is left out on each side, because the outermost columns end high
        // on nearly any shape and would pass the check on their own. A box 400 wide is sampled
        // over its inner 300 columns.
        for (int x = box.x0 + box.width() / 8; x < box.x1 - box.width() / 8; x += 4) {
            // Walks up from the bottom of the box to the first dark pixel; a column without one
            // stops at the top of the box.
            int y = box.y1;
            while (y > box.y0 && g.at(x, y) >= test::kDark) --y;
            lowest.push_back(y);
        }
        const auto [lo, hi] = std::minmax_element(lowest.begin(), lowest.end());
        EXPECT_GT(*hi - *lo, 25) << person;
        // Near the bottom the print is far narrower than across its middle.
        const test::Box bottom = darkBox(g, 0, box.y1 - box.height() / 20, g.width - 1, box.y1);
        EXPECT_LT(bottom.width(), 0.75 * box.width()) << person;
    }
}

TEST(Downscale, AveragesTheCoveredPixels) {
    GreyImage src{4, 2, {0, 10, 20, 30, 40, 50, 60, 73}};
    const GreyImage half = downscale(src, 2, 1);
    EXPECT_EQ(half.pixels, (std::vector<uint8_t>{25, 46}));  // (0+10+40+50)/4, (20+30+60+73)/4 rounded
    // Source pixels are not split between outputs: the first takes pixel 0 alone, the second
    // pixels 1 and 2, (100 + 200) / 2 = 150. Fractional weights would give about 33 and 167.
    const GreyImage uneven = downscale(GreyImage{3, 1, {0, 100, 200}}, 2, 1);
    EXPECT_EQ(uneven.pixels, (std::vector<uint8_t>{0, 150}));
    // Scaling to the same size must return the pixels unchanged.
    EXPECT_EQ(downscale(src, 4, 2).pixels, src.pixels);
}

TEST(Downscale, RefusesBadSizes) {
    const GreyImage src{4, 2, std::vector<uint8_t>(8, 1)};
    // Refused are a zero width, an enlargement from 4 to 5 columns, and a 4 x 2 image whose buffer
    // holds 7 bytes instead of 8.
    EXPECT_THROW(downscale(src, 0, 1), std::invalid_argument);
    EXPECT_THROW(downscale(src, 5, 1), std::invalid_argument);
    EXPECT_THROW(downscale(GreyImage{4, 2, std::vector<uint8_t>(7)}, 2, 1), std::invalid_argument);
}

}  // namespace
}  // namespace qorv::fp

namespace qorv::fp {
namespace {

// The population a station meets: mostly normal impressions, with dry and wet
// skin, partial contact, smudges and strong distortion in their usual shares;
// the same seed gives the same conditions.
TEST(Population, DrawsTheUsualMixOfConditions) {
    struct Share {
        double dry = 0, wet = 0, partial = 0, smudged = 0, distorted = 0, normal = 0;
    };
    auto sharesOf = [](ImpressionKind kind) {
        Share s;
        constexpr int n = 4000;
        // The seeds are fixed, so the shares come out the same on every run. With 4000 draws a
        // share near 0.16 has a standard error of about 0.006, well inside the 0.03 allowed below.
        for (uint64_t seed = 0; seed < n; ++seed) {
            const ImpressionParams p = populationConditions(seed, kind);
            EXPECT_GE(p.moisture, -1.0);
            EXPECT_LE(p.moisture, 1.0);
            EXPECT_GE(p.pressure, 0.3);
            EXPECT_LE(p.pressure, 2.0);
            EXPECT_LE(p.partial, 1.0);
            EXPECT_LE(p.distortion, 1.0);
            // The drawn conditions leave the horizontal placement at zero, so a caller can set it
            // without losing anything.
            EXPECT_EQ(p.dx, 0.0);
            const bool dry = p.moisture < -0.3, wet = p.moisture > 0.3;
            // One impression can count in several groups, for example dry and smudged, so the
            // shares need not add up to 1.
            s.dry += dry, s.wet += wet, s.partial += p.partial > 0, s.smudged += p.smudge > 0;
            s.distorted += p.distortion > 0.7;
            // Strong distortion does not exclude an impression from the normal share.
            s.normal += !dry && !wet && p.partial == 0 && p.smudge == 0;
        }
        // Turns the counts into fractions in place; a field added to Share must be listed here too
        // or it stays a count.
        for (double* v : {&s.dry, &s.wet, &s.partial, &s.smudged, &s.distorted, &s.normal}) *v /= n;
        return s;
    };
    const Share flat = sharesOf(ImpressionKind::Flat), rolled = sharesOf(ImpressionKind::Rolled);
    EXPECT_NEAR(flat.dry, 0.16, 0.03);
    EXPECT_NEAR(flat.wet, 0.10, 0.03);
    EXPECT_NEAR(flat.partial, 0.18, 0.03);
    EXPECT_NEAR(rolled.partial, 0.08, 0.03);
    EXPECT_NEAR(flat.smudged, 0.15, 0.03);
    EXPECT_GT(flat.distorted, 0.05);
    EXPECT_GT(flat.normal, 0.45);

    const ImpressionParams a = populationConditions(77, ImpressionKind::Slap), b = populationConditions(77, ImpressionKind::Slap);
    EXPECT_EQ(a.seed, b.seed);
    EXPECT_EQ(a.moisture, b.moisture);
    // The drawn parameters carry a seed of their own that has to change with the input seed, or
    // neighbouring impressions would share their random detail.
    EXPECT_NE(populationConditions(78, ImpressionKind::Slap).seed, a.seed);
}

}  // namespace
}  // namespace qorv::fp
