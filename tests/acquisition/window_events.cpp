// The scanner's events and the live displays: dispatch, frames, rolled fingers,
// contrast and frame rate, clipping rectangle, automatic-capture blocking.
#include "tests/acquisition/AcquisitionFixture.h"

namespace qorv::testing {
namespace {

using Events = AcquisitionTest;

TEST_F(Events, DispatchByKind) {
    openSession();
    prepare(1);
    EXPECT_EQ(scanner.deliverPreviewStarted(), 1);
    EXPECT_TRUE(w->request().scannerBusy);
    EXPECT_TRUE(w->request().previewActive);
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdStop").enabled());
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdNext").enabled());
    EXPECT_FALSE(w->get<tk::Label>("lblStartMessage").visible());
    EXPECT_EQ(w->get<tk::Image>("imgItemPicture").bitmap(), w->itemPictures[1]);
    EXPECT_EQ(scanner.deliver(3), 0);
    EXPECT_EQ(w->request().acquisitionResult, -1);
    EXPECT_EQ(scanner.deliverAcquisitionStarted(), 1);
    EXPECT_FALSE(w->request().previewActive);
    EXPECT_EQ(message(), acq(8));
    EXPECT_EQ(scanner.deliverError(7), 0);
    EXPECT_FALSE(w->request().scannerBusy);
    EXPECT_EQ(w->request().acquisitionResult, 1);
    EXPECT_NE(dm().lastErrorText.find(u"(GetFrame)"), std::u16string::npos);
}

TEST_F(Events, PreviewStartSetsTheClipSizeAndStopsTheScannerWhenItFails) {
    openSession();
    settings().imageWidth[1] = 100;
    settings().imageHeight[1] = 90;
    prepare(1);
    scanner.deliverPreviewStarted();
    const auto size = scanner.callsOf("QORVAPI_SetClippingRegionSize");
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].args, (std::vector<int64_t>{100, 90}));
    w->request().acquisitionResult = 0;
    scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH);
    prepare(1);
    scanner.failOnce("QORVAPI_SetClippingRegionSize", scanner::kNotConfigured);
    EXPECT_EQ(scanner.deliverPreviewStarted(), 0);
    EXPECT_EQ(w->request().acquisitionResult, 1);
    EXPECT_EQ(count("QORVAPI_StopAcquisition"), 1);
    EXPECT_NE(dm().lastErrorText.find(u"(QORVAPI_SetClippingRegionSize)"), std::u16string::npos);
}

TEST_F(Events, TheFinalFrameIsSkippedWithFlag8OrWithoutData) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool data;
    };
    const Case cases[] = {{"no final frame", 0x1 | 0x8, true}, {"no data", 0x1, false}};
    openSession();
    for (const Case& c : cases) {
        prepare(1);
        scanner.deliverPreviewStarted();
        scanner.deliverFrame(kFlatW, kFlatH, 90);
        scanner.clearCalls();
        if (c.data)
            scanner.deliverAcquisitionEnded(c.flags, kFlatW, kFlatH, 200);
        else
            scanner.deliverAcquisitionEnded(c.flags);
        EXPECT_EQ(count("QORVAPI_GetClippingRegionPosition"), 0) << c.name;
        EXPECT_FALSE(w->request().scannerBusy) << c.name;
        EXPECT_TRUE(w->get<tk::ImageButton>("cmdRepeat").enabled()) << c.name;  // the evaluation ran
        // The live frame stays the image: no final frame was taken from the event.
        ASSERT_NE(w->request().frameData, nullptr) << c.name;
        EXPECT_EQ(w->request().frameData[0], 90) << c.name;
        w->request().acquisitionResult = 0;
    }
}

TEST_F(Events, RolledFingersMeasureNothingDuringThePreviewButReadTheFinalPosition) {
    openSession();
    settings().imageWidth[11] = 100;
    settings().imageHeight[11] = 100;
    prepare(11);
    scanner.deliverPreviewStarted();
    scanner.clearCalls();
    EXPECT_EQ(scanner.deliverFrame(kRollW, kRollH), 1);
    EXPECT_EQ(count("QORVAPI_GetFrameContrast"), 0);
    EXPECT_EQ(count("QORVAPI_GetClippingRegionPosition"), 0);
    EXPECT_FALSE(w->get<tk::Shape>("shpClip").visible());
    scanner.clipX = 15;
    scanner.clipY = 20;
    scanner.deliverAcquisitionEnded(0x1 | 0x2, kRollW, kRollH);
    EXPECT_EQ(count("QORVAPI_GetClippingRegionPosition"), 1);
    EXPECT_EQ(w->request().clipRect, (ClipRect{15, 20, 115, 120}));
    EXPECT_TRUE(w->request().rollCompleted);
}

TEST_F(Events, ClipPositionScaledFromPreviewPixelsAndShownOnScreen) {
    openSession();
    settings().imageWidth[1] = 100;
    settings().imageHeight[1] = 80;
    prepare(1);
    scanner.deliverPreviewStarted();
    scanner.clipX = 7;
    scanner.clipY = 9;
    scanner.deliverFrame(kFlatW / 2, kFlatH / 2, 100, 0, 25, 25, 0);
    EXPECT_EQ(w->request().clipRect, (ClipRect{14, 18, 114, 98}));
    EXPECT_TRUE(w->get<tk::Shape>("shpClip").visible());
    EXPECT_EQ(w->get<tk::Shape>("shpClip").bounds(), w->imageToScreenRect(w->request().clipRect));
    // Full-image pixels are taken as they are.
    scanner.deliverFrame(kFlatW, kFlatH, 100, 0, 25, 25, 0x1);
    EXPECT_EQ(w->request().clipRect.left, 7);
    // An invalid position on a live frame is skipped silently.
    scanner.clipX = -1;
    scanner.deliverFrame(kFlatW, kFlatH, 100, 0, 25, 25, 0x1);
    EXPECT_EQ(w->request().clipRect.left, 7);
    EXPECT_TRUE(platform.plainErrors().empty());
}

TEST_F(Events, AClipPositionNearTheEdgeKeepsTheRectangleInsideTheScanArea) {
    openSession();
    settings().imageWidth[1] = 100;
    settings().imageHeight[1] = 80;
    prepare(1);
    scanner.deliverPreviewStarted();
    scanner.clipX = kFlatW - 30;
    scanner.clipY = kFlatH - 10;
    scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH);
    EXPECT_EQ(w->request().clipRect, (ClipRect{kFlatW - 100, kFlatH - 80, kFlatW, kFlatH}));
    w->cmdNextClick();
    ASSERT_EQ(w->request().acquisitionResult, 0);
    // The host allocated the clipping size: the accepted image has exactly it.
    EXPECT_EQ(w->request().resultBitmap->width(), 100);
    EXPECT_EQ(w->request().resultBitmap->height(), 80);
}

TEST_F(Events, ClipSizeEqualToTheScanSizeShowsNoRectangle) {
    openSession();
    settings().imageWidth[1] = kFlatW;
    settings().imageHeight[1] = kFlatH;
    prepare(1);
    scanner.deliverPreviewStarted();
    scanner.clipX = 3;
    scanner.deliverFrame(kFlatW, kFlatH);
    EXPECT_EQ(count("QORVAPI_GetClippingRegionPosition"), 1);
    EXPECT_FALSE(w->get<tk::Shape>("shpClip").visible());
}

TEST_F(Events, InvalidPositionOnTheFinalFrameIsReportedAndCentred) {
    openSession();
    scanner.setAreaSizes(2, 800, 750, 400, 375);
    settings().imageWidth[1] = 500;
    settings().imageHeight[1] = 500;
    prepare(1);
    scanner.deliverPreviewStarted();
    scanner.clipX = -4;
    scanner.clipY = 10;
    scanner.deliverAcquisitionEnded(0x1, 800, 750);
    ASSERT_EQ(platform.plainErrors().size(), 1u);
    EXPECT_EQ(platform.plainErrors()[0], u"Invalid clipping position!");
    EXPECT_EQ(w->request().clipRect, (ClipRect{150, 125, 650, 625}));
}

TEST_F(Events, FramesAreShownRowByRowAndResizeTheBitmap) {
    openSession();
    prepare(1);
    scanner.deliverPreviewStarted();
    const uint64_t shown = w->get<tk::Image>("imgImage").frameCount();
    scanner.deliverFrame(kFlatW / 2, kFlatH / 2, 77);
    EXPECT_EQ(w->request().frameBitmap->width(), kFlatW / 2);
    EXPECT_EQ(w->request().frameBitmap->height(), kFlatH / 2);
    EXPECT_EQ(w->request().frameBitmap->scanLine(kFlatH / 2 - 1)[kFlatW / 2 - 1], 77);
    EXPECT_GT(w->get<tk::Image>("imgImage").frameCount(), shown);
    EXPECT_EQ(w->get<tk::Image>("imgImage").bitmap(), w->request().frameBitmap);
    EXPECT_EQ(w->request().frameData, scanner.lastFrame());
    // A frame of no size changes nothing.
    EXPECT_EQ(scanner.deliver(2, 0, 0, scanner.lastFrame(), 0, -5, 25, 25, 0), 1);
    EXPECT_EQ(w->request().frameBitmap->width(), kFlatW / 2);
}

TEST_F(Events, FramesAfterTheDecisionAreIgnored) {
    openSession();
    prepare(1);
    scanner.deliverPreviewStarted();
    w->request().acquisitionResult = 2;
    const uint64_t shown = w->get<tk::Image>("imgImage").frameCount();
    EXPECT_EQ(scanner.deliverFrame(kFlatW, kFlatH), 0);
    EXPECT_EQ(w->get<tk::Image>("imgImage").frameCount(), shown);
    EXPECT_EQ(count("QORVAPI_GetFrameContrast"), 0);
}

TEST_F(Events, FrameRateText) {
    openSession();
    prepare(1);
    scanner.deliverPreviewStarted();
    scanner.deliverFrame(kFlatW, kFlatH, 100, 0, 12.5, 25);
    EXPECT_EQ(w->get<tk::Label>("lblFrameRate").caption(), frameRateText(12.5, 25, userDecimalSeparator()));
    EXPECT_EQ(w->get<tk::Label>("lblFrameRate").color(), tk::colors::red);
    EXPECT_EQ(w->get<tk::Label>("lblFrameRate").cue(), tk::Cue::Cross);
    scanner.deliverFrame(kFlatW, kFlatH, 100, 0, 25, 25);
    EXPECT_EQ(w->get<tk::Label>("lblFrameRate").caption(), u"25/25");
    EXPECT_EQ(w->get<tk::Label>("lblFrameRate").color(), tk::colors::window);
    EXPECT_EQ(w->get<tk::Label>("lblFrameRate").cue(), tk::Cue::None);
    // A nominal rate of 0 carries no rate: the label stays.
    scanner.deliverFrame(kFlatW, kFlatH, 100, 0, 3, 0);
    EXPECT_EQ(w->get<tk::Label>("lblFrameRate").caption(), u"25/25");
}

TEST_F(Events, ContrastBarAndItsMarks) {
    openSession();
    settings().contrastThreshold1[1] = 0;
    settings().contrastThreshold2[1] = 0;
    prepare(1);
    EXPECT_FALSE(w->get<tk::Shape>("shpLimit1").visible());
    EXPECT_FALSE(w->get<tk::Label>("lblLimit2").visible());
    scanner.deliverPreviewStarted();
    scanner.contrasts = {90};
    scanner.deliverFrame(kFlatW, kFlatH);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").barColor(), tk::colors::silver);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").cue(), tk::Cue::None);  // nothing to rate against
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").position(), 90);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").caption(), u"90");
    w->request().acquisitionResult = 0;
    // The next object has thresholds: marks shown again and placed on the bar.
    prepare(2);
    EXPECT_TRUE(w->get<tk::Shape>("shpLimit1").visible());
    EXPECT_EQ(w->get<tk::Shape>("shpLimit1").left(), w->get<tk::ProgressBar>("pbContrast").width() * 120 / 255 + w->get<tk::ProgressBar>("pbContrast").left());
    EXPECT_EQ(w->get<tk::Label>("lblLimit2").caption(), u"150");
    // 120 and 150 lie 22 pixels apart on the bar: the labels move apart to stay
    // readable, each still over its own mark.
    EXPECT_GE(w->get<tk::Label>("lblLimit2").left() - w->get<tk::Label>("lblLimit1").bounds().right(), 4);
    for (const auto& [label, mark] : {std::pair{&w->get<tk::Label>("lblLimit1"), &w->get<tk::Shape>("shpLimit1")}, std::pair{&w->get<tk::Label>("lblLimit2"), &w->get<tk::Shape>("shpLimit2")}}) {
        EXPECT_LE(label->left(), mark->left());
        EXPECT_GE(label->bounds().right(), mark->bounds().right());
    }
    scanner.deliverPreviewStarted();
    scanner.contrasts = {130};
    scanner.deliverFrame(kFlatW, kFlatH);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").barColor(), tk::colors::yellow);
    EXPECT_EQ(w->get<tk::ProgressBar>("pbContrast").cue(), tk::Cue::Exclamation);
}

TEST_F(Events, PalmCompletenessBarFollowsTheFramesWithItsThresholds) {
    struct Case {
        uint8_t percent;
        tk::Color colour;
    };
    const Case cases[] = {{30, tk::colors::red}, {60, tk::colors::yellow}, {80, tk::colors::lime}};
    openSession();
    scanner.areaCapabilities[32] = 0x4;
    settings().lowerPalmCompletenessThreshold1 = 50;
    settings().lowerPalmCompletenessThreshold2 = 75;
    prepare(28);
    EXPECT_EQ(w->get<tk::Shape>("shpPalmCompletenessTh2").left(),
              w->get<tk::ProgressBar>("pbPalmCompleteness").width() * 75 / 100 + w->get<tk::ProgressBar>("pbPalmCompleteness").left());
    EXPECT_EQ(w->get<tk::Label>("lblPalmCompletenessTh1").caption(), u"50");
    scanner.deliverPreviewStarted();
    for (const Case& c : cases) {
        scanner.palmCompleteness = {c.percent};
        scanner.deliverFrame(300, 300);
        EXPECT_EQ(w->request().palmCompleteness, c.percent);
        EXPECT_EQ(w->get<tk::ProgressBar>("pbPalmCompleteness").position(), c.percent);
        EXPECT_EQ(w->get<tk::ProgressBar>("pbPalmCompleteness").caption(), tk::fromUtf8(std::to_string(c.percent)));
        EXPECT_EQ(w->get<tk::ProgressBar>("pbPalmCompleteness").barColor(), c.colour) << int(c.percent);
    }
    // Without the scanner's completeness capability nothing is read.
    w->request().acquisitionResult = 0;
    scanner.deliverAcquisitionEnded(0x1, 300, 300);
    scanner.areaCapabilities[32] = 0;
    prepare(28);
    scanner.deliverPreviewStarted();
    scanner.clearCalls();
    scanner.deliverFrame(300, 300);
    EXPECT_EQ(count("QORVAPI_GetPalmCompleteness"), 0);
}

TEST_F(Events, TheEndOfTheAcquisitionHandsOverToTheOperatorsControls) {
    openSession({.equipment = 0x1 | 0x8});  // pedal and LCD panel
    scanner.pedalStates = {0};
    prepare(1, aoSound);
    scanner.deliverPreviewStarted();
    ASSERT_FALSE(w->get<tk::Shape>("shpClip").draggable());
    beeper.clear();
    EXPECT_EQ(scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH), 1);
    EXPECT_FALSE(w->request().scannerBusy);
    EXPECT_TRUE(w->get<tk::Shape>("shpClip").draggable());
    EXPECT_EQ(w->request().pedal.pedalMode, pedalDecision);
    EXPECT_TRUE(w->get<tk::Timer>("ListenerTimer").enabled());
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdRepeat").enabled());
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdStop").enabled());
    // The acquisition-end signal on the scanner's own sound device (none here: the beeper).
    ASSERT_FALSE(beeper.beeps().empty());
    EXPECT_EQ(beeper.beeps().front().a, 500);
    EXPECT_EQ(beeper.beeps().front().b, 100);
}

TEST_F(Events, ImageParameterDiagnosticStopsTheMeasuring) {
    openSession({.equipment = 0x2});
    prepare(1, aoSound);
    scanner.deliverPreviewStarted();
    scanner.clearCalls();
    EXPECT_EQ(scanner.deliverFrame(kFlatW, kFlatH, 100, 0x2), 0);
    EXPECT_EQ(count("QORVAPI_GetFrameContrast"), 0);
    EXPECT_EQ(count("QORVAPI_GetClippingRegionPosition"), 0);
    const auto sounds = scanner.callsOf("QORVAPI_Sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].args, (std::vector<int64_t>{12, 1, 4}));
    // Ignored bits do not count.
    settings().ignoreDiagnosticMask = 0x4;
    EXPECT_EQ(scanner.deliverFrame(kFlatW, kFlatH, 100, 0x4), 1);
    EXPECT_EQ(w->request().diagnosticFlags, 0u);
}

TEST_F(Events, RollPrompts) {
    openSession();
    prepare(11);
    scanner.deliverPreviewStarted();
    scanner.deliverFrame(kRollW, kRollH, 100, 0x80000000u);
    EXPECT_EQ(message(), acq(75));
    scanner.deliverFrame(kRollW, kRollH, 100, 0x40000000u);
    EXPECT_EQ(message(), acq(76));
}

// The prompt comes back after another message took the line, though the
// frames' word did not change.
TEST_F(Events, RollPromptReturnsAfterAnotherMessage) {
    openSession();
    prepare(11, aoRollScanOption2);
    scanner.deliverPreviewStarted();
    scanner.deliverFrame(kRollW, kRollH, 100, 0x80000000u);
    ASSERT_EQ(message(), acq(75));
    scanner.deliverAcquisitionStarted();
    ASSERT_EQ(message(), acq(8));
    scanner.deliverFrame(kRollW, kRollH, 100, 0x80000000u);
    EXPECT_EQ(message(), acq(75));
}

TEST_F(Events, AutomaticCaptureBlocking) {
    struct Case {
        const char* name;
        int objectId;
        uint32_t options, features, diagnostics;
        int blocks;
        int64_t blocked;
    };
    const Case cases[] = {
        {"blocked by a masked bit", 1, aoScanOption1 | aoBlockAutoCapture, 0x2, 0x8, 1, 1},
        {"free frame still told", 1, aoScanOption1 | aoBlockAutoCapture, 0x2, 0x4, 1, 0},
        {"device cannot block", 1, aoScanOption1 | aoBlockAutoCapture, 0x0, 0x8, 0, 0},
        {"option 0x10 missing", 1, aoScanOption1, 0x2, 0x8, 0, 0},
        {"rolled fingers never", 11, aoScanOption1 | aoBlockAutoCapture, 0x2, 0x8, 0, 0},
    };
    for (const Case& c : cases) {
        openSession({.equipment = 0x4});
        dm().deviceFeatures = c.features;
        settings().blockAutoCaptureMask = 0x1E9;
        prepare(c.objectId, c.options);
        scanner.deliverPreviewStarted();
        scanner.clearCalls();
        scanner.deliverFrame(kFlatW, kFlatH, 100, c.diagnostics);
        const auto calls = scanner.callsOf("QORVAPI_BlockAutoCapture");
        ASSERT_EQ(int(calls.size()), c.blocks) << c.name;
        if (c.blocks) {
            EXPECT_EQ(calls[0].args[0], c.blocked) << c.name;
            EXPECT_EQ(count("QORVAPI_SetCaptureBlockIndication"), 1) << c.name;
        }
        // Not on the final frame.
        scanner.clearCalls();
        scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH, 100, c.diagnostics);
        EXPECT_EQ(count("QORVAPI_BlockAutoCapture"), 0) << c.name;
        w->request().acquisitionResult = 0;
        ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    }
}

TEST_F(Events, RollStartSoundNeedsOnlyItsOwnOption) {
    openSession();
    prepare(12, aoRollStartSound);
    scanner.deliverPreviewStarted();
    beeper.clear();
    scanner.deliverAcquisitionStarted();
    ASSERT_EQ(beeper.beeps().size(), 1u);
    EXPECT_EQ(beeper.beeps()[0].a, 700);
    EXPECT_NE(message(), acq(8));
}

TEST_F(Events, TheClipCanBeDraggedAfterTheAcquisitionInsideTheImage) {
    openSession();
    settings().imageWidth[1] = 100;
    settings().imageHeight[1] = 80;
    prepare(1);
    scanner.deliverPreviewStarted();
    EXPECT_FALSE(w->get<tk::Shape>("shpClip").draggable());
    scanner.clipX = 20;
    scanner.clipY = 30;
    scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH);
    ASSERT_TRUE(w->get<tk::Shape>("shpClip").draggable());
    ASSERT_TRUE(w->get<tk::Shape>("shpClip").visible());
    w->shpClipDragOver({5, 5});  // grab point
    w->shpClipDragOver({-995, 8});
    EXPECT_EQ(w->get<tk::Shape>("shpClip").left(), 0);
    EXPECT_EQ(w->request().clipRect, (ClipRect{0, 33, 100, 113}));
    w->shpClipDragOver({5000, 5000});
    EXPECT_EQ(w->get<tk::Shape>("shpClip").left() + w->get<tk::Shape>("shpClip").width(), w->get<tk::Panel>("panImage").width());
    EXPECT_EQ(w->get<tk::Shape>("shpClip").top() + w->get<tk::Shape>("shpClip").height(), w->get<tk::Panel>("panImage").height());
    EXPECT_EQ(w->request().clipRect.width(), 100);
    w->shpClipEndDrag();
    // The next drag starts from a new grab point.
    const ClipRect before = w->request().clipRect;
    w->shpClipDragOver({5, 5});
    EXPECT_EQ(w->request().clipRect, before);
}

TEST_F(Events, ADragToTheFarCornerAtAReducedScaleKeepsTheWholeClipInTheImage) {
    openSession();
    scanner.setAreaSizes(2, 1600, 1500, 800, 750);
    w->setGeometry({0, 0, 1000, 900});
    // Several sizes, so that some shape sizes round up on the screen and the
    // shape's far position lies past the scan area in image pixels.
    for (int size = 700; size < 720; ++size) {
        settings().imageWidth[1] = size;
        settings().imageHeight[1] = size;
        prepare(1);
        ASSERT_GT(w->displayScale, 1.0);
        scanner.deliverPreviewStarted();
        scanner.clipX = 10;
        scanner.clipY = 10;
        scanner.deliverAcquisitionEnded(0x1, 1600, 1500);
        w->shpClipDragOver({1, 1});
        w->shpClipDragOver({5000, 5000});
        w->shpClipEndDrag();
        EXPECT_LE(w->request().clipRect.right, 1600) << size;
        EXPECT_LE(w->request().clipRect.bottom, 1500) << size;
        w->cmdNextClick();
        ASSERT_EQ(w->request().acquisitionResult, 0);
        EXPECT_EQ(w->request().resultBitmap->width(), size);
        EXPECT_EQ(w->request().resultBitmap->height(), size);
    }
}

TEST_F(Events, FitClipToSegmentsUsesTheVisibleBoxes) {
    openSession();
    settings().imageWidth[23] = 300;
    settings().imageHeight[23] = 200;
    prepare(23, aoSegmentation);
    scanner.deliverPreviewStarted();
    scanner.deliverFrame(kSlapW, kSlapH);
    ASSERT_TRUE(w->get<tk::Shape>("shpClip").visible());
    w->request().segments[0].box = {40, 120, 100, 260};
    w->request().segments[0].present = true;
    w->request().segments[2].box = {200, 90, 260, 240};
    w->request().segments[2].present = true;
    w->fitClipToSegments();
    // (40 + 260) / 2 - 150 = 0; top 90, bottom 290.
    EXPECT_EQ(w->request().clipRect, (ClipRect{0, 90, 300, 290}));
    EXPECT_EQ(w->get<tk::Shape>("shpClip").bounds(), w->imageToScreenRect(w->request().clipRect));
}

}  // namespace
}  // namespace qorv::testing
