// What the scanner's events draw on the window and the input of the live
// phase: the live look, frames, bars and frame rate, roll prompts, the
// clipping rectangle and its drag. What the events decide and ask the scanner
// for is the request's (tests/acquisition/request_scanner_events.cpp).
#include "tests/acquisition/AcquisitionFixture.h"

namespace qorv::testing {
namespace {

using Events = AcquisitionTest;

TEST_F(Events, ThePreviewAndTheCaptureAreShown) {
    openSession();
    prepare(1);
    // A leftover text is planted so that the empty caption checked below proves that the preview
    // start clears it.
    w->get<tk::Label>("lblFrameRate").setCaption(u"9/9");
    EXPECT_EQ(scanner.deliverPreviewStarted(), 1);
    EXPECT_EQ(message(), acq(74));
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdStop").enabled());
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdNext").enabled());
    // The preparation shows this message while the scanner starts; the first preview event takes
    // it away.
    EXPECT_FALSE(w->get<tk::Label>("lblStartMessage").visible());
    EXPECT_EQ(w->get<tk::Label>("lblFrameRate").caption(), u"");
    EXPECT_EQ(w->get<tk::Image>("imgItemPicture").bitmap(), w->itemPictures[1]);
    EXPECT_EQ(scanner.deliverAcquisitionStarted(), 1);
    EXPECT_EQ(message(), acq(8));
}

TEST_F(Events, TheClipRectangleIsDrawnWhereTheRequestPlacedIt) {
    openSession();
    // The clipping size has to be set before prepare(), which copies it into the request; a later
    // change of the setting would not reach this object.
    settings().imageWidth[1] = 100;
    settings().imageHeight[1] = 80;
    prepare(1);
    scanner.deliverPreviewStarted();
    // The start of the preview alone does not show the rectangle; it appears with the first frame,
    // once the scanner has given a position.
    EXPECT_FALSE(w->get<tk::Shape>("shpClip").visible());
    scanner.clipX = 7;
    scanner.clipY = 9;
    scanner.deliverFrame(kFlatW / 2, kFlatH / 2, 100, 0, 25, 25, 0);
    ASSERT_TRUE(w->request().clipShown);
    EXPECT_TRUE(w->get<tk::Shape>("shpClip").visible());
    // The request keeps the rectangle in image pixels and the shape has screen pixels. Comparing
    // through imageToScreenRect keeps the check valid at whatever scale the window has.
    EXPECT_EQ(w->get<tk::Shape>("shpClip").bounds(), w->imageToScreenRect(w->request().clipRect));
    // An invalid position on a live frame tells the operator nothing.
    scanner.clipX = -1;
    scanner.deliverFrame(kFlatW, kFlatH, 100, 0, 25, 25, 0x1);
    EXPECT_TRUE(platform.plainErrors().empty());
}

TEST_F(Events, InvalidPositionOnTheFinalFrameIsReportedAndCentred) {
    openSession();
    scanner.setAreaSizes(2, 800, 750, 400, 375);
    settings().imageWidth[1] = 500;
    settings().imageHeight[1] = 500;
    prepare(1);
    scanner.deliverPreviewStarted();
    scanner.clipX = -4;
    // One bad coordinate is enough: y = 10 is valid by itself but is dropped together with x = -4,
    // and both axes are centred.
    scanner.clipY = 10;
    scanner.deliverAcquisitionEnded(0x1, 800, 750);
    ASSERT_EQ(platform.plainErrors().size(), 1u);
    EXPECT_EQ(platform.plainErrors()[0], u"Invalid clipping position!");
    // Centred means (800 - 500) / 2 = 150 and (750 - 500) / 2 = 125. A ClipRect lists left, top,
    // right, bottom, unlike tk::Rect with its width and height, so the far corner is 650, 625.
    EXPECT_EQ(w->request().clipRect, (ClipRect{150, 125, 650, 625}));
    EXPECT_EQ(w->get<tk::Shape>("shpClip").bounds(), w->imageToScreenRect(w->request().clipRect));
}

TEST_F(Events, FramesAreShownRowByRowAndResizeTheBitmap) {
    openSession();
    prepare(1);
    scanner.deliverPreviewStarted();
    // The count is taken before the frame, because only a rise proves that the image was drawn
    // again; the bitmap pointer alone could stay the same.
    const uint64_t shown = w->get<tk::Image>("imgImage").frameCount();
    scanner.deliverFrame(kFlatW / 2, kFlatH / 2, 77);
    EXPECT_EQ(w->request().frameBitmap->width(), kFlatW / 2);
    EXPECT_EQ(w->request().frameBitmap->height(), kFlatH / 2);
    // The last pixel of the last row is checked because a wrong row length or a short copy would
    // show there first.
    EXPECT_EQ(w->request().frameBitmap->scanLine(kFlatH / 2 - 1)[kFlatW / 2 - 1], 77);
    EXPECT_GT(w->get<tk::Image>("imgImage").frameCount(), shown);
    // The image control shows the request's own bitmap, so a new frame written into it needs a
    // redraw but no second copy.
    EXPECT_EQ(w->get<tk::Image>("imgImage").bitmap(), w->request().frameBitmap);
    EXPECT_EQ(w->request().frameData, scanner.lastFrame());
    // A frame of no size changes nothing.
    EXPECT_EQ(scanner.deliver(2, 0, 0, scanner.lastFrame(), 0, -5, 25, 25, 0), 1);
    EXPECT_EQ(w->request().frameBitmap->width(), kFlatW / 2);
}

TEST_F(Events, FrameRateText) {
    openSession();
    prepare(1);
    scanner.deliverPreviewStarted();
    scanner.deliverFrame(kFlatW, kFlatH, 100, 0, 12.5, 25);
    // The expected text is built with the user's decimal separator, because 12.5 is written
    // differently from one system to the next. Whole rates such as 25/25 have no separator and can
    // be compared literally.
    EXPECT_EQ(w->get<tk::Label>("lblFrameRate").caption(), frameRateText(12.5, 25, userDecimalSeparator()));
    // Half the nominal rate gives red and a cross; the full rate below returns the label to the
    // plain window colour and removes the cue.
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
    // With both thresholds at 0 there is nothing to mark or rate: the marks are hidden and the bar
    // is silver without a cue, but its value is still shown.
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
    // Gives the first request the result of an accepted image, so that it is finished before the
    // next object is prepared.
    w->request().acquisitionResult = 0;
    // The next object has thresholds: marks shown again and placed on the bar.
    prepare(2);
    EXPECT_TRUE(w->get<tk::Shape>("shpLimit1").visible());
    // The bar spans the contrast range 0 .. 255, so a mark lies at width * threshold / 255 from
    // the bar's left edge. The multiplication comes first, since 120 / 255 in integers would be 0.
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
    // 130 lies between the thresholds 120 and 150, which is the middle band: yellow with an
    // exclamation mark.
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
    // Against the thresholds 50 and 75, 30 lies below both, 60 between them and 80 above both, so
    // each colour of the bar comes up once.
    const Case cases[] = {{30, tk::colors::red}, {60, tk::colors::yellow}, {80, tk::colors::lime}};
    openSession();
    // The scanner has to offer the completeness measurement for this area before prepare(28),
    // which decides whether the bar is used.
    scanner.areaCapabilities[32] = 0x4;
    settings().lowerPalmCompletenessThreshold1 = 50;
    settings().lowerPalmCompletenessThreshold2 = 75;
    prepare(28);
    // This bar counts in percent, so its marks are scaled by 100 and not by 255 as on the contrast
    // bar.
    EXPECT_EQ(w->get<tk::Shape>("shpPalmCompletenessTh2").left(),
              w->get<tk::ProgressBar>("pbPalmCompleteness").width() * 75 / 100 + w->get<tk::ProgressBar>("pbPalmCompleteness").left());
    EXPECT_EQ(w->get<tk::Label>("lblPalmCompletenessTh1").caption(), u"50");
    scanner.deliverPreviewStarted();
    for (const Case& c : cases) {
        scanner.palmCompleteness = {c.percent};
        scanner.deliverFrame(300, 300);
        // The value is followed from the scanner through the request to the bar, so a failure
        // tells at which of the two the frame's percentage got lost.
        EXPECT_EQ(w->request().palmCompleteness, c.percent);
        EXPECT_EQ(w->get<tk::ProgressBar>("pbPalmCompleteness").position(), c.percent);
        EXPECT_EQ(w->get<tk::ProgressBar>("pbPalmCompleteness").caption(), tk::fromUtf8(std::to_string(c.percent)));
        EXPECT_EQ(w->get<tk::ProgressBar>("pbPalmCompleteness").barColor(), c.colour) << int(c.percent);
    }
}

TEST_F(Events, TheEndOfTheAcquisitionHandsOverToTheOperatorsControls) {
    openSession({.equipment = 0x1 | 0x8});  // pedal and LCD panel
    scanner.pedalStates = {0};
    prepare(1, aoSound);
    scanner.deliverPreviewStarted();
    // During the live phase the scanner places the rectangle, so dragging is locked until the end
    // of the acquisition.
    ASSERT_FALSE(w->get<tk::Shape>("shpClip").draggable());
    EXPECT_EQ(scanner.deliverAcquisitionEnded(0x1, kFlatW, kFlatH), 1);
    EXPECT_TRUE(w->get<tk::Shape>("shpClip").draggable());
    // The pedal now serves the operator's decision. The listener timer checked next has to run for
    // this, since the pedal is polled and sends no events of its own.
    EXPECT_EQ(w->request().pedal.pedalMode, pedalDecision);
    EXPECT_TRUE(w->get<tk::Timer>("ListenerTimer").enabled());
    // Repeat and Stop change places: Stop was usable while the scanner was running, Repeat once
    // there is an image to reject.
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdRepeat").enabled());
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdStop").enabled());
}

TEST_F(Events, RollPrompts) {
    openSession();
    prepare(11);
    scanner.deliverPreviewStarted();
    // The two top bits of the frame's status word choose the prompt: 0x80000000 gives text 75 and
    // 0x40000000 gives text 76.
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
    // This event writes its own text to the message line while the frame word stays the same.
    // Comparing the word with the previous one is therefore not enough to decide whether the
    // prompt has to be written.
    scanner.deliverAcquisitionStarted();
    ASSERT_EQ(message(), acq(8));
    scanner.deliverFrame(kRollW, kRollH, 100, 0x80000000u);
    EXPECT_EQ(message(), acq(75));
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
    // Movement counts from the grab point. Horizontally -995 - 5 = -1000, which stops at the left
    // edge, 0. Vertically 8 - 5 = 3, so the top goes from 30 to 33 and the bottom, with a height
    // of 80, to 113.
    w->shpClipDragOver({-995, 8});
    EXPECT_EQ(w->get<tk::Shape>("shpClip").left(), 0);
    EXPECT_EQ(w->request().clipRect, (ClipRect{0, 33, 100, 113}));
    // Far past the opposite corner the shape stops with its edges on the panel's edges. It is
    // moved and not cut, so the clip keeps its width of 100.
    w->shpClipDragOver({5000, 5000});
    EXPECT_EQ(w->get<tk::Shape>("shpClip").left() + w->get<tk::Shape>("shpClip").width(), w->get<tk::Panel>("panImage").width());
    EXPECT_EQ(w->get<tk::Shape>("shpClip").top() + w->get<tk::Shape>("shpClip").height(), w->get<tk::Panel>("panImage").height());
    EXPECT_EQ(w->request().clipRect.width(), 100);
    w->shpClipEndDrag();
    // The next drag starts from a new grab point.
    const ClipRect before = w->request().clipRect;
    // After the end of a drag the first call only records where the shape was grabbed, so the
    // rectangle does not move. With the old grab point kept, the clip would jump.
    w->shpClipDragOver({5, 5});
    EXPECT_EQ(w->request().clipRect, before);
}

TEST_F(Events, ADragToTheFarCornerAtAReducedScaleKeepsTheWholeClipInTheImage) {
    openSession();
    scanner.setAreaSizes(2, 1600, 1500, 800, 750);
    // An image of 1600 x 1500 does not fit into this window, so it is drawn reduced and one screen
    // pixel covers more than one image pixel.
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
        // Rounding makes this corner delicate. At a scale of 2.0, for instance, a clip of 701
        // pixels takes 351 on the screen, which is 702 in the image; converting back from the
        // shape alone could then end past the scan area.
        w->shpClipDragOver({5000, 5000});
        w->shpClipEndDrag();
        EXPECT_LE(w->request().clipRect.right, 1600) << size;
        EXPECT_LE(w->request().clipRect.bottom, 1500) << size;
        // Accepting cuts the clip out of the image. The result has to have exactly the configured
        // size, so neither the clamping nor the rounding may cost a pixel.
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
    // The boxes are set by hand in slots 0 and 2, with the slots between and after them left
    // empty, to show that the fit goes by the present flag and not by a run of filled slots.
    w->request().segments[0].box = {40, 120, 100, 260};
    w->request().segments[0].present = true;
    w->request().segments[2].box = {200, 90, 260, 240};
    w->request().segments[2].present = true;
    // The clip keeps its size of 300 x 200 and only moves. Horizontally it is centred on the span
    // from the leftmost to the rightmost box edge; vertically it starts at the highest box, here
    // 90 from slot 2 and not 120 from slot 0.
    w->fitClipToSegments();
    // (40 + 260) / 2 - 150 = 0; top 90, bottom 290.
    EXPECT_EQ(w->request().clipRect, (ClipRect{0, 90, 300, 290}));
    EXPECT_EQ(w->get<tk::Shape>("shpClip").bounds(), w->imageToScreenRect(w->request().clipRect));
}

}  // namespace
}  // namespace qorv::testing
