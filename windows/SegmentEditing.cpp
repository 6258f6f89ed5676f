// The operator's corrections of a slap's segments in the acquisition window:
// find mode and placing a missing finger (find button and a click, or the
// image's menu), removing a finger, moving or resizing a box, the zoom of a
// segment; every placement and removal segments the slap again with the
// operator's points.
#include <algorithm>

#include "corrections/Zoom.h"
#include "objects/ObjectCatalogue.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "texts/Translation.h"
#include "windows/Acquisitionform.h"

namespace qorv {

namespace {
// The find cursor's number among the registered cursors.
constexpr int kFindCursor = 6;
}  // namespace

void TfrmAcquisition::bindSegmentEditing() {
    for (int i = 0; i < 4; ++i) {
        SegmentSlot& s = segmentSlots[static_cast<std::size_t>(i)];
        // The tag carries the slot number to handlers shared by several controls: the label menu
        // and boxEditorEndEdit() read it back.
        for (tk::Element* e : std::initializer_list<tk::Element*>{s.findButton, s.findLabel, s.findShadow, s.boxShape,
                                                                  s.reasonBox})
            e->setTag(i);
        s.findButton->onClick = [this, i](tk::Element&) { cmdFindSegmClick(i); };
        const auto labelPopup = [this](tk::Element& self, tk::Point, bool& handled) {
            lblFindSegm1ContextPopup(static_cast<int>(self.tag()), handled);
        };
        s.findLabel->onContextPopup = labelPopup;
        s.findShadow->onContextPopup = labelPopup;
        s.boxShape->onContextPopup = labelPopup;
        // The entry of the image's menu that places this finger.
        s.menuEntry = &add<tk::MenuItem>("mnuSegm" + std::to_string(i + 1), &popSegmMenu);
        s.menuEntry->setTag(i);
        // The entry stays hidden until rebuildSegmentMenu() decides, just before the menu opens,
        // whether its finger can be placed.
        s.menuEntry->hide();
        s.menuEntry->onClick = [this, i](tk::Element&) { OnSegmMenuSelected(i); };
    }
    imgImage.onMouseDown = [this](tk::Element&, tk::MouseButton b, tk::Shift, tk::Point p) { imgImageMouseDown(b, p); };
    shpClip.onMouseDown = [this](tk::Element&, tk::MouseButton b, tk::Shift, tk::Point p) { shpClipMouseDown(b, p); };
    imgImage.onContextPopup = [this](tk::Element&, tk::Point p, bool& handled) {
        // Marked as handled because imgImageContextPopup() opens the menu itself, after storing
        // the position and choosing the entries.
        handled = true;
        imgImageContextPopup(p);
    };
    shpClip.onContextPopup = [this](tk::Element&, tk::Point p, bool& handled) {
        handled = true;
        shpClipContextPopup(p);
    };
    popRemoveSegmMenu.onPopup = [this](tk::PopupMenu&) { popRemoveSegmMenuPopup(); };
    mnuRemove.onClick = [this](tk::Element&) { mnuRemoveClick(); };
    mnuZoom.onClick = [this](tk::Element&) { mnuZoomClick(); };
    // The box editor is optional, so each use of it in the window's segment code tests the pointer
    // first.
    if (boxEditor) {
        boxEditor->setGrid(1);
        boxEditor->setEnabled(true);
        boxEditor->onEndEdit = [this](tk::BoxEditor&, tk::Element& box, tk::BoxEditor::Edit) { boxEditorEndEdit(box); };
    }
}

// ---- small routines -----------------------------------------------------------------------

int TfrmAcquisition::findSegmentRecord(int finger, int hand) const {
    // Returns the index of the library's record, which need not equal the slot number, or -1
    // without a match. At most the first four records are searched, even if more were found.
    for (int k = 0; k < std::min(req_.segmentsFound, 4); ++k) {
        const SegmentRecord& r = req_.segmentRecords[static_cast<std::size_t>(k)];
        if (r.finger == finger && r.hand == hand) return k;
    }
    return -1;
}

std::vector<ExpectedFinger> TfrmAcquisition::manualPositions(int count) const {
    std::vector<ExpectedFinger> out;
    // Collects the placed fingers in slot order and stops at count: with slots 0 and 2 placed and
    // a count of 2, the entries of slots 0 and 2 are returned. Their positions must be up to date,
    // which resegmentWithPositions() sees to beforehand.
    for (int i = 0; i < 4 && static_cast<int>(out.size()) < count; ++i)
        if (req_.segments[static_cast<std::size_t>(i)].placed) out.push_back(req_.expectedFingers[static_cast<std::size_t>(i)]);
    return out;
}

void TfrmAcquisition::clearQualityLabel(tk::Label& label) {
    label.setCaption(u"");
    label.setColor(tk::colors::buttonFace);
    label.setCue(tk::Cue::None);
}

tk::Point TfrmAcquisition::controlCenterToImage(const tk::Element& control) const {
    const int cx = control.left() + control.width() / 2;
    const int cy = control.top() + control.height() / 2;
    // The centre goes through the rectangle conversion as a rectangle of no size, so points and
    // boxes share one scale and rounding. The control's position must be in the coordinates of the
    // displayed image.
    const ClipRect r = screenToImageRect({cx, cy, 0, 0});
    return {r.left, r.top};
}

// The first slot's find button stands for the whole window: while it is disabled, neither the
// image's menu nor the finger labels' menu opens.
bool TfrmAcquisition::editingEnabled() const { return segmentSlots[0].findButton->enabled(); }

void TfrmAcquisition::setFindButton(int i, bool down) {
    // The request holds the state and the button only mirrors it, so the flag must be set before
    // showFindButton() reads it.
    req_.segments[static_cast<std::size_t>(i)].placed = down;
    showFindButton(i);
}

void TfrmAcquisition::showFindButton(int i) {
    SegmentSlot& s = segmentSlots[static_cast<std::size_t>(i)];
    const bool down = req_.segments[static_cast<std::size_t>(i)].placed;
    s.findButton->setDown(down);
    s.findButton->setHint(texts::acq(down ? 56 : 55));
}

void TfrmAcquisition::hideSegmentMarks(int i) {
    SegmentSlot& s = segmentSlots[static_cast<std::size_t>(i)];
    s.findLabel->hide();
    s.findShadow->hide();
    s.boxShape->hide();
    // A hidden box must not stay open to editing. segmentSlap() registers it again once the finger
    // is found.
    if (boxEditor) boxEditor->unregisterBox(*s.boxShape);
}

// ---- find mode ------------------------------------------------------------------------------

void TfrmAcquisition::enterFindMode(int i) {
    // Clicks inside the clipping frame reach the image below it.
    shpClip.setEnabled(false);
    req_.enterFindMode(i);
    hideSegmentMarks(i);
    imgImage.setCursor(kFindCursor);
    // Puts the pointer in the middle of the image panel, ready for the click that places the
    // finger.
    tk::platform().setPointerPos(panImage.clientToScreen({panImage.width() / 2, panImage.height() / 2}));
}

void TfrmAcquisition::leaveFindMode(int i) {
    req_.leaveFindMode(i);
    showFindModeLeft();
}

void TfrmAcquisition::showFindModeLeft() {
    // Restores the view alone. cancelFindModes() and resetSegmentSlots() use it directly, because
    // there the request has already ended find mode by itself.
    shpClip.setEnabled(true);
    imgImage.setCursor(tk::cursors::Default);
}

void TfrmAcquisition::cancelFindModes() {
    // The result is a bit mask with bit i for slot i: a value of 4 means that slot 2 was waiting
    // for its click. With 0 the view is left untouched.
    const unsigned cancelled = req_.cancelFindModes();
    if (cancelled == 0) return;
    showFindModeLeft();
    for (int i = 0; i < 4; ++i) {
        if ((cancelled & (1u << i)) == 0) continue;
        showFindButton(i);
        segmentSlots[static_cast<std::size_t>(i)].reasonBox->setEnabled(true);
    }
}

void TfrmAcquisition::cmdFindSegmClick(int i) {
    SegmentSlot& s = segmentSlots[static_cast<std::size_t>(i)];
    // The button has already changed when the click arrives, so down means that the operator now
    // wants to place this finger.
    if (s.findButton->down()) {
        // Other waiting slots are cancelled first, because a click on the image goes to the first
        // pending slot found.
        cancelFindModes();
        enterFindMode(i);
        return;
    }
    // Released: the finger is dropped and the others are segmented again.
    if (req_.segments[static_cast<std::size_t>(i)].findPending) leaveFindMode(i);
    // Cleared before segmenting again, as resegmentWithPositions() counts and passes on only the
    // slots marked as placed.
    req_.segments[static_cast<std::size_t>(i)].placed = false;
    hideSegmentMarks(i);
    clearQualityLabel(*s.qualityLabel);
    resegmentWithPositions();
}

void TfrmAcquisition::placeFinger(int i, int x, int y) {
    tk::Label& label = *segmentSlots[static_cast<std::size_t>(i)].findLabel;
    label.setLeft(x - label.width() / 2);
    label.setTop(y - label.height() / 2);
    label.show();
    // The centre is read back from the label, the same way resegmentWithPositions() does later.
    // Both halve the width alike, so nothing is lost: for x = 200 and a width of 51 the left edge
    // is 175, and 175 + 25 gives 200 again.
    const tk::Point centre = controlCenterToImage(label);
    req_.segments[static_cast<std::size_t>(i)].centerX = centre.x;
    req_.segments[static_cast<std::size_t>(i)].centerY = centre.y;
}

void TfrmAcquisition::imgImageMouseDown(tk::MouseButton button, tk::Point p) {
    if (button != tk::MouseButton::Left) return;
    for (int i = 0; i < 4; ++i) {
        if (!req_.segments[static_cast<std::size_t>(i)].findPending) continue;
        placeFinger(i, p.x, p.y);
        // Find mode ends before the segmentation starts, so the clipping frame and the cursor are
        // back to normal whatever its result.
        leaveFindMode(i);
        resegmentWithPositions();
        return;
    }
}

void TfrmAcquisition::shpClipMouseDown(tk::MouseButton button, tk::Point p) {
    // The shape reports positions from its own corner: a click at 10, 5 in a frame placed at 100,
    // 50 becomes 110, 55 on the image.
    imgImageMouseDown(button, {p.x + shpClip.left(), p.y + shpClip.top()});
}

// ---- the image's menu -------------------------------------------------------------------------

void TfrmAcquisition::rebuildSegmentMenu() {
    const int considered = isTwoFinger(req_.currentObjectId) ? 2 : 4;
    for (int i = 0; i < 4; ++i) {
        const SegmentState& seg = req_.segments[static_cast<std::size_t>(i)];
        // Offered are only slots in use whose finger is neither placed nor given a reason for
        // being absent; a two-finger object never offers more than the first two.
        segmentSlots[static_cast<std::size_t>(i)].menuEntry->setVisible(i < considered && i < slotsInUse() &&
                                                                        !seg.placed && seg.reason == reason::none);
    }
}

void TfrmAcquisition::imgImageContextPopup(tk::Point p) {
    if (!editingEnabled()) return;
    // The menu's entries know only their slot, so the point is kept here for OnSegmMenuSelected(),
    // which places the finger there.
    contextClickX = p.x;
    contextClickY = p.y;
    const tk::Point screen = panImage.clientToScreen(p);
    rebuildSegmentMenu();
    popSegmMenu.popup(screen, &imgImage);
}

void TfrmAcquisition::shpClipContextPopup(tk::Point p) {
    // The pair -1, -1 is no point within the shape, so it is passed on unshifted; adding the
    // offset would make it look like a real position.
    if (p.x == -1 && p.y == -1) {
        imgImageContextPopup(p);
        return;
    }
    imgImageContextPopup({p.x + shpClip.left(), p.y + shpClip.top()});
}

void TfrmAcquisition::OnSegmMenuSelected(int slot) {
    cancelFindModes();
    placeFinger(slot, contextClickX, contextClickY);
    setFindButton(slot, true);
    tk::ComboBox& box = *segmentSlots[static_cast<std::size_t>(slot)].reasonBox;
    // A placed finger needs no reason for being absent, so the choice is emptied and locked until
    // the finger is removed.
    box.setEnabled(false);
    box.setItemIndex(-1);
    resegmentWithPositions();
}

// ---- a finger label's menu ----------------------------------------------------------------------

void TfrmAcquisition::lblFindSegm1ContextPopup(int slot, bool& handled) {
    if (!editingEnabled()) {
        // Marking the request as handled keeps the menu closed. Otherwise the flag is left alone
        // and the slot is noted, since remove and zoom share one menu for all fingers.
        handled = true;
        return;
    }
    removeMenuSlot = slot;
}

void TfrmAcquisition::popRemoveSegmMenuPopup() {
    const int slot = removeMenuSlot;
    mnuZoom.setVisible(slot >= 0 && slot < 4 && req_.segments[static_cast<std::size_t>(slot)].bitmap != nullptr);
}

void TfrmAcquisition::mnuRemoveClick() {
    const int slot = removeMenuSlot;
    if (slot < 0 || slot >= 4) return;
    // A find mode still waiting is ended first, so that the new segmentation does not run with a
    // click outstanding.
    cancelFindModes();
    hideSegmentMarks(slot);
    setFindButton(slot, false);
    SegmentSlot& s = segmentSlots[static_cast<std::size_t>(slot)];
    s.reasonBox->setEnabled(true);
    s.reasonBox->setItemIndex(-1);
    SegmentState& seg = req_.segments[static_cast<std::size_t>(slot)];
    seg.present = false;
    // The slot returns to its unplaced state: -1 stands for no centre, and the ratings count as
    // not evaluated.
    seg.centerX = seg.centerY = -1;
    seg.nfiq = seg.score = kQualityNotEvaluated;
    seg.reason = reason::none;
    clearQualityLabel(*s.qualityLabel);
    resegmentWithPositions();
}

void TfrmAcquisition::mnuZoomClick() {
    const int slot = removeMenuSlot;
    if (slot < 0 || slot >= 4) return;
    const SegmentState& seg = req_.segments[static_cast<std::size_t>(slot)];
    if (!seg.bitmap) return;
    showSegmentZoom(*this, *seg.bitmap, segmentSlots[static_cast<std::size_t>(slot)].nameLabel->caption());
}

// ---- segmenting again ------------------------------------------------------------------------------

void TfrmAcquisition::resegmentWithPositions() {
    int count = 0;
    for (int i = 0; i < slotsInUse(); ++i) {
        if (!req_.segments[static_cast<std::size_t>(i)].placed) continue;
        // The labels' current positions are the operator's points. They are written to the
        // expected fingers because manualPositions() takes its entries from there.
        const tk::Point centre = controlCenterToImage(*segmentSlots[static_cast<std::size_t>(i)].findLabel);
        req_.expectedFingers[static_cast<std::size_t>(i)].x = centre.x;
        req_.expectedFingers[static_cast<std::size_t>(i)].y = centre.y;
        ++count;
    }
    if (count > 0) {
        // The expected number becomes the number placed: with slots 0, 1 and 3 placed it is 3.
        // segmentSlap() limits its entries by it and compares the fingers found with it.
        req_.segmentsExpected = count;
        tk::platform().setBusyCursor(true);
        const bool ok = segmentSlap(true);
        tk::platform().setBusyCursor(false);
        if (ok) {
            setAcceptEnabled(true);
            if (req_.hasLcdPanel) {
                scanner().lcdRefresh();
                showSegmentStatusOnLcd();
            }
            return;
        }
    }
    // Reached when no finger is placed or when the segmentation failed; both discard the points
    // and start afresh. The buttons are enabled afterwards because the reset also sets them,
    // without regard to the number of slots in use.
    resetSegmentSlots();
    enableFindButtons(true);
}

// ---- box editing ------------------------------------------------------------------------------------

void TfrmAcquisition::boxEditorEndEdit(tk::Element& box) {
    const int slot = static_cast<int>(box.tag());
    if (slot < 0 || slot >= 4) return;
    SegmentState& seg = req_.segments[static_cast<std::size_t>(slot)];
    const tk::Rect b = box.bounds();
    // The box is kept in image pixels, the form in which the checks and the finishing at
    // acceptance read it.
    seg.box = screenToImageRect(b);
    // Shown again from the stored box: snapped to whole image pixels.
    box.setBounds(imageToScreenRect(seg.box));
    if (boxEditor && !boxEditor->isRegistered(box)) boxEditor->registerBox(box);
    // The overlap is checked only when all boxes lie inside the image. A failed check shows its
    // own message, so the line is emptied only after both have passed.
    if (checkBoxesInsideImage() && checkBoxesOverlap()) showMessage(u"", MessageKind::Normal);
}

}  // namespace qorv
