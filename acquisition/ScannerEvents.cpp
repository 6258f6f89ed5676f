#include "acquisition/ScannerEvents.h"

#include <algorithm>
#include <cmath>

#include "evaluation/DiagnosticRules.h"
#include "objects/ObjectCatalogue.h"

namespace qorv {

TFrameStep frameStep(TAcquisitionRequest& req, const ScannerEvent& e, bool isFinal, const TFrameRules& rules) {
    TFrameStep s;
    if (req.decided()) return s;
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

}  // namespace qorv
