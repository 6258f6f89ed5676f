#pragma once
// One acquisition request as values: its phase and result, the scanner's
// state, the object's sizes and thresholds, the live-preview values, the
// evaluation's bands and verdicts, the per-finger segment state and what the
// acquisition call and the getters hand to the host. The window renders these
// values and turns the operator's input into commands; no decision reads a
// widget back.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "acquisition/ControlsRules.h"
#include "evaluation/Bands.h"
#include "objects/Codes.h"
#include "objects/Geometry.h"
#include "platform/ports/SegmenterPort.h"
#include "platform/toolkit/Bitmap.h"

namespace qorv {

class ScannerPort;

// An allocator whose elements start uninitialised: resize() reserves memory
// without writing it, so large work buffers cost no resident pages until used.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Where a request stands. The window's buttons follow from it; the commands
// and the scanner's events move it on.
enum class Phase : uint8_t {
    Idle,        // no request, or the last one has returned
    Preparing,   // the object's sizes and panels
    Starting,    // the start sequence, up to the scanner's preview
    Preview,     // live frames, before the capture
    Acquiring,   // the capture (a roll: the rolling)
    Processing,  // the evaluation of the final image
    Evaluating,  // the operator decides
    Finished,    // the result is set; the call returns once the scanner is idle
};

// One finger of a slap as the request knows it.
struct SegmentState {
    bool present = false;  // found by the segmentation or placed by the operator
    ClipRect box;          // in image pixels (left, top, right, bottom)
    int32_t centerX = -1, centerY = -1;  // the segment's centre, -1 = none
    int32_t presetReason = reason::none;  // set by the host for the next request
    int32_t reason = reason::none;        // chosen in the request
    int32_t nfiq = kQualityNotEvaluated;
    int32_t score = kQualityNotEvaluated;
    Band quality = Band::Blank;  // the band of the selected algorithm's value
    bool patternError = false;   // invalid or incomplete pattern shown
    bool angleError = false;     // inclination shown
    bool findPending = false;    // the operator is placing this finger
    bool placed = false;         // the operator placed it by hand (its find button is down)
    std::shared_ptr<tk::Bitmap> bitmap;  // the segment's image
};

// The finger slot 0..3 of a slap expects, in the segmentation library's
// coding (hand 1 left, 2 right; finger 1 thumb .. 5 little); all zero for a
// slot the object does not use. Two indexes are segmented as two thumbs.
ExpectedFinger expectedFingerOf(int objectId, int slot);

struct TAcquisitionRequest {
    using AfterStartCallback = std::function<uint8_t(int32_t)>;

    // ---- session ---------------------------------------------------------------------
    uint32_t sessionOptions = 0;
    bool singleAcquisition = false;
    bool sessionClosing = false;
    bool hasPedal = false, hasLcdPanel = false, hasFingerLeds = false, hasScannerSound = false;

    // ---- phase and result ------------------------------------------------------------
    Phase phase = Phase::Idle;
    int32_t acquisitionResult = result::pending;
    bool scannerBusy = false;
    bool previewActive = false;
    bool reviewRequired = false;
    int32_t currentObjectId = 0;
    uint32_t acquisitionOptions = 0;
    AfterStartCallback afterStartCallback;
    int32_t callbackUserData = 0;
    // Accept is offered to the operator (the panel's accept button acts even
    // when it is not).
    bool acceptEnabled = false;
    // Repeat is offered.
    bool repeatEnabled = false;

    // ---- object and frame ------------------------------------------------------------
    uint32_t scanWidth = 0, scanHeight = 0;
    uint32_t previewWidth = 0, previewHeight = 0;
    double scanAspect = 1.0;
    double previewScale = 1.0;
    uint32_t frameWidth = 0, frameHeight = 0;
    uint32_t clipWidth = 0, clipHeight = 0;
    int32_t contrastThreshold1 = 0, contrastThreshold2 = 0;
    int32_t qualityThreshold1 = 0, qualityThreshold2 = 0;
    int32_t segmentMaxWidth = 0, segmentMaxHeight = 0;
    uint32_t supportedScanOptions = 0;
    // The scanner's buffer of the last frame; the product only reads it.
    const uint8_t* frameData = nullptr;
    // The final image as the scanner hands it over (or our copy of a last frame
    // it would not fit), shown instead of the last frame.
    std::vector<uint8_t> finalImage;
    std::shared_ptr<tk::Bitmap> frameBitmap;
    std::shared_ptr<tk::Bitmap> resultBitmap;
    tk::Bitmap::Palette greyPalette{};
    // Reserved at its contract's size but not filled: pages the segmentation
    // library never reads are never touched (a session without slaps stays small).
    static constexpr int kSegmenterWorkBufferSize = 20763207;
    std::vector<uint8_t, UninitialisedAllocator<uint8_t>> segmenterWorkBuffer;

    // ---- clipping rectangle ------------------------------------------------------------
    ClipRect clipRect;
    // Only the rectangle is accepted while it is shown.
    bool clipShown = false;

    // ---- live-preview values -----------------------------------------------------------
    double currentFrameRate = 0, nominalFrameRate = 0;
    uint32_t diagnosticFlags = 0;
    int32_t contrast = 0;
    Band contrastBand = Band::Unrated;
    int32_t palmCompleteness = 0;
    Band palmCompletenessBand = Band::Unrated;
    bool palmCompletenessShown = false;
    bool rollCompleted = false;
    // The diagnostics list shows at least one line.
    bool diagnosticsListed = false;

    // ---- evaluation ----------------------------------------------------------------------
    int32_t imageNfiq = kQualityNotEvaluated;
    int32_t imageScore = kQualityNotEvaluated;
    Band imageQuality = Band::Start;  // the whole image's rating
    bool imageQualityShown = false;   // the whole image is rated on screen
    int32_t itemReason = reason::none;
    const uint8_t* artefactMap = nullptr;
    uint32_t artefactArea = 0;
    Band artefacts = Band::Blank;
    uint32_t segmentationVerdict = 0;
    int32_t segmentsFound = 0;
    int32_t segmentsExpected = 0;
    bool invalidPatternFound = false, incompletePatternFound = false, inclinationFound = false;
    std::array<SegmentRecord, 4> segmentRecords{};
    std::array<std::vector<uint8_t>, 4> segmentImages;
    std::array<ExpectedFinger, 4> expectedFingers{};
    std::array<SegmentState, 4> segments;

    // ---- pedal -----------------------------------------------------------------------------
    PedalState pedal;
    // The start waits for the pedal to be released.
    bool waitingForPedalRelease = false;

    // Segment slots the object uses: 4, 2, or 0 for single objects.
    int slotsInUse() const;

    // ---- segment slots ------------------------------------------------------------------
    // Each slot's expected finger for the object (hand and finger in the
    // segmentation library's coding, no point yet) and how many are expected.
    void setExpectedFingers();
    // The slot waits for the operator's click on the image; its find button is down.
    void enterFindMode(int slot);
    void leaveFindMode(int slot);
    // Every waiting slot stops waiting and its finger is absent again (find
    // button up). Returns those slots as bits, slot i = 1 << i.
    unsigned cancelFindModes();
    // A start: find modes end, every slot is back to no finger, no box, no
    // rating and no marks with the host's preset as its reason, the records
    // are emptied and the expected fingers set. Returns the slots whose find
    // mode ended, as cancelFindModes does.
    unsigned resetSegmentSlots();
    // A request whose result is set takes no further command.
    bool decided() const { return acquisitionResult != result::pending; }

    // ---- transitions ----------------------------------------------------------------------
    // The acquisition call hands over one request.
    void begin(uint32_t options, AfterStartCallback callback, int32_t userData);
    // A start (the first, or a Repeat): the results of the last capture go.
    void beginStart();
    // The scanner accepted the start.
    void started();
    // A decision of the operator (accept, skip, stop): the first one stands.
    bool decide(int32_t code);
    // An error ends the request whatever was decided before.
    void fail();
    // Scanner events.
    void previewStarted();
    void previewAgreed();
    void acquisitionStarted();
    void acquisitionEnded(bool rollCompletedFlag);
    void scannerError();
    // After the acquisition call: the request is idle, presets apply to one
    // request, segment images go.
    void end();

    // ---- what acceptance needs ----------------------------------------------------------------
    // Every finger of the slap is present or has a reason.
    bool absentFingersHaveReasons() const;
    // The captured image at the scan's end, from the last frame: into
    // finalImage, which frameData then points at; the scanner's final image
    // when the frame has the scan area's size, else the frame as it is.
    void takeFinalImage(ScannerPort& scanner);
    // The accepted image: the clipping rectangle's part while it is shown.
    void takeAcceptedImage();
    // The part of the image that is accepted: the clipping rectangle while it
    // is shown, else the whole scan area.
    ClipRect acceptedBounds() const;
};

}  // namespace qorv
