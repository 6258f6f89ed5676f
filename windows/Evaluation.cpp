// The evaluation of a captured image, run once inside the acquisition-ended
// event: the stage of evaluation/Pipeline decides, the window and the
// equipment carry out its steps, and the request keeps the outcome.
#include "evaluation/Pipeline.h"
#include "objects/ObjectCatalogue.h"
#include "objects/Settings.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "texts/Translation.h"
#include "windows/Acquisitionform.h"

namespace qorv {
namespace {

// The segmentation library's work shows the busy cursor.
template <class Fn>
auto withBusyCursor(Fn fn) {
    // The result is held in a local so that the cursor is reset before the value is handed on. fn
    // has to return something; a void one would not compile.
    tk::platform().setBusyCursor(true);
    auto result = fn();
    tk::platform().setBusyCursor(false);
    return result;
}

}  // namespace

// The stage's steps on this window, its request and the scanner's equipment.
class TfrmAcquisition::EvaluationSteps final : public TEvaluationSteps {
public:
    // Both members are references, so the steps write straight into the live request, and the
    // object must not outlive its window.
    explicit EvaluationSteps(TfrmAcquisition& w) : w_(w), req_(w.req_) {}

    void begin() override {
        w_.setRepeatEnabled(true);
        w_.cmdStop.setEnabled(false);
        w_.lblStartMessage.hide();
    }
    void lcd(int32_t screen, int32_t detail) override { w_.lcdScreen(screen, detail); }
    void lcdRefresh() override {
        if (req_.hasLcdPanel) w_.scanner().lcdRefresh();
    }
    void lcdFingerStatusCleared() override {
        if (req_.hasLcdPanel) w_.scanner().lcdSetFingerStatus(0, 0, 0, 0);
    }
    void segmentStatusOnLcd() override { w_.showSegmentStatusOnLcd(); }
    void palmCompletenessOnLcd() override {
        // The threshold is cut to its low byte because it is sent as a uint8_t: 80 stays 80, 256
        // would become 0.
        if (req_.hasLcdPanel)
            w_.scanner().lcdShowPalmCompleteness(
                static_cast<uint8_t>(w_.settings.lowerPalmCompletenessThreshold2 & 0xFF),
                static_cast<uint8_t>(req_.palmCompleteness));
    }
    // Text 0 stands for no text: the message is then an empty string, still shown with the given
    // kind.
    void message(int textId, MessageKind kind) override {
        w_.showMessage(textId != 0 ? texts::acq(textId) : std::u16string(), kind);
    }
    void pump() override { w_.pump(); }
    void ledsOff() override { w_.allFingerLedsOff(); }
    void objectLeds(bool ok) override { w_.setObjectFingerLeds(ok); }
    void segmentLeds() override { w_.setSegmentFingerLeds(); }
    void offer(bool accept, Focus focus) override {
        // The button state is set before the focus moves, so an accepted image finds cmdNext
        // already enabled. A focus other than Accept goes to cmdRepeat.
        w_.setAcceptEnabled(accept);
        (focus == Focus::Accept ? w_.cmdNext : w_.cmdRepeat).setFocus();
    }

    void fetchFinalImage() override {
        // The request takes the image before the window draws, so showFrame runs with the final
        // frame in place.
        req_.takeFinalImage(w_.scanner());
        w_.showFrame();
    }
    std::optional<uint32_t> compositeReport() override { return w_.showCompositeReport(); }
    void showArtefacts(uint32_t area, Band band) override {
        req_.artefacts = band;
        w_.showArtefactArea(area);
        w_.drawArtefactMarker();
        w_.showArtefactMarker();
    }
    void enableFindButtons() override { w_.enableFindButtons(true); }
    SegmentationFindings segmentSlap() override {
        // findings() reads the verdict and the flags from the request, so it is called only after
        // the segmentation has returned.
        const bool accepted = withBusyCursor([this] { return w_.segmentSlap(false); });
        return findings(accepted);
    }
    SegmentationFindings segmentSingleImage() override {
        // The returned value is dropped; for a single image the findings carry accepted as false.
        withBusyCursor([this] { return w_.segmentSingleImage(); });
        return findings(false);
    }
    void fitClipToSegments() override { w_.fitClipToSegments(); }
    bool boxesInsideImage() override { return w_.checkBoxesInsideImage(); }
    bool boxesApart() override { return w_.checkBoxesOverlap(); }
    // The rating stays in the request for rateImage, which reads it when the algorithm is NFIQ, so
    // this step has to come first. After a failed conversion computeNfiq has already called
    // scannerFailed, and the value it returns is stored all the same.
    void computeImageNfiq() override {
        // The whole image is rated at the size the buffer actually holds.
        req_.imageNfiq = w_.computeNfiq(req_.frameData, req_.frameWidth, req_.frameHeight);
    }
    Band rateImage(int32_t algorithm) override {
        const int id = req_.currentObjectId;
        // Algorithms other than kQualityNfiq are rated by the image score.
        req_.imageQuality = algorithm == kQualityNfiq ? w_.showNfiqBand(req_.imageNfiq, w_.lblIAFISQuality, id)
                                           : w_.showScoreBand(req_.imageScore, w_.lblIAFISQuality, id);
        return req_.imageQuality;
    }
    bool sequenceCheck() override { return w_.sequenceCheck(); }
    // slot indexes the segments directly, so the caller has to keep it within their range.
    Band segmentQuality(int slot) override { return req_.segments[static_cast<std::size_t>(slot)].quality; }

private:
    SegmentationFindings findings(bool accepted) const {
        return {accepted,           req_.segmentationVerdict,    req_.segmentsFound,
                req_.invalidPatternFound, req_.incompletePatternFound, req_.inclinationFound};
    }

    TfrmAcquisition& w_;
    TAcquisitionRequest& req_;
};

// Copies what the stage decides on out of the request, the settings and the scanner. Later changes
// to the request do not reach the copy; the stage learns of them through the return values of the
// steps.
CaptureFacts TfrmAcquisition::captureFacts() {
    const int id = req_.currentObjectId;
    CaptureFacts f;
    f.objectId = id;
    f.acquisitionOptions = req_.acquisitionOptions;
    f.sessionOptions = req_.sessionOptions;
    f.qualityAlgorithm = settings.qualityAlgorithm;
    // The area checks on the scanner are skipped for multi-finger objects, because && stops at the
    // first false operand.
    f.palmArea = !isMultiFinger(id) && isPalmArea(scanner(), id);
    f.area64 = !isMultiFinger(id) && isArea64(scanner(), id);
    f.area32 = req_.palmCompletenessShown && isArea32(scanner(), id);
    f.palmCompletenessShown = req_.palmCompletenessShown;
    f.palmCompleteness = req_.palmCompletenessBand;
    f.diagnosticFlags = req_.diagnosticFlags;
    f.diagnosticsListed = req_.diagnosticsListed;
    // layoutEvaluationArea sets frameData to null for each request, so an earlier request's image
    // does not count here.
    f.hasImage = req_.frameData != nullptr;
    f.rollCompleted = req_.rollCompleted;
    f.contrast = req_.contrast;
    f.clipShown = req_.clipShown;
    // One slot in use with a reason other than none is enough to set the flag.
    for (int i = 0; i < slotsInUse(); ++i)
        if (req_.segments[static_cast<std::size_t>(i)].reason != reason::none) f.fingerDeclaredUnavailable = true;
    f.imageQualityShown = req_.imageQualityShown;
    f.imageQuality = req_.imageQuality;
    f.artefacts = req_.artefacts;
    f.artefactsThreshold1 = settings.artefactsThreshold1;
    f.artefactsThreshold2 = settings.artefactsThreshold2;
    f.reviewRequired = req_.reviewRequired;
    // accepted starts as false because only the segmentSlap step can supply it.
    f.findings = {false, req_.segmentationVerdict, req_.segmentsFound, req_.invalidPatternFound,
                  req_.incompletePatternFound, req_.inclinationFound};
    return f;
}

void TfrmAcquisition::runEvaluation() {
    req_.phase = Phase::Processing;
    EvaluationSteps steps(*this);
    // captureFacts() is evaluated before the stage starts, so the facts show the request as it was
    // before the first step.
    const EvaluationOutcome out = evaluateCapture(captureFacts(), steps);
    // The outcome has the last word over the quality and artefact bands that rateImage and
    // showArtefacts stored on the way.
    req_.reviewRequired = out.reviewRequired;
    req_.imageQuality = out.imageQuality;
    req_.artefacts = out.artefacts;
    req_.phase = Phase::Evaluating;
    // This comes last, so that automatic acceptance finds the outcome stored and the phase already
    // at Evaluating.
    if (out.autoAccept == AutoAccept::Due) commands_.acceptAutomatically([this] { listenForDecision(); });
}

}  // namespace qorv
