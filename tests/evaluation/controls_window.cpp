// Pedal, panel buttons, finger lights, panel status and sounds of the window on
// the headless platform's virtual clock.
#include "tests/evaluation/WindowFixture.h"

namespace qorv::testing {
namespace {

// Drives the acquisition window with a fake scanner and beeper and checks how it reacts to the
// operator's controls and which light, panel and sound calls it makes. A test opens a session with
// equipment bits, brings the request to the state it needs, often through evaluating(), schedules
// or sets the input and then lets the virtual clock run. The results are read from the request,
// the message line and the calls the fakes recorded. Equipment has to be set when the session
// opens, and input changes have to be scheduled before the clock passes their tick.
class Controls : public WindowTest {
protected:
    // The pedal as the fake reports it from `tick` on.
    void pedalAt(uint64_t tick, uint8_t state) {
        // Replaces the whole list of readings with a single state when the clock reaches the
        // absolute tick. Nothing changes until the test runs the clock that far.
        platform.at(tick, [this, state] { scanner.pedalStates = {state}; });
    }
    // A finished evaluation waiting for the operator's decision.
    void evaluating(bool acceptEnabled) {
        prepare(2, aoSound);
        capture();
        // Set after capture(), because the evaluation switches Accept itself and would overwrite
        // an earlier value.
        w->setAcceptEnabled(acceptEnabled);
        // Drops the first start and its panel screens from the record, so starts() and screens()
        // afterwards show just what the operator's input caused.
        scanner.clearCalls();
        beeper.clear();
    }
    int starts() const { return scanner.count("QORVAPI_StartAcquisition"); }
    // Time passing in the acquisition call's wait loop: 1 ms sleeps, a pump each.
    void waitLoop(uint64_t ms) {
        // The condition is false at every check, so the full time passes whatever the window does
        // meanwhile.
        platform.runUntil([] { return false; }, ms);
    }
};

TEST_F(Controls, EquipmentFlagsComeFromTheScanner) {
    // Two bits set and two left out, so a flag read from the wrong bit shows up as a wrong true or
    // a wrong false.
    openSession({.equipment = equipPedal | equipLcdPanel});
    EXPECT_TRUE(w->request().hasPedal);
    EXPECT_FALSE(w->request().hasScannerSound);
    EXPECT_FALSE(w->request().hasFingerLeds);
    EXPECT_TRUE(w->request().hasLcdPanel);
}

TEST_F(Controls, PressAndReleaseAcceptsWhenAcceptIsEnabled) {
    openSession({.equipment = equipPedal});
    evaluating(true);
    const uint64_t t = platform.tickMs();
    pedalAt(t + 200, 1);
    pedalAt(t + 400, 0);
    // Stops as soon as the result leaves -1, the value of an undecided request, so the clock then
    // shows when the decision fell.
    platform.runUntil([this] { return w->request().acquisitionResult != -1; }, 1000);
    EXPECT_EQ(w->request().acquisitionResult, 0);
    // The press at 200 ms must not accept by itself; acceptance comes with the release at 400 ms.
    EXPECT_GE(platform.tickMs(), t + 400);
}

TEST_F(Controls, TapShorterThanAPollDoesNothing) {
    openSession({.equipment = equipPedal});
    evaluating(true);
    const uint64_t t = platform.tickMs();
    // seen pressed by one poll only
    pedalAt(t + 230, 1);
    // Pressed for 40 ms with a poll every 50 ms, so at most one poll can see it, here the one near
    // 250 ms. A single pressed reading does not count as a press.
    pedalAt(t + 270, 0);
    waitLoop(1000);
    EXPECT_EQ(w->request().acquisitionResult, -1);
    EXPECT_TRUE(w->get<tk::Timer>("ListenerTimer").enabled());
}

TEST_F(Controls, ReleaseWhileAcceptIsDisabledOnlyRestartsTheTiming) {
    openSession({.equipment = equipPedal});
    evaluating(false);
    const uint64_t t = platform.tickMs();
    pedalAt(t + 100, 1);
    pedalAt(t + 1500, 0);  // held 1.4 s, Accept disabled: nothing
    pedalAt(t + 1600, 1);  // a new hold, timed from here
    pedalAt(t + 6000, 0);
    // Samples on both sides of the second hold's limit: 1600 + 2000 = 3600 ms. Had the first
    // hold's 1.4 s been kept, the repeat would have come about 0.6 s into the second hold, near
    // 2200 ms, and the sample at 3500 would already differ.
    std::u16string at3500, at3700;
    platform.at(t + 3500, [&] { at3500 = message(); });
    platform.at(t + 3700, [&] { at3700 = message(); });
    waitLoop(7000);
    EXPECT_EQ(at3500, acq(53)) << "the first hold's time must not count";
    EXPECT_NE(at3700, acq(53)) << "the second hold repeats after 2 s";
    EXPECT_EQ(w->request().acquisitionResult, -1);
    // The repeat begins while the pedal is still down, so its start goes through after the release
    // at 6000 ms, inside the 7000 ms wait. The count is 1 because evaluating() cleared the first
    // start.
    EXPECT_EQ(starts(), 1);
}

TEST_F(Controls, TwoSecondHoldRepeatsAndTheNextStartWaitsForTheRelease) {
    openSession({.equipment = equipPedal});
    evaluating(true);
    const uint64_t t = platform.tickMs();
    pedalAt(t + 100, 1);
    pedalAt(t + 5000, 0);
    std::u16string at2050, at4500;
    tk::Color colourAt4500;
    // Starts at -1 so that a callback that did not run cannot pass for zero starts.
    int startsAt4900 = -1;
    platform.at(t + 2050, [&] { at2050 = message(); });
    // Text and colour are taken while the pedal is down, since the release at 5000 ms clears the
    // line. By 4500 ms the repeat at about 2100 ms and the further 2 s before the complaint, about
    // 4100 ms, have both passed.
    platform.at(t + 4500, [&] {
        at4500 = message();
        colourAt4500 = w->get<tk::Label>("lblMessage").font().color;
    });
    platform.at(t + 4900, [&] { startsAt4900 = starts(); });
    waitLoop(6000);
    EXPECT_EQ(at2050, acq(53)) << "no repeat before 2 s";
    // repeated at about 2.1 s; the new start complains 2 s later and waits
    EXPECT_EQ(at4500, acq(71));
    EXPECT_EQ(colourAt4500, tk::colors::red);
    EXPECT_EQ(startsAt4900, 0);
    // Zero at 4900 ms and one at the end places the new start after the release at 5000 ms.
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(w->request().acquisitionResult, -1);
    EXPECT_TRUE(message().empty()) << "the release clears the line";
}

TEST_F(Controls, PedalHeldAtAStartComplainsOnEveryPollUntilReleased) {
    openSession({.equipment = equipPedal | equipLcdPanel});
    // The pedal is down before prepare(), so the start meets it pressed. The release is scheduled
    // beforehand too, because the start's wait depends on it.
    scanner.pedalStates = {1};
    const uint64_t t = platform.tickMs();
    pedalAt(t + 3000, 0);
    prepare(2, aoSound);
    EXPECT_EQ(starts(), 0) << "the start waits for the release";
    // prepare() has returned with the start still pending; running the clock lets the polls go on
    // until the release frees it. The 5000 ms is an upper limit that leaves 2 s after the release.
    platform.runUntil([this] { return starts() == 1; }, 5000);
    // the start went on after the release
    EXPECT_GE(platform.tickMs(), t + 3000);
    EXPECT_EQ(starts(), 1);
    // 2000 .. 2950 ms: one error signal and one panel screen per poll
    const auto beeps = beeper.beeps();
    // Polls at 2000, 2050 and so on to 2950 ms make 20 signals. One more or less is allowed, as
    // the polls need not line up exactly with the test's start tick.
    EXPECT_GE(beeps.size(), 19u);
    EXPECT_LE(beeps.size(), 21u);
    for (const auto& b : beeps) EXPECT_EQ(b, (fakes::FakeBeeper::Call{fakes::FakeBeeper::Op::Beep, 250, 1000}));
    // Counts screen 27 alone, since the start may show other screens as well; there must be as
    // many as there were beeps.
    int releaseScreens = 0;
    for (const auto& s : screens()) releaseScreens += s.first == 27;
    EXPECT_EQ(static_cast<std::size_t>(releaseScreens), beeps.size());
    EXPECT_NE(message(), acq(71)) << "the release clears the line";
}

TEST_F(Controls, PanelAcceptWorksWithAcceptDisabled) {
    openSession({.equipment = equipLcdPanel});
    evaluating(false);
    // Two readings of 0, meaning no button, come before code 24. At 50 ms a poll, 200 ms gives
    // time to reach the third reading.
    scanner.pressedButtons = {0, 0, 24};
    waitLoop(200);
    EXPECT_EQ(w->request().acquisitionResult, 0);
    EXPECT_EQ(screens().back(), (std::pair<int64_t, int64_t>{70, 0}));
    // An accepted request is decided, so the listener must stop and a later button cannot change
    // the result.
    EXPECT_FALSE(w->get<tk::Timer>("ListenerTimer").enabled());
}

TEST_F(Controls, PanelRepeatStartsAgain) {
    openSession({.equipment = equipLcdPanel});
    evaluating(true);
    scanner.pressedButtons = {7, 32};
    waitLoop(200);
    EXPECT_EQ(starts(), 1);
    // A repeat keeps the request open: the result stays undecided while a new acquisition starts.
    EXPECT_EQ(w->request().acquisitionResult, -1);
    // The first screen after evaluating() cleared the record, so 69 is the panel's immediate
    // answer to the button.
    EXPECT_EQ(screens().front(), (std::pair<int64_t, int64_t>{69, 0}));
}

// The equipment bit decides which read the listener makes, and op names that read. The same string
// selects the call to fail and is looked for in the error text.
struct ReadFailure {
    const char* name;
    uint32_t equipment;
    const char* op;
};

class ControlsReadFailure : public Controls, public ::testing::WithParamInterface<ReadFailure> {};

TEST_P(ControlsReadFailure, EndsTheRequestWithTheOperationName) {
    openSession({.equipment = GetParam().equipment});
    evaluating(true);
    // Set after evaluating(), so the session and the capture succeed and the first failing read is
    // one made by the listener.
    scanner.failAlways(GetParam().op, 1);
    waitLoop(200);
    EXPECT_EQ(w->request().acquisitionResult, 1);
    EXPECT_NE(std::string(QORVGUI_GetLastError()).find(std::string("(") + GetParam().op + ")"),
              std::string::npos);
    EXPECT_FALSE(w->get<tk::Timer>("ListenerTimer").enabled());
    // The read would fail at each further poll, and 200 ms has room for about four, so a count of
    // 1 proves the listener stopped at once.
    EXPECT_EQ(scanner.count(GetParam().op), 1) << "polling stops at the failure";
}

INSTANTIATE_TEST_SUITE_P(Reads, ControlsReadFailure,
                         ::testing::Values(ReadFailure{"pedal", equipPedal, "QORVAPI_CheckPedalState"},
                                           ReadFailure{"panel", equipLcdPanel, "QORVAPI_VUI_LCD_GetPressedButton"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- sounds ------------------------------------------------------------------------

class Sounds : public Controls, public ::testing::WithParamInterface<bool> {};

// Runs with and without the scanner's sound device and expects the same beeps, so these two
// signals must not follow the device bit.
TEST_P(Sounds, RepeatAndErrorMessageAlwaysUseTheBeeper) {
    const bool scannerSound = GetParam();
    openSession({.equipment = scannerSound ? equipScannerSound : 0});
    w->request().acquisitionOptions = aoSound;
    w->soundRepeat();
    w->showMessage(u"x", MessageKind::Error);
    using fakes::FakeBeeper;
    // The session's Init call is recorded by the fake as well, but beeps() leaves it out, so no
    // clear is needed before this exact comparison.
    EXPECT_EQ(beeper.beeps(), (std::vector<FakeBeeper::Call>{{FakeBeeper::Op::Beep, 650, 200},
                                                            {FakeBeeper::Op::Beep, 250, 1000}}));
    EXPECT_EQ(scanner.count("QORVAPI_Sound"), 0);
}

TEST_P(Sounds, StopSignalUsesTheScannerDeviceWhenThereIsOne) {
    const bool scannerSound = GetParam();
    openSession({.equipment = scannerSound ? equipScannerSound : 0});
    beeper.clear();
    w->request().acquisitionOptions = aoSound;
    w->soundStop();
    w->soundDiagnostic();
    // With the device, both signals go to the scanner and the beeper stays silent. The diagnostic
    // signal shares its 250, 1000 beep with the error message, yet moves to the device while the
    // error message does not.
    if (scannerSound) {
        const auto s = scanner.callsOf("QORVAPI_Sound");
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0].args, (std::vector<int64_t>{12, 2, 1}));
        EXPECT_EQ(s[1].args, (std::vector<int64_t>{12, 1, 4}));
        EXPECT_TRUE(beeper.beeps().empty());
    } else {
        using fakes::FakeBeeper;
        EXPECT_EQ(beeper.beeps(), (std::vector<FakeBeeper::Call>{{FakeBeeper::Op::Beep, 500, 100},
                                                                {FakeBeeper::Op::Beep, 250, 1000}}));
    }
}

INSTANTIATE_TEST_SUITE_P(ScannerSound, Sounds, ::testing::Bool());

TEST_F(Controls, SessionStartInitialisesTheBeeper) {
    openSession();
    // Asserted, because front() on an empty list is undefined behaviour.
    ASSERT_FALSE(beeper.calls().empty());
    EXPECT_EQ(beeper.calls().front(), (fakes::FakeBeeper::Call{fakes::FakeBeeper::Op::Init, 2, 0}));
}

// --- who switches the listener -----------------------------------------------------

struct ListenerCase {
    const char* name;
    uint32_t equipment;
    // Expected state of the timer once a capture has ended; before the capture and after
    // endRequest() it is off for every row.
    bool listensAfterTheAcquisition;
};

class Listener : public Controls, public ::testing::WithParamInterface<ListenerCase> {};

TEST_P(Listener, OnAfterEachAcquisitionOffAtTheStartAndTheEnd) {
    const auto& c = GetParam();
    openSession({.equipment = c.equipment});
    prepare(2, 0);
    EXPECT_FALSE(w->get<tk::Timer>("ListenerTimer").enabled()) << "the start's pedal wait is over";
    capture();
    EXPECT_EQ(w->get<tk::Timer>("ListenerTimer").enabled(), c.listensAfterTheAcquisition);
    if (c.listensAfterTheAcquisition) {
        EXPECT_EQ(w->get<tk::Timer>("ListenerTimer").interval(), 50);
    }
    w->endRequest();
    EXPECT_FALSE(w->get<tk::Timer>("ListenerTimer").enabled());
}

// Pedal and panel are the two things to poll, so either bit turns the listener on. The lights are
// output, which is why that row expects it off.
INSTANTIATE_TEST_SUITE_P(Equipment, Listener,
                         ::testing::Values(ListenerCase{"none", 0, false},
                                           ListenerCase{"pedal", equipPedal, true},
                                           ListenerCase{"panel", equipLcdPanel, true},
                                           ListenerCase{"both", equipPedal | equipLcdPanel, true},
                                           ListenerCase{"lightsOnly", equipFingerLeds, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controls, PanelPollingWithoutAPedalNeverReadsThePedal) {
    openSession({.equipment = equipLcdPanel});
    evaluating(true);
    scanner.pressedButtons = {0};
    waitLoop(300);
    EXPECT_EQ(scanner.count("QORVAPI_CheckPedalState"), 0);
    // 300 ms at 50 ms a poll is six reads; five are enough, leaving room for the timer's phase.
    EXPECT_GE(scanner.count("QORVAPI_VUI_LCD_GetPressedButton"), 5);
    EXPECT_TRUE(w->get<tk::Timer>("ListenerTimer").enabled());
}

// --- signals at the events that sound them --------------------------------------

class SignalsAtEvents : public Controls, public ::testing::WithParamInterface<bool> {};

TEST_P(SignalsAtEvents, RollStartDiagnosticAndEndOnTheBeeper) {
    const bool noRollSound = GetParam();  // option 0x8000: the roll start shows a line instead
    openSession();
    prepare(12, aoSound | 0x4000 | (noRollSound ? 0x8000 : 0));
    // Drops what the start itself sounded, so the list compared below begins with the scanner's
    // events.
    beeper.clear();
    scanner.deliverPreviewStarted();
    scanner.deliverFrame(kRollSize, kRollSize, 100, 0x2, 25, 25, scanner::kFrameFullPixels);
    scanner.deliverAcquisitionStarted();
    scanner.deliverAcquisitionEnded(scanner::kFrameFullPixels | scanner::kFrameRollComplete |
                                    scanner::kFrameNoFinal);
    using fakes::FakeBeeper;
    // In event order: the frame's diagnostic 0x2 gives 250, 1000, the acquisition start gives 700,
    // 200 unless the option turns it off, and the end gives 500, 100.
    std::vector<FakeBeeper::Call> expected{{FakeBeeper::Op::Beep, 250, 1000}};
    if (!noRollSound) expected.push_back({FakeBeeper::Op::Beep, 700, 200});
    expected.push_back({FakeBeeper::Op::Beep, 500, 100});
    EXPECT_EQ(beeper.beeps(), expected);
}

INSTANTIATE_TEST_SUITE_P(RollOption, SignalsAtEvents, ::testing::Bool());

// --- finger lights and panel status ----------------------------------------------------

TEST_F(Controls, NoLightOrPanelCallsWithoutTheEquipment) {
    openSession();
    // A slap object that does have fingers, so the missing calls are due to the equipment and not
    // to an empty finger mask.
    w->request().currentObjectId = 23;
    w->allFingerLedsOff();
    w->setObjectFingerLeds(true);
    w->setSegmentFingerLeds();
    w->showSegmentStatusOnLcd();
    w->lcdScreen(19);
    EXPECT_EQ(scanner.count("QORVAPI_SetFingerLeds"), 0);
    EXPECT_EQ(scanner.count("QORVAPI_VUI_LCD_SetFingerStatus"), 0);
    EXPECT_EQ(scanner.count("QORVAPI_VUI_LCD_ShowScreen"), 0);
}

TEST_F(Controls, ObjectLightsAndAllOff) {
    openSession({.equipment = equipFingerLeds});
    scanner.clearCalls();
    w->request().currentObjectId = 22;
    w->setObjectFingerLeds(false);
    w->request().currentObjectId = 17;
    w->setObjectFingerLeds(true);
    w->allFingerLedsOff();
    const auto leds = scanner.callsOf("QORVAPI_SetFingerLeds");
    ASSERT_EQ(leds.size(), 3u);
    // The mask has bit n - 1 for finger n: 0x3C0 is bits 6 to 9, fingers 7 to 10, the left hand
    // without the thumb. The second argument is 2 for false and 1 for true, and 0 turns off all
    // eleven bits of 0x7FF.
    EXPECT_EQ(leds[0].args, (std::vector<int64_t>{0x3C0, 2, 0}));
    EXPECT_EQ(leds[1].args, (std::vector<int64_t>{0x40, 1, 0}));
    EXPECT_EQ(leds[2].args, (std::vector<int64_t>{0x7FF, 0, 0}));
    EXPECT_EQ(w->fingerMaskOf(26), 0u);
    EXPECT_EQ(w->fingerOfSegment(33, 0), 7);
    EXPECT_EQ(w->fingerOfSegment(5, 0), 0);
}

TEST_F(Controls, SegmentLightsFollowTheQualityBands) {
    openSession({.equipment = equipFingerLeds});
    scanner.clearCalls();
    w->request().currentObjectId = 22;  // little, ring, middle, index of the left hand
    w->request().segments[0].quality = Band::Good;
    w->request().segments[1].quality = Band::Medium;
    w->request().segments[2].quality = Band::Start;
    w->request().segments[3].quality = Band::Unrated;
    w->setSegmentFingerLeds();
    const auto leds = scanner.callsOf("QORVAPI_SetFingerLeds");
    ASSERT_EQ(leds.size(), 2u);
    // One call per light state. Good (little finger, 0x200) and Unrated (index, 0x40) share state
    // 1, Medium (ring, 0x100) gets state 2, and the middle finger at Start, 0x80, appears in
    // neither.
    EXPECT_EQ(leds[0].args, (std::vector<int64_t>{0x200 | 0x40, 1, 0}));
    EXPECT_EQ(leds[1].args, (std::vector<int64_t>{0x100, 2, 0}));
}

TEST_F(Controls, CaptureBlockIndicationFollowsEveryLiveFrame) {
    scanner.features = 0x2;
    openSession({.equipment = equipFingerLeds});
    prepare(2, aoScanOption1 | aoBlockAutoCapture);
    scanner.clearCalls();
    scanner.deliverPreviewStarted();
    scanner.deliverFrame(kFlatSize, kFlatSize, 100, 0x20, 25, 25, scanner::kFrameFullPixels);  // in the block mask
    scanner.deliverFrame(kFlatSize, kFlatSize, 100, 0x200, 25, 25, scanner::kFrameFullPixels);  // not in it
    const auto shown = scanner.callsOf("QORVAPI_SetCaptureBlockIndication");
    ASSERT_EQ(shown.size(), 2u);
    // Two frames give two indications, on for the first and off for the second, so the indication
    // is withdrawn as soon as a frame no longer matches.
    EXPECT_EQ(shown[0].args, std::vector<int64_t>{1});
    EXPECT_EQ(shown[1].args, std::vector<int64_t>{0});
    EXPECT_EQ(scanner.count("QORVAPI_BlockAutoCapture"), 2);
}

TEST_F(Controls, PanelStatusOfTwoFingerSlapIsCentred) {
    openSession({.equipment = equipLcdPanel});
    scanner.clearCalls();
    w->request().currentObjectId = 21;
    settings().qualityAlgorithm = 1;
    auto& s0 = w->request().segments[0];
    auto& s1 = w->request().segments[1];
    s0.present = true;
    s0.quality = Band::Good;
    s1.present = true;
    s1.quality = Band::Bad;
    w->showSegmentStatusOnLcd();
    // The panel has four finger positions. Two segments take the middle ones, with 1 for Good and
    // 2 for Bad, and the outer positions stay 0.
    EXPECT_EQ(scanner.callsOf("QORVAPI_VUI_LCD_SetFingerStatus").at(0).args,
              (std::vector<int64_t>{0, 1, 2, 0}));
}

}  // namespace
}  // namespace qorv::testing
