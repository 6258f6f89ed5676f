// Session settings: defaults, the correction rules behind the setters and the
// window-geometry clamp.
#include <cstdint>

#include "session/SessionSettings.h"
#include "tests/session/SessionFixture.h"

namespace qorv::testing {
namespace {

// Checks the session settings in two ways. Fixture tests call the exported QORVGUI functions and
// read the outcome back through the matching getter or through dm(), while the plain rule tests
// run tables of rows through the functions that correct or refuse values. An input outside the
// rules is either corrected and stored, as with masks and window geometry, or refused with return
// value 1 and the stored values left as they were, as with thresholds.
TEST_F(SessionTest, DefaultsAtLoad) {
    int32_t a = 0, b = 0;
    QORVGUI_GetContrastThresholds(33, &a, &b);
    EXPECT_EQ(std::pair(a, b), std::pair(120, 150));
    QORVGUI_GetFingerprintQualityThresholds(1, &a, &b);
    EXPECT_EQ(std::pair(a, b), std::pair(0, 0));
    QORVGUI_GetArtefactsThresholds(&a, &b);
    EXPECT_EQ(std::pair(a, b), std::pair(7, 14));
    QORVGUI_GetLowerHalfPalmCompletenessThresholds(&a, &b);
    EXPECT_EQ(std::pair(a, b), std::pair(80, 90));
    QORVGUI_GetPatternValidityThreshold(&a);
    EXPECT_EQ(a, 75);
    QORVGUI_GetBlockAutoCaptureMask(&a);
    EXPECT_EQ(a, 0x1E9);
    EXPECT_EQ(QORVGUI_GetFingerprintQualityAlgorithm(), 0);
    EXPECT_EQ(dm().settings.ignoreDiagnosticMask, 0u);
    EXPECT_FALSE(dm().settings.flatFingerOnRollArea);
    EXPECT_TRUE(dm().productName.empty());
}

TEST_F(SessionTest, IgnoreMaskNeverHoldsTheFirstTwoBits) {
    // The two lowest bits are dropped and the rest is kept: 0xFF without 0x03 is 0xFC.
    QORVGUI_SetIgnoreDiagnosticMask(0xFF);
    EXPECT_EQ(dm().settings.ignoreDiagnosticMask, 0xFCu);
}

TEST_F(SessionTest, FlatFingerOnRollAreaUsesTheLowByte) {
    // 0x100 is not zero, yet its low byte is, so the flag stays off. A plain test for non-zero
    // would turn it on.
    QORVGUI_SetFlatFingerOnRollArea(0x100);
    EXPECT_FALSE(dm().settings.flatFingerOnRollArea);
    QORVGUI_SetFlatFingerOnRollArea(0x101);
    EXPECT_TRUE(dm().settings.flatFingerOnRollArea);
}

TEST_F(SessionTest, QualityAlgorithmIsStoredWhateverItIs) {
    // The setter answers 0 even for 7, so a bad choice shows only when thresholds are set.
    EXPECT_EQ(QORVGUI_SetFingerprintQualityAlgorithm(7), 0);
    EXPECT_EQ(QORVGUI_GetFingerprintQualityAlgorithm(), 7);
    // An unusable algorithm selects none: the thresholds refuse with code 9.
    EXPECT_EQ(QORVGUI_SetFingerprintQualityThresholds(1, 1, 2), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 9);
}

struct QualityRow {
    int algorithm, t1, t2;
    const char* failed;  // null: stored
};

TEST(QualityThresholdRule, BoundsByAlgorithmAndTheZeroRule) {
    // Algorithm 1 accepts values up to 5 and algorithm 2 up to 100. A zero in either place lifts
    // the limit and the order check, so 0/999 and 999/0 both pass. Otherwise Threshold2 may equal
    // Threshold1 but not lie below it. Threshold1 is judged first: 6/6 blames it although both are
    // too large.
    const QualityRow rows[] = {
        {1, 0, 999, nullptr},       {1, 999, 0, nullptr},        {1, 1, 5, nullptr},
        {1, 1, 6, "Threshold2"},    {1, 6, 6, "Threshold1"},     {1, -1, 3, "Threshold1"},
        {1, 3, 2, "Threshold2"},    {2, 1, 100, nullptr},        {2, 50, 101, "Threshold2"},
        {2, 101, 101, "Threshold1"}, {2, 60, 59, "Threshold2"},
    };
    for (const auto& r : rows) {
        const ParamCheck c = checkQualityThresholds(r.algorithm, r.t1, r.t2);
        if (r.failed)
            EXPECT_STREQ(c.failed, r.failed) << r.algorithm << " " << r.t1 << " " << r.t2;
        else
            EXPECT_TRUE(c) << r.algorithm << " " << r.t1 << " " << r.t2;
    }
}

TEST_F(SessionTest, QualityThresholdsStoredThroughTheExport) {
    // The limits depend on the algorithm in force, so it has to be chosen before the thresholds.
    QORVGUI_SetFingerprintQualityAlgorithm(1);
    ASSERT_EQ(QORVGUI_SetFingerprintQualityThresholds(1, 0, 999), 0);
    int32_t a = 0, b = 0;
    QORVGUI_GetFingerprintQualityThresholds(1, &a, &b);
    EXPECT_EQ(std::pair(a, b), std::pair(0, 999));
    markRecord();
    // Under algorithm 1 the 2 is acceptable and the 6 is over the limit of 5, so the whole pair is
    // refused.
    EXPECT_EQ(QORVGUI_SetFingerprintQualityThresholds(11, 2, 6), 1);
    EXPECT_EQ(lastError(), paramText("Threshold2"));
    // a and b still hold 0 and 999 from the read above. The zeros show that not even the valid 2
    // was stored.
    QORVGUI_GetFingerprintQualityThresholds(11, &a, &b);
    EXPECT_EQ(std::pair(a, b), std::pair(0, 0));
}

struct DimensionRow {
    int32_t requested, max, value;
    bool corrected;
};

TEST(ImageDimensionRule, CutToTheMaximumThenRaisedTo200) {
    // The order of the two steps matters when the maximum is under 200: 300 with a maximum of 150
    // is cut to 150, then raised to 200, so the lower bound wins. A request of -1 becomes the
    // maximum and counts as corrected.
    const DimensionRow rows[] = {
        {150, 500, 200, true},  {400, 500, 400, false}, {500, 500, 500, false}, {501, 500, 500, true},
        {-1, 500, 500, true},   {-1, 150, 200, true},   {200, 500, 200, false}, {199, 500, 200, true},
        {300, 150, 200, true},
    };
    for (const auto& r : rows) {
        const SizeCorrection c = correctImageDimension(r.requested, r.max);
        EXPECT_EQ(c.value, r.value) << r.requested << " / " << r.max;
        EXPECT_EQ(c.corrected, r.corrected) << r.requested << " / " << r.max;
    }
}

struct ClampRow {
    tk::Rect workArea;
    WindowGeometry requested, stored;
};

TEST(WindowGeometryClamp, HeightAndPositionFollowTheWorkArea) {
    const tk::Rect small{0, 0, 1280, 800};
    // The four numbers are left, top, width and height, so this area ends at x 1920 and y 1040.
    const tk::Rect offset{100, 40, 1820, 1000};
    // A window that overshoots is moved back by its own size: 1280 - 896 = 384 on the small
    // screen, 40 + 1000 - 900 = 140 on the offset one. The minimum width gives way to a narrower
    // work area, but the minimum height does not: on 800 by 600 the result is 800 by 724.
    const ClampRow rows[] = {
        // 800 high: the minimum is 724; a 1000 high window at 300 goes to the top.
        {small, {0, 300, 896, 1000}, {0, 0, 896, 800}},
        {small, {0, 0, 896, 500}, {0, 0, 896, 724}},
        // Past the right edge: moved left by the width, which is kept.
        {small, {1000, 0, 896, 724}, {384, 0, 896, 724}},
        {offset, {0, 0, 896, 843}, {100, 40, 896, 843}},
        {offset, {500, 500, 896, 900}, {500, 140, 896, 900}},
        // Wider than the work area: as wide as it, at its left edge.
        {offset, {500, 500, 3000, 900}, {100, 140, 1820, 900}},
        // Narrower than the window's minimum: the minimum, or the whole work area.
        {small, {0, 0, 400, 724}, {0, 0, 896, 724}},
        {{0, 0, 800, 600}, {0, 0, 400, 500}, {0, 0, 800, 724}},
        // Extreme values from the host neither wrap around nor escape the area.
        {small, {0, 0, INT32_MIN, 724}, {0, 0, 896, 724}},
        {small, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN}, {0, 0, 1280, 724}},
        {small, {INT32_MAX, INT32_MAX, 896, INT32_MAX}, {384, 0, 896, 800}},
    };
    for (const auto& r : rows) {
        const int minHeight = minWindowHeightFor(r.workArea);
        EXPECT_EQ(clampWindowGeometry(r.requested, r.workArea, minHeight), r.stored)
            << r.requested.left << "," << r.requested.top << " " << r.requested.width << "x" << r.requested.height;
    }
}

TEST(WindowGeometryClamp, MinimumHeightFromTheWorkArea) {
    // There is no value between the two heights: one pixel short of 843 falls straight to 724.
    EXPECT_EQ(minWindowHeightFor({0, 0, 1024, 843}), 843);
    EXPECT_EQ(minWindowHeightFor({0, 0, 1024, 842}), 724);
}

TEST_F(SessionTest, WindowGeometryThroughTheExports) {
    // The work area must be set before the minimum height is first taken, because that height is
    // then kept.
    platform.setWorkArea({0, 0, 1280, 800});
    int32_t l = 0, t = 0, w = 0, h = 0;
    QORVGUI_GetWindowSizeAndPosition(&l, &t, &w, &h);
    EXPECT_EQ(std::tuple(l, t, w, h), std::tuple(0, 0, 896, 724));
    EXPECT_TRUE(dm().compactLayout());
    QORVGUI_SetWindowSizeAndPosition(10, 300, 900, 1000);
    // The height is cut from 1000 to 800 first, which leaves no room below the top edge, so 300
    // becomes 0. Left and width fit and stay.
    QORVGUI_GetWindowSizeAndPosition(&l, &t, &w, &h);
    EXPECT_EQ(std::tuple(l, t, w, h), std::tuple(10, 0, 900, 800));
    // Fixed once: a later change of the screen does not move the minimum.
    platform.setWorkArea({0, 0, 1920, 1200});
    EXPECT_EQ(dm().minWindowHeight(), 724);
}

TEST_F(SessionTest, ProductNameRules) {
    // The narrow call takes UTF-8: the bytes C3 A9 become the single UTF-16 unit 00E9.
    QORVGUI_SetProductName("Booking \xC3\xA9tape");
    EXPECT_EQ(dm().productName, u"Booking \u00e9tape");
    // An empty narrow text and a null wide text both leave the name alone, whereas an empty wide
    // text clears it.
    QORVGUI_SetProductName("");
    EXPECT_EQ(dm().productName, u"Booking \u00e9tape");
    QORVGUI_SetProductNameW(nullptr);
    EXPECT_EQ(dm().productName, u"Booking \u00e9tape");
    QORVGUI_SetProductNameW(u"");
    EXPECT_TRUE(dm().productName.empty());
}

}  // namespace
}  // namespace qorv::testing
