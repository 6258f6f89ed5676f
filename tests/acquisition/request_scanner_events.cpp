// The scanner's events as the request takes them: what a frame changes in the
// request and what it asks the window to show or read, without a window.
#include <gtest/gtest.h>

#include <vector>

#include "acquisition/ScannerEvents.h"
#include "evaluation/DiagnosticRules.h"

namespace qorv::testing {
namespace {

constexpr int kFlat = 1, kRolled = 11;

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
        const TFrameStep s = frameStep(r, frame(pixels, 2, 2), c.isFinal, {.palmObject = c.palmObject});
        EXPECT_TRUE(s.taken) << c.name;
        EXPECT_EQ(s.readContrast, c.contrast) << c.name;
        EXPECT_EQ(s.readPalmCompleteness, c.palm) << c.name;
        EXPECT_EQ(s.readClipPosition, c.clip) << c.name;
        EXPECT_FALSE(s.imageParameters) << c.name;
    }
}

TEST(FrameStep, ADecidedRequestIgnoresFramesAndKeepsItsValues) {
    TAcquisitionRequest r = request(kFlat);
    r.decide(result::stopped);
    const uint8_t pixels[4] = {};
    const TFrameStep s = frameStep(r, frame(pixels, 2, 2, 0x8), false, {});
    EXPECT_FALSE(s.taken);
    EXPECT_FALSE(s.imageChanged);
    EXPECT_FALSE(s.readContrast);
    EXPECT_EQ(r.frameData, nullptr);
    EXPECT_EQ(r.diagnosticFlags, 0u);
}

TEST(FrameStep, TheFrameIsTakenOnlyWithDataAndSaneSidesAndResizesOnANewSize) {
    struct Case {
        const char* name;
        bool data;
        int w, h;
        bool changed, resized;
    };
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
    uint32_t lastW = 0, lastH = 0;
    for (const Case& c : cases) {
        const TFrameStep s = frameStep(r, frame(c.data ? pixels : nullptr, c.w, c.h), false, {});
        EXPECT_EQ(s.imageChanged, c.changed) << c.name;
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
        int block;
        bool indication;
    };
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
    e.frameFlags = scanner::kFrameNoFinal;
    EXPECT_FALSE(endCarriesFinalImage(e));
    e.frameFlags = 0;
    e.frameData = nullptr;
    EXPECT_FALSE(endCarriesFinalImage(e));
}

TEST(ScannerEventRules, ARollStartIsSoundedUnlessTheScannerAnnouncesIt) {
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
    EXPECT_EQ(r.contrastBand, barBand(120, 50, 100));
    EXPECT_NE(r.contrastBand, barBand(10, 50, 100)) << "the fixture must tell bands apart";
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
    const Case cases[] = {
        {"preview pixels scaled", 50, 60, false, false, false, true, 100, 120},
        {"full pixels as they are", 50, 60, true, false, false, true, 50, 60},
        {"negative live position is not placed", -1, 60, true, false, false, false, -1, 60},
        {"negative final position is centred and told", -1, 60, true, true, true, true, 150, 175},
        {"negative after scaling on the final image", 0, -2, false, true, true, true, 150, 175},
    };
    for (const Case& c : cases) {
        const TAcquisitionRequest r = request(kFlat);
        const TClipStep s = clipStep(r, c.x, c.y, 500, 400, c.fullPixels, c.isFinal);
        EXPECT_EQ(s.invalidPosition, c.invalid) << c.name;
        EXPECT_EQ(s.place, c.place) << c.name;
        EXPECT_EQ(s.x, c.px) << c.name;
        EXPECT_EQ(s.y, c.py) << c.name;
    }
    TAcquisitionRequest whole = request(kFlat);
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
    wide.clipWidth = 900;  // wider than the scan area: kept at the left edge
    placeClip(wide, 50, 0);
    EXPECT_EQ(wide.clipRect, (ClipRect{0, 0, 900, 400}));
}

}  // namespace
}  // namespace qorv::testing
