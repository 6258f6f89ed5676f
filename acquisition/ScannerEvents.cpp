// The scanner's events: preview start, live frames, acquisition start and end,
// errors; the live displays and the clipping rectangle.
#include <algorithm>
#include <cstring>

#include "acquisition/Acquisitionform.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "platform/unicode/Unicode.h"
#include "session/DataModuleMain.h"
#include "session/ObjectCatalogue.h"

namespace qorv {

namespace {
// Larger frames than any scanner delivers are taken as damaged events.
constexpr int32_t kMaxFrameSide = 16384;

char16_t decimalSeparator() {
    static const char16_t sep = userDecimalSeparator();
    return sep;
}
}  // namespace

int TfrmAcquisition::handleScannerEvent(int32_t kind, int32_t errorCode, uint32_t frameFlags,
                                        const uint8_t* data, int32_t width, int32_t height, double currentRate,
                                        double nominalRate, uint32_t diagnostics) {
    switch (kind) {
    case scanner::kEventPreviewStarted: return onPreviewStarted();
    case scanner::kEventFrame:
        return onFrame(frameFlags, data, width, height, currentRate, nominalRate, diagnostics, false);
    case scanner::kEventAcquisitionStarted: onAcquisitionStarted(); return 1;
    case scanner::kEventAcquisitionEnded:
        if (!(frameFlags & scanner::kFrameNoFinal) && data)
            onFrame(frameFlags, data, width, height, currentRate, nominalRate, diagnostics, true);
        onAcquisitionEnded((frameFlags & scanner::kFrameRollComplete) != 0);
        return 1;
    case scanner::kEventError:
        scannerBusy = false;
        dm.reportScannerError("GetFrame", errorCode);
        acquisitionResult = 1;
        return 0;
    default: return 0;
    }
}

int TfrmAcquisition::onPreviewStarted() {
    scannerBusy = true;
    showMessage(texts::acq(74), 2);
    pump();
    if (int st = scanner().setClippingRegionSize(static_cast<int32_t>(clipWidth), static_cast<int32_t>(clipHeight));
        st != scanner::kOk) {
        scannerFailed("QORVAPI_SetClippingRegionSize", st);
        // The call waits for the end of the acquisition; make sure it comes.
        scanner().stopAcquisition();
        return 0;
    }
    if (afterStartCallback && afterStartCallback(callbackUserData) == 0) {
        dm.report(11, texts::acq(61));
        acquisitionResult = 1;
        scanner().stopAcquisition();
        return 0;
    }
    previewActive = true;
    cmdStop.setEnabled(true);
    cmdStop.setFocus();
    cmdNext.setEnabled(false);
    lblFrameRate.setCaption(u"");
    lblFrameRate.setColor(tk::colors::window);
    lblStartMessage.hide();
    if (currentObjectId >= 0 && currentObjectId < kObjectItemCount && itemPictures[currentObjectId])
        imgItemPicture.setBitmap(itemPictures[currentObjectId]);
    return 1;
}

int TfrmAcquisition::onFrame(uint32_t frameFlags, const uint8_t* data, int32_t width, int32_t height,
                             double currentRate, double nominalRate, uint32_t diagnostics, bool isFinal) {
    if (acquisitionResult != -1) return 0;
    const bool rolled = isRolledFinger(currentObjectId);
    if (diagnostics & 0x80000000u)
        showMessage(texts::acq(75), 2);
    else if (diagnostics & 0x40000000u)
        showMessage(texts::acq(76), 2);

    diagnosticFlags = diagnostics & ~settings.ignoreDiagnosticMask;
    refreshDiagnostics();
    if (nominalRate != 0) {
        currentFrameRate = currentRate;
        nominalFrameRate = nominalRate;
        updateFrameRate();
    }
    if (data && width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide) {
        if (static_cast<uint32_t>(width) != frameWidth || static_cast<uint32_t>(height) != frameHeight) {
            frameBitmap->setHeight(0);
            frameBitmap->setWidth(width);
            frameBitmap->setHeight(height);
        }
        frameData = data;
        frameWidth = static_cast<uint32_t>(width);
        frameHeight = static_cast<uint32_t>(height);
        showFrame();
    }

    if (!rolled && (acquisitionOptions & 0x2) && (acquisitionOptions & 0x10) && (dm.deviceFeatures & 0x2) &&
        !isFinal) {
        const int32_t blocked = (diagnostics & settings.blockAutoCaptureMask) != 0 ? 1 : 0;
        scanner().blockAutoCapture(blocked);
        if (hasFingerLeds) scanner().setCaptureBlockIndication(blocked);
    }
    if (diagnosticFlags & 0x2) {
        pump();
        soundDiagnostic();
        return 0;
    }
    if (!rolled) {
        uint8_t contrast = 0;
        scanner().getFrameContrast(&contrast);
        updateContrastBar(contrast);
    }
    if (palmCompletenessShown && isArea32(scanner(), currentObjectId)) {
        uint8_t percent = 0;
        scanner().getPalmCompleteness(&percent);
        palmCompleteness = percent;
        updatePalmCompletenessBar(palmCompleteness);
    }
    if (rolled && !isFinal) return 1;

    int32_t x = 0, y = 0, w = 0, h = 0;
    if (int st = scanner().getClippingRegionPosition(&x, &y, &w, &h); st != scanner::kOk) {
        scannerFailed("QORVAPI_GetClippingRegionPosition", st);
        return 0;
    }
    if (!(frameFlags & scanner::kFrameFullPixels)) {
        x = scalePreviewPosition(x, previewScale);
        y = scalePreviewPosition(y, previewScale);
    }
    if (isFinal && (x < 0 || y < 0)) {
        tk::platform().plainErrorBox(u"Invalid clipping position!");
        const tk::Point c = centredClipOrigin(scanWidth, scanHeight, static_cast<uint32_t>(w),
                                              static_cast<uint32_t>(h));
        x = c.x;
        y = c.y;
    }
    if (x >= 0 && y >= 0 && (clipWidth != scanWidth || clipHeight != scanHeight)) setClipOrigin(x, y);
    return 1;
}

int TfrmAcquisition::onAcquisitionStarted() {
    if (isRolledFinger(currentObjectId) && !(acquisitionOptions & 0x8000)) {
        soundRollStart();
    } else {
        showMessage(texts::acq(8), 2);
        pump();
    }
    previewActive = false;
    return 1;
}

void TfrmAcquisition::onAcquisitionEnded(bool rollCompletedFlag) {
    scannerBusy = false;
    shpClip.setDraggable(true);
    soundStop();
    if (isRolledFinger(currentObjectId)) rollCompleted = rollCompletedFlag;
    runEvaluation();
    if (hasPedal) startPedalListening(pedalDecision);
    if (hasLcdPanel) ListenerTimer.setEnabled(true);
}

void TfrmAcquisition::showFrame() {
    if (!frameData || !frameBitmap) return;
    const auto w = static_cast<std::size_t>(frameWidth);
    const int rows = std::min(static_cast<int>(frameHeight), frameBitmap->height());
    if (static_cast<int>(w) > frameBitmap->width()) return;
    for (int r = 0; r < rows; ++r) std::memcpy(frameBitmap->scanLine(r), frameData + r * w, w);
    if (imgImage.bitmap() != frameBitmap) imgImage.setBitmap(frameBitmap);
    imgImage.bitmapChanged();
}

void TfrmAcquisition::updateFrameRate() {
    lblFrameRate.setCaption(frameRateText(currentFrameRate, nominalFrameRate, decimalSeparator()));
    lblFrameRate.setColor(frameRateLow(currentFrameRate, nominalFrameRate) ? tk::colors::red : tk::colors::window);
}

void TfrmAcquisition::updateContrastBar(int value) {
    const tk::Color c = barColor(value, contrastThreshold1, contrastThreshold2);
    if (!(pbContrast.barColor() == c)) pbContrast.setBarColor(c);
    pbContrast.setPosition(value);
    pbContrast.setCaption(unicode::decimal(value));
    shpLimit1.bringToFront();
    shpLimit2.bringToFront();
    shp0.bringToFront();
    shp100.bringToFront();
}

void TfrmAcquisition::updatePalmCompletenessBar(int value) {
    const tk::Color c =
        barColor(value, settings.lowerPalmCompletenessThreshold1, settings.lowerPalmCompletenessThreshold2);
    if (!(pbPalmCompleteness.barColor() == c)) pbPalmCompleteness.setBarColor(c);
    pbPalmCompleteness.setPosition(value);
    pbPalmCompleteness.setCaption(unicode::decimal(value));
    shpPalmCompletenessTh1.bringToFront();
    shpPalmCompletenessTh2.bringToFront();
    shpCompl0.bringToFront();
    shpCompl100.bringToFront();
}

namespace {
void placeLimits(tk::ProgressBar& bar, tk::Shape& mark1, tk::Shape& mark2, tk::Label& label1, tk::Label& label2,
                 int t1, int t2, int divisor) {
    const bool shown = !(t1 == 0 && t2 == 0);
    for (tk::Element* e : {static_cast<tk::Element*>(&mark1), static_cast<tk::Element*>(&mark2),
                           static_cast<tk::Element*>(&label1), static_cast<tk::Element*>(&label2)})
        e->setVisible(shown);
    if (!shown) return;
    mark1.setLeft(limitMarkLeft(bar.left(), bar.width(), t1, divisor));
    mark2.setLeft(limitMarkLeft(bar.left(), bar.width(), t2, divisor));
    label1.setCaption(unicode::decimal(t1));
    label2.setCaption(unicode::decimal(t2));
    const auto lefts = limitLabelLefts(mark1.left(), label1.width(), mark2.left(), label2.width(), 0,
                                       bar.parent() ? bar.parent()->clientWidth() : bar.bounds().right());
    label1.setLeft(lefts.first);
    label2.setLeft(lefts.second);
}
}  // namespace

void TfrmAcquisition::placeContrastLimits() {
    placeLimits(pbContrast, shpLimit1, shpLimit2, lblLimit1, lblLimit2, contrastThreshold1, contrastThreshold2, 255);
}

void TfrmAcquisition::placePalmLimits() {
    placeLimits(pbPalmCompleteness, shpPalmCompletenessTh1, shpPalmCompletenessTh2, lblPalmCompletenessTh1,
                lblPalmCompletenessTh2, settings.lowerPalmCompletenessThreshold1,
                settings.lowerPalmCompletenessThreshold2, 100);
}

// ---- clipping rectangle ----------------------------------------------------------------------

void TfrmAcquisition::setClipOrigin(int x, int y) {
    // A position that would let the rectangle stick out of the scan area is
    // pulled back inside, so that the accepted image always has the clipping
    // size the host allocated for.
    x = std::clamp(x, 0, std::max(0, static_cast<int>(scanWidth) - static_cast<int>(clipWidth)));
    y = std::clamp(y, 0, std::max(0, static_cast<int>(scanHeight) - static_cast<int>(clipHeight)));
    clipRect = {x, y, x + static_cast<int>(clipWidth), y + static_cast<int>(clipHeight)};
    showClipRect();
}

void TfrmAcquisition::showClipRect() {
    shpClip.setBounds(imageToScreenRect(clipRect));
    shpClip.show();
}

void TfrmAcquisition::hideClipRect() { shpClip.hide(); }

tk::Rect TfrmAcquisition::imageToScreenRect(const ClipRect& r) const { return imageToScreen(r, displayScale); }

ClipRect TfrmAcquisition::screenToImageRect(const tk::Rect& r) const { return screenToImage(r, displayScale); }

void TfrmAcquisition::fitClipToSegments() {
    if (!shpClip.visible()) return;
    std::vector<ClipRect> boxes;
    const int n = isTwoFinger(currentObjectId) ? 2 : 4;
    for (int i = 0; i < n; ++i)
        if (segmentSlots[i].boxShape->visible()) boxes.push_back(segmentSlots[i].box);
    clipRect = fitClipToBoxes(boxes, clipWidth, clipHeight, scanWidth, scanHeight);
    showClipRect();
}

void TfrmAcquisition::shpClipDragOver(tk::Point pos) {
    if (clipDragOrigin == tk::Point{0, 0}) {
        clipDragOrigin = pos;
        return;
    }
    const tk::Point delta{pos.x - clipDragOrigin.x, pos.y - clipDragOrigin.y};
    const tk::Rect moved = dragShape(shpClip.bounds(), delta, panImage.width(), panImage.height());
    shpClip.setBounds(moved);
    const ClipRect img = screenToImageRect(moved);
    const int w = clipRect.width(), h = clipRect.height();
    // Rounding at a display scale above 1 can put the shape's image position a
    // few pixels past the scan area; the accepted part must stay whole.
    const int left = std::clamp(img.left, 0, std::max(0, static_cast<int>(scanWidth) - w));
    const int top = std::clamp(img.top, 0, std::max(0, static_cast<int>(scanHeight) - h));
    clipRect = {left, top, left + w, top + h};
}

void TfrmAcquisition::shpClipEndDrag() {
    clipDragOrigin = {0, 0};
    if (isMultiFinger(currentObjectId) && (acquisitionOptions & 0x1)) {
        if (checkBoxesInsideImage()) {
            if (hasLcdPanel) lcdScreen(21);
            showMessage(u"", 0);
        }
    }
}

}  // namespace qorv
