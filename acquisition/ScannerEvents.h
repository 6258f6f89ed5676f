#pragma once
// The scanner's events as the request takes them: what a live or final frame
// changes in the request and what the window then has to show or ask the
// scanner for, in the order it happens. The rules are plain values; the
// handler (TScannerEvents) makes the scanner calls they ask for and tells its
// view what to draw. The frame path allocates nothing here.
#include <cstdint>
#include <span>

#include "acquisition/Equipment.h"
#include "acquisition/Request.h"
#include "acquisition/RequestSession.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Types.h"

namespace qorv {

// What the frame rules need from the settings and the device.
struct TFrameRules {
    uint32_t ignoreDiagnosticMask = 0;   // diagnostics the host does not want shown
    uint32_t blockAutoCaptureMask = 0;   // diagnostics that hold the automatic capture back
    bool autoCaptureBlockSupported = false;
    bool palmObject = false;             // the object is measured for palm completeness
};

// The outcome of one frame, in the order the window carries it out.
struct TFrameStep {
    bool taken = false;           // the request took the frame; false = ignored (decided request)
    int rollPrompt = 0;           // the roll direction's prompt text, 0 = none
    bool frameRateChanged = false;
    bool imageChanged = false;    // the frame's pixels are to be copied into the frame bitmap
    bool imageResized = false;    // the frame bitmap takes the new size first
    int autoCaptureBlock = -1;    // -1 = leave as is, 0 = release, 1 = hold back
    bool captureBlockIndication = false;  // the lights show the hold as well
    bool imageParameters = false; // the scanner's image parameters are wrong: the frame ends here
    bool readContrast = false;
    bool readPalmCompleteness = false;
    bool readClipPosition = false;
};

// Larger frames than any scanner delivers are taken as damaged events.
inline constexpr int32_t kMaxFrameSide = 16384;

// A live frame (isFinal false) or the final image of an acquisition's end. A
// decided request takes none and lets go of the last one it took.
TFrameStep frameStep(TAcquisitionRequest& req, const ScannerEvent& e, bool isFinal, const TFrameRules& rules);

// The acquisition's end carries a final image unless the scanner says otherwise.
bool endCarriesFinalImage(const ScannerEvent& e);

// A roll the scanner does not announce itself is started with a sound; other
// objects get their capture message instead.
bool rollStartSounded(const TAcquisitionRequest& req);

// The contrast and palm completeness read after a frame, with their bands.
void takeContrast(TAcquisitionRequest& req, int value);
void takePalmCompleteness(TAcquisitionRequest& req, int value, int threshold1, int threshold2);

// Preview positions are in preview pixels unless the frame says full pixels.
int scalePreviewPosition(int v, double previewScale);
// The origin that centres a region of the given size on the scan area.
tk::Point centredClipOrigin(uint32_t scanWidth, uint32_t scanHeight, uint32_t width, uint32_t height);

// The clipping position the scanner reported for a frame.
struct TClipStep {
    bool invalidPosition = false;  // a final image at a negative position: the operator is told
    bool place = false;            // the rectangle moves to (x, y)
    int x = 0, y = 0;
};
TClipStep clipStep(const TAcquisitionRequest& req, int x, int y, int w, int h, bool fullPixels, bool isFinal);

// Puts the clipping rectangle at (x, y), pulled back inside the scan area so
// that the accepted image always has the size the host allocated for.
void placeClip(TAcquisitionRequest& req, int x, int y);

// The clipping rectangle around the visible segment boxes: smallest top,
// horizontally centred on the boxes, pushed back inside the scan area. With no
// box it is centred at the bottom.
ClipRect fitClipToBoxes(std::span<const ClipRect> visibleBoxes, uint32_t clipWidth, uint32_t clipHeight,
                        uint32_t scanWidth, uint32_t scanHeight);
// A slap's rectangle fitted to the boxes of its present fingers.
void fitClipToSegments(TAcquisitionRequest& req);

// What the scanner's events show. Each call draws request values that are
// already set; none decides anything.
class TScannerEventView {
public:
    virtual ~TScannerEventView() = default;
    virtual void pump() = 0;
    // The message line with a text of the acquisition table.
    virtual void showMessage(int textId, MessageKind kind) = 0;
    // The live look once the host agreed: Stop on and focused, Accept as the
    // request has it, no frame rate yet, the start message away, the object's
    // picture.
    virtual void showPreview() = 0;
    virtual void showRollPrompt(int textId) = 0;
    virtual void showDiagnostics() = 0;
    virtual void showFrameRate() = 0;
    // The request's frame into its bitmap (resized first when the size
    // changed), and on screen.
    virtual void showFrame(bool resized) = 0;
    virtual void showContrast() = 0;
    virtual void showPalmCompleteness() = 0;
    // The final image came with a position outside the scan area; the request
    // took the centred one.
    virtual void showInvalidClipPosition() = 0;
    virtual void showClip() = 0;
    // The acquisition has ended: the rectangle may be dragged, the image is
    // evaluated and the operator's controls are listened to.
    virtual void evaluate() = 0;
};

// The registered handler of one session's scanner: the events in the order
// they change the request, the scanner calls they need and their failures.
class TScannerEvents {
public:
    TScannerEvents(TAcquisitionRequest& request, TRequestSession& session, const TSessionSettings& settings,
                   TEquipment& equipment, TScannerEventView& view)
        : req_(request), session_(session), settings_(settings), equipment_(equipment), view_(view) {}

    // Dispatch by kind; the value goes back to the scanner library.
    int handle(const ScannerEvent& e);
    int onPreviewStarted();
    int onFrame(const ScannerEvent& e, bool isFinal);
    void onAcquisitionStarted();
    void onAcquisitionEnded(bool rollCompletedFlag);
    void onError(int errorCode);

private:
    // A request that has returned to its caller takes no event of a scan that
    // outlived it.
    bool requestEnded() const { return req_.phase == Phase::Idle; }

    TAcquisitionRequest& req_;
    TRequestSession& session_;
    const TSessionSettings& settings_;
    TEquipment& equipment_;
    TScannerEventView& view_;
};

}  // namespace qorv
