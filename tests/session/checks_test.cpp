// The argument checks of every export, in their order, without a session: each
// row is one call with the result and the record it must leave.
#include <functional>

#include "tests/session/SessionFixture.h"

namespace qorv::testing {
namespace {

// Result and code are separate because they do not follow from each other: QualityAlgorithmOther
// returns 0 and still leaves a parameter error in the record.
struct CheckRow {
    const char* name;
    std::function<int32_t()> call;
    int32_t result;
    int32_t code;      // -1: the record stays as it was
    std::string text;  // "param:<name>", "common:<n>" or a literal
};

// Turns the short form in a row into the full message: "param:Index" becomes text 62 with Index in
// place of its %s, and "common:28" becomes text 28. It is called from the test body because the
// rows are built before any fixture exists.
std::string expectedText(const std::string& t) {
    if (t.rfind("param:", 0) == 0) {
        std::string s = texts::toUtf8(texts::common(62));
        // Replaces the two characters of the placeholder. Text 62 must contain %s, otherwise find
        // returns npos and replace throws.
        return s.replace(s.find("%s"), 2, t.substr(6));
    }
    if (t.rfind("common:", 0) == 0) return texts::toUtf8(texts::common(std::stoi(t.substr(7))));
    return t;
}

// Out targets at namespace scope: the lambdas outlive the rows() call that creates them, so they
// could not refer to its locals. Their values are not checked.
int32_t a_ = 0, b_ = 0, c_ = 0, d_ = 0, e_ = 0, f_ = 0;
uint8_t present_ = 0;

std::vector<CheckRow> rows() {
    // Rows with several bad arguments pin the order of the checks: for (21, 2, 9) the index is
    // reported before the reason. Edge rows fix the limits, such as inclination -55 accepted and
    // -56 refused. Reason 3 is refused but 0x102 passes, since only its low byte, 2, counts.
    return {
        {"LanguageUnknown", [] { return QORVGUI_SetLanguage(12345); }, 1, 2, "Invalid language ID specified."},
        {"LanguageNoFile", [] { return QORVGUI_SetLanguage(1031); }, 1, 3,
         "File for the specified language not found."},
        {"LanguageEnglish", [] { return QORVGUI_SetLanguage(1033); }, 0, -1, ""},
        {"LanguageEnglishVariant", [] { return QORVGUI_SetLanguage(2057); }, 0, -1, ""},
        {"StartOwnerNotAWindow", [] { return QORVGUI_StartAcquisitionSessionW(0xBAD, 0, u"", 0); }, 1, 4,
         "param:OwnerHandle"},
        {"StartAnsiOwnerNotAWindow", [] { return QORVGUI_StartAcquisitionSession(0xBAD, 1, "x", 0); }, 1, 4,
         "param:OwnerHandle"},
        {"StopWithoutSession", [] { return QORVGUI_StopAcquisitionSession(); }, 0, -1, ""},
        {"AcquireWithoutSession", [] { return QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0); }, 1, 6,
         "common:28"},
        {"AcquireUnknownObjectWithoutSession", [] { return QORVGUI_AcquireImage(32, 0, nullptr, nullptr, 0); }, 1, 6,
         "common:28"},
        {"SetImageSizeWithoutSession", [] { return QORVGUI_SetImageSize(32, 500, 500); }, 1, 6, "common:28"},
        {"GetImageSizeWithoutSession", [] { return QORVGUI_GetImageSize(1, &a_, &b_); }, 1, 6, "common:28"},
        {"SegmentationIndexNegative",
         [] { return QORVGUI_GetSegmentationResult(-1, 1, &present_, &a_, &b_, &c_, &d_, &e_, &f_, nullptr); }, 1,
         4, "param:Index"},
        {"SegmentationIndexFour",
         [] { return QORVGUI_GetSegmentationResult(4, 1, &present_, &a_, &b_, &c_, &d_, &e_, &f_, nullptr); }, 1,
         4, "param:Index"},
        {"UnavailabilityNotMulti", [] { return QORVGUI_SetFingerUnavailability(11, 0, 1); }, 1, 4,
         "param:ScannedObjectID"},
        {"UnavailabilityUnknownObject", [] { return QORVGUI_SetFingerUnavailability(32, 9, 9); }, 1, 4,
         "param:ScannedObjectID"},
        {"UnavailabilityIndexBeforeReason", [] { return QORVGUI_SetFingerUnavailability(21, 2, 9); }, 1, 4,
         "param:Index"},
        {"UnavailabilityTwoFingerLastIndex", [] { return QORVGUI_SetFingerUnavailability(33, 1, 2); }, 0, -1, ""},
        {"UnavailabilityFourFingerIndex", [] { return QORVGUI_SetFingerUnavailability(22, 4, 1); }, 1, 4,
         "param:Index"},
        {"UnavailabilityNegativeIndex", [] { return QORVGUI_SetFingerUnavailability(23, -1, 1); }, 1, 4,
         "param:Index"},
        {"UnavailabilityReason", [] { return QORVGUI_SetFingerUnavailability(23, 3, 3); }, 1, 4, "param:Reason"},
        {"UnavailabilityReasonLowByte", [] { return QORVGUI_SetFingerUnavailability(23, 3, 0x102); }, 0, -1, ""},
        {"QualityAlgorithmOther", [] { return QORVGUI_SetFingerprintQualityAlgorithm(3); }, 0, 4,
         "param:AlgorithmID"},
        {"QualityAlgorithmTwo", [] { return QORVGUI_SetFingerprintQualityAlgorithm(2); }, 0, -1, ""},
        {"QualityThresholdsUnknownObject", [] { return QORVGUI_SetFingerprintQualityThresholds(32, 1, 2); }, 1, 7,
         "common:32"},
        {"QualityThresholdsMulti", [] { return QORVGUI_SetFingerprintQualityThresholds(22, 1, 2); }, 1, 4,
         "param:ScannedObjectID"},
        {"QualityThresholdsNoAlgorithm", [] { return QORVGUI_SetFingerprintQualityThresholds(1, 1, 2); }, 1, 9,
         "common:66"},
        {"QualityThresholdsFirstAboveAlgorithmOneBound",
         [] {
             // The algorithm is chosen inside the row because the threshold bounds depend on it,
             // and without one the setter ends with code 9, as the NoAlgorithm row shows.
             QORVGUI_SetFingerprintQualityAlgorithm(1);
             // Both values exceed the bound, and the first must be the one reported.
             return QORVGUI_SetFingerprintQualityThresholds(1, 6, 6);
         },
         1, 4, "param:Threshold1"},
        {"QualityThresholdsSecondAboveAlgorithmOneBound",
         [] {
             QORVGUI_SetFingerprintQualityAlgorithm(1);
             // Shows the bound of algorithm 1 from both sides: 5 passes as first threshold, 6 is
             // refused as second.
             return QORVGUI_SetFingerprintQualityThresholds(11, 5, 6);
         },
         1, 4, "param:Threshold2"},
        {"QualityThresholdsSecondBelowFirst",
         [] {
             QORVGUI_SetFingerprintQualityAlgorithm(2);
             // Both values are within the bound of 100 for algorithm 2, so only their order, 49
             // after 50, can cause the refusal.
             return QORVGUI_SetFingerprintQualityThresholds(26, 50, 49);
         },
         1, 4, "param:Threshold2"},
        {"QualityThresholdsAlgorithmTwoBound",
         [] {
             QORVGUI_SetFingerprintQualityAlgorithm(2);
             // The upper bound itself is allowed, and so are two equal thresholds.
             return QORVGUI_SetFingerprintQualityThresholds(31, 100, 100);
         },
         0, -1, ""},
        {"QualityThresholdsZeroStoresAsGiven",
         [] {
             QORVGUI_SetFingerprintQualityAlgorithm(1);
             // A first threshold of 0 switches off the check of the second: 999 is far above the
             // bound of 5 and is accepted all the same.
             return QORVGUI_SetFingerprintQualityThresholds(1, 0, 999);
         },
         0, -1, ""},
        {"QualityThresholdsAlgorithmOtherIsNone",
         [] {
             // Choosing 3 leaves no algorithm in force, so the next call fails with code 9. That
             // call's record replaces the AlgorithmID error left by this one.
             QORVGUI_SetFingerprintQualityAlgorithm(3);
             return QORVGUI_SetFingerprintQualityThresholds(1, 1, 2);
         },
         1, 9, "common:66"},
        {"GetQualityThresholdsUnknown", [] { return QORVGUI_GetFingerprintQualityThresholds(0, &a_, &b_); }, 1, 7,
         "common:32"},
        {"GetQualityThresholdsMulti", [] { return QORVGUI_GetFingerprintQualityThresholds(33, &a_, &b_); }, 1, 4,
         "param:ScannedObjectID"},
        {"ContrastUnknownObject", [] { return QORVGUI_SetContrastThresholds(32, -1, 999); }, 1, 7, "common:32"},
        {"ContrastThreshold1Range", [] { return QORVGUI_SetContrastThresholds(1, -1, 999); }, 1, 4,
         "param:Threshold1"},
        {"ContrastThreshold2Range", [] { return QORVGUI_SetContrastThresholds(1, 0, 256); }, 1, 4,
         "param:Threshold2"},
        {"ContrastOrder", [] { return QORVGUI_SetContrastThresholds(1, 100, 99); }, 1, 4, "param:Threshold2"},
        {"ContrastEqual", [] { return QORVGUI_SetContrastThresholds(33, 255, 255); }, 0, -1, ""},
        {"GetContrastUnknown", [] { return QORVGUI_GetContrastThresholds(34, &a_, &b_); }, 1, 7, "common:32"},
        {"PatternValidityLow", [] { return QORVGUI_SetPatternValidityThreshold(-1); }, 1, 4, "param:Threshold"},
        {"PatternValidityHigh", [] { return QORVGUI_SetPatternValidityThreshold(101); }, 1, 4, "param:Threshold"},
        {"PatternValidityEdge", [] { return QORVGUI_SetPatternValidityThreshold(100); }, 0, -1, ""},
        {"PatternCompletenessHigh", [] { return QORVGUI_SetPatternCompletenessThreshold(101); }, 1, 4,
         "param:Threshold"},
        {"InclinationLow", [] { return QORVGUI_SetInclinationThreshold(-56); }, 1, 4, "param:Threshold"},
        {"InclinationHigh", [] { return QORVGUI_SetInclinationThreshold(56); }, 1, 4, "param:Threshold"},
        {"InclinationEdge", [] { return QORVGUI_SetInclinationThreshold(-55); }, 0, -1, ""},
        {"ArtefactsAnything", [] { return QORVGUI_SetArtefactsThresholds(-5, 99999); }, 0, -1, ""},
        {"LowerPalmAnything", [] { return QORVGUI_SetLowerHalfPalmCompletenessThresholds(-5, 999); }, 0, -1, ""},
        {"BlockMaskAnything", [] { return QORVGUI_SetBlockAutoCaptureMask(-1); }, 0, -1, ""},
        {"IgnoreMaskAnything", [] { return QORVGUI_SetIgnoreDiagnosticMask(-1); }, 0, -1, ""},
        {"FlatOnRollAnything", [] { return QORVGUI_SetFlatFingerOnRollArea(0x100); }, 0, -1, ""},
        {"ProductNameNull", [] { return QORVGUI_SetProductName(nullptr); }, 0, -1, ""},
        {"ProductNameWNull", [] { return QORVGUI_SetProductNameW(nullptr); }, 0, -1, ""},
        {"WindowGeometry", [] { return QORVGUI_SetWindowSizeAndPosition(-100, -100, 100, 100); }, 0, -1, ""},
    };
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from SessionTest.
class ExportChecks : public SessionTest, public ::testing::WithParamInterface<CheckRow> {};

TEST_P(ExportChecks, ResultAndRecord) {
    const CheckRow& row = GetParam();
    // Must precede the call: a row with code -1 is judged by comparing the record with this mark.
    // A successful export is expected to leave the record alone, not to clear it.
    markRecord();
    EXPECT_EQ(row.call(), row.result);
    if (row.code < 0) {
        EXPECT_TRUE(recordUntouched()) << QORVGUI_GetLastErrorCode() << " " << lastError();
    } else {
        EXPECT_EQ(QORVGUI_GetLastErrorCode(), row.code);
        EXPECT_EQ(lastError(), expectedText(row.text));
    }
}

// The row name becomes part of the test name, so googletest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryExport, ExportChecks, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, RefusedSettersStoreNothing) {
    ASSERT_EQ(QORVGUI_SetContrastThresholds(5, 10, 20), 0);
    // The first value, 100, is valid by itself and only the second is refused. A setter that
    // stored each value as soon as it was checked would leave 100 behind instead of 10.
    ASSERT_EQ(QORVGUI_SetContrastThresholds(5, 100, 99), 1);
    int32_t t1 = 0, t2 = 0;
    ASSERT_EQ(QORVGUI_GetContrastThresholds(5, &t1, &t2), 0);
    EXPECT_EQ(t1, 10);
    EXPECT_EQ(t2, 20);

    ASSERT_EQ(QORVGUI_SetInclinationThreshold(60), 1);
    ASSERT_EQ(QORVGUI_GetInclinationThreshold(&t1), 0);
    // No inclination was accepted in this test, so 35 is the value in force from the start;
    // likewise 85 for pattern completeness below.
    EXPECT_EQ(t1, 35);
    ASSERT_EQ(QORVGUI_SetPatternCompletenessThreshold(-3), 1);
    ASSERT_EQ(QORVGUI_GetPatternCompletenessThreshold(&t1), 0);
    EXPECT_EQ(t1, 85);
}

TEST_F(SessionTest, GettersWithoutSessionTouchNoWindow) {
    EXPECT_EQ(QORVGUI_GetFingerprintQuality(1), 254);
    EXPECT_EQ(QORVGUI_GetFingerprintQuality(2), 254);
    EXPECT_EQ(QORVGUI_GetFingerUnavailabilityReason(), -1);
    // The starting values differ from the expected answers, so that the write to present and the
    // absence of a write to the image can both be seen.
    uint8_t present = 9;
    int32_t l = 0, t = 0, r = 0, b = 0, reason = 0, q = 0;
    uint8_t image[4] = {7, 7, 7, 7};
    // Index 3 is accepted even for object 1, a single finger. The call succeeds and describes an
    // absent segment: present 0, coordinates and reason -1, quality 254, and the image buffer left
    // as it was.
    ASSERT_EQ(QORVGUI_GetSegmentationResult(3, 1, &present, &l, &t, &r, &b, &reason, &q, image), 0);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(reason, -1);
    EXPECT_EQ(q, 254);
    EXPECT_EQ(image[0], 7);
    // Marking a finger as unavailable is possible before a session is opened.
    EXPECT_EQ(QORVGUI_SetFingerUnavailability(22, 0, 1), 0);
}

}  // namespace
}  // namespace qorv::testing
