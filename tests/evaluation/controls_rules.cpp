// Pedal gestures as a step function over 50 ms polls, finger lights, panel
// status bytes and the sound signal table.
#include <gtest/gtest.h>

#include "acquisition/ControlsRules.h"
#include "acquisition/SignalsRules.h"

#include <functional>
#include <vector>

namespace qorv {
namespace {

// Polls every 50 ms from tick `start` while `pressedAt(t)` tells the pedal; stops
// at the first action that ends polling and returns it with its tick.
struct PollResult {
    PedalAction action;
    uint32_t tick;
    // Counts polls that warned, not separate presses; one long hold can add many.
    int warnings;
};

// The state is set up with the pedal as it is at the start tick, and the first step follows 50 ms
// later. The poll at tick `until` is still made. If no action ends the polling, the result is Keep
// with `until` as its tick, which is why the Keep cases below expect 6000.
PollResult poll(int32_t mode, uint32_t start, const std::function<bool(uint32_t)>& pressedAt,
                bool acceptEnabled, uint32_t until) {
    PedalState s = startPedalState(mode, pressedAt(start) ? 1 : 0, start);
    int warnings = 0;
    for (uint32_t t = start + 50; t <= until; t += 50) {
        const auto a = stepPedal(s, pressedAt(t) ? 1 : 0, t, acceptEnabled);
        // A warning is counted before the keepsPolling check because it does not end the polling;
        // a held pedal goes on warning until a later poll sees it released.
        if (a == PedalAction::ReleaseWarning) ++warnings;
        if (!keepsPolling(a)) return {a, t, warnings};
    }
    return {PedalAction::Keep, until, warnings};
}

// The release tick itself already counts as released, so a poll that falls exactly on it sees the
// pedal up.
auto heldUntil(uint32_t release) {
    return [release](uint32_t t) { return t < release; };
}
// Equal bounds give a pedal that is never pressed, as the case with 9000 and 9000 uses.
auto pressedBetween(uint32_t down, uint32_t up) {
    return [down, up](uint32_t t) { return t >= down && t < up; };
}

TEST(PedalBeforeStart, ReleasedPedalLetsTheStartGoAtTheFirstPoll) {
    const auto r = poll(pedalWaitForRelease, 1000, [](uint32_t) { return false; }, false, 5000);
    EXPECT_EQ(r.action, PedalAction::Released);
    EXPECT_EQ(r.tick, 1050u);
}

TEST(PedalBeforeStart, HeldPedalWarnsOnEveryPollFromTwoSecondsUntilReleased) {
    // held from the start at tick 1000, released at 3500: polls at 3000..3450 warn
    const auto r = poll(pedalWaitForRelease, 1000, heldUntil(3500), false, 10000);
    // The hold reaches 2000 ms at tick 3000, and polls run every 50 ms up to 3450, which makes ten
    // warnings. The poll at 3500 sees the pedal up and ends the wait.
    EXPECT_EQ(r.action, PedalAction::Released);
    EXPECT_EQ(r.tick, 3500u);
    EXPECT_EQ(r.warnings, 10);
}

TEST(PedalBeforeStart, NoWarningBeforeTwoSeconds) {
    // The last poll that sees the pedal down is at 1950, and the one at 2000 already sees it
    // released, so the hold never measures two seconds.
    const auto r = poll(pedalWaitForRelease, 0, heldUntil(1990), false, 10000);
    EXPECT_EQ(r.action, PedalAction::Released);
    EXPECT_EQ(r.warnings, 0);
}

struct DecisionCase {
    const char* name;
    uint32_t down, up;  // pedal pressed in [down, up)
    bool acceptEnabled;
    PedalAction action;
    uint32_t tick;      // tick of the action (the last poll when Keep)
};

using PA = PedalAction;

class PedalDecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(PedalDecisionTest, Gesture) {
    const auto& c = GetParam();
    const auto r = poll(pedalDecision, 0, pressedBetween(c.down, c.up), c.acceptEnabled, 6000);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.tick, c.tick);
}

// Durations come from polls, not from the real press. A pedal down from 500 to 600 is seen down at
// 500 and 550, so it measures 50 ms and does nothing, while 100 ms is enough to accept. A hold
// seen first at 500 repeats at 2500, exactly 2000 ms later, without waiting for the release.
INSTANTIATE_TEST_SUITE_P(
    Timelines, PedalDecisionTest,
    ::testing::Values(
        // measured 100 ms at the poll before the release
        DecisionCase{"pressAndReleaseAccepts", 500, 650, true, PA::Accept, 650},
        // seen pressed at 550 only: measured 0 ms, a tap does nothing
        DecisionCase{"tapUnderHundredDoesNothing", 530, 590, true, PA::Keep, 6000},
        DecisionCase{"pressMeasuredFiftyDoesNothing", 500, 600, true, PA::Keep, 6000},
        DecisionCase{"releaseWithAcceptDisabledDoesNothing", 500, 800, false, PA::Keep, 6000},
        DecisionCase{"twoSecondHoldRepeatsWithoutRelease", 500, 9000, true, PA::Repeat, 2500},
        DecisionCase{"holdRepeatsEvenWithAcceptDisabled", 500, 9000, false, PA::Repeat, 2500},
        DecisionCase{"nothingPressedKeepsPolling", 9000, 9000, true, PA::Keep, 6000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PedalDecision, ReleaseWithAcceptDisabledRestartsTheTiming) {
    // The steps are made by hand here, since poll returns only the action and this test has to
    // look at the state between steps.
    PedalState s = startPedalState(pedalDecision, 1, 0);
    EXPECT_EQ(stepPedal(s, 1, 50, false), PA::Keep);
    EXPECT_EQ(stepPedal(s, 1, 300, false), PA::Keep);
    EXPECT_EQ(s.pressedMs, 300);
    // The release comes after a measured 300 ms, long enough to accept, but accepting is disabled.
    // The answer is Keep and both durations go back to zero, so this press cannot count towards a
    // later one.
    EXPECT_EQ(stepPedal(s, 0, 350, false), PA::Keep);
    EXPECT_EQ(s.stateSinceTick, 350u);
    EXPECT_EQ(s.pressedMs, 0);
    EXPECT_EQ(s.releasedMs, 0);
    // a new press after that is timed from its own start
    EXPECT_EQ(stepPedal(s, 1, 400, true), PA::Keep);
    // From the new press at 400 this is 1950 ms, still short of two seconds; 2400 completes them.
    // Timing from tick 0 would have repeated here already.
    EXPECT_EQ(stepPedal(s, 1, 2350, true), PA::Keep);
    EXPECT_EQ(stepPedal(s, 1, 2400, true), PA::Repeat);
}

TEST(PedalDecision, DurationsSurviveTickWrapAround) {
    const uint32_t start = 0xFFFFFF00u;
    PedalState s = startPedalState(pedalDecision, 1, start);
    EXPECT_EQ(stepPedal(s, 1, start + 150, true), PA::Keep);
    EXPECT_EQ(s.pressedMs, 150);
    EXPECT_EQ(stepPedal(s, 0, start + 200, true), PA::Accept);
}

// --- finger lights and panel ---------------------------------------------------

TEST(SlapFingerOfSegment, OnlySlapsHaveSegments) {
    // The result is a finger number, with 0 for no finger. The left slap 22 starts at the little
    // finger, number 10. Object 21 has only two segments, so its index 2 gives 0, as do objects
    // without segments.
    EXPECT_EQ(slapFingerOfSegment(22, 0), 10);
    EXPECT_EQ(slapFingerOfSegment(33, 1), 2);
    EXPECT_EQ(slapFingerOfSegment(21, 2), 0);
    EXPECT_EQ(slapFingerOfSegment(1, 0), 0);
    EXPECT_EQ(slapFingerOfSegment(11, 0), 0);
    EXPECT_EQ(slapFingerOfSegment(26, 0), 0);
}

TEST(SegmentLeds, ColoursSplitIntoGreenAndRedMasks) {
    using enum Band;
    // Good and Unrated light green, Medium and Bad light red. The bit is the finger number minus
    // one: the right index, finger 2, is bit 1, and the left little finger, number 10, is bit 9.
    const std::vector<Band> tones{Good, Medium, Unrated, Bad};
    const auto right = segmentLedMasks(23, tones);
    EXPECT_EQ(right.green, (1u << 1) | (1u << 3));  // index, ring
    EXPECT_EQ(right.red, (1u << 2) | (1u << 4));    // middle, little

    const auto left = segmentLedMasks(22, tones);  // little, ring, middle, index
    EXPECT_EQ(left.green, (1u << 9) | (1u << 7));
    EXPECT_EQ(left.red, (1u << 8) | (1u << 6));

    // Start lights neither colour, so the left middle finger appears in neither mask and only bit
    // 6, the left index, is green.
    const std::vector<Band> unrated{Start, Good, Bad, Bad};
    const auto twoFingers = segmentLedMasks(24, unrated);  // left middle, left index
    EXPECT_EQ(twoFingers.green, 1u << 6);
    EXPECT_EQ(twoFingers.red, 0u) << "slots past the second are not used by two-finger slaps";
}

TEST(SegmentPanelStatus, StatusBytesPerSegment) {
    SegmentPanelInput good{.found = true, .qualityShown = true,
                           .quality = Band::Good};
    // The band is Bad but not shown, so the expected status is 1, the same as for a good finger: a
    // hidden quality must not mark the segment.
    SegmentPanelInput hiddenQuality{.found = true, .qualityShown = false,
                                    .quality = Band::Bad};
    SegmentPanelInput badQuality{.found = true, .qualityShown = true,
                                 .quality = Band::Medium};
    SegmentPanelInput patternMark{.found = true, .qualityShown = true,
                                  .quality = Band::Unrated, .patternError = true};
    SegmentPanelInput angleMark{.found = true, .angleError = true};
    SegmentPanelInput unavailable{.found = false, .reasonChosen = true};
    SegmentPanelInput missing{};

    // A finger that was not found gives 3 once a reason is chosen and 2 without one. A found
    // finger gives 2 when its shown quality is Medium, or when it carries a pattern or angle
    // error.
    const std::vector<SegmentPanelInput> four{good, badQuality, unavailable, missing};
    EXPECT_EQ(segmentPanelStatus(22, four), (std::array<uint8_t, 4>{1, 2, 3, 2}));

    const std::vector<SegmentPanelInput> marks{hiddenQuality, patternMark, angleMark, good};
    EXPECT_EQ(segmentPanelStatus(23, marks), (std::array<uint8_t, 4>{1, 2, 2, 1}));

    // With two fingers the statuses take the two middle bytes and the outer ones stay 0; the third
    // and fourth inputs are ignored although they are good.
    const std::vector<SegmentPanelInput> two{good, unavailable, good, good};
    EXPECT_EQ(segmentPanelStatus(21, two), (std::array<uint8_t, 4>{0, 1, 3, 0}));
}

// --- sounds ----------------------------------------------------------------------

struct SoundCase {
    const char* name;
    SoundSignal signal;
    uint32_t options;
    bool scannerSound;
    SoundCall call;
};

class SoundTest : public ::testing::TestWithParam<SoundCase> {};
TEST_P(SoundTest, Call) {
    const auto& c = GetParam();
    const auto s = soundFor(c.signal, c.options, c.scannerSound);
    EXPECT_EQ(s.device, c.call.device);
    // For a silent result the numbers are not compared, which lets the table give just the device
    // in those rows.
    if (s.device != SoundDevice::None) {
        EXPECT_EQ(s.a, c.call.a);
        EXPECT_EQ(s.b, c.call.b);
        EXPECT_EQ(s.c, c.call.c);
    }
}

using enum SoundSignal;
constexpr auto S = SoundDevice::Scanner;
constexpr auto B = SoundDevice::Beeper;
constexpr auto N = SoundDevice::None;
// Each signal depends on its option bit: the end of an acquisition sounds with 0x4, the start of a
// roll with 0x4000, and neither reacts to the other's bit. The scanner flag moves end, roll start
// and diagnostic between scanner and beeper, while error and repeat stay on the beeper either way.
INSTANTIATE_TEST_SUITE_P(
    Signals, SoundTest,
    ::testing::Values(
        SoundCase{"endOnScanner", AcquisitionEnd, 0x4, true, {S, 12, 2, 1}},
        SoundCase{"endOnBeeper", AcquisitionEnd, 0x4, false, {B, 500, 100, 0}},
        SoundCase{"endSilentWithoutSounds", AcquisitionEnd, 0x4000, true, {N}},
        SoundCase{"rollStartOnScanner", RollStart, 0x4000, true, {S, 12, 1, 1}},
        SoundCase{"rollStartOnBeeper", RollStart, 0x4000, false, {B, 700, 200, 0}},
        SoundCase{"rollStartIgnoresSoundsOption", RollStart, 0x4, true, {N}},
        SoundCase{"diagnosticOnScanner", Diagnostic, 0x4, true, {S, 12, 1, 4}},
        SoundCase{"diagnosticOnBeeper", Diagnostic, 0x4, false, {B, 250, 1000, 0}},
        SoundCase{"errorAlwaysBeeper", ErrorMessage, 0x4, true, {B, 250, 1000, 0}},
        SoundCase{"errorBeeperWithoutScannerSound", ErrorMessage, 0x4, false, {B, 250, 1000, 0}},
        SoundCase{"errorSilentWithoutSounds", ErrorMessage, 0, false, {N}},
        SoundCase{"repeatAlwaysBeeper", Repeat, 0x4, true, {B, 650, 200, 0}},
        SoundCase{"repeatBeeperWithoutScannerSound", Repeat, 0x4, false, {B, 650, 200, 0}},
        SoundCase{"repeatSilentWithoutSounds", Repeat, 0x8, true, {N}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorv
