// The request's equipment on its own, with the scripted scanner: what a
// listener tick reads and reports, and which lights and screens it sends.
#include <gtest/gtest.h>

#include "acquisition/Equipment.h"
#include "tests/fakes/FakeRequestSession.h"

namespace qorv::testing {
namespace {

// Drives the equipment tick by tick against a scripted scanner and checks what a poll returns,
// what it changes in the request, and which calls reach the scanner or the beeper. The request's
// equipment flags and options gate the lights, screens and sounds, and the tests change them
// between calls because the equipment works on the same request object. Button and pedal answers
// have to be scripted before the poll that reads them.
class Equipment : public ::testing::Test {
protected:
    Equipment() : equipment(req, session, settings) {
        req.hasPedal = req.hasLcdPanel = req.hasFingerLeds = true;
    }
    fakes::FakeScanner& scanner() { return session.scannerFake; }

    TAcquisitionRequest req;
    fakes::FakeRequestSession session;
    TSessionSettings settings;
    // Declared last because members are built in declaration order and the constructor hands it
    // the three above.
    TEquipment equipment;
};

TEST_F(Equipment, APanelButtonBecomesACommandAndEndsTheListening) {
    struct Case {
        uint8_t button;
        PanelCommand command;
        bool keep;
    };
    // Two buttons carry a command and end the polling. The values 0 and 7 map to None, which is no
    // failure, so the listening goes on.
    const Case cases[] = {{24, PanelCommand::Accept, false}, {32, PanelCommand::Repeat, false},
                          {0, PanelCommand::None, true}, {7, PanelCommand::None, true}};
    for (const Case& c : cases) {
        scanner().pressedButtons = {c.button};
        const PanelPoll p = equipment.pollPanel();
        EXPECT_EQ(p.command, c.command) << int(c.button);
        EXPECT_EQ(p.keepPolling(), c.keep) << int(c.button);
        EXPECT_FALSE(p.failed);
    }
    EXPECT_FALSE(req.decided()) << "a command is the window's to run";
}

TEST_F(Equipment, AFailedReadFailsTheRequestAndEndsTheListening) {
    scanner().failAlways("QORVAPI_VUI_LCD_GetPressedButton", scanner::kUsbDriverError);
    EXPECT_FALSE(equipment.pollPanel().keepPolling());
    EXPECT_EQ(req.acquisitionResult, result::failed);
    ASSERT_EQ(session.scannerErrors.size(), 1u);
    EXPECT_EQ(session.scannerErrors[0].first, "QORVAPI_VUI_LCD_GetPressedButton");

    // Back to pending, so that the pedal's failure below has to set the result itself.
    req.acquisitionResult = result::pending;
    scanner().pedalStates = {1};
    equipment.startPedalListening(pedalWaitForRelease, 0);
    ASSERT_EQ(req.pedal.pedalPressed, 1);
    scanner().failAlways("QORVAPI_CheckPedalState", scanner::kUsbDriverError);
    const PedalPoll p = equipment.pollPedal(50);
    EXPECT_TRUE(p.failed);
    EXPECT_FALSE(p.keepPolling());
    // A start waiting for the release must not wait on a pedal that cannot be read.
    EXPECT_EQ(req.pedal.pedalPressed, 0);
    EXPECT_EQ(req.acquisitionResult, result::failed);
    // back() is the pedal's entry; the panel's failure is still the first one in the list.
    EXPECT_EQ(session.scannerErrors.back().first, "QORVAPI_CheckPedalState");
}

TEST_F(Equipment, APressAndReleaseAcceptsOnlyWhileAcceptIsOffered) {
    for (const bool offered : {true, false}) {
        req.acceptEnabled = offered;
        scanner().pedalStates = {0};
        equipment.startPedalListening(pedalDecision, 0);
        scanner().pedalStates = {1};
        EXPECT_EQ(equipment.pollPedal(50).action, PedalAction::Keep);   // pressed
        EXPECT_EQ(equipment.pollPedal(160).action, PedalAction::Keep);  // held past a tap
        scanner().pedalStates = {0};
        // The decision falls on the release: both ticks with the pedal down returned Keep, and the
        // tick at 210 accepts if Accept is offered. Otherwise the release has no effect and the
        // listening continues.
        const PedalPoll p = equipment.pollPedal(210);
        EXPECT_EQ(p.action, offered ? PedalAction::Accept : PedalAction::Keep) << offered;
        EXPECT_EQ(p.keepPolling(), !offered) << offered;
    }
}

TEST_F(Equipment, LightsAndScreensOnlyWithTheirEquipment) {
    req.currentObjectId = 23;  // right four: index .. little
    req.segments[0].quality = Band::Good;
    req.segments[1].quality = Band::Bad;
    req.segments[2].quality = Band::Blank;
    req.segments[3].quality = Band::Unrated;
    equipment.segmentLeds();
    equipment.lcdScreen(lcd::screenSuccess);
    const auto leds = scanner().callsOf("QORVAPI_SetFingerLeds");
    ASSERT_EQ(leds.size(), 2u);
    // One call per colour with a mask of fingers. Slot i of this object is bit i + 1, so slots 0
    // and 3 give 2 + 16 = 18 in the green call. Unrated lights green like Good, while Blank is in
    // neither mask.
    EXPECT_EQ(leds[0].args, (std::vector<int64_t>{(1 << 1) | (1 << 4), 1, 0}));  // index and little green
    EXPECT_EQ(leds[1].args, (std::vector<int64_t>{1 << 2, 2, 0}));               // middle red; ring unlit
    EXPECT_EQ(scanner().count("QORVAPI_VUI_LCD_ShowScreen"), 1);

    scanner().clearCalls();
    req.hasFingerLeds = req.hasLcdPanel = false;
    equipment.segmentLeds();
    equipment.objectLeds(true);
    equipment.allLedsOff();
    equipment.lcdScreen(lcd::screenSuccess);
    equipment.segmentStatusOnLcd();
    EXPECT_TRUE(scanner().calls().empty());
}

TEST_F(Equipment, SoundsGoToTheScannerOrTheBeeper) {
    req.acquisitionOptions = aoSound;
    req.hasScannerSound = true;
    equipment.sound(SoundSignal::AcquisitionEnd);
    equipment.sound(SoundSignal::Repeat);  // always the beeper
    EXPECT_EQ(scanner().count("QORVAPI_Sound"), 1);
    EXPECT_EQ(session.beeperFake.beeps().size(), 1u);
    req.acquisitionOptions = 0;
    equipment.sound(SoundSignal::AcquisitionEnd);
    // Still 1, because the count runs over the whole test and the last signal added nothing.
    EXPECT_EQ(scanner().count("QORVAPI_Sound"), 1) << "sounds off";
}

}  // namespace
}  // namespace qorv::testing
