// What the scanner's events show: the live look, frames, bars, frame rate and
// the clipping rectangle with its drag. The events themselves are the
// request's (acquisition/ScannerEvents.h); this window is their view.
#include <algorithm>
#include <cstring>

#include "windows/Acquisitionform.h"
#include "acquisition/ScannerEvents.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "platform/unicode/Unicode.h"
#include "objects/Settings.h"
#include "evaluation/DiagnosticRules.h"
#include "objects/ObjectCatalogue.h"

namespace qorv {

namespace {
// The separator is fetched on the first call and kept in a local static, so a change of the user's
// setting while the program runs has no effect here.
char16_t decimalSeparator() {
    static const char16_t sep = userDecimalSeparator();
    return sep;
}
}  // namespace

int TfrmAcquisition::handleScannerEvent(const ScannerEvent& e) { return events_.handle(e); }

void TfrmAcquisition::showPreview() {
    cmdStop.setEnabled(true);
    cmdStop.setFocus();
    cmdNext.setEnabled(req_.acceptEnabled);
    lblFrameRate.setCaption(u"");
    lblFrameRate.setColor(tk::colors::window);
    lblStartMessage.hide();
    // An object without a picture leaves the picture already shown in place.
    if (itemPicture(req_.currentObjectId)) imgItemPicture.setBitmap(itemPicture(req_.currentObjectId));
}

void TfrmAcquisition::showRollPrompt(int textId) {
    // The prompt is looked up only when the message line does not show it yet:
    // rolled frames carry it every time.
    if (textId == rollPromptShown_) return;
    showMessage(texts::acq(textId), MessageKind::Normal);
    // Stored only after the text is shown; the next frame with the same id then returns at the
    // comparison above.
    rollPromptShown_ = textId;
}

void TfrmAcquisition::showFrame(bool resized) {
    if (resized && req_.frameBitmap) {
        // The height goes to 0 first, so the width changes while the bitmap has no rows; the new
        // height comes last, before showFrame() copies the pixels in.
        req_.frameBitmap->setHeight(0);
        req_.frameBitmap->setWidth(static_cast<int>(req_.frameWidth));
        req_.frameBitmap->setHeight(static_cast<int>(req_.frameHeight));
    }
    showFrame();
}

void TfrmAcquisition::showAcquisitionEnd() {
    shpClip.setDraggable(true);
    // The evaluation runs before the pending test below, so an acceptance set off during it is
    // already seen there.
    runEvaluation();
    // An automatic acceptance on its way starts the listening after it.
    if (!commands_.autoAcceptPending()) listenForDecision();
}

void TfrmAcquisition::listenForDecision() {
    // Pedal and panel are independent: with both present, both listen at once.
    if (req_.hasPedal) startPedalListening(pedalDecision);
    if (req_.hasLcdPanel) ListenerTimer.setEnabled(true);
}

// Copies the request's frame into its bitmap and has the image control draw it. The frame holds
// one byte per pixel in packed rows, so with a width of 800 row 2 starts at byte 1600. Rows are
// copied singly because the bitmap places its own through scanLine().
void TfrmAcquisition::showFrame() {
    if (!req_.frameData || !req_.frameBitmap) return;
    const auto w = static_cast<std::size_t>(req_.frameWidth);
    // The smaller height wins, so neither a short bitmap nor a short frame is overrun. A bitmap
    // narrower than the frame is refused below, since each copy writes a full frame row.
    const int rows = std::min(static_cast<int>(req_.frameHeight), req_.frameBitmap->height());
    if (static_cast<int>(w) > req_.frameBitmap->width()) return;
    for (int r = 0; r < rows; ++r) std::memcpy(req_.frameBitmap->scanLine(r), req_.frameData + r * w, w);
    // The pointer is compared, not the content: the bitmap is handed over once, and
    // bitmapChanged() reports new pixels in the one already held.
    if (imgImage.bitmap() != req_.frameBitmap) imgImage.setBitmap(req_.frameBitmap);
    imgImage.bitmapChanged();
}

void TfrmAcquisition::updateFrameRate() {
    lblFrameRate.setCaption(frameRateText(req_.currentFrameRate, req_.nominalFrameRate, decimalSeparator()));
    const bool low = frameRateLow(req_.currentFrameRate, req_.nominalFrameRate);
    lblFrameRate.setColor(low ? tk::colors::red : tk::colors::window);
    lblFrameRate.setCue(low ? tk::Cue::Cross : tk::Cue::None);  // not told by the red alone
}

void TfrmAcquisition::updateContrastBar() {
    const tk::Color c = barColor(req_.contrastBand);
    if (!(pbContrast.barColor() == c)) pbContrast.setBarColor(c);
    pbContrast.setCue(bandCue(req_.contrastBand));
    pbContrast.setPosition(req_.contrast);
    pbContrast.setCaption(unicode::decimal(req_.contrast));
    // The limit and end marks lie over the bar, so they are raised again after each update to stay
    // visible.
    tk::Element::bringToFront({&shpLimit1, &shpLimit2, &shp0, &shp100});
}

void TfrmAcquisition::updatePalmCompletenessBar() {
    const tk::Color c = barColor(req_.palmCompletenessBand);
    if (!(pbPalmCompleteness.barColor() == c)) pbPalmCompleteness.setBarColor(c);
    pbPalmCompleteness.setCue(bandCue(req_.palmCompletenessBand));
    pbPalmCompleteness.setPosition(req_.palmCompleteness);
    pbPalmCompleteness.setCaption(unicode::decimal(req_.palmCompleteness));
    tk::Element::bringToFront({&shpPalmCompletenessTh1, &shpPalmCompletenessTh2, &shpCompl0, &shpCompl100});
}

namespace {
void placeLimits(tk::ProgressBar& bar, tk::Shape& mark1, tk::Shape& mark2, tk::Label& label1, tk::Label& label2,
                 int t1, int t2, int divisor) {
    // Two zero thresholds mean that there are no limits, and marks and labels disappear. A single
    // zero still counts as a limit: 0 and 40 show both marks.
    const bool shown = !(t1 == 0 && t2 == 0);
    for (tk::Element* e : {static_cast<tk::Element*>(&mark1), static_cast<tk::Element*>(&mark2),
                           static_cast<tk::Element*>(&label1), static_cast<tk::Element*>(&label2)})
        e->setVisible(shown);
    if (!shown) return;
    mark1.setLeft(limitMarkLeft(bar.left(), bar.width(), t1, divisor));
    mark2.setLeft(limitMarkLeft(bar.left(), bar.width(), t2, divisor));
    label1.setCaption(unicode::decimal(t1));
    label2.setCaption(unicode::decimal(t2));
    // The labels come last: their places depend on the marks' new positions and on their own
    // widths, which are read after the captions are set. The right end is the parent's client
    // width, or the bar's right edge when it has no parent.
    const auto lefts = limitLabelLefts(mark1.left(), label1.width(), mark2.left(), label2.width(), 0,
                                       bar.parent() ? bar.parent()->clientWidth() : bar.bounds().right());
    label1.setLeft(lefts.first);
    label2.setLeft(lefts.second);
}
}  // namespace

void TfrmAcquisition::placeContrastLimits() {
    placeLimits(pbContrast, shpLimit1, shpLimit2, lblLimit1, lblLimit2, req_.contrastThreshold1, req_.contrastThreshold2, kContrastFull);
}

void TfrmAcquisition::placePalmLimits() {
    // The palm limits come from the settings on a scale of 100, while the contrast limits come
    // from the request and are divided by kContrastFull.
    placeLimits(pbPalmCompleteness, shpPalmCompletenessTh1, shpPalmCompletenessTh2, lblPalmCompletenessTh1,
                lblPalmCompletenessTh2, settings.lowerPalmCompletenessThreshold1,
                settings.lowerPalmCompletenessThreshold2, 100);
}

// ---- clipping rectangle ----------------------------------------------------------------------

void TfrmAcquisition::showClipRect() {
    // The flag must change together with the shape: fitClipToSegments() and finishSegmentBoxes()
    // read the flag, not the shape's visibility.
    req_.clipShown = true;
    shpClip.setBounds(imageToScreenRect(req_.clipRect));
    shpClip.show();
}

void TfrmAcquisition::hideClipRect() {
    // The rectangle itself stays in the request, so showClipRect() can bring it back at the same
    // place.
    req_.clipShown = false;
    shpClip.hide();
}

tk::Rect TfrmAcquisition::imageToScreenRect(const ClipRect& r) const { return imageToScreen(r, displayScale); }

ClipRect TfrmAcquisition::screenToImageRect(const tk::Rect& r) const { return screenToImage(r, displayScale); }

void TfrmAcquisition::fitClipToSegments() {
    if (!req_.clipShown) return;
    // The namespace qualifier is needed, as the bare name would find this method itself. The free
    // function changes the request's rectangle, and showClipRect() then draws it.
    qorv::fitClipToSegments(req_);
    showClipRect();
}

void TfrmAcquisition::shpClipDragOver(tk::Point pos) {
    // An origin of {0, 0} means that no drag is under way: the first position is only noted, and
    // movement starts with the next one.
    if (clipDragOrigin == tk::Point{0, 0}) {
        clipDragOrigin = pos;
        return;
    }
    // The origin stays fixed during the drag while the shape moves along. The distance is
    // therefore added to the shape's current bounds, which requires positions measured within the
    // shape.
    const tk::Point delta{pos.x - clipDragOrigin.x, pos.y - clipDragOrigin.y};
    const tk::Rect moved = dragShape(shpClip.bounds(), delta, panImage.width(), panImage.height());
    shpClip.setBounds(moved);
    const ClipRect img = screenToImageRect(moved);
    // The size is taken from the stored rectangle, not from the shape, so repeated conversion
    // between screen and image cannot make it grow or shrink.
    const int w = req_.clipRect.width(), h = req_.clipRect.height();
    // Rounding at a display scale above 1 can put the shape's image position a
    // few pixels past the scan area; the accepted part must stay whole.
    const int left = std::clamp(img.left, 0, std::max(0, static_cast<int>(req_.scanWidth) - w));
    // With a scan height of 1000 and a clip height of 600, a top of 403 becomes 400 and the bottom
    // 1000. The inner max keeps the upper limit at 0 for a clip larger than the scan, as
    // std::clamp needs a limit not below the lower one.
    const int top = std::clamp(img.top, 0, std::max(0, static_cast<int>(req_.scanHeight) - h));
    req_.clipRect = {left, top, left + w, top + h};
}

void TfrmAcquisition::shpClipEndDrag() {
    // Clearing the origin makes the next drag start from its own first position.
    clipDragOrigin = {0, 0};
    if (isMultiFinger(req_.currentObjectId) && (req_.acquisitionOptions & aoSegmentation)) {
        // The accepted area has moved, so the boxes are checked against it again. A failed check
        // shows its own message, which is why the line is emptied only on success.
        if (checkBoxesInsideImage()) {
            if (req_.hasLcdPanel) lcdScreen(lcd::screenEvaluationBegins);
            showMessage(u"", MessageKind::TextOnly);
        }
    }
}

}  // namespace qorv
