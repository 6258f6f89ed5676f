// The evaluation pipeline on the headless window: one row per outcome the
// operator meets, then the edge cases that decide between them.
#include <functional>

#include "evaluation/QualityRules.h"
#include "tests/evaluation/WindowFixture.h"

namespace qorv::testing {
namespace {

// Runs complete captures through the window's evaluation and checks what the operator is left
// with: Accept, focus, message line, lights, panel screens, quality label and result. Settings and
// the fakes' answers are set first, prepare() starts the request, and capture() delivers the
// scanner's events, inside which the evaluation runs to its end, including the wait before an
// automatic acceptance. Verdicts of the segmentation have to be set between prepare() and
// capture(), because the start clears them. The later tests call the quality functions directly or
// check the legend that prepare() draws.
enum class Focus { Next, Repeat };

// One row of input and expected outcome. There are two hooks because the start resets part of the
// request: reasons preset for missing fingers survive it and belong in setup, verdicts do not and
// belong in afterStart.
struct OutcomeCase {
    const char* name;
    int objectId;
    uint32_t options;
    std::function<void(WindowTest&, TfrmAcquisition&)> setup;  // before the request
    // An empty {} is the normal course: live and final frames arrive, a roll is completed and no
    // diagnostic is reported. Rows name just the members that differ.
    WindowTest::Capture capture;
    bool nextEnabled;
    Focus focus;
    int message;  // acquisition IDS_<n>; 0 = empty line
    // What the segmentation would have left behind, set once the start has
    // cleared the previous request's verdicts.
    std::function<void(TfrmAcquisition&)> afterStart = nullptr;
};

class PipelineOutcome : public WindowTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(PipelineOutcome, AcceptFocusAndMessage) {
    const auto& c = GetParam();
    openSession();
    settings().qualityAlgorithm = 1;
    // The same limits for every object, so a row's outcome does not depend on its object number:
    // NFIQ 1 and 2 are good, 3 is medium, and 4 and above are bad.
    for (int id = 0; id < kObjectSlots; ++id) {
        settings().qualityThreshold1[static_cast<std::size_t>(id)] = 2;
        settings().qualityThreshold2[static_cast<std::size_t>(id)] = 3;
    }
    // Must run before prepare(), so the start already finds the changed contrast, quality or
    // preset reason.
    if (c.setup) c.setup(*this, *w);
    prepare(c.objectId, c.options);
    if (c.afterStart) c.afterStart(*w);
    capture(c.capture);

    EXPECT_EQ(w->get<tk::ImageButton>("cmdNext").enabled(), c.nextEnabled);
    EXPECT_TRUE(c.focus == Focus::Next ? w->get<tk::ImageButton>("cmdNext").focused() : w->get<tk::ImageButton>("cmdRepeat").focused());
    EXPECT_EQ(message(), c.message == 0 ? std::u16string() : acq(c.message));
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdRepeat").enabled());
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdStop").enabled());
    // Holds for every row: those with automatic acceptance are ones that must refuse it, so the
    // decision stays with the operator.
    EXPECT_EQ(w->request().acquisitionResult, -1);
}

const OutcomeCase kOutcomes[] = {
    {"scannerImageError", 2, 0, nullptr, {.diagnostics = 0x2}, false, Focus::Repeat, 0},
    {"noImageAtAll", 2, 0, nullptr, {.liveFrame = false, .finalFrame = false}, false, Focus::Repeat, 0},
    {"rollNotCompleted", 12, 0, nullptr, {.rollCompleted = false}, false, Focus::Repeat, 25},
    {"noFingerprint", 2, 0, [](WindowTest& t, TfrmAcquisition&) { t.scanner.contrasts = {0}; }, {}, false,
     Focus::Repeat, 9},
    {"unavailableFinger", 23, aoSegmentation,
     [](WindowTest&, TfrmAcquisition& w) { w.request().segments[2].presetReason = 1; }, {}, false, Focus::Repeat, 11},
    {"slapNothingFound", 23, aoSegmentation, nullptr, {}, false, Focus::Repeat, 11},
    {"needsReviewForQuality", 2, 0, [](WindowTest& t, TfrmAcquisition&) { t.quality.setDefault({0, 3}); }, {},
     true, Focus::Repeat, 77},
    {"needsReviewThenAutoAcceptRefused", 2, aoAutoAccept,
     [](WindowTest& t, TfrmAcquisition&) { t.quality.setDefault({0, 4}); }, {}, true, Focus::Repeat, 52},
    {"clean", 2, 0, nullptr, {}, true, Focus::Next, 53},
    {"cleanRoll", 12, 0, nullptr, {}, true, Focus::Next, 53},
    {"slapWithoutSegmentation", 23, 0, nullptr, {}, true, Focus::Next, 53},
    {"singleImageHandMixUp", 2, 0, nullptr, {}, true, Focus::Repeat, 80,
     [](TfrmAcquisition& w) { w.request().segmentationVerdict = 0x1; }},
    {"palmPossibleHandMixUp", 28, 0, nullptr, {}, true, Focus::Repeat, 81,
     [](TfrmAcquisition& w) { w.request().segmentationVerdict = 0x4; }},
    {"invalidPattern", 23, aoShowInvalidPattern, nullptr, {}, true, Focus::Repeat, 57,
     [](TfrmAcquisition& w) { w.request().invalidPatternFound = true; }},
    {"incompletePattern", 23, aoShowIncompletePattern, nullptr, {}, true, Focus::Repeat, 58,
     [](TfrmAcquisition& w) { w.request().incompletePatternFound = true; }},
    {"inclination", 23, aoShowInclination, nullptr, {}, true, Focus::Repeat, 66,
     [](TfrmAcquisition& w) { w.request().inclinationFound = true; }},
    {"patternFoundButNotAskedFor", 23, 0, nullptr, {}, true, Focus::Next, 53,
     [](TfrmAcquisition& w) { w.request().invalidPatternFound = true; }},
};

INSTANTIATE_TEST_SUITE_P(Outcomes, PipelineOutcome, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

// --- edge cases --------------------------------------------------------------------------

class Pipeline : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Lights and panel are both connected, so the tests can read the evaluation's verdict from
        // the recorded calls as well as from the window.
        openSession({.equipment = equipFingerLeds | equipLcdPanel});
        settings().qualityAlgorithm = 1;
        // Limits are set for objects 2 and 12, the flat finger and the roll used below. A test
        // that rates another object has to set its limits itself.
        settings().qualityThreshold1[2] = 2;
        settings().qualityThreshold2[2] = 3;
        settings().qualityThreshold1[12] = 2;
        settings().qualityThreshold2[12] = 3;
    }
};

TEST_F(Pipeline, RollNotCompletedShowsOnlyItsLineAndRatesNothing) {
    prepare(12, 0);
    capture({.rollCompleted = false});
    EXPECT_EQ(message(), acq(25));
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdNext").enabled());
    EXPECT_TRUE(quality.calls().empty());
    // Not evaluated is a different value from failed: the rating was not attempted, as the empty
    // call list confirms.
    EXPECT_EQ(w->request().imageNfiq, kQualityNotEvaluated);
    EXPECT_EQ(screens().back(), (std::pair<int64_t, int64_t>{28, 0}));
}

TEST_F(Pipeline, ContrastZeroShowsNoFingerprintAndComputesNoQuality) {
    scanner.contrasts = {0};
    prepare(2, aoAutoAccept);
    capture();
    EXPECT_EQ(message(), acq(9));
    EXPECT_TRUE(quality.calls().empty());
    // Automatic acceptance was requested, but without a fingerprint the request must stay open.
    EXPECT_EQ(w->request().acquisitionResult, -1);
    // lights red for the finger (right index)
    const auto leds = scanner.callsOf("QORVAPI_SetFingerLeds");
    ASSERT_FALSE(leds.empty());
    EXPECT_EQ(leds.back().args, (std::vector<int64_t>{0x2, 2, 0}));
}

TEST_F(Pipeline, FingerAtStartAloneEvaluatesTheLastFrameReceived) {
    scanner.finalImage.assign(kFlatSize * kFlatSize, 77);
    prepare(2, 0);
    // Three different fills tell the image sources apart: 100 for the live frame, 150 for the last
    // frame received and 77 for the scanner's final image. The rated image must start with 150,
    // and the final image must not be fetched at all.
    capture({.diagnostics = 0x1, .liveFill = 100, .finalFill = 150});
    EXPECT_EQ(scanner.count("QORVAPI_GetFinalImage"), 0);
    ASSERT_EQ(quality.calls().size(), 1u);
    ASSERT_FALSE(quality.calls()[0].image.empty());
    EXPECT_EQ(quality.calls()[0].image[0], 150);
    EXPECT_EQ(message(), acq(77));
    // The image is usable, so the operator may accept it, but the focus on Repeat and the review
    // flag advise against it.
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdNext").enabled());
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdRepeat").focused());
    EXPECT_TRUE(w->request().reviewRequired);
}

TEST_F(Pipeline, FinalImageIsFetchedIntoTheFrameAndRated) {
    scanner.finalImage.assign(kFlatSize * kFlatSize, 77);
    prepare(2, 0);
    capture();
    EXPECT_EQ(scanner.count("QORVAPI_GetFinalImage"), 1);
    ASSERT_EQ(quality.calls().size(), 1u);
    const auto& call = quality.calls()[0];
    EXPECT_EQ(call.width, kFlatSize);
    EXPECT_EQ(call.height, kFlatSize);
    EXPECT_EQ(call.flags, 0);
    ASSERT_FALSE(call.image.empty());
    // 77 is the fill of the scanner's final image, so the fetched image has replaced the frame's
    // pixels before the rating.
    EXPECT_EQ(call.image[0], 77);
    EXPECT_EQ(w->request().imageNfiq, 1);
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").caption(), u"1");
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").color(), tk::colors::lime);
}

TEST_F(Pipeline, NfiqFailureIsMissingAndNeedsReview) {
    // The first number is the return code, the second the value. A code other than 0 makes the
    // result kQualityFailed, whatever the value says.
    quality.setDefault({3, 0});
    prepare(2, 0);
    capture();
    EXPECT_EQ(w->request().imageNfiq, kQualityFailed);
    // Algorithm 1 was tried and failed, algorithm 2 was not run; callers can tell the two apart by
    // the value returned.
    EXPECT_EQ(QORVGUI_GetFingerprintQuality(1), kQualityFailed);
    EXPECT_EQ(QORVGUI_GetFingerprintQuality(2), kQualityNotEvaluated);
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").caption(), u"--");
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").color(), tk::colors::red);
    EXPECT_EQ(message(), acq(77));
}

TEST_F(Pipeline, UnavailableFingerGoesToManualSegmentationWithoutSegmenting) {
    // Set before prepare(): a preset reason describes the finger, not the last image, and survives
    // the start.
    w->request().segments[0].presetReason = 2;
    prepare(23, aoSegmentation);
    capture();
    EXPECT_EQ(message(), acq(11));
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdNext").enabled());
    EXPECT_TRUE(w->request().reviewRequired);
    // No segment was found, so all four finger positions on the panel are blank.
    EXPECT_EQ(scanner.callsOf("QORVAPI_VUI_LCD_SetFingerStatus").back().args,
              (std::vector<int64_t>{0, 0, 0, 0}));
    EXPECT_EQ(screens().back(), (std::pair<int64_t, int64_t>{29, 0}));
}

TEST_F(Pipeline, CleanResultIsAcceptedAutomaticallyOneSecondAfterTheSuccessLine) {
    prepare(2, aoAutoAccept);
    const uint64_t before = platform.tickMs();
    capture();
    // the acceptance ran inside the ended event
    EXPECT_EQ(w->request().acquisitionResult, 0);
    // The one-second wait runs on the virtual clock inside capture(), so the time shows in full
    // when it returns. The upper limit of 1100 ms catches a second wait or a late acceptance.
    EXPECT_GE(platform.tickMs() - before, 1000u);
    EXPECT_LT(platform.tickMs() - before, 1100u);
    EXPECT_EQ(message(), acq(78));
    const auto s = screens();
    // Asserted because the index size() - 2 would wrap around on a shorter list.
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[s.size() - 2], (std::pair<int64_t, int64_t>{19, 0}));
    EXPECT_EQ(s.back(), (std::pair<int64_t, int64_t>{70, 0}));
}

TEST_F(Pipeline, SkipDuringTheAutomaticAcceptanceWaitIsNotOverwritten) {
    // Skip asks for confirmation, so the answer has to be ready before the click, which comes
    // while capture() is still running.
    platform.answerBox(tk::MsgKind::Confirmation, tk::MsgButton::Yes);
    prepare(2, aoAutoAccept);
    // 500 ms falls in the middle of the one-second wait. When the wait ends, the acceptance has to
    // notice that the request is already decided and leave the 2 in place instead of writing 0.
    platform.after(500, [this] { w->cmdSkipClick(); });
    capture();
    EXPECT_EQ(w->request().acquisitionResult, 2);
}

TEST_F(Pipeline, ListedDiagnosticRefusesAutomaticAcceptance) {
    prepare(2, aoAutoAccept);
    // 0x40 is a diagnostic with a line of its own in the list, and a listed one is enough to
    // refuse automatic acceptance although the quality is good.
    capture({.diagnostics = 0x40});
    EXPECT_EQ(message(), acq(52));
    EXPECT_EQ(w->request().acquisitionResult, -1);
    EXPECT_EQ(screens().back(), (std::pair<int64_t, int64_t>{20, 0}));
}

TEST_F(Pipeline, UnlistedDiagnosticNeedsReviewButDoesNotRefuseAutomaticAcceptance) {
    prepare(2, aoAutoAccept);
    capture({.diagnostics = 0x200});
    // The review flag alone does not block automatic acceptance: both hold here, review required
    // and result 0.
    EXPECT_TRUE(w->request().reviewRequired);
    EXPECT_EQ(w->request().acquisitionResult, 0);
}

TEST_F(Pipeline, IgnoredDiagnosticIsNeitherListedNorAReason) {
    // The bit is masked out before the word is stored, so the list, the review and the automatic
    // acceptance all see 0. Without the mask, 0x20 has a line in the list.
    settings().ignoreDiagnosticMask = 0x20;
    prepare(2, aoAutoAccept);
    capture({.diagnostics = 0x20});
    EXPECT_EQ(w->get<tk::ListBox>("lstDiag").count(), 0);
    EXPECT_EQ(w->request().diagnosticFlags, 0u);
    EXPECT_EQ(w->request().acquisitionResult, 0);
}

struct ScreensCase {
    const char* name;
    int objectId;
    uint32_t options;
    int nfiq;
    uint8_t contrast;
    WindowTest::Capture capture;
    // The complete list in order, so an additional or repeated screen fails the row as well.
    std::vector<std::pair<int64_t, int64_t>> screens;
};

class PipelineScreens : public Pipeline, public ::testing::WithParamInterface<ScreensCase> {};

TEST_P(PipelineScreens, PanelFollowsTheEvaluation) {
    const auto& c = GetParam();
    quality.setDefault({0, c.nfiq});
    scanner.contrasts = {c.contrast};
    prepare(c.objectId, c.options);
    // Removes the screens of the start, so the list begins with what the capture itself causes.
    scanner.clearCalls();
    capture(c.capture);
    EXPECT_EQ(screens(), c.screens);
}

// Every row begins with 21. Screen 65 follows once the image has passed the checks for image
// error, completed roll and fingerprint; rows that fail one of them stop before it. Then comes 19
// for a clean result, 68 for review or 29 for manual segmentation, and with automatic acceptance a
// last 70 if accepted or 20 if refused.
const ScreensCase kScreens[] = {
    {"clean", 2, 0, 1, 200, {}, {{21, 0}, {65, 0}, {19, 0}}},
    {"review", 2, 0, 3, 200, {}, {{21, 0}, {65, 0}, {68, 0}}},
    {"reviewRefusesAutoAccept", 2, aoAutoAccept, 3, 200, {}, {{21, 0}, {65, 0}, {68, 0}, {20, 0}}},
    {"autoAccepted", 2, aoAutoAccept, 1, 200, {}, {{21, 0}, {65, 0}, {19, 0}, {70, 0}}},
    {"noFingerprint", 2, 0, 1, 0, {}, {{21, 0}, {26, 0}}},
    {"rollNotCompleted", 12, 0, 1, 200, {.rollCompleted = false}, {{21, 0}, {28, 0}}},
    {"imageError", 2, 0, 1, 200, {.diagnostics = 0x2}, {{21, 0}}},
    {"unavailableFingerOrNothingFound", 23, aoSegmentation, 1, 200, {}, {{21, 0}, {65, 0}, {29, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Screens, PipelineScreens, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pipeline, RollWithLargeArtefactsIsLitRedAndNotAcceptedAutomatically) {
    scanner.compositeArea = 100;  // far above the artefact limits
    prepare(12, aoAutoAccept);
    capture();
    // The label shows the quality alone and stays green; the artefacts count in the lights and in
    // the acceptance, which is why the two colours differ here.
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").color(), tk::colors::lime);
    EXPECT_EQ(scanner.callsOf("QORVAPI_SetFingerLeds").back().args, (std::vector<int64_t>{0x2, 2, 0}));
    EXPECT_EQ(message(), acq(52));
    EXPECT_EQ(w->request().acquisitionResult, -1);
}

TEST_F(Pipeline, RollWithoutCompositeReportIsJudgedOnQualityAlone) {
    scanner.compositeArea = 100;
    prepare(12, aoAutoAccept | aoNoCompositeReport);
    capture();
    // The same area of 100 as in the test before. With the report switched off it is not judged,
    // so the light is 1 instead of 2 and the request is accepted.
    EXPECT_EQ(scanner.callsOf("QORVAPI_SetFingerLeds").back().args, (std::vector<int64_t>{0x2, 1, 0}));
    EXPECT_EQ(w->request().acquisitionResult, 0);
}

TEST_F(Pipeline, PoorPalmCompletenessNeedsReviewButDoesNotRefuseAutomaticAcceptance) {
    // Capability and value are set before prepare(), because the start decides whether
    // completeness is shown; the assertion after it confirms that it is.
    scanner.areaCapabilities[32] = 0x4;
    scanner.palmCompleteness = {60};  // below both limits (80, 90): red
    prepare(28, aoAutoAccept);
    ASSERT_TRUE(w->request().palmCompletenessShown);
    capture();
    EXPECT_TRUE(w->request().reviewRequired);
    EXPECT_EQ(w->request().acquisitionResult, 0);
    // The panel gets the upper limit first and then the measured value.
    EXPECT_EQ(scanner.callsOf("QORVAPI_VUI_LCD_ShowPalmCompleteness").at(0).args,
              (std::vector<int64_t>{90, 60}));
    EXPECT_TRUE(quality.calls().empty()) << "palms are not rated with NFIQ";
}

TEST_F(Pipeline, GoodPalmCompletenessIsClean) {
    scanner.areaCapabilities[32] = 0x4;
    scanner.palmCompleteness = {95};
    prepare(28, 0);
    capture();
    // 95 is above both limits, 80 and 90, so completeness gives no reason for a review.
    EXPECT_FALSE(w->request().reviewRequired);
    EXPECT_EQ(message(), acq(53));
}

// --- verdicts the segmentation leaves behind --------------------------------------------

TEST_F(Pipeline, PatternVerdictKeepsAcceptButNeverAcceptsAutomatically) {
    prepare(23, aoShowIncompletePattern | aoAutoAccept);
    // Set after prepare(), as the start would clear it.
    w->request().incompletePatternFound = true;
    scanner.clearCalls();
    capture();
    // Twice the automatic acceptance's wait, so an acceptance that came late would still be
    // caught.
    platform.runUntil([] { return false; }, 2000);
    EXPECT_EQ(w->request().acquisitionResult, -1);
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdNext").enabled());
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdRepeat").focused());
    EXPECT_TRUE(w->request().reviewRequired);
    EXPECT_EQ(message(), acq(58)) << "neither the review nor the auto-accept line replaces it";
    // The verdict's screen 24 takes the place of the result screens 19 and 68, and no refusal
    // screen 20 follows, although automatic acceptance was requested.
    EXPECT_EQ(screens(), (std::vector<std::pair<int64_t, int64_t>>{{21, 0}, {65, 0}, {24, 0}}));
    EXPECT_EQ(scanner.count("QORVAPI_VUI_LCD_Refresh"), 1);
    // 0x1E is bits 1 to 4, the four fingers of the slap, lit in state 2, red.
    EXPECT_EQ(scanner.callsOf("QORVAPI_SetFingerLeds").back().args, (std::vector<int64_t>{0x1E, 2, 0}));
}

TEST_F(Pipeline, FirstShownPatternVerdictWins) {
    prepare(23, aoShowInvalidPattern | aoShowInclination);
    w->request().invalidPatternFound = true;
    w->request().inclinationFound = true;
    scanner.clearCalls();
    capture();
    // Both verdicts are found and both are asked for. The invalid pattern is looked at first and
    // ends the search, so neither the line nor the screen of the inclination appears.
    EXPECT_EQ(message(), acq(57));
    EXPECT_EQ(screens().back(), (std::pair<int64_t, int64_t>{25, 0}));
}

struct SingleVerdictCase {
    const char* name;
    int objectId;
    // The bits can be combined, and their meaning depends on the object: 0x4 is an ambiguous
    // finger on a single finger but a possible hand mix-up on a palm.
    uint32_t verdict;
    int message;  // the line that stays
    int64_t detail;  // 0: none sent
};

class SingleImageVerdict : public Pipeline, public ::testing::WithParamInterface<SingleVerdictCase> {};

// Lines and detail screens follow opposite rules when several bits are set: each later verdict
// overwrites the line, whereas the detail is sent for the first one.
TEST_P(SingleImageVerdict, LastLineStaysFirstDetailIsSent) {
    const auto& c = GetParam();
    prepare(c.objectId, aoAutoAccept);
    w->request().segmentationVerdict = c.verdict;
    scanner.clearCalls();
    capture();
    EXPECT_EQ(message(), acq(c.message));
    // A verdict calls for review even though the quality is good, so 68 appears instead of 19. The
    // detail follows it with 1 as second argument, where the other screens have 0.
    auto expected = std::vector<std::pair<int64_t, int64_t>>{{21, 0}, {65, 0}, {68, 0}};
    if (c.detail != 0) expected.emplace_back(c.detail, 1);
    EXPECT_EQ(screens(), expected);
    EXPECT_EQ(scanner.callsOf("QORVAPI_SetFingerLeds").back().args.at(1), 2) << "lit red";
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdNext").enabled());
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdRepeat").focused());
    EXPECT_TRUE(w->request().reviewRequired);
    EXPECT_EQ(w->request().acquisitionResult, -1) << "a verdict is never accepted automatically";
}

const SingleVerdictCase kSingleVerdicts[] = {
    {"handMixUp", 2, 0x1, 80, 66},
    {"ambiguousFinger", 2, 0x4, 67, 71},
    {"mixUpAndAmbiguousFinger", 2, 0x1 | 0x4, 67, 66},
    {"incompleteAloneKeepsTheProcessingLine", 2, 0x2, 72, 0},
    {"palmPossibleMixUp", 28, 0x4, 81, 67},
};

INSTANTIATE_TEST_SUITE_P(Verdicts, SingleImageVerdict, ::testing::ValuesIn(kSingleVerdicts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pipeline, SingleImageVerdictComesAfterTheQualityRating) {
    quality.setDefault({0, 3});
    prepare(2, 0);
    w->request().segmentationVerdict = 0x1;
    capture();
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").caption(), u"3");
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").color(), tk::colors::yellow);
    EXPECT_EQ(message(), acq(80));
}

// --- quality -------------------------------------------------------------------------------

TEST_F(Pipeline, ThousandDpiImageIsRatedAtHalfSize) {
    // Sets the device feature bit directly, without a scanner, so that computeNfiq() converts the
    // image before rating it.
    dm().deviceFeatures |= 0x4;
    std::vector<uint8_t> image(1600 * 1500, 90);
    EXPECT_EQ(w->computeNfiq(image.data(), 1600, 1500), 1);
    const auto conv = scanner.callsOf("QORVAPI_ConvertImageFrom1000to500DPI");
    ASSERT_EQ(conv.size(), 1u);
    EXPECT_EQ(conv[0].args[2], 1600);
    EXPECT_EQ(conv[0].args[3], 1500);
    ASSERT_EQ(quality.calls().size(), 1u);
    // Both sides are halved, 1600 x 1500 to 800 x 750, and the rater has to be given the converted
    // size, not the original one.
    EXPECT_EQ(quality.calls()[0].width, 800);
    EXPECT_EQ(quality.calls()[0].height, 750);
}

TEST_F(Pipeline, ConversionFailureFailsTheRequestWithTheOperationName) {
    dm().deviceFeatures |= 0x4;
    scanner.failAlways("QORVAPI_ConvertImageFrom1000to500DPI", 1);
    std::vector<uint8_t> image(200 * 200, 90);
    EXPECT_EQ(w->computeNfiq(image.data(), 200, 200), kQualityFailed);
    // The failure ends the whole request with 1 and does not merely leave the quality missing, as
    // a failure of the rating itself does.
    EXPECT_EQ(w->request().acquisitionResult, 1);
    EXPECT_NE(std::string(QORVGUI_GetLastError()).find("(QORVAPI_ConvertImageFrom1000to500DPI)"),
              std::string::npos);
    EXPECT_TRUE(quality.calls().empty());
}

struct BandCase {
    const char* name;
    int algorithm;
    // The two limits are read in opposite directions. For NFIQ (algorithm 1) low is good: up to t1
    // good, up to t2 medium, above it bad. For scores (algorithm 2) high is good: above t2 good,
    // above t1 medium, otherwise bad. A t1 of 0 leaves the value unrated.
    int32_t value, t1, t2;
    const char16_t* text;
    tk::Color colour;
    tk::Cue cue;  // the shape beside the colour
    bool review;
};

class QualityBandLabel : public WindowTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(QualityBandLabel, TextColourReviewAndPanel) {
    const auto& c = GetParam();
    openSession({.equipment = equipLcdPanel});
    settings().qualityThreshold1[5] = c.t1;
    settings().qualityThreshold2[5] = c.t2;
    const Band band = c.algorithm == 1 ? w->showNfiqBand(c.value, w->get<tk::Label>("lblIAFISQuality"), 5)
                                       : w->showScoreBand(c.value, w->get<tk::Label>("lblIAFISQuality"), 5);
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").caption(), c.text);
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").color(), c.colour);
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").cue(), c.cue);
    // The band drawn is the one the evaluation judges the review by.
    EXPECT_EQ(isRedOrYellow(band), c.review);
    // The panel shows a scale just for a value that was judged: an unrated one has the window
    // colour, a missing one the text --. The text is turned into a string because comparing the
    // pointers would compare addresses.
    const bool rated = c.colour != tk::colors::window && std::u16string(c.text) != u"--";
    const auto scale = scanner.callsOf("QORVAPI_VUI_LCD_ShowQualityScale");
    ASSERT_EQ(scale.size(), rated ? 1u : 0u);
    if (rated) {
        // The scale is given the limit of the good band, t1 for NFIQ and t2 for scores, together
        // with 3 or 2 for the algorithm.
        EXPECT_EQ(scale[0].args, (c.algorithm == 1 ? std::vector<int64_t>{c.t1, 3} : std::vector<int64_t>{c.t2, 2}));
        EXPECT_EQ(scanner.callsOf("QORVAPI_VUI_LCD_ShowQuality").at(0).args, std::vector<int64_t>{c.value});
    }
}

// The rows sit on the limits. Score 60 with limits 40 and 60 is still medium and 61 is good, while
// 40 is already bad. NFIQ 3 is good with t1 = 3 but medium with t1 = 2. The values 255 and 254
// stand for a failed and a missing rating and show -- in red, so they must not be compared with
// the limits.
const BandCase kBands[] = {
    {"nfiqMedium", 1, 3, 2, 3, u"3", tk::colors::yellow, tk::Cue::Exclamation, true},
    {"nfiqGoodAtT1", 1, 3, 3, 3, u"3", tk::colors::lime, tk::Cue::Tick, false},
    {"nfiqBad", 1, 4, 2, 3, u"4", tk::colors::red, tk::Cue::Cross, true},
    {"nfiqUnrated", 1, 5, 0, 3, u"5", tk::colors::window, tk::Cue::None, false},
    {"nfiqFailed", 1, 255, 2, 3, u"--", tk::colors::red, tk::Cue::Cross, true},
    {"scoreMediumAtT2", 2, 60, 40, 60, u"60", tk::colors::yellow, tk::Cue::Exclamation, true},
    {"scoreGood", 2, 61, 40, 60, u"61", tk::colors::lime, tk::Cue::Tick, false},
    {"scoreBadAtT1", 2, 40, 40, 60, u"40", tk::colors::red, tk::Cue::Cross, true},
    {"scoreUnrated", 2, 10, 0, 3, u"10", tk::colors::window, tk::Cue::None, false},
    {"scoreNotEvaluated", 2, 254, 40, 60, u"--", tk::colors::red, tk::Cue::Cross, true},
};

INSTANTIATE_TEST_SUITE_P(Bands, QualityBandLabel, ::testing::ValuesIn(kBands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pipeline, LegendMarksTheGoodEndOfEachAlgorithm) {
    prepare(2, 0);
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityGood").brushColor(), tk::colors::lime);
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityMedium").brushColor(), tk::colors::yellow);
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityBad").brushColor(), tk::colors::red);
    // Each square carries the shape of its band, read the same way as the value's.
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityGood").cue(), tk::Cue::Tick);
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityMedium").cue(), tk::Cue::Exclamation);
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityBad").cue(), tk::Cue::Cross);
    // The squares keep their places while the scale turns round: with scores the low end is bad,
    // so the square named Good becomes red and the one named Bad green. The second prepare() is
    // needed to draw the legend again with the new settings.
    settings().qualityAlgorithm = 2;
    settings().qualityThreshold1[2] = 40;
    settings().qualityThreshold2[2] = 60;
    prepare(2, 0);
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityGood").brushColor(), tk::colors::red);
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityMedium").brushColor(), tk::colors::yellow);
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityBad").brushColor(), tk::colors::lime);
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityGood").cue(), tk::Cue::Cross);
    EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityBad").cue(), tk::Cue::Tick);
}

TEST_F(Pipeline, UnratedBandLeavesAnEarlierReviewAlone) {
    // A first limit of 0 makes the value unrated. Drawing it must not reset a review flag that
    // another check has already set.
    settings().qualityThreshold1[5] = 0;
    settings().qualityThreshold2[5] = 3;
    w->request().reviewRequired = true;
    w->showNfiqBand(1, w->get<tk::Label>("lblIAFISQuality"), 5);
    EXPECT_TRUE(w->request().reviewRequired);
}

}  // namespace
}  // namespace qorv::testing
