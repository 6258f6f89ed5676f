// Slap segmentation in the window with a scripted segmentation library: the
// records matched to the slots, their boxes, ratings, marks and images, the
// checks of the boxes, the library's failures, single prints and palms, the
// boxes finished at acceptance and what the host reads back.
#include "tests/evaluation/WindowFixture.h"
#include "tests/fakes/FakeSegmenter.h"
#include "texts/Commonstringsform.h"

namespace qorv::testing {
namespace {

using fakes::FakeSegmenter;

// Hand codes as the segmentation records and segmentName take them. The palm record further down
// carries hand 0 instead.
constexpr int kLeft = 1, kRight = 2;

// Fixture for the whole file. A test scripts the library's answer, prepares an object code with
// its options, runs a capture, and then reads the window's request and the slot controls.
class Segmentation : public WindowTest {
public:
    void SetUp() override {
        WindowTest::SetUp();
        openSession();
        settings().qualityAlgorithm = 2;
        // Every object code gets the same limits, so a rating depends on the score alone: the
        // default 80 lies above both limits and rates Good, while 20 lies below both and rates
        // Bad.
        for (int id = 0; id < kObjectSlots; ++id) {
            settings().qualityThreshold1[static_cast<std::size_t>(id)] = 40;
            settings().qualityThreshold2[static_cast<std::size_t>(id)] = 60;
        }
    }

    // Only the left edge varies: the box is 80 wide and covers rows 20 to 140. A left of 100 gives
    // {100, 20, 180, 140}, whose middle is x = 140.
    static FakeSegmenter::Segment finger(int hand, int number, int left, int score = 80) {
        return FakeSegmenter::segment(hand, number, left, 20, left + 80, 140, score);
    }
    // The right four fingers side by side, 90 pixels apart.
    static FakeSegmenter::Result rightFour() {
        FakeSegmenter::Result r;
        // Left edges come out as 10, 100, 190 and 280. Each box ends 10 pixels before the next
        // begins, so the overlap check has nothing to refuse.
        for (int f = 2; f <= 5; ++f) r.segments.push_back(finger(kRight, f, 10 + (f - 2) * 90));
        return r;
    }

    // Returns a reference into the window's request, so each call reads the state as it is now,
    // including what a later segmentation has changed.
    const SegmentState& slot(int i) const { return w->request().segments[static_cast<std::size_t>(i)]; }
};

// A scan that ends without a final image leaves the last live frame, which
// may be smaller than the scan area: the library is given that image at its
// own size (at the scan area's it would read past the frame).
TEST_F(Segmentation, ASlapEndingWithoutAFinalImageIsSegmentedAtTheSizeOfTheFrameItKept) {
    // An empty result is enough here, because the test examines only the image size passed to the
    // library.
    segmenter.push(FakeSegmenter::Result{});
    prepare(23, aoSegmentation);
    scanner.deliverPreviewStarted();
    // The only frame of the scan arrives during the preview. None follows the start of the
    // acquisition, so this half-size frame is the one left when the scan ends without a final
    // image.
    scanner.deliverFrame(kSlapWidth / 2, kSlapHeight / 2, 100, 0, 25, 25, 0);
    scanner.deliverAcquisitionStarted();
    scanner.deliverAcquisitionEnded(scanner::kFrameNoFinal);
    ASSERT_EQ(segmenter.calls().size(), 1u);
    EXPECT_EQ(segmenter.calls()[0].width, kSlapWidth / 2);
    EXPECT_EQ(segmenter.calls()[0].height, kSlapHeight / 2);
}

TEST_F(Segmentation, RecordsGoToTheirFingersSlotWhateverTheirOrder) {
    FakeSegmenter::Result r = rightFour();
    // The little finger's record now comes first. Slot 0 must still receive the index finger's box
    // at 10, so matching has to go by hand and finger number and not by position in the list.
    std::reverse(r.segments.begin(), r.segments.end());
    segmenter.push(r);
    prepare(23, aoSegmentation);
    capture();
    ASSERT_EQ(segmenter.calls().size(), 1u);
    EXPECT_EQ(segmenter.calls()[0].objectCode, 2);
    // An automatic run hands over no expected fingers. Only the manual run passes a list of them.
    EXPECT_TRUE(segmenter.calls()[0].expectedNull);
    EXPECT_EQ(segmenter.calls()[0].workBufferSize, 20763207);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(slot(i).present) << i;
        EXPECT_EQ(slot(i).box, (ClipRect{10 + i * 90, 20, 90 + i * 90, 140})) << i;
        EXPECT_EQ(slot(i).score, 80);
        EXPECT_EQ(slot(i).quality, Band::Good);
        EXPECT_TRUE(w->segmentSlot(i).findButton->down());
        EXPECT_EQ(w->segmentSlot(i).findButton->hint(), acq(56));
        EXPECT_TRUE(w->segmentSlot(i).boxShape->visible());
        EXPECT_TRUE(w->find<tk::BoxEditor>("boxEditor")->isRegistered(*w->segmentSlot(i).boxShape));
        // The middle of each found box is kept as the finger's expected position, the same field a
        // manual run sends to the library. Slot 0 spans 10 to 90 and gives 50; slot 3 spans 280 to
        // 360 and gives 320.
        EXPECT_EQ(w->request().expectedFingers[i].x, 50 + i * 90);
    }
    EXPECT_EQ(message(), acq(53));
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdNext").enabled());
}

// A finger rated bad asks for the operator's look, whether the pipeline or the
// operator's own segmentation rated it.
TEST_F(Segmentation, ASlapWithABadlyRatedFingerAsksForReview) {
    FakeSegmenter::Result r = rightFour();
    // Record 2 is finger 4 and lands in slot 2. Its 20 is under the lower limit of 40, while the
    // other three fingers keep their 80.
    r.segments[2].record.score = 20;
    segmenter.push(r);
    prepare(23, aoSegmentation);
    capture();
    EXPECT_EQ(slot(2).quality, Band::Bad);
    EXPECT_EQ(message(), acq(77));
    EXPECT_TRUE(w->request().reviewRequired);

    // The flag is cleared so that the second run has to raise it itself; otherwise the value left
    // by the capture would satisfy the last check.
    w->request().reviewRequired = false;
    for (int i = 0; i < 4; ++i) w->request().segments[static_cast<std::size_t>(i)].placed = true;
    segmenter.push(r);
    ASSERT_TRUE(w->segmentSlap(true));
    EXPECT_TRUE(w->request().reviewRequired);
}

TEST_F(Segmentation, AFingerWithoutRecordStaysUnavailableAndAStrangerIsIgnored) {
    FakeSegmenter::Result r;
    // The left hand's finger 4 sits at 190, exactly where the right ring finger would be. Only the
    // hand code tells them apart, so a match by place or finger number alone would fill slot 2
    // wrongly.
    r.segments = {finger(kRight, 2, 10), finger(kRight, 3, 100), finger(kLeft, 4, 190), finger(kRight, 5, 280)};
    segmenter.push(r);
    prepare(23, aoSegmentation);
    capture();
    EXPECT_TRUE(slot(0).present);
    EXPECT_TRUE(slot(1).present);
    EXPECT_FALSE(slot(2).present);  // the left ring finger belongs to no slot
    EXPECT_TRUE(slot(3).present);
    EXPECT_FALSE(w->segmentSlot(2).findButton->down());
    EXPECT_EQ(w->segmentSlot(2).findButton->hint(), acq(55));
    EXPECT_FALSE(w->segmentSlot(2).boxShape->visible());
    EXPECT_EQ(w->segmentSlot(2).qualityLabel->color(), tk::colors::buttonFace);
    EXPECT_NE(message(), acq(19));  // fewer fingers found automatically is no fault
}

TEST_F(Segmentation, ManualPlacementSendsThePlacedFingersAndWarnsWhenFewerComeBack) {
    prepare(23, aoSegmentation);
    segmenter.push(FakeSegmenter::Result{});  // nothing found automatically
    capture();
    // Imitates the operator placing all four fingers by hand: the find button is down, the slot is
    // marked as placed and a point is stored for it.
    for (int i = 0; i < 4; ++i) {
        w->segmentSlot(i).findButton->setDown(true);
        w->request().segments[i].placed = true;
        w->request().expectedFingers[i].x = 40 + 90 * i;
        w->request().expectedFingers[i].y = 80;
    }
    FakeSegmenter::Result three = rightFour();
    // Drops the little finger, so three records answer four placed fingers. The run still returns
    // true; the shortage shows in the message and in the empty slot.
    three.segments.pop_back();
    segmenter.push(three);
    EXPECT_TRUE(w->segmentSlap(true));
    const auto& call = segmenter.calls().back();
    ASSERT_FALSE(call.expectedNull);
    ASSERT_EQ(call.expectedCount, 4);
    // On the right hand the finger number is the slot plus 2, so entry 2 is finger 4. Its x is the
    // placed point, 40 + 90 * 2 = 220.
    EXPECT_EQ(call.expected[2].finger, 4);
    EXPECT_EQ(call.expected[2].hand, kRight);
    EXPECT_EQ(call.expected[2].x, 220);
    EXPECT_EQ(message(), acq(19));
    EXPECT_FALSE(slot(3).present);
    // Only the fingers whose find button is down are handed over (the little
    // finger's went up when it was not found), and no more entries than those
    // are announced.
    w->segmentSlot(1).findButton->setDown(false);
    w->request().segments[1].placed = false;
    segmenter.push(three);
    w->segmentSlap(true);
    // Slots 0 and 2 remain. The entries are packed without gaps, so entry 1 is finger 4 from slot
    // 2 and not finger 3.
    ASSERT_EQ(segmenter.calls().back().expectedCount, 2);
    EXPECT_EQ(segmenter.calls().back().expected[1].finger, 4);
}

TEST_F(Segmentation, TheImageTheLibraryRewroteIsShownAndAccepted) {
    for (uint32_t options : {0u, static_cast<uint32_t>(aoSegmenterOption1)}) {
        FakeSegmenter::Result r = rightFour();
        // Overwrites the library's input in place, as one run of width * height bytes with no
        // padding between rows.
        r.editImage = [](uint8_t* image, int width, int height) { std::fill(image, image + width * height, 9); };
        segmenter.push(r);
        prepare(23, aoSegmentation | options);
        capture();
        // The window's option travels to the library as bit 0x1 of its own options word.
        ASSERT_EQ(segmenter.calls().back().options & 0x1, options ? 0x1u : 0u);
        w->cmdNextClick();
        // A result of 0 means the image was accepted. Until then the field holds -1, which the
        // automatic acceptance tests rely on.
        ASSERT_EQ(w->request().acquisitionResult, 0);
        // Without the option the window keeps showing the image it had.
        EXPECT_EQ(w->request().resultBitmap->scanLine(0)[0], options ? 9 : 150) << options;
    }
}

TEST_F(Segmentation, TwoIndexesAreSegmentedAsTwoThumbs) {
    FakeSegmenter::Result r;
    // The records carry finger number 1 although index fingers were scanned: object 33 goes to the
    // library as code 3 and its slots are filled from thumb records, told apart by hand.
    r.segments = {finger(kLeft, 1, 20), finger(kRight, 1, 140)};
    segmenter.push(r);
    prepare(33, aoSegmentation);
    capture();
    EXPECT_EQ(segmenter.calls()[0].objectCode, 3);
    EXPECT_TRUE(slot(0).present);
    EXPECT_TRUE(slot(1).present);
    EXPECT_EQ(w->segmentSlot(0).nameLabel->caption(), texts::textCache().txtLeft);
    EXPECT_EQ(w->segmentSlot(1).nameLabel->caption(), texts::textCache().txtRight);
}

TEST_F(Segmentation, SlotsAreNamedByFingerAlone) {
    prepare(22, aoSegmentation);
    const texts::TextCache& t = texts::textCache();
    // On the left hand slot 0 is the little finger and slot 3 the index, the reverse of the right
    // hand's order.
    const std::u16string names[4] = {t.txtLittle, t.txtRing, t.txtMiddle, t.txtIndex};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w->segmentSlot(i).nameLabel->caption(), names[i]) << i;
        EXPECT_EQ(w->segmentSlot(i).findLabel->caption(), names[i]) << i;
    }
    // Thumbs are named by their hand.
    EXPECT_EQ(w->segmentName(1, 1), t.txtLeft);
    EXPECT_EQ(w->segmentName(1, 2), t.txtRight);
    // A thumb with hand 0 gets the right hand's name, so an unset hand does not yield an empty
    // label.
    EXPECT_EQ(w->segmentName(1, 0), t.txtRight);
    // Finger number 0 names no finger and gives an empty string, even with a valid hand.
    EXPECT_EQ(w->segmentName(0, 2), u"");
}

TEST_F(Segmentation, ASegmentIsCutToItsFingersConfiguredSize) {
    // Index 160 x 200 sets the segment size; the middle finger is 100 x 80.
    settings().imageWidth[2] = 160;
    settings().imageHeight[2] = 200;
    settings().imageWidth[3] = 100;
    settings().imageHeight[3] = 80;
    FakeSegmenter::Result r = rightFour();
    r.segments[1].fill = 77;
    // Object 25 covers only the index and middle fingers, so the ring and little finger records
    // are dropped.
    r.segments.resize(2);
    segmenter.push(r);
    prepare(25, aoSegmentation);
    capture();
    // The library's segment images share one size, large enough for the index. The middle finger's
    // image is then cut from 160 x 200 to 100 x 80, while its pixels keep the fill value 77.
    EXPECT_EQ(w->request().segmentMaxWidth, 160);
    EXPECT_EQ(w->request().segmentMaxHeight, 200);
    ASSERT_TRUE(slot(1).bitmap);
    EXPECT_EQ(slot(1).bitmap->width(), 100);
    EXPECT_EQ(slot(1).bitmap->height(), 80);
    EXPECT_TRUE(slot(1).bitmap->hasGreyPalette());
    EXPECT_EQ(slot(1).bitmap->scanLine(0)[0], 77);
    ASSERT_TRUE(slot(0).bitmap);
    EXPECT_EQ(slot(0).bitmap->width(), 160);  // the index keeps the whole image
}

TEST_F(Segmentation, LibraryStatusesShowTheirBoxOrNothing) {
    struct Case {
        int status;
        int message;  // acquisition IDS_<n>, 0 = no box
    };
    const Case cases[] = {{1, 18}, {2, 70}, {3, 79}, {4, 0}};
    for (const Case& c : cases) {
        FakeSegmenter::Result r = rightFour();
        // Good records accompany the failing status, so an empty slot 0 afterwards shows that they
        // are not used when the library reports a failure.
        r.status = c.status;
        segmenter.push(r);
        // The list of boxes keeps growing through the loop, so each case compares against the
        // count taken just before its own capture.
        const std::size_t boxes = platform.messageBoxes().size();
        prepare(23, aoSegmentation);
        capture();
        if (c.message) {
            ASSERT_EQ(platform.messageBoxes().size(), boxes + 1) << c.status;
            EXPECT_EQ(platform.messageBoxes().back().text, acq(c.message));
            EXPECT_EQ(platform.messageBoxes().back().kind, tk::MsgKind::Error);
        } else {
            EXPECT_EQ(platform.messageBoxes().size(), boxes) << c.status;
        }
        EXPECT_FALSE(slot(0).present);
        EXPECT_FALSE(w->get<tk::ImageButton>("cmdNext").enabled());
        // Ends this acquisition so that the next round can prepare a new one in the same window.
        w->cmdStopClick();
    }
}

TEST_F(Segmentation, AVerdictRefusesTheSlapAndOffersManualPlacement) {
    // Each verdict bit is tried alone, with a full set of good records, so the refusal can come
    // only from the verdict.
    for (uint32_t verdict : {0x1u, 0x2u, 0x4u}) {
        FakeSegmenter::Result r = rightFour();
        r.verdict = verdict;
        segmenter.push(r);
        prepare(23, aoSegmentation | aoAutoAccept);
        capture();
        EXPECT_EQ(w->request().segmentationVerdict, verdict);
        EXPECT_FALSE(slot(0).present);
        // The find buttons remain usable after a refusal, which leaves manual placement open
        // although Next is disabled.
        EXPECT_TRUE(w->segmentSlot(0).findButton->enabled());
        EXPECT_FALSE(w->get<tk::ImageButton>("cmdNext").enabled());
        EXPECT_EQ(w->request().acquisitionResult, -1);  // not accepted automatically
        w->cmdStopClick();
    }
}

TEST_F(Segmentation, AnUnsegmentedSlapIsNotAcceptedAutomatically) {
    settings().qualityAlgorithm = 1;
    segmenter.push(FakeSegmenter::Result{});
    prepare(23, aoSegmentation | aoAutoAccept);
    capture();
    EXPECT_EQ(w->request().acquisitionResult, -1);
    for (int i = 0; i < 4; ++i) {
        // A finger that was not found is Blank, not Bad: it has no rating, and its label keeps the
        // neutral button colour.
        EXPECT_EQ(slot(i).quality, Band::Blank);
        EXPECT_EQ(w->segmentSlot(i).qualityLabel->color(), tk::colors::buttonFace);
    }
}

struct BoxCase {
    // Becomes part of the generated test's name, so it must be unique and consist of letters and
    // digits.
    const char* name;
    std::vector<ClipRect> boxes;  // right index, middle, ...
    int message;
    bool accepted;  // the pipeline goes on to the success line
    int skipped = 0;  // a finger (2..5) that has no box
};

class BoxChecks : public Segmentation, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxChecks, RefuseBoxesOutsideOrOverlapping) {
    const BoxCase& c = GetParam();
    FakeSegmenter::Result r;
    int number = 2;
    for (const ClipRect& b : c.boxes) {
        // Passes over the missing finger before numbering the box. With 3 skipped, the two boxes
        // become fingers 2 and 4.
        if (number == c.skipped) ++number;
        r.segments.push_back(FakeSegmenter::segment(kRight, number++, b.left, b.top, b.right, b.bottom));
    }
    segmenter.push(r);
    prepare(23, aoSegmentation);
    capture();
    EXPECT_EQ(message(), acq(c.message)) << c.name;
    EXPECT_EQ(w->request().reviewRequired, !c.accepted) << c.name;
    // Refused boxes do not block acceptance: Next stays enabled in every case, and only the review
    // flag and the message differ.
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdNext").enabled());
}

// The cases bracket the limits. Neighbours sharing 10 pixels (90 to 100) pass, while 20 (80 to
// 100) are refused. At the right edge, moving from 410 to 412 changes the message from 59 to 47.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxChecks,
    ::testing::Values(BoxCase{"apart", {{0, 0, 100, 100}, {110, 0, 210, 100}}, 53, true},
                    BoxCase{"touchingALittle", {{0, 0, 100, 100}, {90, 0, 200, 100}}, 53, true},
                    BoxCase{"overlapping", {{0, 0, 100, 100}, {80, 0, 200, 100}}, 60, false},
                    // A missing middle finger: the index is checked against the ring finger.
                    BoxCase{"overlapAcrossAGap", {{0, 0, 100, 100}, {80, 0, 200, 100}}, 60, false, 3},
                    BoxCase{"slightlyPastTheRightEdge", {{300, 0, 410, 100}}, 59, false},
                    BoxCase{"farPastTheRightEdge", {{300, 0, 412, 100}}, 47, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Segmentation, AcceptedBoxesAreCutToTheClipAndHandedOutRelativeToIt) {
    FakeSegmenter::Result r;
    r.segments = {FakeSegmenter::segment(kRight, 2, 80, 40, 300, 600), FakeSegmenter::segment(kRight, 3, 10, 10, 60, 60)};
    segmenter.push(r);
    prepare(25, aoSegmentation);
    capture();
    // The operator's view: a clipping rectangle was shown for this image.
    w->request().clipShown = true;
    w->request().clipRect = {100, 50, 700, 650};
    w->finishSegmentBoxes();
    // Cutting takes the inner edge on each side: left 80 becomes 100 and top 40 becomes 50, while
    // 300 and 600 already lie inside. The box is still in image coordinates at this point.
    EXPECT_EQ(slot(0).box, (ClipRect{100, 50, 300, 600}));
    EXPECT_EQ(slot(1).box, (ClipRect{-1, -1, -1, -1}));  // wholly outside
    uint8_t present = 0;
    int32_t left, top, right, bottom, reason, quality;
    ASSERT_EQ(QORVGUI_GetSegmentationResult(0, 2, &present, &left, &top, &right, &bottom, &reason, &quality, nullptr), 0);
    EXPECT_EQ(present, 1);
    // The host's box is measured from the clip's corner at (100, 50): 100 - 100 = 0, 50 - 50 = 0,
    // 300 - 100 = 200 and 600 - 50 = 550.
    EXPECT_EQ(std::vector<int32_t>({left, top, right, bottom}), (std::vector<int32_t>{0, 0, 200, 550}));
    EXPECT_EQ(reason, -1);
    EXPECT_EQ(quality, 80);
    ASSERT_EQ(QORVGUI_GetSegmentationResult(1, 2, &present, &left, &top, &right, &bottom, &reason, &quality, nullptr), 0);
    // The finger still counts as present although its box lies outside the clip. A caller has to
    // look for -1 in the coordinates, not at the present flag alone.
    EXPECT_EQ(present, 1);
    EXPECT_EQ(left, -1);
    ASSERT_EQ(QORVGUI_GetSegmentationResult(0, 3, &present, &left, &top, &right, &bottom, &reason, &quality, nullptr), 0);
    // Asked with 3 while the session runs quality algorithm 2, the same finger returns 254 in
    // place of its score of 80.
    EXPECT_EQ(quality, 254);

    // The next slap without a clipping rectangle hands out full-image boxes.
    segmenter.push(r);
    prepare(25, aoSegmentation);
    capture();
    // The flag was set by hand above; a new acquisition must have reset it, or the old rectangle
    // would cut this slap too.
    ASSERT_FALSE(w->request().clipShown);
    w->finishSegmentBoxes();
    ASSERT_EQ(QORVGUI_GetSegmentationResult(0, 2, &present, &left, &top, &right, &bottom, &reason, &quality, nullptr), 0);
    EXPECT_EQ(std::vector<int32_t>({left, top, right, bottom}), (std::vector<int32_t>{80, 40, 260, 260}));
}

TEST_F(Segmentation, TwoThumbsHaveTwoHostIndexes) {
    FakeSegmenter::Result r;
    r.segments = {finger(kLeft, 1, 20), finger(kRight, 1, 140)};
    segmenter.push(r);
    prepare(21, aoSegmentation);
    capture();
    uint8_t present = 0;
    int32_t left, top, right, bottom, reason, quality;
    ASSERT_EQ(QORVGUI_GetSegmentationResult(1, 2, &present, &left, &top, &right, &bottom, &reason, &quality, nullptr), 0);
    EXPECT_EQ(left, 140);  // the right thumb
    // Two thumbs fill host indexes 0 and 1 only. Index 2 makes the call return 1, with the cause
    // left in the last error code.
    EXPECT_EQ(QORVGUI_GetSegmentationResult(2, 2, &present, &left, &top, &right, &bottom, &reason, &quality, nullptr), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 4);
}

TEST_F(Segmentation, TheLeftHandIsHandedOutThumbSideFirst) {
    FakeSegmenter::Result r;
    r.segments = {finger(kLeft, 5, 10), finger(kLeft, 4, 100), finger(kLeft, 3, 190), finger(kLeft, 2, 280)};
    r.segments[3].fill = 201;
    segmenter.push(r);
    prepare(22, aoSegmentation);
    capture();
    // The export takes no buffer size, so the caller must provide room for the largest segment.
    // The size is known only once the slap is prepared, and widening the first factor keeps the
    // product out of int arithmetic.
    std::vector<uint8_t> image(static_cast<std::size_t>(w->request().segmentMaxWidth) * w->request().segmentMaxHeight);
    uint8_t present = 0;
    int32_t left, top, right, bottom, reason, quality;
    // Host index 0 is slot 3, the left index finger.
    ASSERT_EQ(QORVGUI_GetSegmentationResult(0, 2, &present, &left, &top, &right, &bottom, &reason, &quality,
                                            image.data()),
              0);
    EXPECT_EQ(left, 280);
    EXPECT_EQ(image[0], 201);
    ASSERT_EQ(QORVGUI_GetSegmentationResult(3, 2, &present, &left, &top, &right, &bottom, &reason, &quality, nullptr), 0);
    // For this hand the host index is 3 minus the slot, so host index 3 reads slot 0, the little
    // finger at 10.
    EXPECT_EQ(left, 10);
    EXPECT_EQ(QORVGUI_GetSegmentationResult(4, 2, &present, &left, &top, &right, &bottom, &reason, &quality, nullptr), 1);
}

TEST_F(Segmentation, ThePatternAndAngleMarksFollowTheOptions) {
    FakeSegmenter::Result r = rightFour();
    r.segments[0].record.patternValidity = 50;       // invalid
    r.segments[1].record.inclination = 40;           // leaning
    r.segments[2].record.patternCompleteness = 60;   // incomplete and leaning: the pattern mark wins
    r.segments[2].record.inclination = -50;
    segmenter.push(r);
    prepare(23, aoSegmentation | aoShowInvalidPattern | aoShowIncompletePattern | aoShowInclination);
    capture();
    // These three flags describe the slap as a whole, whereas the marks below belong to single
    // slots.
    EXPECT_TRUE(w->request().invalidPatternFound);
    EXPECT_TRUE(w->request().incompletePatternFound);
    EXPECT_TRUE(w->request().inclinationFound);
    EXPECT_TRUE(w->segmentSlot(0).patternMark->visible());
    EXPECT_FALSE(w->segmentSlot(0).angleMark->visible());
    EXPECT_TRUE(w->segmentSlot(1).angleMark->visible());
    EXPECT_TRUE(w->segmentSlot(2).patternMark->visible());
    // The slap's inclination flag can be set while a leaning finger shows no angle mark, because
    // its pattern mark takes precedence.
    EXPECT_FALSE(w->segmentSlot(2).angleMark->visible());
    EXPECT_FALSE(w->segmentSlot(3).patternMark->visible());
}

TEST_F(Segmentation, PalmsAreScoredOnlyWithPalmQuality) {
    FakeSegmenter::Result r;
    r.segments = {FakeSegmenter::segment(0, 0, 0, 0, 100, 100, 70)};
    // A default answer serves both captures below, however often each of them calls the library.
    segmenter.setDefault(r);
    prepare(28, aoPalmQuality);
    capture();
    ASSERT_FALSE(segmenter.calls().empty());
    EXPECT_EQ(segmenter.calls().back().objectCode, 7);
    EXPECT_EQ(segmenter.calls().back().options & 0x8, 0x8u);
    EXPECT_EQ(w->request().imageScore, 70);
    EXPECT_EQ(w->request().imageNfiq, 2);
    w->cmdStopClick();
    prepare(28, aoSegmenterOption1);
    capture();
    // The last recorded call must be a new one, since the earlier palm call had bit 0x8 set. The
    // library is therefore still used without palm quality.
    EXPECT_EQ(segmenter.calls().back().options & 0x8, 0u);
    // The record still offers 70, but without palm quality it is not taken over and the score
    // reads 254.
    EXPECT_EQ(w->request().imageScore, 254);
}

TEST_F(Segmentation, APrintWithoutSegmentSaysNoImageFound) {
    segmenter.push(FakeSegmenter::Result{});
    prepare(2, 0);
    capture();
    // Stops the test here if no box was shown, because back() on an empty list is undefined.
    ASSERT_FALSE(platform.messageBoxes().empty());
    EXPECT_EQ(platform.messageBoxes().back().text, u"QVFINIMG_ProcessImage: no image found");
    EXPECT_EQ(w->request().imageScore, 254);
}

}  // namespace
}  // namespace qorv::testing
