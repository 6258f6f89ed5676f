#pragma once
// The evaluation of a captured image: one fixed order of checks that ends in a
// verdict line, the state of Accept, the finger lights and panel screens, and
// possibly an automatic acceptance. The stage decides; what it decides is done
// through TEvaluationSteps, in order, by the request and its window (or
// recorded by a test), and the stage returns what the request keeps.
#include <array>
#include <cstdint>
#include <optional>

#include "evaluation/Bands.h"
#include "evaluation/QualityRules.h"
#include "objects/Codes.h"

namespace qorv {

// What the segmentation library said about the image or the slap.
struct SegmentationFindings {
    bool accepted = false;  // slaps: segments found and accepted
    uint32_t verdict = 0;
    int32_t segmentsFound = 0;
    bool invalidPattern = false;
    bool incompletePattern = false;
    bool inclination = false;
};

// What the stage reads of the capture and the request when it begins.
struct CaptureFacts {
    int32_t objectId = 0;
    uint32_t acquisitionOptions = 0;
    uint32_t sessionOptions = 0;
    int32_t qualityAlgorithm = 0;
    // Scan-area facts of the object.
    bool palmArea = false;  // a palm on any palm area
    bool area64 = false;
    bool area32 = false;
    bool palmCompletenessShown = false;
    Band palmCompleteness = Band::Unrated;
    // The live phase's last values.
    uint32_t diagnosticFlags = 0;
    bool diagnosticsListed = false;
    bool hasImage = false;
    bool rollCompleted = false;
    int32_t contrast = 0;
    bool clipShown = false;
    // A finger of the slap is declared unavailable.
    bool fingerDeclaredUnavailable = false;
    // The whole image's rating is on screen, and its band so far.
    bool imageQualityShown = false;
    Band imageQuality = Band::Start;
    Band artefacts = Band::Start;
    // The thresholds a roll's artefact area is rated against.
    int32_t artefactsThreshold1 = 0, artefactsThreshold2 = 0;
    bool reviewRequired = false;
    // What the segmentation found so far in this request.
    SegmentationFindings findings;
};


enum class Focus : uint8_t { Repeat, Accept };

// The steps the stage takes, in its order. Texts are keys of the acquisition
// table; 0 is the empty line.
class TEvaluationSteps {
public:
    virtual ~TEvaluationSteps() = default;

    // Repeat on, Stop off, the start message away.
    virtual void begin() = 0;
    virtual void lcd(int32_t screen, int32_t detail = 0) = 0;
    virtual void lcdRefresh() = 0;
    // All four per-finger states of the panel cleared.
    virtual void lcdFingerStatusCleared() = 0;
    virtual void segmentStatusOnLcd() = 0;
    virtual void palmCompletenessOnLcd() = 0;
    virtual void message(int textId, MessageKind kind) = 0;
    virtual void pump() = 0;
    virtual void ledsOff() = 0;
    virtual void objectLeds(bool ok) = 0;
    virtual void segmentLeds() = 0;
    // Accept offered or not, and where the focus goes.
    virtual void offer(bool accept, Focus focus) = 0;

    // The scanner's final image over the live one.
    virtual void fetchFinalImage() = 0;
    // The rolled image's composition report (its contrast shown on the bar);
    // the artefact area, nothing when the scanner could not report it.
    virtual std::optional<uint32_t> compositeReport() = 0;
    // The artefact area with the band the stage gave it, and the overlay.
    virtual void showArtefacts(uint32_t area, Band band) = 0;
    virtual void enableFindButtons() = 0;
    virtual SegmentationFindings segmentSlap() = 0;
    virtual SegmentationFindings segmentSingleImage() = 0;
    virtual void fitClipToSegments() = 0;
    // The box checks show their own verdicts; false when one refused.
    virtual bool boxesInsideImage() = 0;
    virtual bool boxesApart() = 0;
    // NFIQ of the whole image into the request.
    virtual void computeImageNfiq() = 0;
    // The whole image's value of the algorithm (1 NFIQ, 2 score), shown with
    // its band; the band is returned.
    virtual Band rateImage(int32_t algorithm) = 0;
    virtual bool sequenceCheck() = 0;
    // The band of a finger's quality, for the automatic acceptance.
    virtual Band segmentQuality(int slot) = 0;
};

enum class AutoAccept : uint8_t { NotAsked, Refused, Due };

struct EvaluationOutcome {
    bool reviewRequired = false;
    Band imageQuality = Band::Start;
    Band artefacts = Band::Start;
    // Accepted automatically a moment after the verdict when Due.
    AutoAccept autoAccept = AutoAccept::NotAsked;
};

// Options that need the segmentation library on a single image.
inline constexpr uint32_t kSingleImageSegmenterOptions = aoSegmenterOption1 | aoShowInvalidPattern |
                                                         aoShowIncompletePattern | aoShowInclination |
                                                         aoSegmenterOption2;

EvaluationOutcome evaluateCapture(const CaptureFacts& facts, TEvaluationSteps& steps);

}  // namespace qorv
