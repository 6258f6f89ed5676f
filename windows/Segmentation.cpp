// Slap segmentation as the window runs it: the library call with the
// request's image, the records matched to the slots by finger and hand, each
// finger's box, rating, marks and image, and the checks of the boxes against
// the image and against each other; single prints and palms rated by the
// same library; the boxes finished for the host at acceptance.
#include <algorithm>

#include "evaluation/QualityRules.h"
#include "evaluation/Segmentation.h"
#include "evaluation/SegmentRules.h"
#include "evaluation/VerdictRules.h"
#include "objects/ObjectCatalogue.h"
#include "objects/Settings.h"
#include "platform/ports/ScannerPort.h"
#include "platform/ports/SegmenterPort.h"
#include "qorvgui.h"
#include "texts/Commonstringsform.h"
#include "texts/MessageBox.h"
#include "texts/Translation.h"
#include "windows/Acquisitionform.h"

namespace qorv {

void TfrmAcquisition::reportSegmenterError(int status) {
    int message = 0;
    switch (status) {
        case 1: message = 18; break;
        case 2: message = 70; break;
        case 3: message = 79; break;
        default: return;  // other statuses refuse silently
    }
    texts::showMessageBox(texts::acq(message), tk::MsgKind::Error, {tk::MsgButton::OK});
}

bool TfrmAcquisition::device1000() const { return (session.deviceFeatures() & feature::dpi1000) != 0; }

SegmentationCall TfrmAcquisition::segmentationCall(uint32_t options, SegmentRecord* records, int recordCount,
                                                   int segmentWidth, int segmentHeight) {
    constexpr int size = TAcquisitionRequest::kSegmenterWorkBufferSize;
    if (req_.segmenterWorkBuffer.size() < static_cast<std::size_t>(size)) req_.segmenterWorkBuffer.resize(size);
    SegmentationCall c;
    // With option 0x1 the library may rewrite the image; what is shown and
    // accepted afterwards is that buffer.
    c.image = const_cast<uint8_t*>(req_.frameData);
    // The image held, which is the scan area's size unless the scan ended
    // without a final image and left a live frame of another size.
    c.width = static_cast<int>(req_.frameWidth);
    c.height = static_cast<int>(req_.frameHeight);
    c.objectId = req_.currentObjectId;
    c.options = options;
    c.records = records;
    c.recordCount = recordCount;
    c.segmentWidth = segmentWidth;
    c.segmentHeight = segmentHeight;
    c.workBuffer = req_.segmenterWorkBuffer.data();
    c.workBufferSize = size;
    return c;
}

PatternRules TfrmAcquisition::patternRules() const {
    return {settings.patternValidityThreshold,
            settings.patternCompletenessThreshold,
            settings.inclinationThreshold,
            (req_.acquisitionOptions & aoShowInvalidPattern) != 0,
            (req_.acquisitionOptions & aoShowIncompletePattern) != 0,
            (req_.acquisitionOptions & aoShowInclination) != 0};
}

void TfrmAcquisition::takePatternFindings(const PatternFindings& p) {
    // Findings add up over the segmentations of one capture (a manual one
    // after the first); the scanner's next start clears them.
    if (p.invalidPattern) req_.invalidPatternFound = true;
    if (p.incompletePattern) req_.incompletePatternFound = true;
    if (p.inclination) req_.inclinationFound = true;
}

bool TfrmAcquisition::segmentSlap(bool manual) {
    const int slots = slotsInUse();
    // Manual placement hands over the fingers the operator placed, in slot order.
    std::vector<ExpectedFinger> placed;
    if (manual) placed = manualPositions(req_.segmentsExpected);

    req_.segmentationVerdict = 0;
    SegmentationCall call =
        segmentationCall(segmenterOptions(req_.acquisitionOptions, true, false, settings.qualityAlgorithm, device1000()),
                         req_.segmentRecords.data(), static_cast<int>(req_.segmentRecords.size()),
                         req_.segmentMaxWidth, req_.segmentMaxHeight);
    call.expected = manual ? placed.data() : nullptr;
    // The library reads as many entries as it is told: never more than were placed.
    call.expectedCount = manual ? static_cast<int>(placed.size()) : req_.segmentsExpected;
    const SlapSegmentation out =
        segmentSlapImage(session.segmenter(), call, req_.expectedFingers, slots, manual, patternRules());
    req_.segmentsFound = out.found;
    req_.segmentationVerdict = out.verdict;
    if (out.status != 0) {
        reportSegmenterError(out.status);
        return false;
    }
    if (req_.acquisitionOptions & aoSegmenterOption1) showFrame();
    if (!out.accepted) {
        enableFindButtons(true);
        return false;
    }
    takePatternFindings(out.patterns);

    for (int i = 0; i < slots; ++i) {
        SegmentSlot& s = segmentSlots[static_cast<std::size_t>(i)];
        SegmentState& seg = req_.segments[static_cast<std::size_t>(i)];
        const FingerFinding& f = out.fingers[static_cast<std::size_t>(i)];
        if (!f.present) {
            seg.present = false;
            // Not found this time: nothing rated, as its label shows.
            seg.quality = Band::Blank;
            s.qualityLabel->setCaption(u"");
            s.qualityLabel->setColor(labelColor(Band::Blank));
            s.qualityLabel->setCue(tk::Cue::None);
            continue;
        }
        const SegmentRecord& r = req_.segmentRecords[static_cast<std::size_t>(f.record)];
        seg.present = true;
        seg.centerX = f.centerX;
        seg.centerY = f.centerY;
        seg.box = f.box;
        seg.score = f.score;
        seg.patternError = f.patternError;
        seg.angleError = f.angleError;
        const tk::Rect centre = imageToScreenRect({f.centerX, f.centerY, f.centerX, f.centerY});
        s.findLabel->setLeft(centre.left - s.findLabel->width() / 2);
        s.findLabel->setTop(centre.top - s.findLabel->height() / 2);
        s.findShadow->setLeft(s.findLabel->left() + 2);
        s.findShadow->setTop(s.findLabel->top() + 2);
        s.findShadow->show();
        s.findLabel->show();
        s.boxShape->setBounds(imageToScreenRect(seg.box));
        s.boxShape->show();
        if (boxEditor && !boxEditor->isRegistered(*s.boxShape)) boxEditor->registerBox(*s.boxShape);
        s.patternMark->setVisible(seg.patternError);
        s.angleMark->setVisible(seg.angleError);

        const ExpectedFinger& want = req_.expectedFingers[static_cast<std::size_t>(i)];
        seg.nfiq = computeNfiq(r.image, static_cast<uint32_t>(req_.segmentMaxWidth),
                               static_cast<uint32_t>(req_.segmentMaxHeight));
        const int position = fingerPositionOf(want.finger, want.hand);
        if (settings.qualityAlgorithm == kQualityNfiq)
            seg.quality = showNfiqBand(seg.nfiq, *s.qualityLabel, position);
        else if (settings.qualityAlgorithm == kQualityScore)
            seg.quality = showScoreBand(seg.score, *s.qualityLabel, position);

        // The segment image, cut to the size configured for the finger.
        tk::Bitmap whole(req_.segmentMaxWidth, req_.segmentMaxHeight);
        whole.setGreyPalette();
        whole.assignRows({r.image, static_cast<std::size_t>(req_.segmentMaxWidth) * req_.segmentMaxHeight});
        const ClipRect part = segmentCut(req_.segmentMaxWidth, req_.segmentMaxHeight,
                                         settings.imageWidth[static_cast<std::size_t>(position)],
                                         settings.imageHeight[static_cast<std::size_t>(position)]);
        if (part == ClipRect{0, 0, req_.segmentMaxWidth, req_.segmentMaxHeight}) {
            seg.bitmap = std::make_shared<tk::Bitmap>(std::move(whole));
        } else {
            seg.bitmap = std::make_shared<tk::Bitmap>(whole.copyRect({part.left, part.top, part.width(), part.height()}));
            seg.bitmap->setGreyPalette();
        }
    }

    enableFindButtons(true);
    updateFindButtons();
    if (manual) {
        // The operator's segmentation runs without the pipeline: its fingers'
        // ratings ask for review here.
        std::array<Band, 4> bands{};
        for (std::size_t i = 0; i < 4; ++i) bands[i] = req_.segments[i].quality;
        if (fingersNeedReview(bands, slots)) req_.reviewRequired = true;
        if (req_.segmentsFound != req_.segmentsExpected) showMessage(texts::acq(19), MessageKind::Error);
    }
    return true;
}

void TfrmAcquisition::updateFindButtons() {
    for (int i = 0; i < slotsInUse(); ++i) {
        SegmentSlot& s = segmentSlots[static_cast<std::size_t>(i)];
        SegmentState& seg = req_.segments[static_cast<std::size_t>(i)];
        // A finger found counts as placed; the operator's find gestures change it.
        seg.placed = seg.present;
        if (!seg.present) {
            s.findButton->setDown(false);
            s.findButton->setHint(texts::acq(55));
            hideSegmentMarks(i);
            s.patternMark->hide();
            s.angleMark->hide();
            s.reasonBox->setEnabled(true);
            continue;
        }
        s.findButton->setDown(true);
        s.findButton->setHint(texts::acq(56));
        s.reasonBox->setEnabled(false);
        s.reasonBox->setItemIndex(-1);
        req_.expectedFingers[static_cast<std::size_t>(i)].x = seg.centerX;
        req_.expectedFingers[static_cast<std::size_t>(i)].y = seg.centerY;
    }
}

bool TfrmAcquisition::segmentSingleImage() {
    const int id = req_.currentObjectId;
    const bool palm = isPalmArea(scanner(), id);
    req_.segmentationVerdict = 0;
    SegmentRecord record{};
    const SegmentationCall call =
        segmentationCall(segmenterOptions(req_.acquisitionOptions, false, palm, settings.qualityAlgorithm, device1000()),
                         &record, 1, static_cast<int>(req_.scanWidth), static_cast<int>(req_.scanHeight));
    const SingleSegmentation out =
        qorv::segmentSingleImage(session.segmenter(), call, palm, isArea128(scanner(), id), patternRules());
    req_.segmentationVerdict = out.verdict;
    if (out.status != 0) {
        reportSegmenterError(out.status);
        return false;
    }
    if (!out.taken) {
        texts::showMessageBox(u"QVFINIMG_ProcessImage: no image found", tk::MsgKind::Error, {tk::MsgButton::OK});
        return false;
    }
    if (req_.acquisitionOptions & aoSegmenterOption1) showFrame();
    req_.imageScore = out.scoreDiscarded ? kQualityNotEvaluated : out.score;
    if (out.nfiqFromScore) req_.imageNfiq = nfiqFromScore(out.score);
    takePatternFindings(out.patterns);
    return true;
}

SlapBoxes TfrmAcquisition::slapBoxes() const {
    SlapBoxes b;
    b.slotCount = slotsInUse();
    for (std::size_t i = 0; i < 4; ++i) {
        b.present[i] = req_.segments[i].present;
        b.boxes[i] = req_.segments[i].box;
    }
    b.bounds = req_.acceptedBounds();
    return b;
}

void TfrmAcquisition::showBoxCheck(const BoxCheck& check) {
    if (check.screen != 0) lcdScreen(check.screen);
    if (check.message != 0) showMessage(texts::acq(check.message), check.kind);
}

bool TfrmAcquisition::checkBoxesInsideImage() {
    const BoxCheck check = boxesInsideCheck(slapBoxes());
    showBoxCheck(check);
    // The operator may accept the slap as it is, or correct its boxes first.
    setAcceptEnabled(true);
    if (req_.hasLcdPanel) scanner().lcdRefresh();
    (check.repeatFocused ? cmdRepeat : cmdNext).setFocus();
    return check.passed;
}

bool TfrmAcquisition::checkBoxesOverlap() {
    const BoxCheck check = boxesApartCheck(slapBoxes());
    showBoxCheck(check);
    return check.passed;
}

void TfrmAcquisition::finishSegmentBoxes() {
    const ClipRect bounds = req_.acceptedBounds();
    for (int i = 0; i < slotsInUse(); ++i) {
        if (!req_.segments[static_cast<std::size_t>(i)].present) continue;
        ClipRect& box = req_.segments[static_cast<std::size_t>(i)].box;
        box = finishBox(box, bounds, req_.clipShown);
    }
}

}  // namespace qorv
