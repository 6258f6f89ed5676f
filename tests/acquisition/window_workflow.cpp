// The request as the operator and the scanner drive it through the blocking
// call: timelines of scanner events and operator actions at virtual times.
#include "tests/acquisition/AcquisitionFixture.h"

#include <vector>

namespace qorv::testing {
namespace {

using Workflow = AcquisitionTest;
using tk::MsgButton;
using tk::MsgKind;

uint8_t refuse(int32_t) { return 0; }
uint8_t agree(int32_t) { return 1; }

TEST_F(Workflow, AcceptCopiesTheFrameAndReturnsZero) {
    openSession();
    previewAt(10);
    frameAt(20, kFlatW, kFlatH);
    endedAt(30, kFlatW, kFlatH);
    at(60, [this] { w->get<tk::ImageButton>("cmdNext").click(); });
    std::vector<uint8_t> image(kFlatW * kFlatH, 0);
    EXPECT_EQ(acquire(1, 0, image.data(), agree), 0);
    EXPECT_EQ(std::count(image.begin(), image.end(), 150), kFlatW * kFlatH);
    EXPECT_EQ(message(), acq(78));
    EXPECT_FALSE(w->visible());  // single mode hides the window after the call
}

TEST_F(Workflow, AcceptTakesOnlyTheClippingRectangleWhenItIsShown) {
    openSession();
    settings().imageWidth[1] = 100;
    settings().imageHeight[1] = 80;
    scanner.clipX = 10;  // preview pixels: 20 in image pixels
    scanner.clipY = 5;
    previewAt(10);
    frameAt(20, kFlatW, kFlatH, 0, 0);
    endedAt(30, kFlatW, kFlatH, 0x2);
    at(60, [this] { w->get<tk::ImageButton>("cmdNext").click(); });
    EXPECT_EQ(acquire(1, 0, nullptr), 0);  // a null buffer: nothing copied, still 0
    EXPECT_EQ(w->request().clipRect, (ClipRect{20, 10, 120, 90}));
    EXPECT_EQ(w->request().resultBitmap->width(), 100);
    EXPECT_EQ(w->request().resultBitmap->height(), 80);
    EXPECT_TRUE(w->request().resultBitmap->hasGreyPalette());
}

TEST_F(Workflow, SkipDuringThePreviewReturnsOnlyAfterTheAcquisitionEnded) {
    openSession();
    previewAt(10);
    frameAt(20, kFlatW, kFlatH);
    at(30, [this] { w->get<tk::ImageButton>("cmdSkip").click(); });
    int resultAt40 = 99;
    at(40, [&] { resultAt40 = w->request().acquisitionResult; });
    at(45, [this] { scanner.deliverFrame(kFlatW, kFlatH); });  // ignored now
    endedAt(500, kFlatW, kFlatH);
    const uint64_t start = platform.tickMs();
    EXPECT_EQ(acquire(1), 2);
    EXPECT_EQ(resultAt40, 2);
    EXPECT_GE(platform.tickMs() - start, 500u);
    EXPECT_FALSE(w->request().scannerBusy);
}

// The operator skips while the scanner is still starting: the call returns at
// once, and the preview the scanner starts afterwards is stopped instead of
// running (and being evaluated) for a request nobody waits for.
TEST_F(Workflow, APreviewStartingAfterASkipIsStoppedAndLeavesTheWindowAlone) {
    openSession({.equipment = 0x1});
    int callbacks = 0;
    static int* counter = nullptr;
    counter = &callbacks;
    platform.answerBox(MsgKind::Confirmation, MsgButton::Yes, 1);
    at(10, [this] { w->get<tk::ImageButton>("cmdSkip").click(); });
    EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, [](int32_t) { return uint8_t(++*counter); }, 0), 2);
    ASSERT_EQ(count("QORVAPI_StartAcquisition"), 1);
    EXPECT_EQ(count("QORVAPI_StopAcquisition"), 0) << "no scan was in flight when the operator skipped";
    const std::u16string shown = message();
    EXPECT_EQ(scanner.deliverPreviewStarted(), 0);
    EXPECT_EQ(count("QORVAPI_StopAcquisition"), 1);
    EXPECT_EQ(callbacks, 0) << "the host's callback belongs to a running request";
    EXPECT_FALSE(w->request().scannerBusy);
    EXPECT_FALSE(w->request().previewActive);
    EXPECT_EQ(message(), shown);
    // The stopped scan's end evaluates nothing and listens to no pedal.
    EXPECT_EQ(scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH, 150), 1);
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdRepeat").enabled());
    EXPECT_FALSE(w->get<tk::Timer>("ListenerTimer").enabled());
    EXPECT_EQ(w->request().acquisitionResult, 2);
    // The next request runs as usual.
    previewAt(10);
    at(20, [this] { w->get<tk::ImageButton>("cmdStopSeq").click(); });
    endOnStop(kFlatW, kFlatH);
    EXPECT_EQ(acquire(1), 3);
}

// A device whose preview never captures (a half palm short of its completeness,
// a finger lifted): the operator's decision has to end the scan, or the call
// would wait for an acquisition end that never comes.
TEST_F(Workflow, SkipOrBreakWhileThePreviewNeverCapturesEndsTheScan) {
    struct Case {
        const char* name;
        const char* button;
        uint64_t pressAt;
        int result;
    };
    const Case cases[] = {
        {"skip in the preview", "cmdSkip", 30, 2},
        {"break in the preview", "cmdStopSeq", 30, 3},
    };
    for (const Case& c : cases) {
        openSession({.sequenceMode = 1});
        scanner.clearCalls();
        bool returned = false;
        previewAt(10);
        for (uint64_t t = 20; t < 3000; t += 50)
            at(t, [&] { if (!returned) scanner.deliverFrame(kFlatW, kFlatH, 100, 0, 25, 25, 0x1); });
        at(c.pressAt, [&] { w->get<tk::ImageButton>(c.button).click(); });
        endOnStop(kFlatW, kFlatH);
        // Only a device stopped by the workflow ends before this.
        at(5000, [&] { if (!returned) scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH, 150); });
        const uint64_t start = platform.tickMs();
        EXPECT_EQ(acquire(1), c.result) << c.name;
        returned = true;
        EXPECT_LT(platform.tickMs() - start, 1000u) << c.name;
        EXPECT_EQ(count("QORVAPI_StopAcquisition"), 1) << c.name;
        EXPECT_FALSE(w->request().scannerBusy) << c.name;
        platform.runUntil([this] { return platform.pendingTimers() == 0; }, 6000);
        ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    }
}

TEST_F(Workflow, AnswerNoKeepsTheRequestAnyOtherAnswerConfirms) {
    struct Case {
        const char* name;
        bool skip;  // else Break/Cancel
        MsgButton answer;
        int result;
    };
    const Case cases[] = {
        {"skip, no", true, MsgButton::No, -1},      {"skip, yes", true, MsgButton::Yes, 2},
        {"skip, closed", true, MsgButton::Cancel, 2}, {"cancel, no", false, MsgButton::No, -1},
        {"cancel, yes", false, MsgButton::Yes, 3},  {"cancel, closed", false, MsgButton::Cancel, 3},
    };
    openSession();
    for (const Case& c : cases) {
        platform.answerBox(MsgKind::Confirmation, c.answer, 1);
        prepare(1);
        if (c.skip)
            w->cmdSkipClick();
        else
            w->cmdStopSeqClick();
        EXPECT_EQ(w->request().acquisitionResult, c.result) << c.name;
        EXPECT_EQ(platform.messageBoxes().back().text, c.skip ? acq(16) : acq(69)) << c.name;
        EXPECT_EQ(platform.messageBoxes().back().buttons.size(), 2u) << c.name;
        w->request().acquisitionResult = 0;
    }
}

TEST_F(Workflow, EscapeBreaksTheSequenceOrSkipsInSingleMode) {
    struct Case {
        const char* name;
        int sequenceMode;
        std::u16string question;
        int result;
    };
    const Case cases[] = {{"sequence", 1, acq(17), 3}, {"single", 0, acq(16), 2}};
    for (const Case& c : cases) {
        openSession({.sequenceMode = c.sequenceMode});
        platform.answerBox(MsgKind::Confirmation, MsgButton::Yes, 1);
        prepare(1);
        EXPECT_TRUE(w->keyDown(tk::keys::Escape));
        EXPECT_EQ(platform.messageBoxes().back().text, c.question) << c.name;
        EXPECT_EQ(w->request().acquisitionResult, c.result) << c.name;
        EXPECT_TRUE(w->visible()) << c.name;
        ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    }
}

TEST_F(Workflow, SequenceModeLeavesTheWindowVisibleAndDisabled) {
    openSession({.sequenceMode = 1});
    at(10, [this] {
        platform.answerBox(MsgKind::Confirmation, MsgButton::Yes, 1);
        w->get<tk::ImageButton>("cmdStopSeq").click();
    });
    EXPECT_EQ(acquire(1), 3);
    EXPECT_TRUE(w->visible());
    EXPECT_FALSE(w->enabled());
}

TEST_F(Workflow, StopOnARolledFingerDuringThePreview) {
    struct Case {
        const char* name;
        uint32_t options;
        int rollStopStatus;
        int rollStops, stops, result;
        bool beep;
    };
    const Case cases[] = {
        {"operator ends the roll preview", aoRollStopByOperator | aoSound, 0, 1, 0, -1, false},
        {"method not supported: full stop", aoRollStopByOperator | aoSound, 31, 1, 1, -1, true},
        {"other status: error", aoRollStopByOperator | aoSound, 5, 1, 0, 1, false},
        {"without 0x800: full stop", aoSound, 0, 0, 1, -1, true},
    };
    openSession();
    for (const Case& c : cases) {
        prepare(11, c.options);
        scanner.deliverPreviewStarted();
        scanner.clearCalls();
        beeper.clear();
        if (c.rollStopStatus != 0) scanner.failOnce("QORVAPI_ROLL_StopPreview", c.rollStopStatus);
        w->cmdStopClick();
        EXPECT_EQ(count("QORVAPI_ROLL_StopPreview"), c.rollStops) << c.name;
        EXPECT_EQ(count("QORVAPI_StopAcquisition"), c.stops) << c.name;
        EXPECT_EQ(w->request().acquisitionResult, c.result) << c.name;
        const bool beeped = !beeper.beeps().empty() && beeper.beeps().back().a == 500;
        EXPECT_EQ(beeped, c.beep) << c.name;
        if (c.result == 1) {
            EXPECT_NE(dm().lastErrorText.find(u"(QORVAPI_ROLL_StopPreview)"), std::u16string::npos);
        }
        scanner.deliverAcquisitionEnded(0x1 | 0x2, kRollW, kRollH);
        w->request().acquisitionResult = 0;
    }
}

TEST_F(Workflow, RepeatStartsAgainWithTheSamePreparation) {
    openSession();
    settings().imageWidth[1] = 100;
    settings().imageHeight[1] = 90;
    prepare(1, aoSound);
    scanner.deliverPreviewStarted();
    scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH);
    const int sizeQueries = count("QORVAPI_GetImageSize");
    settings().imageWidth[1] = 120;  // read again only by the next preparation
    beeper.clear();
    ASSERT_TRUE(w->get<tk::ImageButton>("cmdRepeat").enabled());
    w->cmdRepeatClick();
    EXPECT_EQ(count("QORVAPI_GetImageSize"), sizeQueries);
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 2);
    EXPECT_EQ(w->request().clipWidth, 100u);
    EXPECT_EQ(w->request().acquisitionResult, -1);
    EXPECT_EQ(message(), u"");  // the start sequence clears "Repeating..."
    ASSERT_FALSE(beeper.beeps().empty());
    EXPECT_EQ(beeper.beeps().front().a, 650);
    EXPECT_EQ(beeper.beeps().front().b, 200);
}

TEST_F(Workflow, TheStartSequenceClearsTheLastAttemptsResultsAndDisplays) {
    openSession();
    settings().imageWidth[1] = 100;
    settings().imageHeight[1] = 80;
    prepare(1);
    scanner.deliverPreviewStarted();
    scanner.contrasts = {180};
    scanner.deliverAcquisitionEnded(0x1 | 0x2, kFlatW, kFlatH);
    ASSERT_TRUE(w->get<tk::Shape>("shpClip").visible());
    // What the evaluation of the first attempt left behind.
    w->request().imageNfiq = 3;
    w->request().imageScore = 70;
    w->request().itemReason = 2;
    w->request().rollCompleted = true;
    w->request().reviewRequired = true;
    w->get<tk::Label>("lblIAFISQuality").setCaption(u"3");
    w->get<tk::Label>("lblIAFISQuality").setColor(tk::colors::red);
    w->get<tk::Button>("cmdHelpDiagnostic").setEnabled(true);
    w->cmdRepeatClick();
    EXPECT_EQ(w->request().imageNfiq, 254);
    EXPECT_EQ(w->request().imageScore, 254);
    EXPECT_EQ(w->request().itemReason, -1);
    EXPECT_FALSE(w->request().rollCompleted);
    EXPECT_EQ(w->request().frameData, nullptr);
    EXPECT_FALSE(w->request().reviewRequired);
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").caption(), u"0");
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").color(), tk::colors::white);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").position(), 0);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").caption(), u"");
    EXPECT_FALSE(w->get<tk::Shape>("shpClip").visible());
    EXPECT_FALSE(w->get<tk::Button>("cmdHelpDiagnostic").enabled());
    EXPECT_TRUE(w->get<tk::Label>("lblStartMessage").visible());
}

TEST_F(Workflow, AFailedStartFailsTheRequestAndKeepsTheReviewMark) {
    struct Case {
        const char* op;
        int callsBeforeFailure;  // the preparation asks for the scan options once too
    };
    const Case cases[] = {{"QORVAPI_GetSupportedScanOptions", 1}, {"QORVAPI_StartAcquisition", 0}};
    for (const Case& c : cases) {
        openSession();
        scanner.clearCalls();
        scanner.failAfter(c.op, c.callsBeforeFailure, scanner::kUsbDriverError);
        w->request().reviewRequired = true;
        prepare(1);
        EXPECT_EQ(w->request().acquisitionResult, 1) << c.op;
        EXPECT_NE(dm().lastErrorText.find(u"(" + tk::fromUtf8(c.op) + u")"), std::u16string::npos) << c.op;
        EXPECT_TRUE(w->request().reviewRequired) << c.op;
        EXPECT_EQ(count("QORVAPI_StartAcquisition"), c.callsBeforeFailure == 0 ? 1 : 0) << c.op;
        scanner.clearFailures();
        ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    }
}

TEST_F(Workflow, CallbackRefusalFailsTheRequestWithCode11) {
    openSession();
    previewAt(10);
    endOnStop(kFlatW, kFlatH);
    EXPECT_EQ(acquire(1, 0, nullptr, refuse), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 11);
    EXPECT_EQ(dm().lastErrorText, acq(61));
    EXPECT_EQ(count("QORVAPI_StopAcquisition"), 1);
    EXPECT_FALSE(w->request().previewActive);
}

TEST_F(Workflow, SkipAndBreakLeaveTheLastErrorAlone) {
    openSession();
    dm().report(42, u"earlier");
    at(10, [this] { w->get<tk::ImageButton>("cmdSkip").click(); });
    EXPECT_EQ(acquire(1), 2);
    at(10, [this] { w->get<tk::ImageButton>("cmdStopSeq").click(); });
    EXPECT_EQ(acquire(1), 3);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 42);
}

TEST_F(Workflow, AcquireFromAHandlerDuringTheAcquisitionIsBusy) {
    openSession();
    int inner = -1;
    at(10, [&] { inner = QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0); });
    at(20, [this] { w->get<tk::ImageButton>("cmdSkip").click(); });
    EXPECT_EQ(acquire(1), 2);
    EXPECT_EQ(inner, 4);
}

TEST_F(Workflow, AcceptOfASlapWithAnUnexplainedMissingFingerWarns) {
    openSession({.sessionOptions = soUnavailability});
    prepare(23, aoSegmentation);
    scanner.deliverPreviewStarted();
    scanner.deliverAcquisitionEnded(0x1, kSlapW, kSlapH);
    w->cmdNextClick();
    ASSERT_FALSE(platform.messageBoxes().empty());
    EXPECT_EQ(platform.messageBoxes().back().text, acq(51));
    EXPECT_EQ(platform.messageBoxes().back().kind, MsgKind::Warning);
    EXPECT_EQ(w->request().acquisitionResult, -1);
    // With a reason for every finger the slap is accepted.
    for (auto& s : w->request().segments) s.reason = 1;
    w->cmdNextClick();
    loopUntilDecided();  // the refused segmentation asked for review: Accept pauses first
    EXPECT_EQ(w->request().acquisitionResult, 0);
}

TEST_F(Workflow, AcceptUnderSequenceCheckMarksTheSlap) {
    openSession({.sessionOptions = soSequenceCheck});
    prepare(25, aoSegmentation);
    for (auto& s : w->request().segments) s.reason = 2;
    w->cmdNextClick();
    EXPECT_EQ(w->request().acquisitionResult, 0);
    EXPECT_TRUE(dm().slapMarks.rightTwoAcquired);
    EXPECT_FALSE(dm().slapMarks.rightFourAcquired);
}

TEST_F(Workflow, ReviewedAcceptLightsTheFingersAndWaits) {
    openSession({.equipment = 0x4 | 0x8});
    prepare(3);
    w->request().reviewRequired = true;
    scanner.clearCalls();
    const uint64_t before = platform.tickMs();
    w->cmdNextClick();
    EXPECT_EQ(w->request().acquisitionResult, -1) << "the result waits for the pause";
    loopUntilDecided();
    EXPECT_EQ(w->request().acquisitionResult, 0);
    EXPECT_GE(platform.tickMs() - before, 500u);
    const auto leds = scanner.callsOf("QORVAPI_SetFingerLeds");
    ASSERT_FALSE(leds.empty());
    EXPECT_EQ(leds.front().args[0], 0x4);  // right middle finger
    EXPECT_EQ(leds.front().args[1], 1);    // green
    const auto screens = scanner.callsOf("QORVAPI_VUI_LCD_ShowScreen");
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens.back().args[0], 70);
}

TEST_F(Workflow, MessageLineKinds) {
    openSession();
    prepare(1, aoSound);
    beeper.clear();
    w->showMessage(u"bad", MessageKind::Error);
    EXPECT_EQ(w->get<tk::Label>("lblMessage").font().color, tk::colors::red);
    ASSERT_EQ(beeper.beeps().size(), 1u);
    EXPECT_EQ(beeper.beeps()[0].a, 250);
    EXPECT_EQ(beeper.beeps()[0].b, 1000);
    w->showMessage(u"plain", MessageKind::TextOnly);
    EXPECT_EQ(w->get<tk::Label>("lblMessage").font().color, tk::colors::red);
    EXPECT_EQ(message(), u"plain");
    w->showMessage(u"normal", MessageKind::Normal);
    EXPECT_EQ(w->get<tk::Label>("lblMessage").font().color, tk::colors::windowText);
    w->request().acquisitionOptions = 0;
    beeper.clear();
    w->showMessage(u"quiet", MessageKind::Error);
    EXPECT_TRUE(beeper.beeps().empty());
}

TEST_F(Workflow, EndOfRequestClearsPresetsLightsAndTimer) {
    openSession({.equipment = 0x4});
    for (auto& s : w->request().segments) s.presetReason = 1;
    prepare(22, aoSegmentation);
    EXPECT_EQ(w->request().segments[0].reason, 1);  // the preset applies to this request
    w->get<tk::Timer>("ListenerTimer").setEnabled(true);
    scanner.clearCalls();
    w->endRequest();
    for (const auto& s : w->request().segments) EXPECT_EQ(s.presetReason, -1);
    const auto leds = scanner.callsOf("QORVAPI_SetFingerLeds");
    ASSERT_EQ(leds.size(), 1u);
    EXPECT_EQ(leds[0].args[0], 0x7FF);
    EXPECT_EQ(leds[0].args[1], 0);
    EXPECT_FALSE(w->get<tk::Timer>("ListenerTimer").enabled());
}

TEST_F(Workflow, TheStartWaitsForThePedalRelease) {
    openSession({.equipment = 0x1});
    scanner.pedalStates = {1, 1, 1, 1, 1, 1, 0};
    const uint64_t before = platform.tickMs();
    prepare(1);
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 0) << "not while the pedal is down";
    loopUntil([this] { return count("QORVAPI_StartAcquisition") == 1; });
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 1);
    EXPECT_GE(platform.tickMs() - before, 250u);
    EXPECT_FALSE(w->get<tk::Timer>("ListenerTimer").enabled());
}

TEST_F(Workflow, ASkipWhileThePedalIsHeldStartsNoScanner) {
    openSession({.equipment = 0x1});
    scanner.pedalStates = {1, 1, 1, 1, 1, 1, 0};
    platform.answerBox(MsgKind::Confirmation, MsgButton::Yes, 1);
    at(20, [this] { w->cmdSkipClick(); });
    prepare(1);
    loopUntil([this] { return w->request().decided() && !w->get<tk::Timer>("ListenerTimer").enabled(); });
    EXPECT_EQ(w->request().acquisitionResult, 2);
    // A started scanner would hold the call until someone stopped it.
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 0);
    EXPECT_FALSE(w->request().scannerBusy);
}

TEST_F(Workflow, AFailedPedalReadEndsTheWaitWithoutAStart) {
    openSession({.equipment = 0x1});
    scanner.pedalStates = {1};
    scanner.failAfter("QORVAPI_CheckPedalState", 3, scanner::kUsbDriverError);
    prepare(1);
    loopUntilDecided();
    EXPECT_EQ(w->request().acquisitionResult, 1);
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 0);
    EXPECT_NE(dm().lastErrorText.find(u"(QORVAPI_CheckPedalState)"), std::u16string::npos);
}

}  // namespace
}  // namespace qorv::testing
