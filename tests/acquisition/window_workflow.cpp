// The operator's input on the window and what it shows of the commands: the
// buttons, keys and boxes, the message line, the start look, the pedal's
// listening; a few timelines through the blocking call where only the call
// shows the behaviour. What the commands decide is the request's
// (tests/acquisition/request_commands.cpp, request_start.cpp).
#include "tests/acquisition/AcquisitionFixture.h"

#include <vector>

namespace qorv::testing {
namespace {

using Workflow = AcquisitionTest;
using tk::MsgButton;
using tk::MsgKind;

// Drives the acquisition window against a scripted scanner, beeper and platform, in two styles.
// Timeline tests queue their events first and make the blocking acquire call last, because the
// events have to reach it while it waits. Step tests call prepare(), then deliver scanner
// callbacks and clicks directly and look at the window between the steps. Both read the outcome as
// a number: -1 while undecided, 0 for accept, 1 after a device failure, 2 for skip and 3 for
// break. Cases that loop over sessions close each one before opening the next.
uint8_t agree(int32_t) { return 1; }

TEST_F(Workflow, TheAcceptButtonAcceptsAndShowsTheSavingLine) {
    openSession();
    previewAt(10);
    frameAt(20, kFlatW, kFlatH);
    endedAt(30, kFlatW, kFlatH);
    // Timed after the scan's end at 30, so that there is a captured image to accept.
    at(60, [this] { w->get<tk::ImageButton>("cmdNext").click(); });
    // Starts as zeros, so each 150 counted below was written by the call; a single pixel left out
    // makes the count fall short.
    std::vector<uint8_t> image(kFlatW * kFlatH, 0);
    EXPECT_EQ(acquire(1, 0, image.data(), agree), 0);
    EXPECT_EQ(std::count(image.begin(), image.end(), 150), kFlatW * kFlatH);
    EXPECT_EQ(message(), acq(78));
}

// The operator skips while the scanner is still starting: the call returns at
// once, and the preview the scanner starts afterwards is stopped instead of
// running (and being evaluated) for a request nobody waits for.
TEST_F(Workflow, APreviewStartingAfterASkipIsStoppedAndLeavesTheWindowAlone) {
    openSession({.equipment = 0x1});
    int callbacks = 0;
    // The host callback is a plain function pointer, so the lambda can't capture the local count;
    // it reaches it through this static pointer instead.
    static int* counter = nullptr;
    counter = &callbacks;
    platform.answerBox(MsgKind::Confirmation, MsgButton::Yes, 1);
    at(10, [this] { w->get<tk::ImageButton>("cmdSkip").click(); });
    EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, [](int32_t) { return uint8_t(++*counter); }, 0), 2);
    ASSERT_EQ(count("QORVAPI_StartAcquisition"), 1);
    EXPECT_EQ(count("QORVAPI_StopAcquisition"), 0) << "no scan was in flight when the operator skipped";
    // Kept to show that the late preview start writes nothing over the line the skip left behind.
    const std::u16string shown = message();
    EXPECT_EQ(scanner.deliverPreviewStarted(), 0);
    // The count goes from 0 to 1 within the callback itself: the stop is the answer to the late
    // start, not part of the skip.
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
    // The break at 20 and the resulting 3 show that the skipped request left no stale decision or
    // busy scanner behind.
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
        // Each case counts its own calls; without this the single stop expected below would
        // include those of the case before.
        scanner.clearCalls();
        // Silences the frames and the fallback end still queued when the call returns, so they
        // don't reach a scanner whose request is over.
        bool returned = false;
        previewAt(10);
        // Frames at 20, 70, 120 up to 2970 keep the preview busy well past the press at 30,
        // without ever ending the scan.
        for (uint64_t t = 20; t < 3000; t += 50)
            at(t, [&] { if (!returned) scanner.deliverFrame(kFlatW, kFlatH, 100, 0, 25, 25, 0x1); });
        at(c.pressAt, [&] { w->get<tk::ImageButton>(c.button).click(); });
        endOnStop(kFlatW, kFlatH);
        // Only a device stopped by the workflow ends before this.
        at(5000, [&] { if (!returned) scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH, 150); });
        const uint64_t start = platform.tickMs();
        EXPECT_EQ(acquire(1), c.result) << c.name;
        returned = true;
        // The press comes at 30 and the fallback end at 5000, so a call that only returned through
        // the fallback fails here instead of hanging.
        EXPECT_LT(platform.tickMs() - start, 1000u) << c.name;
        EXPECT_EQ(count("QORVAPI_StopAcquisition"), 1) << c.name;
        EXPECT_FALSE(w->request().scannerBusy) << c.name;
        // The queued lambdas refer to this iteration's local flag, so the timers have to run out
        // before it goes out of scope.
        platform.runUntil([this] { return platform.pendingTimers() == 0; }, 6000);
        ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    }
}

TEST_F(Workflow, AnswerNoKeepsTheRequestAnyOtherAnswerConfirms) {
    struct Case {
        const char* name;
        bool skip;  // else Break/Cancel
        // Cancel stands for a box closed without a choice, which confirms just as Yes does; only
        // No keeps the request open.
        MsgButton answer;
        int result;
    };
    const Case cases[] = {
        {"skip, no", true, MsgButton::No, -1},      {"skip, yes", true, MsgButton::Yes, 2},
        {"skip, closed", true, MsgButton::Cancel, 2}, {"cancel, no", false, MsgButton::No, -1},
        {"cancel, yes", false, MsgButton::Yes, 3},  {"cancel, closed", false, MsgButton::Cancel, 3},
    };
    // One session serves all six cases, so each case has to prepare its own request.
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
        // No case expects 0, so a result carried over from this case can't pass for the next
        // one's.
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
    // The break question is acq(17) here, while the stop button in the test above asks acq(69):
    // the two ways to break don't share a text.
    const Case cases[] = {{"sequence", 1, acq(17), 3}, {"single", 0, acq(16), 2}};
    for (const Case& c : cases) {
        openSession({.sequenceMode = c.sequenceMode});
        platform.answerBox(MsgKind::Confirmation, MsgButton::Yes, 1);
        prepare(1);
        // True means the window has consumed the key; the visibility check below adds that Escape
        // doesn't close it.
        EXPECT_TRUE(w->keyDown(tk::keys::Escape));
        EXPECT_EQ(platform.messageBoxes().back().text, c.question) << c.name;
        EXPECT_EQ(w->request().acquisitionResult, c.result) << c.name;
        EXPECT_TRUE(w->visible()) << c.name;
        ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    }
}

TEST_F(Workflow, RepeatStartsAgainWithTheSamePreparation) {
    openSession();
    settings().imageWidth[1] = 100;
    settings().imageHeight[1] = 90;
    prepare(1, aoSound);
    scanner.deliverPreviewStarted();
    scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH);
    // Taken after the first attempt, so that the comparison below covers the repeat alone.
    const int sizeQueries = count("QORVAPI_GetImageSize");
    settings().imageWidth[1] = 120;  // read again only by the next preparation
    ASSERT_TRUE(w->get<tk::ImageButton>("cmdRepeat").enabled());
    ASSERT_TRUE(w->get<tk::ImageButton>("cmdRepeat").click());
    EXPECT_EQ(count("QORVAPI_GetImageSize"), sizeQueries);
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 2);
    // Still the 100 read by prepare(), although the setting is 120 by now: a repeat reuses the
    // request's clip size.
    EXPECT_EQ(w->request().clipWidth, 100u);
    EXPECT_EQ(message(), u"");  // the start sequence clears "Repeating..."
}

// Each display checked at the end is first moved away from its start value, by the first attempt
// or by hand; otherwise a repeat that resets nothing could pass.
TEST_F(Workflow, ARepeatDrawsTheStartLookOverTheLastAttemptsDisplays) {
    openSession();
    settings().imageWidth[1] = 100;
    settings().imageHeight[1] = 80;
    prepare(1);
    scanner.deliverPreviewStarted();
    scanner.contrasts = {180};
    scanner.deliverAcquisitionEnded(0x1 | 0x2, kFlatW, kFlatH);
    ASSERT_TRUE(w->get<tk::Shape>("shpClip").visible());
    // What the evaluation of the first attempt left on screen.
    w->get<tk::Label>("lblIAFISQuality").setCaption(u"3");
    w->get<tk::Label>("lblIAFISQuality").setColor(tk::colors::red);
    w->get<tk::Button>("cmdHelpDiagnostic").setEnabled(true);
    w->cmdRepeatClick();
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").caption(), u"0");
    EXPECT_EQ(w->get<tk::Label>("lblIAFISQuality").color(), tk::colors::white);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").position(), 0);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").caption(), u"");
    EXPECT_FALSE(w->get<tk::Shape>("shpClip").visible());
    EXPECT_FALSE(w->get<tk::Button>("cmdHelpDiagnostic").enabled());
    EXPECT_TRUE(w->get<tk::Label>("lblStartMessage").visible());
}

TEST_F(Workflow, SkipAndBreakLeaveTheLastErrorAlone) {
    openSession();
    // Placed directly in the error store as a marker: both decisions return their own result, yet
    // a host asking for the last error must still find 42.
    dm().report(42, u"earlier");
    at(10, [this] { w->get<tk::ImageButton>("cmdSkip").click(); });
    EXPECT_EQ(acquire(1), 2);
    at(10, [this] { w->get<tk::ImageButton>("cmdStopSeq").click(); });
    EXPECT_EQ(acquire(1), 3);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 42);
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
    EXPECT_EQ(platform.messageBoxes().back().buttons.size(), 1u);
    // The box only warns and offers no choice; the result stays -1, so the request is still open
    // for another decision.
    EXPECT_EQ(w->request().acquisitionResult, -1);
}

TEST_F(Workflow, MessageLineKinds) {
    openSession();
    prepare(1, aoSound);
    // Drops whatever preparing the request may have sounded, so the one beep counted below belongs
    // to the error message.
    beeper.clear();
    w->showMessage(u"bad", MessageKind::Error);
    EXPECT_EQ(w->get<tk::Label>("lblMessage").font().color, tk::colors::red);
    ASSERT_EQ(beeper.beeps().size(), 1u);
    EXPECT_EQ(beeper.beeps()[0].a, 250);
    EXPECT_EQ(beeper.beeps()[0].b, 1000);
    // Has to follow the error: the red left from it is what shows that TextOnly changes the words
    // but not the colour.
    w->showMessage(u"plain", MessageKind::TextOnly);
    EXPECT_EQ(w->get<tk::Label>("lblMessage").font().color, tk::colors::red);
    EXPECT_EQ(message(), u"plain");
    w->showMessage(u"normal", MessageKind::Normal);
    EXPECT_EQ(w->get<tk::Label>("lblMessage").font().color, tk::colors::windowText);
    // Takes aoSound away from the running request; the same kind of message that beeped above must
    // now stay quiet.
    w->request().acquisitionOptions = 0;
    beeper.clear();
    w->showMessage(u"quiet", MessageKind::Error);
    EXPECT_TRUE(beeper.beeps().empty());
}

TEST_F(Workflow, EndOfRequestSwitchesTheLightsAndTheListenerOff) {
    openSession({.equipment = 0x4});
    prepare(22, aoSegmentation);
    // Switched on by hand, so that endRequest() has a running listener to stop.
    w->get<tk::Timer>("ListenerTimer").setEnabled(true);
    // Leaves out the lights that prepare() may have set, so exactly one call, the one switching
    // them off, remains to be checked.
    scanner.clearCalls();
    w->endRequest();
    const auto leds = scanner.callsOf("QORVAPI_SetFingerLeds");
    ASSERT_EQ(leds.size(), 1u);
    EXPECT_EQ(leds[0].args[0], 0x7FF);
    EXPECT_EQ(leds[0].args[1], 0);
    EXPECT_FALSE(w->get<tk::Timer>("ListenerTimer").enabled());
}

TEST_F(Workflow, TheStartWaitsForThePedalRelease) {
    openSession({.equipment = 0x1});
    // Six readings with the pedal down, then the release: the scanner may start only once the
    // seventh has been read.
    scanner.pedalStates = {1, 1, 1, 1, 1, 1, 0};
    const uint64_t before = platform.tickMs();
    prepare(1);
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 0) << "not while the pedal is down";
    loopUntil([this] { return count("QORVAPI_StartAcquisition") == 1; });
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 1);
    // Guards against a wait that races through the readings without letting time pass between
    // them.
    EXPECT_GE(platform.tickMs() - before, 250u);
    EXPECT_FALSE(w->get<tk::Timer>("ListenerTimer").enabled());
}

TEST_F(Workflow, ASkipWhileThePedalIsHeldStartsNoScanner) {
    openSession({.equipment = 0x1});
    scanner.pedalStates = {1, 1, 1, 1, 1, 1, 0};
    platform.answerBox(MsgKind::Confirmation, MsgButton::Yes, 1);
    at(20, [this] { w->cmdSkipClick(); });
    prepare(1);
    // The decision alone isn't enough to wait for: while the listener still runs, a later pedal
    // reading could start the scanner after the count was checked.
    loopUntil([this] { return w->request().decided() && !w->get<tk::Timer>("ListenerTimer").enabled(); });
    EXPECT_EQ(w->request().acquisitionResult, 2);
    // A started scanner would hold the call until someone stopped it.
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 0);
    EXPECT_FALSE(w->request().scannerBusy);
}

TEST_F(Workflow, AFailedPedalReadEndsTheWaitWithoutAStart) {
    openSession({.equipment = 0x1});
    scanner.pedalStates = {1};
    // The pedal reads as held until the calls begin to fail, so the error strikes in the middle of
    // the wait and not at its start.
    scanner.failAfter("QORVAPI_CheckPedalState", 3, scanner::kUsbDriverError);
    prepare(1);
    loopUntilDecided();
    EXPECT_EQ(w->request().acquisitionResult, 1);
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 0);
    // Looks only for the name of the failed call, so the wording around it may change.
    EXPECT_NE(dm().lastErrorText.find(u"(QORVAPI_CheckPedalState)"), std::u16string::npos);
}

}  // namespace
}  // namespace qorv::testing
