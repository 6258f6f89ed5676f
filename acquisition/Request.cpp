/*
 * Moves one request through its phases and keeps the four finger slots and image buffers in step.
 * begin makes the result pending, beginStart clears the last capture, and the scanner's events
 * advance the phase until decide or fail sets a result; end returns to Idle. The result, not the
 * phase, tells whether a decision is still open. At the scan's end takeFinalImage moves frameData
 * onto the request's own buffer, and takeAcceptedImage works from the bitmaps.
 */
#include "acquisition/Request.h"

#include "objects/ObjectCatalogue.h"
#include "platform/ports/ScannerPort.h"

namespace qorv {

int TAcquisitionRequest::slotsInUse() const {
    if (isFourFinger(currentObjectId)) return 4;
    if (isTwoFinger(currentObjectId)) return 2;
    return 0;
}

ExpectedFinger expectedFingerOf(int objectId, int slot) {
    struct Row {
        int id;
        int hand[4];
        int finger[4];
    };
    // Columns are slots, and a zero marks an unused one. LeftFour in slot 0 gives hand 1, finger
    // 5, the left little finger; TwoThumbs in slot 2 gives all zeros.
    static constexpr Row rows[] = {
        {objects::TwoThumbs, {1, 2, 0, 0}, {1, 1, 0, 0}}, {objects::LeftFour, {1, 1, 1, 1}, {5, 4, 3, 2}},
        {objects::RightFour, {2, 2, 2, 2}, {2, 3, 4, 5}}, {objects::LeftTwo, {1, 1, 0, 0}, {3, 2, 0, 0}},
        {objects::RightTwo, {2, 2, 0, 0}, {2, 3, 0, 0}},  {objects::TwoIndexes, {1, 2, 0, 0}, {1, 1, 0, 0}},
    };
    // Checked before the lookup, since the slot indexes arrays of four.
    if (slot < 0 || slot >= 4) return {};
    for (const Row& r : rows)
        if (r.id == objectId) return {0, 0, r.hand[slot], r.finger[slot]};
    return {};
}

void TAcquisitionRequest::setExpectedFingers() {
    for (int i = 0; i < 4; ++i) expectedFingers[static_cast<std::size_t>(i)] = expectedFingerOf(currentObjectId, i);
    segmentsExpected = slotsInUse();
}

void TAcquisitionRequest::enterFindMode(int slot) {
    SegmentState& s = segments[static_cast<std::size_t>(slot)];
    s.findPending = true;
    s.placed = true;
}

// placed stays set, so the finger still counts as placed by hand; cancelFindModes takes back both
// flags.
void TAcquisitionRequest::leaveFindMode(int slot) { segments[static_cast<std::size_t>(slot)].findPending = false; }

unsigned TAcquisitionRequest::cancelFindModes() {
    unsigned cancelled = 0;
    for (int i = 0; i < 4; ++i) {
        SegmentState& s = segments[static_cast<std::size_t>(i)];
        if (!s.findPending) continue;
        s.findPending = false;
        s.placed = false;
        // Slots 0 and 2 waiting give 1 | 4 = 5.
        cancelled |= 1u << i;
    }
    return cancelled;
}

unsigned TAcquisitionRequest::resetSegmentSlots() {
    // Has to come before the loop, which clears findPending too and would leave no slots to
    // report.
    const unsigned cancelled = cancelFindModes();
    segmentsFound = 0;
    segmentationVerdict = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        SegmentRecord& rec = segmentRecords[i];
        // The record's image pointer is left alone: it still refers to the buffer from
        // reserveSegmentImages.
        rec.centerX = rec.centerY = rec.score = rec.hand = rec.finger = 0;
        SegmentState& seg = segments[i];
        seg.bitmap.reset();
        seg.present = false;
        seg.box = {-1, -1, -1, -1};
        seg.centerX = seg.centerY = kNoBoxSide;
        // The host's preset applies from the start of the request.
        seg.reason = seg.presetReason;
        seg.nfiq = kQualityNotEvaluated;
        seg.score = kQualityNotEvaluated;
        // Blank: not rated, so not clean either; nothing is accepted on it.
        seg.quality = Band::Blank;
        seg.patternError = false;
        seg.angleError = false;
        seg.findPending = false;
        seg.placed = false;
    }
    setExpectedFingers();
    return cancelled;
}

void TAcquisitionRequest::begin(uint32_t options, AfterStartCallback callback, int32_t userData) {
    acquisitionOptions = options;
    // Reopens the request for decide(), which refuses any code while an earlier result stands.
    acquisitionResult = result::pending;
    afterStartCallback = std::move(callback);
    callbackUserData = userData;
}

void TAcquisitionRequest::beginStart() {
    phase = Phase::Starting;
    waitingForPedalRelease = false;
    // Until a new frame sets this, takeFinalImage returns without doing anything.
    frameData = nullptr;
    rollCompleted = false;
    imageNfiq = kQualityNotEvaluated;
    imageScore = kQualityNotEvaluated;
    itemReason = reason::none;
    artefactMap = nullptr;
    diagnosticFlags = 0;
    contrast = 0;
    palmCompleteness = 0;
    imageQuality = Band::Start;
    artefacts = Band::Start;
}

void TAcquisitionRequest::started() {
    reviewRequired = false;
    invalidPatternFound = false;
    incompletePatternFound = false;
    inclinationFound = false;
}

bool TAcquisitionRequest::decide(int32_t code) {
    if (decided()) return false;
    acquisitionResult = code;
    phase = Phase::Finished;
    return true;
}

void TAcquisitionRequest::fail() {
    acquisitionResult = result::failed;
    phase = Phase::Finished;
}

// The scanner counts as busy from here until acquisitionEnded or scannerError, even when a
// decision has already finished the request.
void TAcquisitionRequest::previewStarted() { scannerBusy = true; }

void TAcquisitionRequest::previewAgreed() {
    previewActive = true;
    phase = Phase::Preview;
}

void TAcquisitionRequest::acquisitionStarted() {
    previewActive = false;
    // A decision may come before this event; its Finished phase must not go back to Acquiring.
    if (!decided()) phase = Phase::Acquiring;
}

void TAcquisitionRequest::acquisitionEnded(bool rollCompletedFlag) {
    scannerBusy = false;
    // For other objects the flag is ignored and rollCompleted keeps the false from beginStart.
    if (isRolledFinger(currentObjectId)) rollCompleted = rollCompletedFlag;
}

void TAcquisitionRequest::scannerError() {
    scannerBusy = false;
    fail();
}

void TAcquisitionRequest::end() {
    phase = Phase::Idle;
    waitingForPedalRelease = false;
    // Cleared here and not at a start, so a Repeat within the same request still finds the presets
    // in resetSegmentSlots.
    for (SegmentState& s : segments) s.presetReason = reason::none;
    if (isMultiFinger(currentObjectId)) {
        for (std::size_t i = 0; i < segmentImages.size(); ++i) {
            segmentImages[i].clear();
            // clear() alone keeps the capacity; this asks for the memory to be given back between
            // requests.
            segmentImages[i].shrink_to_fit();
            // The buffer is gone, so the pointer would dangle.
            segmentRecords[i].image = nullptr;
        }
    }
}

bool TAcquisitionRequest::absentFingersHaveReasons() const {
    // A single object uses no slots, so the answer is true without a check.
    for (int i = 0; i < slotsInUse(); ++i) {
        const SegmentState& s = segments[static_cast<std::size_t>(i)];
        if (!s.present && s.reason == reason::none) return false;
    }
    return true;
}

ClipRect TAcquisitionRequest::acceptedBounds() const {
    return clipShown ? clipRect : ClipRect{0, 0, static_cast<int>(scanWidth), static_cast<int>(scanHeight)};
}

void TAcquisitionRequest::takeFinalImage(ScannerPort& scanner) {
    if (frameData == nullptr) return;
    // Into a buffer of our own over a copy of the last frame: the scanner's
    // frame buffers are only read, and only while the scanner keeps them. A
    // frame already taken is not copied onto itself.
    if (frameData != finalImage.data())
        finalImage.assign(frameData, frameData + std::size_t(frameWidth) * frameHeight);
    // Read after assign, which may have moved the buffer.
    frameData = finalImage.data();
    // A live frame of another size than the scan area is kept as it is: the
    // final image would not fit it.
    if (frameWidth == scanWidth && frameHeight == scanHeight) scanner.getFinalImage(finalImage.data());
}

void TAcquisitionRequest::takeAcceptedImage() {
    // Both bitmaps have to exist already. The result is written into the existing object, so
    // whoever shares that pointer sees the accepted image.
    if (!frameBitmap || !resultBitmap) return;
    if (clipShown)
        *resultBitmap = frameBitmap->copyRect({clipRect.left, clipRect.top, clipRect.width(), clipRect.height()});
    else
        *resultBitmap = *frameBitmap;
    // Set last, because the assignment above replaces the bitmap's contents.
    resultBitmap->setPalette(greyPalette);
}

}  // namespace qorv
