#include "acquisition/ScannerEvents.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "evaluation/DiagnosticRules.h"
#include "objects/ObjectCatalogue.h"
#include "objects/Settings.h"
#include "texts/Translation.h"

namespace qorv {

TFrameStep frameStep(TAcquisitionRequest& req, const ScannerEvent& e, bool isFinal, const TFrameRules& rules) {
    TFrameStep s;
    if (req.decided()) {
        // The scanner goes on filling its buffers with frames nobody takes, and
        // keeps only the one it sent last: the frame taken before is no
        // longer there to be read.
        req.frameData = nullptr;
        return s;
    }
    s.taken = true;
    const uint32_t diagnostics = e.diagnostics;
    const bool rolled = isRolledFinger(req.currentObjectId);
    s.rollPrompt = (diagnostics & diagRollToLeft) ? 75 : (diagnostics & diagRollToRight) ? 76 : 0;

    req.diagnosticFlags = diagnostics & ~rules.ignoreDiagnosticMask;
    // A frame without a nominal rate carries no rate at all.
    if (e.nominalFrameRate != 0) {
        req.currentFrameRate = e.currentFrameRate;
        req.nominalFrameRate = e.nominalFrameRate;
        s.frameRateChanged = true;
    }
    const int32_t width = e.frameWidth, height = e.frameHeight;
    if (e.frameData && width > 0 && height > 0 && width <= kMaxFrameSide && height <= kMaxFrameSide) {
        s.imageResized = static_cast<uint32_t>(width) != req.frameWidth || static_cast<uint32_t>(height) != req.frameHeight;
        req.frameData = e.frameData;
        req.frameWidth = static_cast<uint32_t>(width);
        req.frameHeight = static_cast<uint32_t>(height);
        s.imageChanged = true;
    }

    if (!rolled && !isFinal && (req.acquisitionOptions & aoScanOption1) && (req.acquisitionOptions & aoBlockAutoCapture) &&
        rules.autoCaptureBlockSupported) {
        s.autoCaptureBlock = (diagnostics & rules.blockAutoCaptureMask) != 0 ? 1 : 0;
        s.captureBlockIndication = req.hasFingerLeds;
    }
    if (req.diagnosticFlags & diagImageParameters) {
        s.imageParameters = true;
        return s;
    }
    s.readContrast = !rolled;
    s.readPalmCompleteness = req.palmCompletenessShown && rules.palmObject;
    // A roll's rectangle follows only its final image.
    s.readClipPosition = !rolled || isFinal;
    return s;
}

bool endCarriesFinalImage(const ScannerEvent& e) {
    return !(e.frameFlags & scanner::kFrameNoFinal) && e.frameData != nullptr;
}

bool rollStartSounded(const TAcquisitionRequest& req) {
    return isRolledFinger(req.currentObjectId) && !(req.acquisitionOptions & aoRollScanOption2);
}

void takeContrast(TAcquisitionRequest& req, int value) {
    req.contrast = value;
    req.contrastBand = barBand(value, req.contrastThreshold1, req.contrastThreshold2);
}

void takePalmCompleteness(TAcquisitionRequest& req, int value, int threshold1, int threshold2) {
    req.palmCompleteness = value;
    req.palmCompletenessBand = barBand(value, threshold1, threshold2);
}

int scalePreviewPosition(int v, double previewScale) { return static_cast<int>(std::trunc(v * previewScale)); }

tk::Point centredClipOrigin(uint32_t scanWidth, uint32_t scanHeight, uint32_t width, uint32_t height) {
    // A region larger than the scan area has no centre inside it: the origin.
    const uint32_t x = width < scanWidth ? (scanWidth - width) / 2u : 0u;
    const uint32_t y = height < scanHeight ? (scanHeight - height) / 2u : 0u;
    return {static_cast<int>(x), static_cast<int>(y)};
}

TClipStep clipStep(const TAcquisitionRequest& req, int x, int y, int w, int h, bool fullPixels, bool isFinal) {
    TClipStep s;
    if (!fullPixels) {
        x = scalePreviewPosition(x, req.previewScale);
        y = scalePreviewPosition(y, req.previewScale);
    }
    if (isFinal && (x < 0 || y < 0)) {
        s.invalidPosition = true;
        const tk::Point c = centredClipOrigin(req.scanWidth, req.scanHeight, static_cast<uint32_t>(w),
                                              static_cast<uint32_t>(h));
        x = c.x;
        y = c.y;
    }
    s.x = x;
    s.y = y;
    // A rectangle as large as the scan area clips nothing and is not shown.
    s.place = x >= 0 && y >= 0 && (req.clipWidth != req.scanWidth || req.clipHeight != req.scanHeight);
    return s;
}

void placeClip(TAcquisitionRequest& req, int x, int y) {
    x = std::clamp(x, 0, std::max(0, static_cast<int>(req.scanWidth) - static_cast<int>(req.clipWidth)));
    y = std::clamp(y, 0, std::max(0, static_cast<int>(req.scanHeight) - static_cast<int>(req.clipHeight)));
    req.clipRect = {x, y, x + static_cast<int>(req.clipWidth), y + static_cast<int>(req.clipHeight)};
}

ClipRect fitClipToBoxes(std::span<const ClipRect> visibleBoxes, uint32_t clipWidth, uint32_t clipHeight,
                        uint32_t scanWidth, uint32_t scanHeight) {
    // Starting values that put the rectangle at the bottom centre when no box is shown.
    int smallestTop = static_cast<int>(scanHeight);
    int smallestLeft = static_cast<int>(scanWidth);
    int largestRight = 0;
    for (const ClipRect& b : visibleBoxes) {
        smallestTop = std::min(smallestTop, b.top);
        smallestLeft = std::min(smallestLeft, b.left);
        largestRight = std::max(largestRight, b.right);
    }
    const int cw = static_cast<int>(clipWidth), ch = static_cast<int>(clipHeight);
    const int sw = static_cast<int>(scanWidth), sh = static_cast<int>(scanHeight);
    ClipRect r;
    r.top = std::max(smallestTop, 0);
    r.left = std::max((smallestLeft + largestRight) / 2 - cw / 2, 0);
    r.bottom = r.top + ch;
    if (r.bottom > sh) {
        r.bottom = sh;
        r.top = sh - ch;
    }
    r.right = r.left + cw;
    if (r.right > sw) {
        r.right = sw;
        r.left = sw - cw;
    }
    return r;
}

void fitClipToSegments(TAcquisitionRequest& req) {
    std::array<ClipRect, 4> boxes{};
    std::size_t n = 0;
    const int slots = isTwoFinger(req.currentObjectId) ? 2 : 4;
    for (int i = 0; i < slots; ++i)
        if (req.segments[static_cast<std::size_t>(i)].present) boxes[n++] = req.segments[static_cast<std::size_t>(i)].box;
    req.clipRect = fitClipToBoxes(std::span<const ClipRect>(boxes.data(), n), req.clipWidth, req.clipHeight,
                                  req.scanWidth, req.scanHeight);
}

// ---- the handler ---------------------------------------------------------------------------

int TScannerEvents::handle(const ScannerEvent& e) {
    switch (e.kind) {
    case scanner::kEventPreviewStarted: return onPreviewStarted();
    case scanner::kEventFrame: return onFrame(e, false);
    case scanner::kEventAcquisitionStarted: onAcquisitionStarted(); return 1;
    case scanner::kEventAcquisitionEnded:
        if (endCarriesFinalImage(e)) onFrame(e, true);
        onAcquisitionEnded((e.frameFlags & scanner::kFrameRollComplete) != 0);
        return 1;
    case scanner::kEventError: onError(e.errorCode); return 0;
    default: return 0;
    }
}

int TScannerEvents::onPreviewStarted() {
    ScannerPort& scanner = session_.scanner();
    // A preview that begins after its request was decided without a scan in
    // flight (a Skip or Cancel while the scanner was still starting, or after
    // the call returned) has nobody waiting for its end: it is stopped, and
    // neither the request nor the host's callback sees it.
    if (req_.decided() && !req_.scannerBusy) {
        scanner.stopAcquisition();
        return 0;
    }
    req_.previewStarted();
    view_.showMessage(74, MessageKind::Normal);
    view_.pump();
    // From here on a refusal has to end the scan itself: the call waits for
    // the scanner's end, and a preview nobody stops may never deliver it.
    if (const int st = scanner.setClippingRegionSize(static_cast<int32_t>(req_.clipWidth),
                                                     static_cast<int32_t>(req_.clipHeight));
        st != scanner::kOk) {
        session_.reportScannerError("QORVAPI_SetClippingRegionSize", st);
        req_.fail();
        scanner.stopAcquisition();
        return 0;
    }
    if (req_.afterStartCallback && req_.afterStartCallback(req_.callbackUserData) == 0) {
        session_.report(err::afterStartCallback, texts::acq(61));
        req_.fail();
        scanner.stopAcquisition();
        return 0;
    }
    req_.previewAgreed();
    req_.acceptEnabled = false;
    view_.showPreview();
    return 1;
}

int TScannerEvents::onFrame(const ScannerEvent& e, bool isFinal) {
    ScannerPort& scanner = session_.scanner();
    const TFrameRules rules{settings_.ignoreDiagnosticMask, settings_.blockAutoCaptureMask,
                            (session_.deviceFeatures() & feature::autoCaptureBlock) != 0,
                            req_.palmCompletenessShown && isArea32(scanner, req_.currentObjectId)};
    const TFrameStep step = frameStep(req_, e, isFinal, rules);
    if (!step.taken) return 0;
    if (step.rollPrompt != 0) view_.showRollPrompt(step.rollPrompt);
    view_.showDiagnostics();
    if (step.frameRateChanged) view_.showFrameRate();
    if (step.imageChanged) view_.showFrame(step.imageResized);
    if (step.autoCaptureBlock >= 0) {
        scanner.blockAutoCapture(step.autoCaptureBlock);
        if (step.captureBlockIndication) scanner.setCaptureBlockIndication(step.autoCaptureBlock);
    }
    if (step.imageParameters) {
        view_.pump();
        equipment_.sound(SoundSignal::Diagnostic);
        return 0;
    }
    if (step.readContrast) {
        uint8_t contrast = 0;
        scanner.getFrameContrast(&contrast);
        takeContrast(req_, contrast);
        view_.showContrast();
    }
    if (step.readPalmCompleteness) {
        uint8_t percent = 0;
        scanner.getPalmCompleteness(&percent);
        takePalmCompleteness(req_, percent, settings_.lowerPalmCompletenessThreshold1,
                             settings_.lowerPalmCompletenessThreshold2);
        view_.showPalmCompleteness();
    }
    if (!step.readClipPosition) return 1;

    int32_t x = 0, y = 0, w = 0, h = 0;
    if (const int st = scanner.getClippingRegionPosition(&x, &y, &w, &h); st != scanner::kOk) {
        session_.reportScannerError("QORVAPI_GetClippingRegionPosition", st);
        req_.fail();
        return 0;
    }
    const TClipStep clip = clipStep(req_, x, y, w, h, (e.frameFlags & scanner::kFrameFullPixels) != 0, isFinal);
    if (clip.invalidPosition) view_.showInvalidClipPosition();
    if (clip.place) {
        placeClip(req_, clip.x, clip.y);
        req_.clipShown = true;
        view_.showClip();
    }
    return 1;
}

void TScannerEvents::onAcquisitionStarted() {
    if (requestEnded()) return;
    if (rollStartSounded(req_)) {
        equipment_.sound(SoundSignal::RollStart);
    } else {
        view_.showMessage(8, MessageKind::Normal);
        view_.pump();
    }
    req_.acquisitionStarted();
}

void TScannerEvents::onAcquisitionEnded(bool rollCompletedFlag) {
    if (requestEnded()) {
        req_.scannerBusy = false;
        return;
    }
    req_.acquisitionEnded(rollCompletedFlag);
    // A decided request takes no frames, so the last one it took may lie in a
    // buffer the scanner has filled or freed since: its end has no image.
    if (req_.decided()) req_.frameData = nullptr;
    equipment_.sound(SoundSignal::AcquisitionEnd);
    view_.evaluate();
}

void TScannerEvents::onError(int errorCode) {
    req_.scannerBusy = false;
    // The last error of a returned call is the host's to read; a scan that
    // outlived its request does not overwrite it.
    if (requestEnded()) return;
    session_.reportScannerError("GetFrame", errorCode);
    req_.scannerError();
}

}  // namespace qorv
