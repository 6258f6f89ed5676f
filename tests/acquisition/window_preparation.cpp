// Per-object preparation: sizes from the scanner, clipping size, thresholds,
// the panels that apply, the image area, and the scanner start.
#include "tests/acquisition/AcquisitionFixture.h"

namespace qorv::testing {
namespace {

using Preparation = AcquisitionTest;

TEST_F(Preparation, SizesComeFromTheScannerAndTheClipIsCappedToThem) {
    openSession();
    // The two dimensions are capped separately: the width of 5000 is cut to the scanner's width,
    // while the height of 100 fits and is kept.
    settings().imageWidth[1] = 5000;  // larger than the scanner's image
    settings().imageHeight[1] = 100;
    prepare(1);
    EXPECT_EQ(w->request().scanWidth, uint32_t(kFlatW));
    EXPECT_EQ(w->request().scanHeight, uint32_t(kFlatH));
    EXPECT_EQ(w->request().previewWidth, uint32_t(kFlatW / 2));
    // The scale is the full width divided by the preview width, here kFlatW / (kFlatW / 2) = 2.
    EXPECT_DOUBLE_EQ(w->request().previewScale, 2.0);
    EXPECT_EQ(w->request().clipWidth, uint32_t(kFlatW));
    EXPECT_EQ(w->request().clipHeight, 100u);
    EXPECT_EQ(settings().imageWidth[1], 5000);  // the setting is not changed
    const auto sizes = scanner.callsOf("QORVAPI_GetImageSize");
    ASSERT_GE(sizes.size(), 2u);
    // The last two calls belong to this preparation, full image first and preview second, so
    // earlier queries do not disturb the check. The third argument tells them apart: 0 for the
    // full image, 1 for the preview.
    const auto& full = sizes[sizes.size() - 2];
    const auto& preview = sizes.back();
    EXPECT_EQ((std::vector<int64_t>{full.args[0], full.args[1], full.args[2]}), (std::vector<int64_t>{2, 1, 0}));
    EXPECT_EQ((std::vector<int64_t>{preview.args[0], preview.args[1], preview.args[2]}),
              (std::vector<int64_t>{2, 1, 1}));
}

TEST_F(Preparation, AreaFlagAndPreviewSize) {
    struct Case {
        const char* name;
        int objectId;
        uint32_t options;
        uint32_t supported;
        bool flatOnRoll;
        int64_t flag;
        double previewScale;
    };
    // Two choices need a wish and an offer together. A flat finger goes to the roll area, flag 0,
    // when the setting asks for it and the scanner has bit 0x20; 0x1F lacks that bit. The
    // full-size preview, scale 1.0, needs option 0x400 and scanner bit 0x10; 0x0F lacks that one.
    // Without the offer the preparation quietly uses the normal way.
    const Case cases[] = {
        {"flat", 1, 0, 0x7F, false, 1, 2.0},
        {"rolled", 11, 0, 0x7F, false, 0, 2.0},
        {"flat on roll area", 2, 0, 0x20, true, 0, 2.0},
        {"flat on roll area not offered", 2, 0, 0x1F, true, 1, 2.0},
        {"full preview offered", 1, 0x400, 0x10, false, 1, 1.0},
        {"full preview not offered", 1, 0x400, 0x0F, false, 1, 2.0},
    };
    openSession();
    for (const Case& c : cases) {
        scanner.scanOptions = c.supported;
        settings().flatFingerOnRollArea = c.flatOnRoll;
        // The record is emptied for each case, so that exactly two size queries can be demanded
        // and index 0 is this case's full image.
        scanner.clearCalls();
        w->request().acquisitionResult = 3;  // keeps the start from running twice in the table
        prepare(c.objectId, c.options);
        const auto sizes = scanner.callsOf("QORVAPI_GetImageSize");
        ASSERT_EQ(sizes.size(), 2u) << c.name;
        EXPECT_EQ(sizes[0].args[1], c.flag) << c.name;
        EXPECT_DOUBLE_EQ(w->request().previewScale, c.previewScale) << c.name;
        w->request().acquisitionResult = 0;
    }
}

TEST_F(Preparation, ScannerQueryFailuresEndTheRequestBeforeTheStart) {
    for (const char* op : {"QORVAPI_GetSupportedScanOptions", "QORVAPI_GetImageSize"}) {
        // Each failing call gets a session of its own, because the failed request leaves a result
        // and an error text behind that the next round could mistake for its own.
        openSession();
        scanner.clearCalls();
        scanner.failOnce(op, scanner::kNotConfigured);
        prepare(1);
        EXPECT_EQ(w->request().acquisitionResult, 1) << op;
        // The failing function is named in parentheses in the error text, which tells the two
        // failures apart although both end with result 1.
        EXPECT_NE(dm().lastErrorText.find(u"(" + tk::fromUtf8(op) + u")"), std::u16string::npos) << op;
        EXPECT_EQ(count("QORVAPI_StartAcquisition"), 0) << op;
        scanner.clearFailures();
        ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    }
}

TEST_F(Preparation, ImageSizeOfZeroIsAScannerError) {
    openSession();
    // The call itself succeeds but reports no size. This is treated like a failed call, because
    // the scales are ratios of these sizes and an empty image could not be laid out.
    scanner.setAreaSizes(2, 0, 0, 0, 0);
    prepare(1);
    EXPECT_EQ(w->request().acquisitionResult, 1);
    EXPECT_NE(dm().lastErrorText.find(u"(QORVAPI_GetImageSize)"), std::u16string::npos);
    EXPECT_EQ(count("QORVAPI_StartAcquisition"), 0);
}

TEST_F(Preparation, StartCallArguments) {
    openSession();
    // 0x1A5 & 0xFF = 0xA5, which is the value expected in the start call below.
    settings().contrastThreshold2[1] = 0x1A5;  // only the low byte goes to the scanner
    settings().lowerPalmCompletenessThreshold2 = 90;
    prepare(1, aoScanOption1 | aoFullPreview | aoScanOption40);
    ASSERT_EQ(count("QORVAPI_StartAcquisition"), 1);
    const auto start = scanner.callsOf("QORVAPI_StartAcquisition")[0];
    EXPECT_EQ(start.args[0], 1);
    // The request's options are translated into the scanner's own bits; the full preview becomes
    // 0x10 here.
    EXPECT_EQ(start.args[1], 0x1 | 0x10 | 0x40);
    EXPECT_EQ(start.args[2], 1);  // the event handler
    EXPECT_EQ(start.args[4], 4);
    EXPECT_EQ(start.args[5], 0xA5);
    EXPECT_EQ(start.args[6], 90);
    // The window is passed as the context of the event handler, so it has to live for as long as
    // the scanner can deliver events.
    EXPECT_EQ(scanner.handlerContext(), static_cast<void*>(w));
    // Between the start and the first event there is no image to accept or repeat, so these
    // controls are off and the start message tells the operator to wait.
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdNext").enabled());
    EXPECT_FALSE(w->get<tk::ImageButton>("cmdRepeat").enabled());
    EXPECT_FALSE(w->get<tk::Button>("cmdHelpDiagnostic").enabled());
    EXPECT_TRUE(w->get<tk::Label>("lblStartMessage").visible());
    EXPECT_EQ(w->get<tk::Image>("imgImage").bitmap(), nullptr);  // nothing shown until the first frame
    EXPECT_EQ(w->get<tk::Label>("lblItem").caption(), u"Flat thumb - Right");
}

TEST_F(Preparation, QualityPanelAndSchemeVisibility) {
    struct Case {
        const char* name;
        int objectId;
        uint32_t options;
        int algorithm, t1, t2;
        bool panel, scheme, middle;
        tk::Color good;
    };
    // The panel needs an algorithm and a suitable object: a single finger, or a palm with
    // aoPalmQuality. The scheme is hidden when both thresholds are 0. The middle band is hidden
    // when they are equal, as with 70 and 70, because no value lies between them. With algorithm 2
    // the "Good" shape turns red, so its name does not tell its meaning there.
    const Case cases[] = {
        {"no algorithm", 1, 0, 0, 2, 4, false, false, false, tk::colors::lime},
        {"thresholds 0 and 0: value shown, scheme hidden", 1, 0, 1, 0, 0, true, false, false, tk::colors::lime},
        {"nfiq with three bands", 1, 0, 1, 2, 4, true, true, true, tk::colors::lime},
        {"score: colours swapped, equal thresholds", 1, 0, 2, 70, 70, true, true, false, tk::colors::red},
        {"palm without palm quality", 27, 0, 1, 2, 4, false, false, false, tk::colors::lime},
        {"palm with palm quality", 27, aoPalmQuality, 1, 2, 4, true, true, true, tk::colors::lime},
        {"slap", 23, aoSegmentation, 1, 2, 4, false, false, false, tk::colors::lime},
    };
    openSession();
    for (const Case& c : cases) {
        settings().qualityAlgorithm = c.algorithm;
        settings().qualityThreshold1[c.objectId] = c.t1;
        settings().qualityThreshold2[c.objectId] = c.t2;
        prepare(c.objectId, c.options);
        EXPECT_EQ(w->get<tk::Panel>("panIAFISQuality").visible(), c.panel) << c.name;
        // The parts inside the panel are checked only while the panel is shown; their state in a
        // hidden panel is not a promise.
        if (c.panel) {
            EXPECT_EQ(w->get<tk::Panel>("panQualityScheme").visible(), c.scheme) << c.name;
            EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityMedium").visible(), c.middle) << c.name;
            EXPECT_EQ(w->get<tk::Label>("lblIAFISQualityMediumSign").visible(), c.middle) << c.name;
            EXPECT_EQ(w->get<tk::Shape>("shpIAFISQualityGood").brushColor(), c.good) << c.name;
        }
        // The threshold numbers are written in every case, even for a hidden panel, so a panel
        // that is shown later does not carry the numbers of another object.
        EXPECT_EQ(w->get<tk::Label>("lblIAFISQualityGood").caption(), tk::fromUtf8(std::to_string(c.t1))) << c.name;
        EXPECT_EQ(w->get<tk::Label>("lblIAFISQualityBad").caption(), tk::fromUtf8(std::to_string(c.t2))) << c.name;
        // The segments' quality labels follow the algorithm alone. In the slap case the finger's
        // panel is hidden while these labels stay on.
        EXPECT_EQ(w->get<tk::Label>("lblQualitySegm1").visible(), c.algorithm != 0) << c.name;
        // Finishes the object's request so that the next case starts from a completed one.
        w->request().acquisitionResult = 0;
    }
}

TEST_F(Preparation, EvaluationGroupsByObject) {
    struct Case {
        const char* name;
        int objectId;
        uint32_t options;
        bool segmentation, segm34, evaluation, composite, scheme, evaluationPanel;
    };
    // The outer group and its inner panels are decided separately. A flat finger without quality
    // keeps the evaluation group but hides the panel inside, and two fingers show the segmentation
    // group without the second pair of slots.
    const Case cases[] = {
        {"rolled: composite info", 11, 0, false, false, true, true, true, true},
        {"rolled without composite report", 11, aoNoCompositeReport, false, false, true, false, false, false},
        {"four fingers", 23, aoSegmentation, true, true, false, false, false, true},
        {"two fingers", 25, aoSegmentation, true, false, false, false, false, true},
        {"slap without segmentation", 22, 0, false, false, false, false, false, false},
        {"flat without quality", 1, 0, false, false, true, false, false, false},
    };
    openSession();
    // Quality is switched off for the whole table, so that an evaluation panel seen here is due to
    // the composite report or the segmentation and not to a quality value.
    settings().qualityAlgorithm = 0;
    for (const Case& c : cases) {
        prepare(c.objectId, c.options);
        EXPECT_EQ(w->get<tk::GroupBox>("grpSegmentation").visible(), c.segmentation) << c.name;
        if (c.segmentation) {
            EXPECT_EQ(w->get<tk::Panel>("panSegm34").visible(), c.segm34) << c.name;
        }
        EXPECT_EQ(w->get<tk::GroupBox>("grpEvaluation").visible(), c.evaluation) << c.name;
        EXPECT_EQ(w->get<tk::Panel>("panCompositeImageInfo").visible(), c.composite) << c.name;
        if (c.composite) {
            EXPECT_EQ(w->get<tk::Panel>("panArtefactsScheme").visible(), c.scheme) << c.name;
        }
        EXPECT_EQ(w->get<tk::Panel>("panEvaluation").visible(), c.evaluationPanel) << c.name;
        w->request().acquisitionResult = 0;
    }
}

TEST_F(Preparation, AtTheMinimumWidthEverySegmentSlotLiesInsideTheGroup) {
    // Four slots side by side in a window framed by the window manager.
    openSession();
    // The width is set before prepare(), so the slots are laid out for the narrowest window the
    // operator can reach.
    w->setBounds({0, 0, kMinWindowWidth, w->height()});
    prepare(23, aoSegmentation);
    // The client width is taken because the group's frame uses up part of its outer width.
    const int inner = w->get<tk::GroupBox>("grpSegmentation").clientWidth();
    for (tk::Panel* p : {&w->get<tk::Panel>("panSegm12"), &w->get<tk::Panel>("panSegm34")}) {
        EXPECT_GE(p->left(), 0) << p->name();
        EXPECT_LE(p->bounds().right(), inner) << p->name() << " is cut at the window's minimum width";
        // A slot panel may fit into the group while its own contents are cut, so the children are
        // measured against their panel as well.
        for (tk::Element* e : p->children()) EXPECT_LE(e->bounds().right(), p->width()) << e->name();
    }
    // The two pairs stand next to each other without overlapping, which fitting into the group
    // would not prove.
    EXPECT_LE(w->get<tk::Panel>("panSegm12").bounds().right(), w->get<tk::Panel>("panSegm34").left());
}

TEST_F(Preparation, ArtefactSchemeNeedsBothThresholds) {
    openSession();
    // One threshold at 0 is enough to hide the colour scheme, although the other keeps its value.
    // The report itself does not depend on the thresholds and stays visible.
    settings().artefactsThreshold1 = 0;
    prepare(11);
    EXPECT_TRUE(w->get<tk::Panel>("panCompositeImageInfo").visible());
    EXPECT_FALSE(w->get<tk::Panel>("panArtefactsScheme").visible());
    w->request().acquisitionResult = 0;
    settings().artefactsThreshold1 = 5;
    // Equal thresholds still make a valid scheme with two bands: it is shown, but without the
    // middle shape, since no area lies between 5 and 5.
    settings().artefactsThreshold2 = 5;
    prepare(11);
    EXPECT_TRUE(w->get<tk::Panel>("panArtefactsScheme").visible());
    EXPECT_FALSE(w->get<tk::Shape>("shpArtefactSizeMedium").visible());
    EXPECT_EQ(w->get<tk::Label>("lblArtefactSizeGood").caption(), u"5");
}

TEST_F(Preparation, PalmCompletenessOnTheHalfPalmAreaWhenOffered) {
    openSession();
    scanner.areaCapabilities[32] = 0x4;
    // As with the contrast threshold, the low byte is sent: 0x15A & 0xFF = 0x5A.
    settings().lowerPalmCompletenessThreshold2 = 0x15A;
    prepare(28);
    EXPECT_TRUE(w->request().palmCompletenessShown);
    EXPECT_TRUE(w->get<tk::Panel>("panPalmCompleteness").visible());
    ASSERT_EQ(count("QORVAPI_SetPalmThreshold"), 1);
    EXPECT_EQ(scanner.callsOf("QORVAPI_SetPalmThreshold")[0].args[0], 0x5A);
    w->request().acquisitionResult = 0;
    // The offer is read again for each object, so the panel disappears for the same palm once the
    // scanner no longer has the capability.
    scanner.areaCapabilities[32] = 0;
    prepare(28);
    EXPECT_FALSE(w->get<tk::Panel>("panPalmCompleteness").visible());
    w->request().acquisitionResult = 0;
    prepare(30);  // writer's palm: another area
    EXPECT_FALSE(w->get<tk::Panel>("panPalmCompleteness").visible());
}

TEST_F(Preparation, ImageAreaOneToOneOrFittedAndCentred) {
    openSession();
    w->setGeometry({0, 0, 1000, 900});
    prepare(1);
    // The space the panels left for the image after the preparation.
    const int W = w->get<tk::Panel>("panImageContainer").width() - 8 - 2;
    const int H = w->get<tk::Panel>("panImageContainer").height() - 2 * w->get<tk::Panel>("panImageSpace").top() - 2;
    // Guards the 1:1 case: if the image did not fit, it would be reduced and the next checks would
    // fail for the wrong reason.
    ASSERT_GT(W, kFlatW);
    ASSERT_GT(H, kFlatH);
    EXPECT_EQ(w->get<tk::Panel>("panImage").width(), kFlatW);
    EXPECT_EQ(w->get<tk::Panel>("panImage").height(), kFlatH);
    // Centring uses the space with its frame, hence W + 2. Each half is rounded down by itself, so
    // the formula has to be kept in this form to match to the pixel.
    EXPECT_EQ(w->get<tk::Panel>("panImage").left(), (W + 2) / 2 - kFlatW / 2);
    EXPECT_EQ(w->get<tk::Panel>("panImage").top(), (H + 2) / 2 - kFlatH / 2);
    EXPECT_DOUBLE_EQ(w->displayScale, 1.0);
    w->request().acquisitionResult = 0;
    // Twice as wide as high and larger than the space: fitted by width.
    scanner.setAreaSizes(2, 4 * W, 2 * W, 2 * W, W);
    prepare(1);
    EXPECT_EQ(w->get<tk::Panel>("panImage").width(), W);
    // Half of W, rounded up when W is odd: a width of 701 gives 350 + 1 = 351.
    EXPECT_EQ(w->get<tk::Panel>("panImage").height(), W / 2 + (W % 2));
    EXPECT_EQ(w->get<tk::Panel>("panImage").left(), (W + 2) / 2 - W / 2);
    EXPECT_DOUBLE_EQ(w->displayScale, 4.0);
    // The start message is centred on the image.
    EXPECT_EQ(w->get<tk::Label>("lblStartMessage").left(), w->get<tk::Panel>("panImage").width() / 2 - w->get<tk::Label>("lblStartMessage").width() / 2);
}

TEST_F(Preparation, SegmentImagesFromTheFlatFingerSizes) {
    openSession();
    for (int f = 1; f <= 10; ++f) {
        // Widths rise and heights fall with the finger number, so the two maxima come from
        // different fingers and a mix-up between them cannot pass.
        settings().imageWidth[f] = 100 + f;
        settings().imageHeight[f] = 200 - f;
    }
    prepare(23, aoSegmentation);
    // Object 23 uses the fingers 2 to 5: the widest is finger 5 with 100 + 5 = 105, the highest
    // finger 2 with 200 - 2 = 198. Finger 1 would have given 199, so it is not counted.
    EXPECT_EQ(w->request().segmentMaxWidth, 105);
    EXPECT_EQ(w->request().segmentMaxHeight, 198);
    for (int i = 0; i < 4; ++i) {
        // Each slot gets a buffer for the largest finger, 105 * 198 = 20790 elements, because it
        // is not known beforehand which finger lands in which slot.
        EXPECT_EQ(w->request().segmentImages[i].size(), 105u * 198u);
        EXPECT_EQ(w->request().segmentRecords[i].image, w->request().segmentImages[i].data());
    }
    w->request().acquisitionResult = 0;
    w->endRequest();
    // The records point into the request's buffers and do not own them, so the pointers are
    // cleared when the request ends and cannot be used after the images are gone.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w->request().segmentRecords[i].image, nullptr);
}

TEST_F(Preparation, ResizeFollowsTheWindow) {
    openSession();
    prepare(1);
    w->setGeometry({0, 0, 1200, 1000});
    // The expected width is computed from the container after the resize, so the check holds
    // whatever the panels beside it take.
    const int spaceWidth = w->get<tk::Panel>("panImageContainer").width() - 8;
    EXPECT_EQ(w->get<tk::Panel>("panImageSpace").width(), spaceWidth);
    EXPECT_EQ(w->get<tk::GroupBox>("grpMessage").left() + w->get<tk::GroupBox>("grpMessage").width() + 4, w->get<tk::Panel>("panTop").clientWidth());
}

TEST_F(Preparation, ResizePlacesTheClippingFrameAgainAtTheNewScale) {
    openSession();
    scanner.setAreaSizes(2, 1600, 1500, 800, 750);
    settings().imageWidth[1] = 800;
    // The clip is half the image in both directions, so it is large enough for a wrong scale to
    // move its edges visibly.
    settings().imageHeight[1] = 750;
    w->setGeometry({0, 0, 1000, 900});
    prepare(1);
    scanner.deliverPreviewStarted();
    scanner.clipX = 400;
    scanner.clipY = 300;
    // The frame has the full size of the scan and a valid position, which places the rectangle at
    // 400, 300 before the window is resized.
    scanner.deliverFrame(1600, 1500, 100, 0, 25, 25, 0x1);
    ASSERT_TRUE(w->get<tk::Shape>("shpClip").visible());
    const double before = w->displayScale;
    w->setGeometry({0, 0, 1400, 1150});
    EXPECT_LT(w->displayScale, before);  // more room: fewer image pixels per screen pixel
    // The scale is the scan width divided by the width of the panel on the screen, computed anew
    // for the larger window.
    EXPECT_DOUBLE_EQ(w->displayScale, 1600.0 / w->get<tk::Panel>("panImage").width());
    // The rectangle in image pixels is not touched by the resize: 400 + 800 = 1200 and 300 + 750 =
    // 1050. Only the shape on the screen is derived again, so repeated resizing adds no rounding
    // error to the clip.
    EXPECT_EQ(w->request().clipRect, (ClipRect{400, 300, 1200, 1050}));
    EXPECT_EQ(w->get<tk::Shape>("shpClip").bounds(), w->imageToScreenRect(w->request().clipRect));
}

}  // namespace
}  // namespace qorv::testing
