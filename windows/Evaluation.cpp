// The evaluation of a captured image, run once inside the acquisition-ended
// event: the early stops for unusable images, the evaluations the object and the
// options ask for, then one verdict line, the Accept button, the finger lights
// and panel screens, and possibly an automatic acceptance.
#include "windows/Acquisitionform.h"
#include "evaluation/DiagnosticRules.h"
#include "evaluation/QualityRules.h"
#include "evaluation/VerdictRules.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "qorvgui.h"
#include "objects/Settings.h"
#include "objects/ObjectCatalogue.h"
#include "texts/Translation.h"

namespace qorv {
namespace {

constexpr int kAutoAcceptDelayMs = 1000;

// Options that need the segmentation library on a single image.
constexpr uint32_t kSingleImageSegmenterOptions = aoSegmenterOption1 | aoShowInvalidPattern |
                                                  aoShowIncompletePattern | aoShowInclination |
                                                  aoSegmenterOption2;

// The segmentation library's work on a single image shows the busy cursor.
template <class Fn>
auto withBusyCursor(Fn fn) {
    tk::platform().setBusyCursor(true);
    auto result = fn();
    tk::platform().setBusyCursor(false);
    return result;
}

}  // namespace

void TfrmAcquisition::runEvaluation() {
    const int id = req_.currentObjectId;
    const bool rolled = isRolledFinger(id);
    const bool multi = isMultiFinger(id);
    const bool palm = !multi && isPalmArea(scanner(), id);

    auto endWithRepeat = [this] {
        setAcceptEnabled(false);
        cmdRepeat.setFocus();
        req_.phase = Phase::Evaluating;
    };
    auto endOpen = [this] {
        setAcceptEnabled(true);
        cmdRepeat.setFocus();
        req_.phase = Phase::Evaluating;
    };
    auto sendDetail = [this](int detail) {
        if (detail != 0) lcdScreen(detail, 1);
    };
    auto lcdRefresh = [this] {
        if (req_.hasLcdPanel) scanner().lcdRefresh();
    };

    // 1. Evaluation begins.
    req_.phase = Phase::Processing;
    setRepeatEnabled(true);
    cmdStop.setEnabled(false);
    lblStartMessage.hide();
    lcdScreen(lcd::screenEvaluationBegins);
    showMessage(u"", MessageKind::Normal);
    pump();
    allFingerLedsOff();

    // 2. The final image, unless the scanner said the image is unusable or the
    // object is a roll (its composed image came with the last frame). The fetch
    // writes into the scanner's own buffer of the last frame, which must hold a
    // whole image of the scan area.
    const bool imageFault = (req_.diagnosticFlags & (diagFingerAtStart | diagImageParameters)) != 0;
    if (!imageFault && !rolled && req_.frameData != nullptr && req_.frameWidth == req_.scanWidth &&
        req_.frameHeight == req_.scanHeight) {
        scanner().getFinalImage(const_cast<uint8_t*>(req_.frameData));
        showFrame();
    }

    // 3. Nothing usable: the diagnostics list tells why.
    if ((req_.diagnosticFlags & diagImageParameters) != 0 || req_.frameData == nullptr) {
        showMessage(u"", MessageKind::Normal);
        setObjectFingerLeds(false);
        endWithRepeat();
        return;
    }

    // 4.-5. Rolls.
    if (rolled && !req_.rollCompleted) {
        lcdScreen(lcd::screenRollNotCompleted);
        setObjectFingerLeds(false);
        showMessage(texts::acq(25), MessageKind::Error);
        endWithRepeat();
        return;
    }
    if (rolled) showCompositeReport();

    // 6. No fingerprint on the platen.
    if (!rolled && req_.contrast == 0) {
        lcdScreen(lcd::screenNoFingerprint);
        setObjectFingerLeds(false);
        showMessage(texts::acq(9), MessageKind::Error);
        endWithRepeat();
        return;
    }

    // 7.
    lcdScreen(lcd::screenProcessing);
    showMessage(texts::acq(72), MessageKind::Normal);
    pump();

    if (multi && (req_.acquisitionOptions & aoSegmentation)) {
        // 8.1 A finger declared unavailable: the operator places the others.
        const int slots = slotsInUse();
        bool anyReason = false;
        for (int i = 0; i < slots; ++i)
            if (req_.segments[static_cast<std::size_t>(i)].reason != reason::none) anyReason = true;
        if (anyReason) {
            lcdScreen(lcd::screenSlapRefused);
            if (req_.hasLcdPanel) scanner().lcdSetFingerStatus(0, 0, 0, 0);
            showMessage(texts::acq(11), MessageKind::Error);
            enableFindButtons(true);
            req_.reviewRequired = true;
            endWithRepeat();
            return;
        }

        // 8.2-8.3
        if (!withBusyCursor([this] { return segmentSlap(false); })) {
            const VerdictLines verdict = slapRefusalVerdict(req_.segmentationVerdict, req_.segmentsFound);
            for (int message : verdict.messages) showMessage(texts::acq(message), MessageKind::Error);
            lcdScreen(lcd::screenSlapRefused);
            sendDetail(verdict.detail);
            req_.reviewRequired = true;
            endWithRepeat();
            return;
        }

        // 8.4 The box checks set the message, Accept and the focus themselves.
        showSegmentStatusOnLcd();
        if (req_.clipShown) fitClipToSegments();
        if (!checkBoxesInsideImage() || !checkBoxesOverlap()) {
            req_.reviewRequired = true;
            req_.phase = Phase::Evaluating;
            return;
        }
    } else if (!multi && !isArea64(scanner(), id)) {
        // 9.2
        if (settings.qualityAlgorithm == 2 || (req_.acquisitionOptions & kSingleImageSegmenterOptions))
            withBusyCursor([this] { return segmentSingleImage(); });

        // 9.3-9.4 The whole image is rated at the size the buffer actually holds.
        if (!palm) req_.imageNfiq = computeNfiq(req_.frameData, req_.frameWidth, req_.frameHeight);
        if (!palm || (req_.acquisitionOptions & aoPalmQuality)) {
            if (settings.qualityAlgorithm == 1)
                req_.imageQuality = showNfiqBand(req_.imageNfiq, lblIAFISQuality, id);
            else if (settings.qualityAlgorithm == 2)
                req_.imageQuality = showScoreBand(req_.imageScore, lblIAFISQuality, id);
        }

        // 9.5
        if (req_.segmentationVerdict != 0) {
            const VerdictLines verdict = singleImageVerdict(req_.segmentationVerdict, palm);
            for (int message : verdict.messages) showMessage(texts::acq(message), MessageKind::Error);
            lcdScreen(lcd::screenEvaluate);
            sendDetail(verdict.detail);
            setObjectFingerLeds(false);
            req_.reviewRequired = true;
            endOpen();
            return;
        }
    }

    // 10. Lower half palm: the panel shows the completeness; below its good
    // limit the operator reviews (silver: no limits set).
    if (req_.palmCompletenessShown && isArea32(scanner(), id)) {
        if (req_.hasLcdPanel)
            scanner().lcdShowPalmCompleteness(
                static_cast<uint8_t>(settings.lowerPalmCompletenessThreshold2 & 0xFF),
                static_cast<uint8_t>(req_.palmCompleteness));
        if (!isClean(req_.palmCompletenessBand)) req_.reviewRequired = true;
    }

    // 11. Pattern and inclination verdicts: Accept stays possible, but not
    // automatically.
    if (const auto pattern = patternVerdict(
            req_.acquisitionOptions & aoShowInvalidPattern, req_.invalidPatternFound,
            req_.acquisitionOptions & aoShowIncompletePattern, req_.incompletePatternFound,
            req_.acquisitionOptions & aoShowInclination, req_.inclinationFound)) {
        setObjectFingerLeds(false);
        endOpen();
        lcdScreen(pattern->screen);
        lcdRefresh();
        showMessage(texts::acq(pattern->message), MessageKind::Error);
        req_.reviewRequired = true;
        return;
    }

    // 12. The roll does not match its slap; the check showed its own message.
    if (rolled && (req_.sessionOptions & soSequenceCheck) && !sequenceCheck()) {
        req_.reviewRequired = true;
        endOpen();
        lcdRefresh();
        return;
    }

    // 13. Finger lights.
    if (req_.diagnosticFlags != 0) {
        setObjectFingerLeds(false);
        req_.reviewRequired = true;
    } else if (multi) {
        if (settings.qualityAlgorithm != 0)
            setSegmentFingerLeds();
        else
            setObjectFingerLeds(true);
    } else if (rolled) {
        setObjectFingerLeds(!isRedOrYellow(req_.imageQuality) && !isRedOrYellow(req_.artefacts));
    } else {
        setObjectFingerLeds(!isRedOrYellow(req_.imageQuality));
    }

    // 14. The verdict line.
    if (req_.reviewRequired) {
        lcdScreen(lcd::screenEvaluate);
        showMessage(texts::acq(77), MessageKind::Error);
        endOpen();
    } else {
        lcdScreen(lcd::screenSuccess);
        showMessage(texts::acq(53), MessageKind::Normal);
        setAcceptEnabled(true);
        cmdNext.setFocus();
    }
    req_.phase = Phase::Evaluating;
    lcdRefresh();

    // 15. Automatic acceptance.
    if ((req_.acquisitionOptions & aoAutoAccept) == 0) return;
    if (!autoAcceptAllowed()) {
        lcdScreen(lcd::screenAutoAcceptRefused);
        showMessage(texts::acq(52), MessageKind::Error);
        req_.reviewRequired = true;
        return;
    }
    pump();
    // The operator may decide in the meantime: a skip or a cancel stands, and a
    // Repeat calls the acceptance off with its new start.
    autoAccept_.start(kAutoAcceptDelayMs, [this] {
        if (!req_.decided() && req_.acceptEnabled) cmdNextClick();
        listenForDecision();
    });
}

bool TfrmAcquisition::autoAcceptAllowed() {
    if (req_.diagnosticsListed) return false;
    const int id = req_.currentObjectId;
    if (settings.qualityAlgorithm != 0) {
        if (isMultiFinger(id)) {
            for (int i = 0; i < slotsInUse(); ++i) {
                if (!isClean(req_.segments[static_cast<std::size_t>(i)].quality)) return false;
            }
        } else if (req_.imageQualityShown && !isClean(req_.imageQuality)) {
            return false;
        }
    }
    if (isRolledFinger(id) && (req_.acquisitionOptions & aoNoCompositeReport) == 0 &&
        !isClean(req_.artefacts))
        return false;
    return true;
}

}  // namespace qorv
