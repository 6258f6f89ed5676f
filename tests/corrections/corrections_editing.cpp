// Manual segment editing in the acquisition window: find mode and placing a
// finger with a click, the image's menu, removing a finger, moving a box, and
// what the segmentation is handed and what the host reads afterwards.
#include "tests/corrections/CorrectionsFixture.h"

namespace qorv::testing {
namespace {

using fakes::FakeSegmenter;

// Drives the window through its image, buttons and menus, then compares three views of the
// outcome: the request's slots, the calls the scripted segmenter recorded and what the host's
// getter returns.
class Editing : public CorrectionsTest {
protected:
    // The right four fingers; `missing` (slot number, -1 none) is not found.
    static FakeSegmenter::Result rightFour(int missing = -1) {
        // Finger f belongs to slot f - 2, and the boxes start at x = 10, 100, 190 and 280. The
        // ring finger (4, slot 2) spans 190 to 270 across and 20 to 140 down, so its centre is
        // (230, 80), the point the tests click to place it.
        FakeSegmenter::Result r;
        for (int f = 2; f <= 5; ++f)
            if (f - 2 != missing) r.segments.push_back(finger(kRightHand, f, 10 + (f - 2) * 90));
        return r;
    }
    // A slap of object 23 whose ring finger the automatic segmentation missed.
    void captureWithoutRing() {
        // The result has to be queued before the capture, because the end of the acquisition
        // already runs the segmentation that consumes it.
        segmenter.push(rightFour(2));
        captureSlap(23);
        // A failed ASSERT leaves just this helper, not the calling test, which then runs on with
        // the wrong slots.
        ASSERT_TRUE(slot(0).present);
        ASSERT_FALSE(slot(2).present);
    }
    tk::Image& image() { return w->get<tk::Image>("imgImage"); }
    // Maps an image pixel to the panel by sending a rectangle without extent through the window's
    // own conversion, so the tests follow whatever scale the window uses. Tests that read the
    // point back from the segmenter allow 2 pixels of difference for the way there and back.
    tk::Point imageToPanel(int x, int y) const {
        const tk::Rect r = w->imageToScreenRect({x, y, x, y});
        return {r.left, r.top};
    }
};

// ---- the request's side ------------------------------------------------------------------

TEST(ExpectedFingers, EachSlapExpectsItsFingersInSlotOrder) {
    // One object with its expected finger count and, slot by slot, the hand and finger codes; 0
    // marks an unused slot. Object 22 has fingers 5, 4, 3, 2, so its slot 0 is the little finger
    // and slot 3 the index finger.
    struct Row {
        int objectId;
        int expected;
        int hand[4];
        int finger[4];
    };
    // Two indexes go to the library as two thumbs; the left hand runs from the
    // little finger inwards.
    const Row rows[] = {
        {21, 2, {1, 2, 0, 0}, {1, 1, 0, 0}}, {22, 4, {1, 1, 1, 1}, {5, 4, 3, 2}}, {23, 4, {2, 2, 2, 2}, {2, 3, 4, 5}},
        {24, 2, {1, 1, 0, 0}, {3, 2, 0, 0}}, {25, 2, {2, 2, 0, 0}, {2, 3, 0, 0}}, {33, 2, {1, 2, 0, 0}, {1, 1, 0, 0}},
        {11, 0, {0, 0, 0, 0}, {0, 0, 0, 0}}, {26, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        TAcquisitionRequest req;
        req.currentObjectId = row.objectId;
        // Points of an earlier slap do not survive.
        for (ExpectedFinger& e : req.expectedFingers) e = {7, 7, 9, 9};
        req.setExpectedFingers();
        EXPECT_EQ(req.segmentsExpected, row.expected) << row.objectId;
        // The loop covers all four entries, not just the first `expected` ones: with object 24,
        // slots 2 and 3 must have lost their stale 7s and 9s as well, and objects 11 and 26 must
        // end up with nothing but zeros.
        for (int i = 0; i < 4; ++i) {
            const ExpectedFinger& e = req.expectedFingers[static_cast<std::size_t>(i)];
            EXPECT_EQ(e.hand, row.hand[i]) << row.objectId << " slot " << i;
            EXPECT_EQ(e.finger, row.finger[i]) << row.objectId << " slot " << i;
            EXPECT_EQ(e.x, 0) << row.objectId << " slot " << i;
            EXPECT_EQ(e.y, 0) << row.objectId << " slot " << i;
        }
    }
}

TEST(FindModes, CancellingReturnsTheWaitingSlotAndLeavesThePlacedOnesAlone) {
    TAcquisitionRequest req;
    req.currentObjectId = 23;
    // Slot 0 stands for a finger that is already in place: placed and present, but not waiting for
    // a click. Cancelling must tell it from a waiting slot by findPending, since both have placed
    // set.
    req.segments[0].placed = req.segments[0].present = true;
    EXPECT_EQ(req.cancelFindModes(), 0u);
    EXPECT_TRUE(req.segments[0].placed);
    // Entering find mode sets placed at once, before any click; that is why cancelling has to take
    // it back.
    req.enterFindMode(2);
    EXPECT_TRUE(req.segments[2].findPending);
    EXPECT_TRUE(req.segments[2].placed);
    // The return value is a mask with bit i for slot i, so slot 2 alone gives 4. Slot 0 is placed
    // but was not waiting, and its bit stays clear.
    EXPECT_EQ(req.cancelFindModes(), 1u << 2);
    EXPECT_FALSE(req.segments[2].findPending);
    EXPECT_FALSE(req.segments[2].placed);
    EXPECT_TRUE(req.segments[0].placed);
    // Leaving find mode by a click keeps the finger placed.
    req.enterFindMode(3);
    // Leaving clears just the pending flag. The cancel below therefore finds nothing waiting,
    // returns 0 and cannot undo the placement.
    req.leaveFindMode(3);
    EXPECT_FALSE(req.segments[3].findPending);
    EXPECT_TRUE(req.segments[3].placed);
    EXPECT_EQ(req.cancelFindModes(), 0u);
}

// ---- find mode --------------------------------------------------------------------------

TEST_F(Editing, FindButtonsShowTheirIconEnabledAndWashedOut) {
    openSession();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const tk::ImageButton& b = *elements(i).findButton;
        const auto& g = b.glyph();
        ASSERT_TRUE(g);
        // The glyph holds two pictures side by side: columns 0 to 15 are the first, columns 16 to
        // 31 the second, which gives the width of 32 checked below.
        ASSERT_EQ(b.numGlyphs(), 2);
        // Two 16 x 16 halves, and the same drawn at twice the size.
        ASSERT_EQ(g->width(), 32);
        ASSERT_EQ(g->height(), 16);
        ASSERT_TRUE(g->doubleSize());
        EXPECT_EQ(g->doubleSize()->width(), 64);
        EXPECT_EQ(g->doubleSize()->height(), 32);
        // The icon fits the button with a margin.
        EXPECT_LE(g->height() + 4, b.height());
        const uint32_t face = tk::colors::buttonFace.rgbValue();
        // The corner pixel has the colour of the button face, so the icon's background merges with
        // the button and serves as the reference for what counts as drawn.
        EXPECT_EQ(g->pixel(0, 0).rgbValue(), face);
        // `drawn` counts pixels of the left half that are not background, `differ` those unlike
        // their counterpart 16 columns to the right. Demanding more than 60 of the 256 for both
        // catches a blank icon as well as two identical halves.
        int drawn = 0, differ = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (g->pixel(x, y).rgbValue() != face) ++drawn;
                if (g->pixel(x, y).rgbValue() != g->pixel(x + 16, y).rgbValue()) ++differ;
            }
        EXPECT_GT(drawn, 60);
        EXPECT_GT(differ, 60);
    }
}

TEST_F(Editing, AWaitingSlotGoesBackToAbsentWhenAnotherFindButtonIsPressed) {
    openSession();
    // Just the index and little fingers are found, which leaves slots 1 and 2 absent together, so
    // that find mode can pass from one to the other.
    segmenter.setDefault(result({finger(kRightHand, 2, 10), finger(kRightHand, 5, 280)}));
    captureSlap(23);
    ASSERT_FALSE(slot(1).present);
    ASSERT_FALSE(slot(2).present);
    ASSERT_TRUE(elements(1).findButton->click());
    ASSERT_TRUE(slot(1).findPending);
    // While a slot waits, the image shows cursor 6 and the clipping frame lying over it is
    // disabled, so the frame does not take the click meant for the image.
    EXPECT_EQ(image().cursor(), 6);
    EXPECT_FALSE(w->get<tk::Shape>("shpClip").enabled());
    ASSERT_TRUE(elements(2).findButton->click());
    // One slot waits at a time. Pressing the second button gives the first slot back completely:
    // button up, hint text 55 again and the reason box open for a choice.
    EXPECT_FALSE(slot(1).findPending);
    EXPECT_FALSE(elements(1).findButton->down());
    EXPECT_EQ(elements(1).findButton->hint(), acq(55));
    EXPECT_TRUE(elements(1).reasonBox->enabled());
    EXPECT_TRUE(slot(2).findPending);
    // Each press puts the pointer on the image's centre.
    const auto& pan = w->get<tk::Panel>("panImage");
    ASSERT_EQ(platform.pointerMoves().size(), 2u);
    EXPECT_EQ(platform.pointerMoves().back(), pan.clientToScreen({pan.width() / 2, pan.height() / 2}));
}

TEST_F(Editing, ANewStartEndsFindModeAndTheClippingFrameTakesClicksAgain) {
    openSession();
    captureWithoutRing();
    ASSERT_TRUE(elements(2).findButton->click());
    ASSERT_TRUE(slot(2).findPending);
    ASSERT_TRUE(w->get<tk::ImageButton>("cmdRepeat").enabled());
    w->cmdRepeatClick();
    // Starting again drops the waiting slot as another find button would: both flags are cleared,
    // and button, hint, cursor and frame return to their state outside find mode.
    EXPECT_FALSE(slot(2).findPending);
    EXPECT_FALSE(slot(2).placed);
    EXPECT_FALSE(elements(2).findButton->down());
    EXPECT_EQ(elements(2).findButton->hint(), acq(55));
    EXPECT_EQ(image().cursor(), tk::cursors::Default);
    EXPECT_TRUE(w->get<tk::Shape>("shpClip").enabled());
    // A click on the image of the new start places nothing.
    image().mouseDown(tk::MouseButton::Left, imageToPanel(230, 80));
    EXPECT_FALSE(elements(2).findLabel->visible());
    // The one call is still that of the capture; a find mode left over from before the restart
    // would have added a second.
    EXPECT_EQ(segmenter.calls().size(), 1u);
}

TEST_F(Editing, AClickInFindModePlacesTheFingerAndSegmentsWithThePoints) {
    openSession();
    captureWithoutRing();
    ASSERT_TRUE(elements(2).findButton->click());
    // Another button than the left one does nothing.
    const tk::Point at = imageToPanel(230, 80);
    image().mouseDown(tk::MouseButton::Right, at);
    EXPECT_TRUE(slot(2).findPending);
    EXPECT_EQ(segmenter.calls().size(), 1u);

    // Queued before the press, since the press segments before it returns: the second call is
    // checked right after it.
    segmenter.push(rightFour());
    image().mouseDown(tk::MouseButton::Left, at);
    EXPECT_FALSE(slot(2).findPending);
    EXPECT_EQ(image().cursor(), tk::cursors::Default);
    ASSERT_EQ(segmenter.calls().size(), 2u);
    // Call 0 came from the capture, call 1 from the click.
    const auto& call = segmenter.calls()[1];
    EXPECT_FALSE(call.expectedNull);
    ASSERT_EQ(call.expectedCount, 4);
    // Slot order; the placed finger at the clicked point, the others at their centres.
    EXPECT_EQ(call.expected[2].finger, 4);
    EXPECT_EQ(call.expected[2].hand, kRightHand);
    EXPECT_NEAR(call.expected[2].x, 230, 2);
    EXPECT_NEAR(call.expected[2].y, 80, 2);
    // The index finger's box runs from 10 to 90, so the centre handed over for it is 50.
    EXPECT_NEAR(call.expected[0].x, 50, 2);
    // The busy cursor must have been shown during the segmentation and be gone again once the
    // press has returned.
    EXPECT_GE(platform.busyCursorCount(), 1);
    EXPECT_FALSE(platform.busyCursor());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(slot(i).present) << i;
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdNext").enabled());
    // For object 23 the host's index 2 is slot 2, the ring finger, whose box starts at 10 + 2 * 90
    // = 190.
    const HostView ring = hostView(2);
    EXPECT_EQ(ring.present, 1);
    EXPECT_EQ(ring.left, 190);
}

TEST_F(Editing, FewerFingersFoundThanPlacedWarnsAndTheMissingOneIsAbsentAgain) {
    openSession();
    captureWithoutRing();
    elements(2).findButton->click();
    // The operator has placed the ring finger, but the new segmentation again returns the other
    // three, one fewer than the four asked for.
    segmenter.push(rightFour(2));
    image().mouseDown(tk::MouseButton::Left, imageToPanel(230, 80));
    EXPECT_EQ(message(), acq(19));
    // The placement is undone, and the open reason box lets the operator give a reason for the
    // finger instead.
    EXPECT_FALSE(slot(2).present);
    EXPECT_FALSE(elements(2).findButton->down());
    EXPECT_TRUE(elements(2).reasonBox->enabled());
}

TEST_F(Editing, AFailedResegmentationResetsEverySlot) {
    openSession();
    captureWithoutRing();
    elements(2).findButton->click();
    // The refused result still carries all four segments. The verdict has to win over them, and
    // even the three fingers present before the click become absent.
    FakeSegmenter::Result refused = rightFour();
    refused.verdict = 0x2;
    segmenter.push(refused);
    image().mouseDown(tk::MouseButton::Left, imageToPanel(230, 80));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(slot(i).present) << i;
        EXPECT_FALSE(elements(i).findButton->down()) << i;
        EXPECT_TRUE(elements(i).findButton->enabled()) << i;
    }
}

// ---- the image's menu ---------------------------------------------------------------------

TEST_F(Editing, TheImageMenuOffersOnlyAbsentFingersWithoutAReason) {
    openSession();
    segmenter.setDefault(result({finger(kRightHand, 2, 10)}));
    captureSlap(23);
    // Slot 3 gets a reason, so of the three absent fingers just slots 1 and 2 remain for the menu.
    ASSERT_TRUE(elements(3).reasonBox->selectItem(0));
    // An empty name chooses no entry: the menu opens and is recorded, and its entries can be
    // inspected without anything being placed.
    platform.choosePopupItem("popSegmMenu", "");
    image().contextPopup({50, 50});
    ASSERT_EQ(platform.popups().size(), 1u);
    std::vector<bool> offered;
    for (int i = 0; i < 4; ++i) offered.push_back(elements(i).menuEntry->visible());
    EXPECT_EQ(offered, (std::vector<bool>{false, true, true, false}));
    // The finger with a reason can still be found with its button.
    EXPECT_TRUE(elements(3).findButton->click());
    EXPECT_TRUE(slot(3).findPending);
}

TEST_F(Editing, ATwoFingerObjectNeverOffersTheOtherSlots) {
    openSession();
    segmenter.setDefault(result({}));
    segmenter.push(FakeSegmenter::Result{0, 0, 0x2, {}, {}});
    captureSlap(25);
    // Object 25 expects two fingers and none is found, so slots 0 and 1 can be placed. Slots 2 and
    // 3 are absent too, but belong to no finger of the object, and neither button nor menu may
    // offer them.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(elements(i).findButton->enabled(), i < 2) << i;
    platform.choosePopupItem("popSegmMenu", "");
    image().contextPopup({50, 50});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(elements(i).menuEntry->visible(), i < 2) << i;
}

TEST_F(Editing, ChoosingAMenuEntryPlacesTheFingerAtTheClickedPoint) {
    openSession();
    captureWithoutRing();
    segmenter.push(rightFour());
    // The entries count from 1, so mnuSegm3 belongs to slot 2. The choice is scripted first
    // because the popup is answered while contextPopup runs.
    platform.choosePopupItem("popSegmMenu", "mnuSegm3");
    const tk::Point at = imageToPanel(230, 80);
    // The menu needs no find mode: the point where it was opened becomes the finger's position,
    // and choosing the entry segments at once.
    image().contextPopup(at);
    ASSERT_EQ(segmenter.calls().size(), 2u);
    EXPECT_NEAR(segmenter.calls()[1].expected[2].x, 230, 2);
    EXPECT_TRUE(slot(2).present);
    // A found finger needs no reason, so its box is locked, and the hint changes from text 55 to
    // text 56.
    EXPECT_FALSE(elements(2).reasonBox->enabled());
    EXPECT_EQ(elements(2).findButton->hint(), acq(56));
}

TEST_F(Editing, NothingOpensWhileEditingIsDisabled) {
    openSession();
    prepare(23, aoSegmentation);  // no capture yet: the find buttons are disabled
    image().contextPopup({50, 50});
    EXPECT_TRUE(platform.popups().empty());
    // Without a segment the finger's label is shown by hand here, so that its own menu is tried
    // too; it must stay shut like the image's.
    w->get<tk::Label>("lblFindSegm1").show();
    w->get<tk::Label>("lblFindSegm1").contextPopup({2, 2});
    EXPECT_TRUE(platform.popups().empty());
}

// ---- the clipping frame over the image -----------------------------------------------------------

// The clipping frame lies over the image: what the operator does on it acts as
// on the image at the same place, its point shifted by the frame's left and top.
TEST_F(Editing, TheClippingFrameActsAsTheImageBelowIt) {
    // The gestures an operator can make on the frame. MenuWithoutPoint passes (-1, -1) as its
    // position.
    enum class Gesture { LeftPress, RightPress, MenuEntry, MenuWithoutPoint };
    struct Case {
        const char* name;
        Gesture gesture;
        bool findMode;       // the ring finger's find button was pressed first
        bool placesTheRing;  // the ring finger ends up placed at the point below
    };
    const Case cases[] = {
        {"left press in find mode", Gesture::LeftPress, true, true},
        {"right press in find mode", Gesture::RightPress, true, false},
        {"left press with no finger waiting", Gesture::LeftPress, false, false},
        {"the ring finger's entry of the frame's menu", Gesture::MenuEntry, false, true},
        {"a menu request without a point", Gesture::MenuWithoutPoint, false, false},
    };
    // Left and top are neither zero nor equal, so a shift that is forgotten or has its axes
    // swapped puts the finger visibly elsewhere.
    const tk::Rect frame{37, 21, 220, 160};
    openSession();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        captureWithoutRing();
        // The cases share one session. Dropping the platform's records lets each menu case expect
        // exactly one popup.
        platform.clearRecords();
        auto& clip = w->get<tk::Shape>("shpClip");
        clip.setBounds(frame);
        clip.show();
        if (c.findMode) ASSERT_TRUE(elements(2).findButton->click());
        // The segmenter's calls keep adding up over the cases, so each case compares with the
        // count taken here, after its own capture.
        const std::size_t callsBefore = segmenter.calls().size();
        const tk::Point below = imageToPanel(230, 80);
        // The same spot in the frame's own coordinates: the handler must add 37 and 21 again to
        // get back to `below`.
        const tk::Point onFrame{below.x - frame.left, below.y - frame.top};
        // Queued just for the cases that segment; a result nobody consumes could answer a later
        // case's capture and make the ring finger present there.
        if (c.placesTheRing) segmenter.push(rightFour());
        const auto& pan = w->get<tk::Panel>("panImage");
        switch (c.gesture) {
        case Gesture::LeftPress: w->shpClipMouseDown(tk::MouseButton::Left, onFrame); break;
        case Gesture::RightPress: w->shpClipMouseDown(tk::MouseButton::Right, onFrame); break;
        case Gesture::MenuEntry:
            platform.choosePopupItem("popSegmMenu", "mnuSegm3");
            ASSERT_FALSE(clip.contextPopup(onFrame));  // the window opens the image's menu itself
            ASSERT_EQ(platform.popups().size(), 1u);
            EXPECT_EQ(platform.popups()[0].menu, "popSegmMenu");
            // The menu has to open at the shifted point, which is also where the chosen finger is
            // placed.
            EXPECT_EQ(platform.popups()[0].screen, pan.clientToScreen(below));
            break;
        case Gesture::MenuWithoutPoint:
            platform.choosePopupItem("popSegmMenu", "");
            w->shpClipContextPopup({-1, -1});
            ASSERT_EQ(platform.popups().size(), 1u);
            // (-1, -1) means that there is no point and must pass unshifted; adding the frame's
            // offset would turn it into (36, 20), a real place on the image.
            EXPECT_EQ(platform.popups()[0].screen, pan.clientToScreen({-1, -1}));
            break;
        }
        if (c.placesTheRing) {
            ASSERT_EQ(segmenter.calls().size(), callsBefore + 1);
            const auto& call = segmenter.calls().back();
            ASSERT_EQ(call.expectedCount, 4);
            EXPECT_EQ(call.expected[2].finger, 4);
            EXPECT_NEAR(call.expected[2].x, 230, 2);
            EXPECT_NEAR(call.expected[2].y, 80, 2);
            EXPECT_TRUE(slot(2).present);
        } else {
            EXPECT_EQ(segmenter.calls().size(), callsBefore);
            EXPECT_FALSE(slot(2).present);
            // A right press leaves the ring finger waiting, while in the cases without find mode
            // nothing may have started to wait.
            EXPECT_EQ(slot(2).findPending, c.findMode);
        }
    }
}

// ---- removal and zoom --------------------------------------------------------------------------

TEST_F(Editing, RemovingAFingerSegmentsTheOthersAgain) {
    openSession();
    segmenter.push(rightFour());
    captureSlap(23);
    ASSERT_TRUE(slot(1).present);
    // Answers the segmentation that the removal starts: the three remaining fingers, without slot
    // 1.
    segmenter.push(rightFour(1));
    platform.choosePopupItem("popRemoveSegmMenu", "mnuRemove");
    ASSERT_TRUE(elements(1).findLabel->contextPopup({2, 2}));
    ASSERT_EQ(segmenter.calls().size(), 2u);
    // The removed finger is left out of the request to the library, so three fingers are expected
    // instead of four.
    EXPECT_EQ(segmenter.calls()[1].expectedCount, 3);
    EXPECT_FALSE(slot(1).present);
    // Removal records no reason of its own: -1 means none chosen, and the reason box is open for
    // the operator.
    EXPECT_EQ(slot(1).reason, -1);
    EXPECT_FALSE(elements(1).findButton->down());
    EXPECT_TRUE(elements(1).reasonBox->enabled());
    EXPECT_FALSE(elements(1).findLabel->visible());
    // The host sees the removed finger as not present with quality 254, not with the values of its
    // former segment.
    EXPECT_EQ(hostView(1).present, 0);
    EXPECT_EQ(hostView(1).quality, 254);
}

TEST_F(Editing, RemovingTheOnlyFingerRunsNoSegmentationAndResetsTheSlots) {
    openSession();
    segmenter.push(result({finger(kRightHand, 2, 10)}));
    captureSlap(25);
    ASSERT_TRUE(slot(0).present);
    platform.choosePopupItem("popRemoveSegmMenu", "mnuRemove");
    elements(0).findLabel->contextPopup({2, 2});
    // With no finger left there is nothing to hand to the library, so the capture's call remains
    // the single one and the slots are simply reset.
    EXPECT_EQ(segmenter.calls().size(), 1u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(slot(i).present);
        EXPECT_TRUE(elements(i).findButton->enabled());
    }
}

TEST_F(Editing, ZoomIsOfferedOnlyForASlotWithASegmentImage) {
    openSession();
    captureWithoutRing();
    platform.choosePopupItem("popRemoveSegmMenu", "");
    elements(0).findLabel->contextPopup({2, 2});
    EXPECT_TRUE(w->get<tk::MenuItem>("mnuZoom").visible());
    // The ring finger has no segment and thus no image to enlarge. Its label is shown by hand so
    // that the same menu can be opened for it.
    elements(2).findLabel->show();
    platform.choosePopupItem("popRemoveSegmMenu", "");
    elements(2).findLabel->contextPopup({2, 2});
    EXPECT_FALSE(w->get<tk::MenuItem>("mnuZoom").visible());

    std::u16string caption;
    // The handler is registered before the entry is chosen and runs while the zoom window is
    // modal. It copies the caption out and closes the form so that the modal run ends.
    platform.onModal("TfrmZoom", [&](tk::Form& f) {
        caption = f.caption();
        f.close();
    });
    platform.choosePopupItem("popRemoveSegmMenu", "mnuZoom");
    elements(0).findLabel->contextPopup({2, 2});
    EXPECT_EQ(caption, u"Zoom - " + elements(0).nameLabel->caption());
}

// ---- box editing --------------------------------------------------------------------------------

TEST_F(Editing, MovingABoxOutsideWarnsAndMovingItBackClearsTheLine) {
    openSession();
    segmenter.push(rightFour());
    captureSlap(23);
    auto& editor = *w->find<tk::BoxEditor>("boxEditor");
    tk::Shape& box = *elements(0).boxShape;
    // Moving by -(left + 30) puts the box's left edge at -30 on the screen, whatever its position
    // was: from 12, for example, the shift is -42.
    const int outside = -(box.left() + 30);
    editor.moveBy(box, outside, 0);
    EXPECT_LT(slot(0).box.left, 0);
    EXPECT_EQ(message(), acq(47));
    // Editing a box changes the stored rectangle alone; the fingers are not segmented again.
    EXPECT_EQ(segmenter.calls().size(), 1u);
    editor.moveBy(box, -outside, 0);
    // The way out and back must restore exactly 10, with no drift from converting between screen
    // and image pixels.
    EXPECT_EQ(slot(0).box.left, 10);
    EXPECT_EQ(message(), u"");
    EXPECT_TRUE(editor.isRegistered(box));
    EXPECT_EQ(hostView(0).left, 10);
}

TEST_F(Editing, ResizingABoxStoresItInImagePixels) {
    openSession();
    segmenter.push(rightFour());
    captureSlap(23);
    auto& editor = *w->find<tk::BoxEditor>("boxEditor");
    tk::Shape& box = *elements(3).boxShape;
    editor.resizeBy(box, tk::BoxEditor::Handle::Bottom, 0, -10);
    // The slot holds image pixels and the shape screen pixels, so the shape's bounds are converted
    // before comparing. The 10 pixels of the drag are screen pixels, hence the check below asks
    // just for less than 140.
    EXPECT_EQ(slot(3).box, w->screenToImageRect(box.bounds()));
    EXPECT_LT(slot(3).box.bottom, 140);
    EXPECT_EQ(slot(3).centerX, 320);  // the centre stays
}

}  // namespace
}  // namespace qorv::testing
