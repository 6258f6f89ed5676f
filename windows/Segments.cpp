// The window's segment slots of a slap, as far as the workflow needs them
// before segmentation, manual editing, unavailability, sequence check and the
// rolled-image report complete them: each function keeps the behaviour its own
// rules give when no segment has been found or placed.
#include <algorithm>

#include "windows/Acquisitionform.h"
#include "acquisition/ReferenceMinutiae.h"
#include "evaluation/SequenceCheck.h"
#include "objects/ObjectCatalogue.h"
#include "objects/Settings.h"
#include "texts/Commonstringsform.h"
#include "texts/MessageBox.h"

namespace qorv {

std::u16string TfrmAcquisition::segmentName(int finger, int hand) const {
    const texts::TextCache& t = texts::textCache();
    switch (finger) {
        // A thumb is named by its hand alone, with 1 for left and any other value for right. The
        // other fingers ignore the hand, and an unknown number gives an empty name.
        case 1: return hand == 1 ? t.txtLeft : t.txtRight;
        case 2: return t.txtIndex;
        case 3: return t.txtMiddle;
        case 4: return t.txtRing;
        case 5: return t.txtLittle;
        default: return {};
    }
}

void TfrmAcquisition::resetSegmentSlots() {
    // The request is reset first; a result other than 0 means that the clipping frame and the
    // cursor must be restored too. The controls are then redrawn from the cleared state.
    if (req_.resetSegmentSlots() != 0) showFindModeLeft();
    showSegmentSlots();
}

void TfrmAcquisition::showSegmentSlots() {
    for (int i = 0; i < 4; ++i) {
        SegmentSlot& s = segmentSlots[static_cast<std::size_t>(i)];
        const SegmentState& seg = req_.segments[static_cast<std::size_t>(i)];
        hideSegmentMarks(i);
        s.patternMark->setVisible(seg.patternError);
        s.angleMark->setVisible(seg.angleError);
        s.nameLabel->setCaption(u"");
        s.qualityLabel->setCaption(u"");
        s.qualityLabel->setColor(labelColor(seg.quality));
        s.qualityLabel->setCue(tk::Cue::None);
        showFindButton(i);
        selectReason(*s.reasonBox, seg.reason);
        // A reason preset by presetFingerReason() is fixed: the operator can neither place this
        // finger nor choose another reason.
        const bool preset = seg.presetReason != reason::none;
        s.findButton->setEnabled(!preset);
        s.reasonBox->setEnabled(!preset);
    }
    // Each slot in use is named after its expected finger.
    for (int i = 0; i < slotsInUse(); ++i) {
        const ExpectedFinger& e = req_.expectedFingers[i];
        const std::u16string name = segmentName(e.finger, e.hand);
        SegmentSlot& s = segmentSlots[i];
        // A finger or hand of 0 means that the expected finger is unknown, and a general text
        // takes the place of the name. The menu entry below keeps the plain name, which may be
        // empty.
        s.nameLabel->setCaption(e.finger == 0 || e.hand == 0 ? texts::acq(20) : name);
        s.findLabel->setCaption(e.finger == 0 || e.hand == 0 ? texts::acq(20) : name);
        s.findShadow->setCaption(s.findLabel->caption());
        if (s.menuEntry) s.menuEntry->setCaption(name);
    }
}

void TfrmAcquisition::enableFindButtons(bool enable) {
    const int n = slotsInUse();
    // Buttons beyond the slots in use are disabled even when enable is true: with two slots,
    // buttons 2 and 3 stay off.
    for (int i = 0; i < 4; ++i) segmentSlots[i].findButton->setEnabled(enable && i < n);
}

bool TfrmAcquisition::askUnavailability() {
    TfrmUnavailabilityReason dialog(this, ilUnavailability);
    const int slots = slotsInUse();
    if (slots > 0) {
        dialog.fingerCount = slots;
        for (int k = 0; k < slots; ++k) dialog.fingerNames[k] = segmentSlots[k].nameLabel->caption();
    } else {
        // Without slots the object counts as one item: the dialog shows a single line with the
        // item's caption, and the answer goes to itemReason instead of a segment.
        dialog.fingerCount = 1;
        dialog.fingerNames[0] = lblItem.caption();
    }
    // Cancelling leaves the request as it was, since nothing is written before this point.
    if (!dialog.execute()) return false;
    if (slots > 0) {
        for (int k = 0; k < slots; ++k) {
            SegmentState& seg = req_.segments[static_cast<std::size_t>(k)];
            seg.reason = dialog.reasons[k];
            // Centre and ratings are cleared for each slot in use, whichever reason was chosen for
            // it, so no values of an earlier segmentation remain beside the new reasons.
            seg.centerX = seg.centerY = -1;
            seg.nfiq = seg.score = -1;
        }
    } else {
        req_.itemReason = dialog.reasons[0];
    }
    return true;
}

int32_t TfrmAcquisition::presetFingerReason(int objectId, int index, int32_t reason) {
    // Only the low byte of the reason is kept, so 0x102 is stored as 2. The controls do not change
    // here; showSegmentSlots() locks them when it next runs.
    req_.segments[static_cast<std::size_t>(segmentOf(objectId, index))].presetReason = reason & 0xFF;
    return 0;
}

void TfrmAcquisition::cmbReasonClick(int i) {
    req_.segments[static_cast<std::size_t>(i)].reason = reasonOf(*segmentSlots[static_cast<std::size_t>(i)].reasonBox);
}

void TfrmAcquisition::storeReferenceMinutiae() {
    SlapReferenceCall call;
    call.objectId = req_.currentObjectId;
    call.records = req_.segmentRecords.data();
    call.found = req_.segmentsFound;
    call.segmentWidth = req_.segmentMaxWidth;
    call.segmentHeight = req_.segmentMaxHeight;
    call.slots = req_.expectedFingers;
    call.slotCount = slotsInUse();
    call.qualityAlgorithm = settings.qualityAlgorithm;
    for (std::size_t i = 0; i < 4; ++i) {
        call.nfiq[i] = req_.segments[i].nfiq;
        call.score[i] = req_.segments[i].score;
    }
    MinutiaePort& detector = session.minutiae();
    // The extraction can succeed for some fingers and fail for others: each failure brings its own
    // error box, and the references obtained are stored all the same.
    SlapReferences out = extractSlapReferences(detector, call);
    for (int i = 0; i < out.detectorFailures; ++i) tk::platform().plainErrorBox(u"get_minutiae error!");
    // The session keeps them for the later rolled fingers.
    for (SlapReference& r : out.references)
        session.referenceMinutiae().store(
            r.finger, r.set.release(), [&detector](void* s) { detector.freeMinutiae(static_cast<MinutiaeSet*>(s)); },
            r.quality);
}

bool TfrmAcquisition::sequenceCheck() {
    const int finger = rolledFingerOf(req_.currentObjectId);
    // The reference is the one kept under this finger's number by storeReferenceMinutiae(). The
    // pointer is only borrowed; the session remains the owner.
    const auto* reference = static_cast<const MinutiaeSet*>(session.referenceMinutiae().get(finger));
    const SequenceCheckResult r =
        checkRolledFinger(session.minutiae(), session.matcher(), req_.frameData, static_cast<int>(req_.frameWidth),
                          static_cast<int>(req_.frameHeight), reference);
    const SequenceVerdict v = sequenceVerdict(r.outcome);
    // Box, panel screen and message are independent, and an outcome may use several of them or
    // none. Whether the check passed is a separate value, not derived from what was shown.
    if (v.box) tk::platform().plainErrorBox(v.box);
    if (v.screen != 0) lcdScreen(v.screen);
    if (v.message != 0) showMessage(texts::acq(v.message), MessageKind::Error);
    return v.passed;
}

void TfrmAcquisition::placeSegmentBoxes() {
    for (int i = 0; i < slotsInUse(); ++i) {
        // Only the shapes move: the boxes in the request stay in image pixels, so they can be
        // placed again at another display scale without loss.
        if (req_.segments[i].present) segmentSlots[i].boxShape->setBounds(imageToScreenRect(req_.segments[i].box));
    }
}

void TfrmAcquisition::placeSegmentPanels() {
    // Two fingers: one panel, centred in the group; four: both side by side.
    const int inner = grpSegmentation.width();
    if (isFourFinger(req_.currentObjectId)) {
        // The pair is centred as one block with a gap of 2, never closer than 4 to the left edge.
        // With a left of 49 and a first panel 200 wide, the second starts at 251.
        const int left = std::max(4, centredOffset(inner, panSegm12.width() + panSegm34.width() + 2));
        panSegm12.setLeft(left);
        panSegm34.setLeft(left + panSegm12.width() + 2);
    } else {
        panSegm12.setLeft(std::max(4, centredOffset(inner, panSegm12.width())));
    }
}

void TfrmAcquisition::prepareSegmentNames() {
    for (int i = 0; i < 4; ++i) {
        // The names follow from the object alone, so they can be shown before the request's
        // expected fingers are used by showSegmentSlots().
        const ExpectedFinger e = expectedFingerOf(req_.currentObjectId, i);
        const std::u16string name = segmentName(e.finger, e.hand);
        SegmentSlot& s = segmentSlots[i];
        s.nameLabel->setCaption(name);
        s.findLabel->setCaption(name);
        s.findShadow->setCaption(name);
        s.findButton->setHint(texts::acq(55));
        // Filled only while empty, because this method may run again for the next object and the
        // list must not be filled twice.
        if (s.reasonBox->count() == 0) fillReasonBox(*s.reasonBox, ilUnavailability);
    }
}

}  // namespace qorv
