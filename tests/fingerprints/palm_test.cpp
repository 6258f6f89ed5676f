// Palms: determinism, the outline of each palm area, creases and ridge texture.
#include <gtest/gtest.h>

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

TEST(Palm, RefusesBadArguments) {
    EXPECT_THROW(palmImpression(PalmKind::Upper, 1, true, {}, {0, 10}, 500), std::invalid_argument);
    EXPECT_THROW(palmImpression(PalmKind::Upper, 1, true, {}, kPalm, 20), std::invalid_argument);
}

}  // namespace
}  // namespace qorv::fp
