// Palms: determinism, the outline of each palm area, creases and ridge texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/fingerprints/Fingerprints.h"
#include "tests/fingerprints/Measure.h"

namespace qorv::fp {
namespace {

const Canvas kPalm{1000, 1000};  // palms are rendered small here to keep the tests quick

double rowDarkShare(const GreyImage& g, int y) {
    int n = 0;
    for (int x = 0; x < g.width; ++x) n += g.at(x, y) < test::kDark;
    return static_cast<double>(n) / g.width;
}

TEST(Palm, SameSeedsGiveTheSameBytes) {
    ImpressionParams p;
    p.seed = 3, p.noise = 0.3;
    EXPECT_EQ(palmImpression(PalmKind::Upper, 8, true, p, kPalm, 500).pixels,
              palmImpression(PalmKind::Upper, 8, true, p, kPalm, 500).pixels);
    EXPECT_NE(palmImpression(PalmKind::Upper, 8, true, p, kPalm, 500).pixels,
              palmImpression(PalmKind::Upper, 9, true, p, kPalm, 500).pixels);
    EXPECT_NE(palmImpression(PalmKind::Upper, 8, true, p, kPalm, 500).pixels,
              palmImpression(PalmKind::Upper, 8, false, p, kPalm, 500).pixels);
}

TEST(Palm, EachAreaHasItsOutline) {
    const GreyImage upper = palmImpression(PalmKind::Upper, 8, true, {}, kPalm, 500);
    const GreyImage lower = palmImpression(PalmKind::Lower, 8, true, {}, kPalm, 500);
    const GreyImage writers = palmImpression(PalmKind::Writers, 8, true, {}, kPalm, 500);
    // Upper palm: finger bases at the top, the palm runs on below the image.
    EXPECT_LT(rowDarkShare(upper, 20), 0.02);
    EXPECT_GT(rowDarkShare(upper, 990), 0.3);
    // Lower palm: the wrist rounds it off at the bottom.
    EXPECT_GT(rowDarkShare(lower, 20), 0.3);
    EXPECT_LT(rowDarkShare(lower, 990), 0.02);
    // Writer's palm: the narrow edge of the hand.
    EXPECT_LT(test::darkBox(writers).width(), 0.9 * test::darkBox(upper).width());
    EXPECT_GT(test::darkBox(writers).height(), test::darkBox(writers).width());
}

// Ridges cross a row inside the palm at about the natural ridge spacing.
TEST(Palm, RidgeSpacingIsNatural) {
    const GreyImage g = palmImpression(PalmKind::Lower, 8, false, {}, {2000, 2000}, 500);
    const int y = 500;
    int crossings = 0;
    for (int x = 600; x < 1400; ++x) crossings += (g.at(x, y) < 128) != (g.at(x + 1, y) < 128);
    // Crossings along a row are no denser than across the ridges (spacing ~9 px).
    EXPECT_GT(crossings, 20);
    EXPECT_LT(crossings, 2 * 800 / 7);
}

// Flexion creases do not touch the platen: long white runs inside the contact.
TEST(Palm, CreasesCutTheRidges) {
    const GreyImage g = palmImpression(PalmKind::Upper, 8, true, {}, {2000, 2000}, 500);
    long creasePixels = 0;
    for (int x = 200; x < 1800; x += 40) {
        int run = 0;
        for (int y = 300; y < 1990; ++y) {
            run = g.at(x, y) > 200 ? run + 1 : 0;
            if (run == 14) ++creasePixels;  // far wider than a valley
        }
    }
    EXPECT_GT(creasePixels, 5);
}

// Dominant ridge direction (radians, 0..pi) of a window, from the structure
// tensor of its grey gradients.
double ridgeDirection(const GreyImage& g, int x0, int y0, int size) {
    double xx = 0, yy = 0, xy = 0;
    for (int y = y0 + 1; y < y0 + size - 1; ++y)
        for (int x = x0 + 1; x < x0 + size - 1; ++x) {
            const double gx = g.at(x + 1, y) - g.at(x - 1, y), gy = g.at(x, y + 1) - g.at(x, y - 1);
            xx += gx * gx, yy += gy * gy, xy += gx * gy;
        }
    const double across = 0.5 * std::atan2(2 * xy, xx - yy);
    return std::fmod(across + 1.5 * 3.14159265358979, 3.14159265358979);
}

// Palm ridges are no field of parallel lines: their flow bends and changes
// from one area of the palm to the next.
TEST(Palm, RidgeFlowChangesOverThePalm) {
    const GreyImage g = palmImpression(PalmKind::Upper, 8, true, {}, {2000, 2000, 1000, 1000}, 500);
    std::vector<double> directions;
    for (int y = 200; y + 60 <= 980; y += 130)
        for (int x = 100; x + 60 <= 900; x += 130) directions.push_back(ridgeDirection(g, x, y, 60));
    double widest = 0;
    for (double a : directions)
        for (double b : directions) {
            const double d = std::abs(a - b);
            widest = std::max(widest, std::min(d, 3.14159265358979 - d));
        }
    EXPECT_GT(widest, 35 * 3.14159265358979 / 180) << widest * 180 / 3.14159265358979;
}

// The box of everything the palm touches (anything clearly off the white).
test::Box contactBox(const GreyImage& g) {
    test::Box b;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.at(x, y) < 235) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

// Preview frames reuse what stays the same between frames; each frame must still
// show its own impression and how far the palm is placed.
TEST(Palm, PreviewFramesShowTheirOwnImpression) {
    const Canvas preview{2000, 2000, 400, 400};
    ImpressionParams p;
    p.seed = 5, p.noise = 0.2;
    const GreyImage first = palmImpression(PalmKind::Writers, 8, true, p, preview, 500);
    EXPECT_EQ(first.pixels, palmImpression(PalmKind::Writers, 8, true, p, preview, 500).pixels);
    EXPECT_NE(first.pixels, palmImpression(PalmKind::Writers, 9, true, p, preview, 500).pixels);
    EXPECT_NE(first.pixels, palmImpression(PalmKind::Writers, 8, false, p, preview, 500).pixels);
    EXPECT_NE(first.pixels, palmImpression(PalmKind::Lower, 8, true, p, preview, 500).pixels);

    // Geometry without noise, so the white around the palm stays white.
    p.noise = 0;
    const test::Box at = contactBox(palmImpression(PalmKind::Writers, 8, true, p, preview, 500));
    // A moved palm moves in the frame by its displacement (100 px = 20 preview px).
    ImpressionParams moved = p;
    moved.dx = 100;
    const test::Box shifted = contactBox(palmImpression(PalmKind::Writers, 8, true, moved, preview, 500));
    EXPECT_NEAR(shifted.x0 - at.x0, 20, 2);
    EXPECT_NEAR(shifted.x1 - at.x1, 20, 2);

    // The placed palm in a preview frame covers what the final image covers.
    ImpressionParams final = p;
    const test::Box full = contactBox(downscale(palmImpression(PalmKind::Writers, 8, true, final, {2000, 2000}, 500), 400, 400));
    EXPECT_NEAR(at.x0, full.x0, 3);
    EXPECT_NEAR(at.x1, full.x1, 3);
    EXPECT_NEAR(at.y0, full.y0, 3);
    EXPECT_NEAR(at.y1, full.y1, 3);

    // While it is being placed the outline grows about its centre.
    ImpressionParams placing = p;
    placing.contact = 0.4;
    const test::Box part = contactBox(palmImpression(PalmKind::Writers, 8, true, placing, preview, 500));
    EXPECT_LT(part.width(), 0.8 * at.width());
    EXPECT_LT(part.height(), 0.8 * at.height());
    EXPECT_NEAR((part.x0 + part.x1) / 2.0, (at.x0 + at.x1) / 2.0, 4);
    EXPECT_NEAR((part.y0 + part.y1) / 2.0, (at.y0 + at.y1) / 2.0, 4);
}

TEST(Palm, RefusesBadArguments) {
    EXPECT_THROW(palmImpression(PalmKind::Upper, 1, true, {}, {0, 10}, 500), std::invalid_argument);
    EXPECT_THROW(palmImpression(PalmKind::Upper, 1, true, {}, kPalm, 20), std::invalid_argument);
}

}  // namespace
}  // namespace qorv::fp
