// The scanner's events as the request takes them: what a frame changes in the
// request and what it asks the window to show or read, and the handler that
// makes the scanner calls in order, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/ScannerEvents.h"
#include "evaluation/DiagnosticRules.h"
#include "objects/Settings.h"
#include "tests/fakes/FakeRequestSession.h"
#include "texts/Translation.h"

namespace qorv::testing {
namespace {

// Tests the path of a scanner event in two layers. The rule functions take a request and an event,
// update the request and return a step that says what to read or show; they make no scanner call
// themselves. The handler then carries such steps out: it calls the scanner, stores the readings
// and asks the view to draw. A recording view merges its own calls with the scanner's into one
// list, so the handler tests can compare the exact order. Whether a request is pending, decided
// during a scan or already returned determines how much of an event is still carried out.
constexpr int kFlat = 1, kRolled = 11;

// A begun request with fixed sizes that later expectations rely on: a 500 x 400 rectangle in an
// 800 x 750 area has its centred corner at (800 - 500) / 2 = 150 and (750 - 400) / 2 = 175. The
// preview scale of 2 doubles positions given in preview pixels.
TAcquisitionRequest request(int objectId, uint32_t options = 0) {
    TAcquisitionRequest r;
    r.currentObjectId = objectId;
    r.begin(options, nullptr, 0);
    r.scanWidth = 800;
    r.scanHeight = 750;
    r.clipWidth = 500;
    r.clipHeight = 400;
    r.previewScale = 2.0;
    return r;
}

// A live frame event. Flags and frame rates keep their defaults, and the tests that need them set
// them afterwards.
ScannerEvent frame(const uint8_t* data, int w, int h, uint32_t diagnostics = 0) {
    ScannerEvent e;
    e.kind = scanner::kEventFrame;
    e.frameData = data;
    e.frameWidth = w;
    e.frameHeight = h;
    e.diagnostics = diagnostics;
    return e;
}

TEST(FrameStep, WhatAFrameReadsDependsOnTheObjectAndWhetherItIsFinal) {
    struct Case {
        const char* name;
        int objectId;
        bool isFinal, palmShown, palmObject;
        bool contrast, palm, clip;
    };
    // Contrast is read for everything but rolled fingers. Palm completeness needs both the bar
    // shown and a palm object. The clip position is skipped just for live rolled frames, because a
    // roll has its rectangle read from the final image.
    const Case cases[] = {
        {"flat live", kFlat, false, false, false, true, false, true},
        {"flat final", kFlat, true, false, false, true, false, true},
        {"rolled live measures nothing", kRolled, false, false, false, false, false, false},
        {"rolled final reads its position only", kRolled, true, false, false, false, false, true},
        {"palm shown on a palm object", 27, false, true, true, true, true, true},
        {"palm shown, object without palm area", 27, false, true, false, true, false, true},
        {"palm object, bar not shown", 27, false, false, true, true, false, true},
    };
    const uint8_t pixels[4] = {};
    for (const Case& c : cases) {
        TAcquisitionRequest r = request(c.objectId);
        r.palmCompletenessShown = c.palmShown;
        // Options left out of the braces keep their defaults, so a case here differs in palmObject
        // alone.
        const TFrameStep s = frameStep(r, frame(pixels, 2, 2), c.isFinal, {.palmObject = c.palmObject});
        EXPECT_TRUE(s.taken) << c.name;
        EXPECT_EQ(s.readContrast, c.contrast) << c.name;
        EXPECT_EQ(s.readPalmCompleteness, c.palm) << c.name;
        EXPECT_EQ(s.readClipPosition, c.clip) << c.name;
        EXPECT_FALSE(s.imageParameters) << c.name;
    }
}

TEST(FrameStep, ADecidedRequestIgnoresFramesAndLetsGoOfTheLastOneTaken) {
    TAcquisitionRequest r = request(kFlat);
    const uint8_t taken[4] = {}, later[4] = {};
    ASSERT_TRUE(frameStep(r, frame(taken, 2, 2), false, {}).taken);
    ASSERT_EQ(r.frameData, taken);
    r.decide(result::stopped);
    // The later frame has its own buffer and carries a diagnostic bit, so taking over either the
    // pointer or the flags would show.
    const TFrameStep s = frameStep(r, frame(later, 2, 2, 0x8), false, {});
    EXPECT_FALSE(s.taken);
    EXPECT_FALSE(s.imageChanged);
    EXPECT_FALSE(s.readContrast);
    EXPECT_EQ(r.diagnosticFlags, 0u);
    // The scanner reuses the buffers of frames nobody takes: the one taken
    // before the decision may be gone, so nothing after reads it.
    EXPECT_EQ(r.frameData, nullptr);
}

TEST(FrameStep, TheFrameIsTakenOnlyWithDataAndSaneSidesAndResizesOnANewSize) {
    struct Case {
        const char* name;
        bool data;
        int w, h;
        bool changed, resized;
    };
    // The cases share one request and depend on their order: the second is no resize because the
    // first had the same 4 x 3 size, and 3 x 4 counts as new although it has as many pixels.
    const Case cases[] = {
        {"first frame", true, 4, 3, true, true},
        {"same size again", true, 4, 3, true, false},
        {"new size", true, 3, 4, true, true},
        {"no data", false, 4, 3, false, false},
        {"zero width", true, 0, 3, false, false},
        {"negative height", true, 4, -1, false, false},
        {"damaged: too large", true, kMaxFrameSide + 1, 3, false, false},
    };
    const uint8_t pixels[16] = {7};
    TAcquisitionRequest r = request(kFlat);
    // Follow the last frame that was taken, so the refused cases are checked against 3 x 4 and not
    // against their own size.
    uint32_t lastW = 0, lastH = 0;
    for (const Case& c : cases) {
        const TFrameStep s = frameStep(r, frame(c.data ? pixels : nullptr, c.w, c.h), false, {});
        EXPECT_EQ(s.imageChanged, c.changed) << c.name;
        // The step reports a resize separately from a change, which lets the window rebuild its
        // bitmap just when the size differs.
        EXPECT_EQ(s.imageResized, c.resized) << c.name;
        if (c.changed) {
            lastW = uint32_t(c.w);
            lastH = uint32_t(c.h);
            EXPECT_EQ(r.frameData, pixels) << c.name;
        }
        // A frame that is not taken leaves the last one as the image.
        EXPECT_EQ(r.frameWidth, lastW) << c.name;
        EXPECT_EQ(r.frameHeight, lastH) << c.name;
    }
}

TEST(FrameStep, DiagnosticsLessTheIgnoredOnesAndTheRollPrompts) {
    struct Case {
        const char* name;
        uint32_t diagnostics, ignored;
        uint32_t flags;
        int prompt;
    };
    // The stored flags are the event's bits without the ignored ones: 0x8 | 0x4 with 0x4 ignored
    // leaves 0x8. The prompt is chosen from the unfiltered bits, with left tested before right.
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0},
        {"ignored bits go", 0x8 | 0x4, 0x4, 0x8, 0},
        {"roll to the left", diagRollToLeft, 0, diagRollToLeft, 75},
        {"roll to the right", diagRollToRight, 0, diagRollToRight, 76},
        {"left wins over right", diagRollToLeft | diagRollToRight, 0, diagRollToLeft | diagRollToRight, 75},
        // The prompt is the scanner's, not a list line: ignoring it hides the line only.
        {"prompt of an ignored bit", diagRollToRight, diagRollToRight, 0, 76},
    };
    for (const Case& c : cases) {
        TAcquisitionRequest r = request(kRolled);
        // The frame has no data and no size, which shows that diagnostics are taken even when
        // there is no image.
        const TFrameStep s = frameStep(r, frame(nullptr, 0, 0, c.diagnostics), false, {.ignoreDiagnosticMask = c.ignored});
        EXPECT_EQ(r.diagnosticFlags, c.flags) << c.name;
        EXPECT_EQ(s.rollPrompt, c.prompt) << c.name;
    }
}

TEST(FrameStep, WrongImageParametersEndTheFrameBeforeAnyMeasuring) {
    TAcquisitionRequest r = request(kFlat);
    const uint8_t pixels[4] = {};
    TFrameStep s = frameStep(r, frame(pixels, 2, 2, diagImageParameters), false, {});
    EXPECT_TRUE(s.imageParameters);
    EXPECT_TRUE(s.imageChanged) << "the frame is still shown";
    EXPECT_FALSE(s.readContrast);
    EXPECT_FALSE(s.readClipPosition);
    // Ignored, the same bit measures as usual.
    s = frameStep(r, frame(pixels, 2, 2, diagImageParameters), false, {.ignoreDiagnosticMask = diagImageParameters});
    EXPECT_FALSE(s.imageParameters);
    EXPECT_TRUE(s.readContrast);
}

TEST(FrameStep, TheFrameRateIsTakenOnlyWithANominalRate) {
    TAcquisitionRequest r = request(kFlat);
    ScannerEvent e = frame(nullptr, 0, 0);
    e.currentFrameRate = 12.5;
    e.nominalFrameRate = 15;
    EXPECT_TRUE(frameStep(r, e, false, {}).frameRateChanged);
    EXPECT_EQ(r.currentFrameRate, 12.5);
    EXPECT_EQ(r.nominalFrameRate, 15);
    e.currentFrameRate = 3;
    // A nominal rate of 0 marks the event as carrying no rate, so the 3 beside it must not replace
    // 12.5.
    e.nominalFrameRate = 0;
    EXPECT_FALSE(frameStep(r, e, false, {}).frameRateChanged);
    EXPECT_EQ(r.currentFrameRate, 12.5) << "a frame without a rate keeps the last one";
}

TEST(FrameStep, AutomaticCaptureIsHeldBackByMaskedDiagnosticsOnLiveFlatFramesOnly) {
    struct Case {
        const char* name;
        int objectId;
        uint32_t options;
        bool supported, isFinal, leds;
        uint32_t diagnostics;
        // 1 holds automatic capture back, 0 releases it, and -1 means the scanner is not to be
        // called about it at all.
        int block;
        // Set when the lights are to be updated. That includes the release, since lights left from
        // an earlier hold would otherwise stay.
        bool indication;
    };
    // Both options have to be set; two cases below drop one of them in turn and expect no call.
    const uint32_t both = aoScanOption1 | aoBlockAutoCapture;
    const Case cases[] = {
        {"held back by a masked bit", kFlat, both, true, false, true, 0x8, 1, true},
        {"a free frame releases it", kFlat, both, true, false, true, 0x4, 0, true},
        {"no lights to tell it", kFlat, both, true, false, false, 0x8, 1, false},
        {"device cannot hold back", kFlat, both, false, false, true, 0x8, -1, false},
        {"without the blocking option", kFlat, aoScanOption1, true, false, true, 0x8, -1, false},
        {"without scan option 1", kFlat, aoBlockAutoCapture, true, false, true, 0x8, -1, false},
        {"rolled fingers never", kRolled, both, true, false, true, 0x8, -1, false},
        {"not on the final image", kFlat, both, true, true, true, 0x8, -1, false},
    };
    for (const Case& c : cases) {
        TAcquisitionRequest r = request(c.objectId, c.options);
        r.hasFingerLeds = c.leds;
        // The mask decides between hold and release: 0x8 is contained in 0x1E9, so it holds the
        // capture back, while 0x4 is not and releases it.
        const TFrameStep s = frameStep(r, frame(nullptr, 0, 0, c.diagnostics), c.isFinal,
                                       {.blockAutoCaptureMask = 0x1E9, .autoCaptureBlockSupported = c.supported});
        EXPECT_EQ(s.autoCaptureBlock, c.block) << c.name;
        EXPECT_EQ(s.captureBlockIndication, c.indication) << c.name;
    }
}

TEST(ScannerEventRules, TheEndCarriesAFinalImageUnlessFlaggedOrEmpty) {
    const uint8_t pixels[1] = {};
    ScannerEvent e;
    e.kind = scanner::kEventAcquisitionEnded;
    e.frameData = pixels;
    EXPECT_TRUE(endCarriesFinalImage(e));
    // The flag outweighs the data: the pointer is still set here, and the image must not be taken
    // as final.
    e.frameFlags = scanner::kFrameNoFinal;
    EXPECT_FALSE(endCarriesFinalImage(e));
    e.frameFlags = 0;
    e.frameData = nullptr;
    EXPECT_FALSE(endCarriesFinalImage(e));
}

TEST(ScannerEventRules, ARollStartIsSoundedUnlessTheScannerAnnouncesIt) {
    // The sound needs a rolled object, and the scan option that leaves the announcement to the
    // scanner switches it off.
    EXPECT_TRUE(rollStartSounded(request(kRolled)));
    EXPECT_FALSE(rollStartSounded(request(kRolled, aoRollScanOption2)));
    EXPECT_FALSE(rollStartSounded(request(kFlat)));
}

TEST(ScannerEventRules, ContrastAndPalmCompletenessAreRatedAgainstTheirThresholds) {
    TAcquisitionRequest r = request(kFlat);
    r.contrastThreshold1 = 50;
    r.contrastThreshold2 = 100;
    takeContrast(r, 120);
    EXPECT_EQ(r.contrast, 120);
    // The expected band comes from the shared rating function, so the test checks which value and
    // thresholds are passed and in which order, without fixing the rating rule itself.
    EXPECT_EQ(r.contrastBand, barBand(120, 50, 100));
    EXPECT_NE(r.contrastBand, barBand(10, 50, 100)) << "the fixture must tell bands apart";
    // Unlike contrast, whose thresholds are in the request, palm completeness gets its thresholds
    // from the caller.
    takePalmCompleteness(r, 30, 40, 80);
    EXPECT_EQ(r.palmCompleteness, 30);
    EXPECT_EQ(r.palmCompletenessBand, barBand(30, 40, 80));
}

TEST(ClipStep, ThePositionIsScaledCheckedAndPlaced) {
    struct Case {
        const char* name;
        int x, y;
        bool fullPixels, isFinal;
        bool invalid, place;
        int px, py;
    };
    // The order is scale, check, then place. For (0, -2) in preview pixels y becomes -4, which is
    // invalid; on a final image the centred corner replaces it. On a live frame a negative
    // position is left alone, and the values come back unchanged.
    const Case cases[] = {
        {"preview pixels scaled", 50, 60, false, false, false, true, 100, 120},
        {"full pixels as they are", 50, 60, true, false, false, true, 50, 60},
        {"negative live position is not placed", -1, 60, true, false, false, false, -1, 60},
        {"negative final position is centred and told", -1, 60, true, true, true, true, 150, 175},
        {"negative after scaling on the final image", 0, -2, false, true, true, true, 150, 175},
    };
    for (const Case& c : cases) {
        // A const request: the step computes where the rectangle goes, and moving it is left to
        // placeClip.
        const TAcquisitionRequest r = request(kFlat);
        const TClipStep s = clipStep(r, c.x, c.y, 500, 400, c.fullPixels, c.isFinal);
        EXPECT_EQ(s.invalidPosition, c.invalid) << c.name;
        EXPECT_EQ(s.place, c.place) << c.name;
        EXPECT_EQ(s.x, c.px) << c.name;
        EXPECT_EQ(s.y, c.py) << c.name;
    }
    TAcquisitionRequest whole = request(kFlat);
    // A rectangle as large as the scan area would mark nothing, so place is false even for the
    // valid position (0, 0).
    whole.clipWidth = whole.scanWidth;
    whole.clipHeight = whole.scanHeight;
    EXPECT_FALSE(clipStep(whole, 0, 0, 800, 750, true, true).place) << "a rectangle of the whole scan area is not shown";
}

TEST(ClipStep, APlacedRectangleStaysInsideTheScanAreaAtItsSize) {
    struct Case {
        const char* name;
        int x, y;
        ClipRect rect;
    };
    // The corner moves and the size stays. At (700, 700) the right side would be 1200, so left
    // becomes 800 - 500 = 300, and top becomes 750 - 400 = 350.
    const Case cases[] = {
        {"inside", 10, 20, {10, 20, 510, 420}},
        {"past the right and bottom", 700, 700, {300, 350, 800, 750}},
        {"before the origin", -5, -5, {0, 0, 500, 400}},
    };
    for (const Case& c : cases) {
        TAcquisitionRequest r = request(kFlat);
        placeClip(r, c.x, c.y);
        EXPECT_EQ(r.clipRect, c.rect) << c.name;
    }
    TAcquisitionRequest wide = request(kFlat);
    // Here 800 - 900 is negative, so the lower limit of 0 has to win over the upper one. The right
    // side then lies at 900, beyond the scan area, because the size is never reduced.
    wide.clipWidth = 900;  // wider than the scan area: kept at the left edge
    placeClip(wide, 50, 0);
    EXPECT_EQ(wide.clipRect, (ClipRect{0, 0, 900, 400}));
}

TEST(ClipFit, ASlapsRectangleFollowsItsPresentFingersOnly) {
    TAcquisitionRequest r = request(23);
    r.clipWidth = 300;
    r.clipHeight = 200;
    r.segments[0] = {.present = true, .box = {40, 120, 100, 260}};
    r.segments[1] = {.present = false, .box = {0, 0, 10, 10}};  // an absent finger's old box
    r.segments[2] = {.present = true, .box = {200, 90, 260, 240}};
    // The rectangle is centred across the present fingers and starts at their highest edge.
    // Counting the absent finger's box would make the middle (0 + 260) / 2 = 130 and the top 0.
    fitClipToSegments(r);
    // (40 + 260) / 2 - 150 = 0; top 90.
    EXPECT_EQ(r.clipRect, (ClipRect{0, 90, 300, 290}));
    // A two-finger slap has only its first two slots.
    TAcquisitionRequest two = request(25);
    two.clipWidth = 300;
    two.clipHeight = 200;
    two.segments[0] = {.present = true, .box = {400, 100, 500, 300}};
    two.segments[3] = {.present = true, .box = {0, 0, 50, 50}};
    // Slot 3 is marked present on purpose. The middle of slot 0 is 450, so left is 450 - 150 =
    // 300; with slot 3 included it would be 250 - 150 = 100 and the top 0.
    fitClipToSegments(two);
    EXPECT_EQ(two.clipRect, (ClipRect{300, 100, 600, 300}));
}

// ---- the handler ----------------------------------------------------------------------------

// Records what the handler asks the view for, each entry after the scanner
// calls made before it, so that one list shows the order of both.
class RecordingEventView final : public TScannerEventView {
public:
    explicit RecordingEventView(fakes::FakeScanner& scanner) : scanner_(scanner) {}
    std::vector<std::string> log;
    // Copies the names of scanner calls made since the last note, then adds the step itself. The
    // order within the log is therefore the order in which things happened, although the two sides
    // record separately.
    void note(const std::string& step) {
        const auto& calls = scanner_.calls();
        for (; seen_ < calls.size(); ++seen_) log.push_back(calls[seen_].op);
        log.push_back(step);
    }
    // The log with the scanner calls made since the last view step.
    std::vector<std::string> steps() {
        // The empty note pulls in trailing scanner calls that no view step followed; its own blank
        // entry is removed again.
        note("");
        log.pop_back();
        return log;
    }
    // Starts a new log and skips the scanner calls made so far. When the scanner's list is emptied
    // as well, that has to happen first: seen_ would otherwise stay beyond the end of the shorter
    // list, and later calls would be missed.
    void clear() {
        log.clear();
        seen_ = scanner_.calls().size();
    }

    void pump() override { note("pump"); }
    // Keeps the text number and drops the message kind, so a wrong kind would not be noticed by
    // these tests.
    void showMessage(int textId, MessageKind) override { note("message " + std::to_string(textId)); }
    void showPreview() override { note("preview"); }
    void showRollPrompt(int textId) override { note("prompt " + std::to_string(textId)); }
    void showDiagnostics() override { note("diagnostics"); }
    void showFrameRate() override { note("rate"); }
    // The resize is part of the entry, which is why the tests reset the request's frame size when
    // they expect it again.
    void showFrame(bool resized) override { note(resized ? "frame resized" : "frame"); }
    void showContrast() override { note("contrast"); }
    void showPalmCompleteness() override { note("palm"); }
    void showInvalidClipPosition() override { note("invalid position"); }
    void showClip() override { note("clip"); }
    // Recorded and nothing more: no evaluation runs here, so the result stays as the handler left
    // it.
    void evaluate() override { note("evaluate"); }

private:
    fakes::FakeScanner& scanner_;
    // Index of the first scanner call that is not in the log yet.
    std::size_t seen_ = 0;
};

class Handler : public ::testing::Test {
protected:
    // The handler is built last because it is given the request, session, settings, equipment and
    // view declared before it.
    Handler() : equipment(req, session, settings), view(session.scannerFake), events(req, session, settings, equipment, view) {
        // Assigns into the existing object, so what was handed a reference to req in the
        // initializer list sees the new values.
        req = request(kFlat);
        req.phase = Phase::Starting;
        scanner().setClippingRegionSize(500, 400);  // the fake answers positions at this size
        // Drops what the setup itself may have recorded, so the first log of a test starts with
        // the handler's own calls.
        scanner().clearCalls();
    }
    fakes::FakeScanner& scanner() { return session.scannerFake; }
    // The request as the start sequence leaves it for another object.
    void use(int objectId, uint32_t options = 0, TAcquisitionRequest::AfterStartCallback cb = nullptr,
             int32_t userData = 0) {
        req.currentObjectId = objectId;
        // Makes the request pending again for the next case. The scan and clipping sizes from the
        // constructor survive this, as the tests still expect a 500 x 400 rectangle after it.
        req.begin(options, std::move(cb), userData);
        req.phase = Phase::Starting;
    }
    int deliver(const ScannerEvent& e) { return events.handle(e); }
    // An event with nothing but its kind: no data, no flags and no error code, which for an
    // acquisition end means no final image.
    ScannerEvent ofKind(int32_t kind) {
        ScannerEvent e;
        e.kind = kind;
        return e;
    }

    TAcquisitionRequest req;
    fakes::FakeRequestSession session;
    TSessionSettings settings;
    TEquipment equipment;
    RecordingEventView view;
    TScannerEvents events;
    // One full-size frame of 800 x 750 bytes, kept as a member because the request stores the
    // pointer and reads of it may come later in the test.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(800 * 750, 9);
};

TEST_F(Handler, APreviewStartSizesTheClipAsksTheHostAndThenShowsTheLiveLook) {
    std::vector<int32_t> asked;
    use(kFlat, 0, [&](int32_t v) {
        // The host's callback writes into the same log, which fixes its place between the scanner
        // call and the first drawing.
        view.note("callback");
        asked.push_back(v);
        return uint8_t{1};
    }, 42);
    // Set beforehand, so the check at the end proves that the preview start cleared it.
    req.acceptEnabled = true;
    EXPECT_EQ(deliver(ofKind(scanner::kEventPreviewStarted)), 1);
    // The message is pumped out before the scanner call so that it is on screen in the meantime.
    // The clipping size has to be accepted before the host is asked, and the live look waits for
    // the host's answer.
    EXPECT_EQ(view.steps(), (std::vector<std::string>{"message 74", "pump", "QORVAPI_SetClippingRegionSize",
                                                      "callback", "preview"}));
    EXPECT_EQ(scanner().callsOf("QORVAPI_SetClippingRegionSize")[0].args, (std::vector<int64_t>{500, 400}));
    EXPECT_EQ(asked, std::vector<int32_t>{42});
    EXPECT_TRUE(req.scannerBusy);
    EXPECT_TRUE(req.previewActive);
    EXPECT_EQ(req.phase, Phase::Preview);
    EXPECT_FALSE(req.acceptEnabled) << "the live look offers no Accept";
    EXPECT_EQ(scanner().count("QORVAPI_StopAcquisition"), 0);
}

TEST_F(Handler, ARefusedPreviewFailsTheRequestAndEndsTheScanItsCallWaitsFor) {
    struct Case {
        const char* name;
        bool clipSizeFails;
        bool hostRefuses;
        bool hostAsked;
    };
    // The two refusals come at different points. A refused clipping size ends the step before the
    // host is asked; the host's refusal comes after the size was set.
    const Case cases[] = {
        {"the clipping size is refused", true, false, false},
        {"the host refuses", false, true, true},
    };
    for (const Case& c : cases) {
        session.reports.clear();
        session.scannerErrors.clear();
        // The fixture is shared by both cases, so the records are emptied; the scanner's list goes
        // before the view's, which takes its starting index from it.
        scanner().clearCalls();
        view.clear();
        bool asked = false;
        use(kFlat, 0, [&](int32_t) {
            asked = true;
            return uint8_t{c.hostRefuses ? 0 : 1};
        });
        // Fails a single call, so nothing carries over into the next case.
        if (c.clipSizeFails) scanner().failOnce("QORVAPI_SetClippingRegionSize", scanner::kNotConfigured);
        EXPECT_EQ(deliver(ofKind(scanner::kEventPreviewStarted)), 0) << c.name;
        EXPECT_EQ(req.acquisitionResult, result::failed) << c.name;
        EXPECT_EQ(asked, c.hostAsked) << c.name;
        // Failing the request does not end the scan by itself, so the handler has to stop it,
        // once.
        EXPECT_EQ(scanner().count("QORVAPI_StopAcquisition"), 1) << c.name;
        // The scan is still in flight: the call returns once its end arrives.
        EXPECT_TRUE(req.scannerBusy) << c.name;
        EXPECT_FALSE(req.previewActive) << c.name;
        const auto steps = view.steps();
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "preview"), 0) << c.name;
        // The two causes are reported through different channels: a scanner error under the
        // operation's name, or a session report with its own code and text when the host said no.
        if (c.clipSizeFails) {
            ASSERT_EQ(session.scannerErrors.size(), 1u) << c.name;
            EXPECT_EQ(session.scannerErrors[0].first, "QORVAPI_SetClippingRegionSize") << c.name;
            EXPECT_TRUE(session.reports.empty()) << c.name;
        } else {
            EXPECT_TRUE(session.scannerErrors.empty()) << c.name;
            EXPECT_EQ(session.reports,
                      (std::vector<fakes::FakeRequestSession::Report>{{err::afterStartCallback, texts::acq(61)}}))
                << c.name;
        }
    }
}

// The operator may skip while the scanner is still starting: the request is
// decided with no scan in flight, so the call does not wait, and the preview
// that starts afterwards would run for nobody.
TEST_F(Handler, APreviewStartingAfterItsRequestWasDecidedIsStoppedAndChangesNothing) {
    struct Case {
        const char* name;
        bool callReturned;
    };
    const Case cases[] = {{"skipped while starting", false}, {"after the call returned", true}};
    for (const Case& c : cases) {
        scanner().clearCalls();
        view.clear();
        bool asked = false;
        use(kFlat, 0, [&](int32_t) {
            asked = true;
            return uint8_t{1};
        });
        req.decide(result::skipped);
        // end() moves the phase to Idle and keeps the result. Covers a preview that starts when
        // nobody waits for the request any more.
        if (c.callReturned) req.end();
        // Taken after end(), because the expected phase differs: Finished in the first case, Idle
        // in the second.
        const Phase phase = req.phase;
        EXPECT_EQ(deliver(ofKind(scanner::kEventPreviewStarted)), 0) << c.name;
        // The stop is the sole call. Setting the clipping size or asking the host would act for a
        // request that is already decided.
        EXPECT_EQ(scanner().ops(), std::vector<std::string>{"QORVAPI_StopAcquisition"}) << c.name;
        EXPECT_FALSE(asked) << c.name;
        // Must stay false: marking the scanner busy here would tie a finished request to a scan it
        // no longer waits for.
        EXPECT_FALSE(req.scannerBusy) << c.name;
        EXPECT_FALSE(req.previewActive) << c.name;
        EXPECT_EQ(req.acquisitionResult, result::skipped) << c.name;
        EXPECT_EQ(req.phase, phase) << c.name;
        EXPECT_EQ(view.steps(), std::vector<std::string>{"QORVAPI_StopAcquisition"}) << "nothing drawn: " << c.name;
    }
}

TEST_F(Handler, TheStoppedScansLaterEventsDoNotReachAReturnedRequest) {
    // Both sound options are on, so the silence checked below comes from the returned request and
    // not from disabled sounds.
    use(kFlat, aoSound | aoRollStartSound);
    req.decide(result::skipped);
    req.end();
    deliver(ofKind(scanner::kEventPreviewStarted));
    // Drops the stop call made for the late preview, so that the list must stay empty from here
    // on.
    view.clear();
    ScannerEvent error = ofKind(scanner::kEventError);
    error.errorCode = 7;
    ScannerEvent ended = ofKind(scanner::kEventAcquisitionEnded);
    // Full-size data without the no-final flag: on a running request this end would draw, measure
    // and evaluate.
    ended.frameData = pixels.data();
    ended.frameWidth = 800;
    ended.frameHeight = 750;
    // The error comes last and carries a code. It must neither overwrite the skipped result nor
    // reach the host as a new scanner error.
    for (const ScannerEvent& e : {ofKind(scanner::kEventAcquisitionStarted), ended, error}) deliver(e);
    EXPECT_TRUE(view.steps().empty()) << "nothing drawn, nothing evaluated";
    EXPECT_TRUE(session.beeperFake.beeps().empty()) << "no acquisition-end signal";
    EXPECT_TRUE(session.scannerErrors.empty()) << "the host's last error stays";
    EXPECT_EQ(req.acquisitionResult, result::skipped);
    EXPECT_FALSE(req.scannerBusy);
    EXPECT_EQ(req.frameData, nullptr);
}

TEST_F(Handler, ASkipDuringThePreviewStillEvaluatesTheScansEnd) {
    use(kFlat);
    // The preview starts before the skip, so a scan is in flight and the call still waits for its
    // end. That is the difference from a skip made while the scanner was starting.
    deliver(ofKind(scanner::kEventPreviewStarted));
    ASSERT_EQ(events.onFrame(frame(pixels.data(), 800, 750, 0), false), 1);
    ASSERT_EQ(req.frameData, pixels.data());
    req.decide(result::skipped);
    view.clear();
    ScannerEvent ended = ofKind(scanner::kEventAcquisitionEnded);
    // Without a final image the evaluation would fall back on the last live frame, which is the
    // very pointer that may no longer be used after the skip.
    ended.frameFlags = scanner::kFrameNoFinal;
    EXPECT_EQ(deliver(ended), 1);
    // The end of a scan in flight is evaluated even for a decided request, and this is also where
    // the busy mark is cleared.
    EXPECT_EQ(view.steps(), std::vector<std::string>{"evaluate"});
    EXPECT_FALSE(req.scannerBusy);
    // The frames after the skip were not taken: the one taken before it may be
    // gone, and the evaluation gets no image rather than that one.
    EXPECT_EQ(req.frameData, nullptr);
}

TEST_F(Handler, AFrameAsksTheScannerForWhatItsStepNeedsInOrder) {
    struct Case {
        const char* name;
        int objectId;
        uint32_t options;
        bool palmShown, isFinal;
        std::vector<std::string> steps;
    };
    const uint32_t hold = aoScanOption1 | aoBlockAutoCapture;
    // The common order is diagnostics, rate, image, capture hold, contrast, palm completeness,
    // clip position. A reading is followed by its drawing before the next reading is made, and a
    // case leaves out the steps its object or frame does not need.
    const Case cases[] = {
        {"flat live frame held back",
         kFlat,
         hold,
         false,
         false,
         {"diagnostics", "rate", "frame resized", "QORVAPI_BlockAutoCapture", "QORVAPI_SetCaptureBlockIndication",
          "QORVAPI_GetFrameContrast", "contrast", "QORVAPI_GetClippingRegionPosition", "clip"}},
        {"flat final frame: no hold",
         kFlat,
         hold,
         false,
         true,
         {"diagnostics", "rate", "frame resized", "QORVAPI_GetFrameContrast", "contrast",
          "QORVAPI_GetClippingRegionPosition", "clip"}},
        {"rolled live frame measures nothing", kRolled, hold, false, false, {"diagnostics", "rate", "frame resized"}},
        {"rolled final frame reads its position",
         kRolled,
         0,
         false,
         true,
         {"diagnostics", "rate", "frame resized", "QORVAPI_GetClippingRegionPosition", "clip"}},
        {"lower palm with its bar",
         28,
         0,
         true,
         false,
         {"diagnostics", "rate", "frame resized", "QORVAPI_GetFrameContrast", "contrast",
          "QORVAPI_GetPalmCompleteness", "palm", "QORVAPI_GetClippingRegionPosition", "clip"}},
    };
    // The device feature behind the two hold calls. It stays on for the whole table, so the final
    // and rolled cases leave them out by rule.
    session.features = feature::autoCaptureBlock;
    for (const Case& c : cases) {
        use(c.objectId, c.options);
        req.hasFingerLeds = true;
        req.palmCompletenessShown = c.palmShown;
        // A size of 0 makes the frame count as new, so each case logs a resize whatever the case
        // before it left behind.
        req.frameWidth = req.frameHeight = 0;
        req.clipShown = false;
        scanner().clearCalls();
        view.clear();
        ScannerEvent e = frame(pixels.data(), 800, 750);
        // A nominal rate above 0 is what produces the rate step.
        e.currentFrameRate = e.nominalFrameRate = 25;
        // Positions are then taken as full pixels, without the preview scale.
        e.frameFlags = scanner::kFrameFullPixels;
        EXPECT_EQ(events.onFrame(e, c.isFinal), 1) << c.name;
        auto steps = view.steps();
        // The palm's area is looked up on the scanner; that is no step of the frame.
        std::erase(steps, "QORVAPI_GetObjectScanArea");
        EXPECT_EQ(steps, c.steps) << c.name;
        // The rectangle counts as shown exactly when its drawing was the last step, so the flag
        // and the picture agree.
        EXPECT_EQ(req.clipShown, c.steps.back() == "clip") << c.name;
    }
}

TEST_F(Handler, ADecidedRequestsFramesAskTheScannerNothingAndDrawNothing) {
    use(kFlat, aoScanOption1 | aoBlockAutoCapture);
    session.features = feature::autoCaptureBlock;
    req.decide(result::skipped);
    scanner().clearCalls();
    view.clear();
    // The frame carries the wrong-parameters bit and the options ask for the capture hold, so
    // several paths could still call the scanner or make a sound. The decision is checked before
    // all of them.
    EXPECT_EQ(events.onFrame(frame(pixels.data(), 800, 750, diagImageParameters), false), 0);
    EXPECT_TRUE(view.steps().empty());
}

TEST_F(Handler, AFramesReadingsLandInTheRequestBeforeTheyAreDrawn) {
    use(28);
    req.palmCompletenessShown = true;
    req.contrastThreshold1 = 50;
    req.contrastThreshold2 = 100;
    // Object 28 takes the lower palm's thresholds from the settings, while the contrast thresholds
    // are in the request.
    settings.lowerPalmCompletenessThreshold1 = 40;
    settings.lowerPalmCompletenessThreshold2 = 80;
    scanner().contrasts = {70};
    scanner().palmCompleteness = {90};
    scanner().clipX = 10;
    scanner().clipY = 20;
    // The frame is half the scan area's size and lacks the full-pixels flag, so its position is
    // scaled. Contrast 70 lies between 50 and 100 and is Medium; completeness 90 is above 80 and
    // is Good.
    EXPECT_EQ(events.onFrame(frame(pixels.data(), 400, 375), false), 1);
    EXPECT_EQ(req.contrast, 70);
    EXPECT_EQ(req.contrastBand, Band::Medium);
    EXPECT_EQ(req.palmCompleteness, 90);
    EXPECT_EQ(req.palmCompletenessBand, Band::Good);
    // Preview pixels at the request's scale of 2.
    EXPECT_EQ(req.clipRect, (ClipRect{20, 40, 520, 440}));
    EXPECT_TRUE(req.clipShown);
}

TEST_F(Handler, TheClipPositionsFailuresAndInvalidFinalPositions) {
    struct Case {
        const char* name;
        bool readFails;
        int x;
        bool isFinal;
        int returned;
        std::vector<std::string> tail;
        int32_t result;
    };
    // A failed read ends the request, but a negative position never does: live it is skipped
    // without a word, and on the final image the operator is told and the rectangle is centred.
    const Case cases[] = {
        {"the read fails", true, 0, false, 0, {"QORVAPI_GetClippingRegionPosition"}, result::failed},
        {"negative on a live frame: left as it is", false, -3, false, 1, {"QORVAPI_GetClippingRegionPosition"},
         result::pending},
        {"negative on the final image: told, then centred", false, -3, true, 1,
         {"QORVAPI_GetClippingRegionPosition", "invalid position", "clip"}, result::pending},
    };
    for (const Case& c : cases) {
        use(kFlat);
        req.clipShown = false;
        // Cleared, so that the rectangle checked after the loop can come from the last case alone.
        req.clipRect = {};
        session.scannerErrors.clear();
        scanner().clearCalls();
        view.clear();
        // Fails once, so the following cases read their position again.
        if (c.readFails) scanner().failOnce("QORVAPI_GetClippingRegionPosition", scanner::kUsbDriverError);
        scanner().clipX = c.x;
        ScannerEvent e = frame(pixels.data(), 800, 750);
        e.frameFlags = scanner::kFrameFullPixels;
        EXPECT_EQ(events.onFrame(e, c.isFinal), c.returned) << c.name;
        const auto steps = view.steps();
        // Compares the last steps alone, since the drawing and the contrast reading before them do
        // not matter here.
        const std::vector<std::string> tail(steps.end() - std::ptrdiff_t(c.tail.size()), steps.end());
        EXPECT_EQ(tail, c.tail) << c.name;
        EXPECT_EQ(req.acquisitionResult, c.result) << c.name;
        EXPECT_EQ(session.scannerErrors.size(), c.readFails ? 1u : 0u) << c.name;
    }
    // The centred rectangle of the last case.
    EXPECT_EQ(req.clipRect, (ClipRect{150, 175, 650, 575}));
}

TEST_F(Handler, WrongImageParametersSoundTheDiagnosticAndMeasureNothing) {
    use(kFlat, aoSound);
    // Returns 0 although the frame is shown: the step stops before contrast and clip position are
    // read, and the request itself is left to go on.
    EXPECT_EQ(events.onFrame(frame(pixels.data(), 800, 750, diagImageParameters), false), 0);
    EXPECT_EQ(view.steps(), (std::vector<std::string>{"diagnostics", "frame resized", "pump"}));
    ASSERT_EQ(session.beeperFake.beeps().size(), 1u);
    // The expected beep is worked out from the same sound table for the same options, so a change
    // of the tone does not break this test.
    const SoundCall diagnostic = soundFor(SoundSignal::Diagnostic, aoSound, false);
    EXPECT_EQ(session.beeperFake.beeps()[0].a, diagnostic.a);
    EXPECT_EQ(session.beeperFake.beeps()[0].b, diagnostic.b);
}

TEST_F(Handler, TheAcquisitionsStartAndEnd) {
    struct Case {
        const char* name;
        int objectId;
        uint32_t options, endFlags;
        bool withData;
        std::vector<std::string> startSteps, endSteps;
        bool rollCompleted;
    };
    // A start either shows its message or sounds: the roll with its start sound logs no step. If
    // the scanner announces the roll, the message comes back in place of the beep.
    const Case cases[] = {
        {"flat with its final image", kFlat, 0, scanner::kFrameFullPixels, true, {"message 8", "pump"},
         {"diagnostics", "frame resized", "QORVAPI_GetFrameContrast", "contrast",
          "QORVAPI_GetClippingRegionPosition", "clip", "evaluate"},
         false},
        {"flat without a final image", kFlat, 0, scanner::kFrameNoFinal, true, {"message 8", "pump"}, {"evaluate"},
         false},
        {"flat, an end without data", kFlat, 0, 0, false, {"message 8", "pump"}, {"evaluate"}, false},
        {"a roll sounds its start and takes its completion", kRolled, aoRollStartSound,
         scanner::kFrameNoFinal | scanner::kFrameRollComplete, true, {}, {"evaluate"}, true},
        {"a roll the scanner announces", kRolled, aoRollStartSound | aoRollScanOption2, scanner::kFrameNoFinal, true,
         {"message 8", "pump"}, {"evaluate"}, false},
    };
    // A second buffer besides the live one, so that comparing pointers tells which image the
    // evaluation will use.
    const std::vector<uint8_t> finalPixels(800 * 750, 200);
    for (const Case& c : cases) {
        use(c.objectId, c.options | aoSound);
        req.frameWidth = req.frameHeight = 0;
        deliver(ofKind(scanner::kEventPreviewStarted));
        events.onFrame(frame(pixels.data(), 800, 750), false);
        // Reset once more after the live frame, because the final image has the same size and
        // would otherwise log a plain frame.
        req.frameWidth = req.frameHeight = 0;
        session.beeperFake.clear();
        scanner().clearCalls();
        view.clear();
        EXPECT_EQ(deliver(ofKind(scanner::kEventAcquisitionStarted)), 1) << c.name;
        EXPECT_EQ(view.steps(), c.startSteps) << c.name;
        EXPECT_FALSE(req.previewActive) << c.name;
        EXPECT_EQ(req.phase, Phase::Acquiring) << c.name;
        // No logged step means the start was sounded instead, so exactly one of the two is
        // expected.
        EXPECT_EQ(session.beeperFake.beeps().size(), c.startSteps.empty() ? 1u : 0u) << c.name;
        view.clear();
        ScannerEvent ended = ofKind(scanner::kEventAcquisitionEnded);
        ended.frameFlags = c.endFlags;
        if (c.withData) {
            ended.frameData = finalPixels.data();
            ended.frameWidth = 800;
            ended.frameHeight = 750;
        }
        session.beeperFake.clear();
        EXPECT_EQ(deliver(ended), 1) << c.name;
        // The end runs a final frame's steps when it carries an image and goes straight to the
        // evaluation when it does not. No rate is drawn, as the event has no nominal rate.
        EXPECT_EQ(view.steps(), c.endSteps) << c.name;
        EXPECT_FALSE(req.scannerBusy) << c.name;
        // The completion flag is taken even when the end is marked as having no final image, as in
        // the first roll case.
        EXPECT_EQ(req.rollCompleted, c.rollCompleted) << c.name;
        // Without a final image the evaluation works on the last live frame.
        const bool finalTaken = c.withData && !(c.endFlags & scanner::kFrameNoFinal);
        EXPECT_EQ(req.frameData, finalTaken ? finalPixels.data() : pixels.data()) << c.name;
        // The acquisition-end signal comes before the evaluation.
        ASSERT_EQ(session.beeperFake.beeps().size(), 1u) << c.name;
        EXPECT_EQ(session.beeperFake.beeps()[0].a, 500) << c.name;
    }
}

TEST_F(Handler, AnErrorEventReportsTheFrameReadAndFailsTheRequest) {
    use(kFlat);
    deliver(ofKind(scanner::kEventPreviewStarted));
    ScannerEvent e = ofKind(scanner::kEventError);
    e.errorCode = scanner::kUsbDriverError;
    EXPECT_EQ(deliver(e), 0);
    // The event has no operation of its own, so the error is reported under the name GetFrame
    // together with the event's code.
    EXPECT_EQ(session.scannerErrors, (std::vector<std::pair<std::string, int>>{{"GetFrame", scanner::kUsbDriverError}}));
    EXPECT_EQ(req.acquisitionResult, result::failed);
    // No acquisition end follows an error, so the busy mark has to fall here for the call to
    // return.
    EXPECT_FALSE(req.scannerBusy);
    // The return value 0 is shared with failures, so the unchanged error count is what shows that
    // nothing happened.
    EXPECT_EQ(deliver(ofKind(99)), 0) << "an unknown kind does nothing";
    EXPECT_EQ(session.scannerErrors.size(), 1u);
}

}  // namespace
}  // namespace qorv::testing
