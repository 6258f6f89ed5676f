// The evaluation of a captured image, run once inside the acquisition-ended
// event: the early stops for unusable images, the evaluations the object and the
// options ask for, then one verdict line, the Accept button, the finger lights
// and panel screens, and possibly an automatic acceptance.
#include "acquisition/Acquisitionform.h"
#include "evaluation/DiagnosticRules.h"
#include "evaluation/QualityRules.h"
#include "evaluation/VerdictRules.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "session/ObjectCatalogue.h"
#include "texts/Translation.h"

namespace qorv {
namespace {

constexpr int kError = 1;
constexpr int kNormal = 2;
constexpr int kAutoAcceptDelayMs = 1000;

// Options that need the segmentation library on a single image.
constexpr uint32_t kSingleImageSegmenterOptions = aoSegmenterOption1 | aoShowInvalidPattern |
                                                  aoShowIncompletePattern | aoShowInclination |
                                                  aoSegmenterOption2;

bool isClean(const tk::Element& label) {
    return label.color() == tk::colors::lime || label.color() == tk::colors::window;
}

bool isRedOrYellow(const tk::Element& label) {
    return label.color() == tk::colors::red || label.color() == tk::colors::yellow;
}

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
    const uint32_t run = ++evaluationRuns;
    const int id = currentObjectId;
    const bool rolled = isRolledFinger(id);
    const bool multi = isMultiFinger(id);
    const bool palm = !multi && isPalmArea(scanner(), id);

    auto endWithRepeat = [this] {
        cmdNext.setEnabled(false);
        cmdRepeat.setFocus();
    };
    auto endOpen = [this] {
        cmdNext.setEnabled(true);
        cmdRepeat.setFocus();
    };
    auto sendDetail = [this](int detail) {
        if (detail != 0) lcdScreen(detail, 1);
    };
    auto lcdRefresh = [this] {
        if (hasLcdPanel) scanner().lcdRefresh();
    };

    // 1. Evaluation begins.
    cmdRepeat.setEnabled(true);
    cmdStop.setEnabled(false);
    lblStartMessage.hide();
    lcdScreen(lcd::screenEvaluationBegins);
    showMessage(u"", kNormal);
    pump();
    allFingerLedsOff();

    // 2. The final image, unless the scanner said the image is unusable or the
    // object is a roll (its composed image came with the last frame). The fetch
    // writes into the scanner's own buffer of the last frame, which must hold a
    // whole image of the scan area.
    const bool imageFault = (diagnosticFlags & (diagFingerAtStart | diagImageParameters)) != 0;
    if (!imageFault && !rolled && frameData != nullptr && frameWidth == scanWidth &&
        frameHeight == scanHeight) {
        scanner().getFinalImage(const_cast<uint8_t*>(frameData));
        showFrame();
    }

    // 3. Nothing usable: the diagnostics list tells why.
    if ((diagnosticFlags & diagImageParameters) != 0 || frameData == nullptr) {
        showMessage(u"", kNormal);
        setObjectFingerLeds(false);
        endWithRepeat();
        return;
    }

    // 4.-5. Rolls.
    if (rolled && !rollCompleted) {
        lcdScreen(lcd::screenRollNotCompleted);
        setObjectFingerLeds(false);
        showMessage(texts::acq(25), kError);
        endWithRepeat();
        return;
    }
    if (rolled) showCompositeReport();

    // 6. No fingerprint on the platen.
    if (!rolled && pbContrast.position() == 0) {
        lcdScreen(lcd::screenNoFingerprint);
        setObjectFingerLeds(false);
        showMessage(texts::acq(9), kError);
        endWithRepeat();
        return;
    }

    // 7.
    lcdScreen(lcd::screenProcessing);
    showMessage(texts::acq(72), kNormal);
    pump();

    if (multi && (acquisitionOptions & aoSegmentation)) {
        // 8.1 A finger declared unavailable: the operator places the others.
        const int slots = slotsInUse();
        bool anyReason = false;
        for (int i = 0; i < slots; ++i)
            if (segmentSlots[static_cast<std::size_t>(i)].reason != -1) anyReason = true;
        if (anyReason) {
            lcdScreen(lcd::screenSlapRefused);
            if (hasLcdPanel) scanner().lcdSetFingerStatus(0, 0, 0, 0);
            showMessage(texts::acq(11), kError);
            enableFindButtons(true);
            reviewRequired = true;
            endWithRepeat();
            return;
        }

        // 8.2-8.3
        if (!withBusyCursor([this] { return segmentSlap(false); })) {
            const VerdictLines verdict = slapRefusalVerdict(segmentationVerdict, segmentsFound);
            for (int message : verdict.messages) showMessage(texts::acq(message), kError);
            lcdScreen(lcd::screenSlapRefused);
            sendDetail(verdict.detail);
            reviewRequired = true;
            endWithRepeat();
            return;
        }

        // 8.4 The box checks set the message, Accept and the focus themselves.
        showSegmentStatusOnLcd();
        if (shpClip.visible()) fitClipToSegments();
        if (!checkBoxesInsideImage() || !checkBoxesOverlap()) {
            reviewRequired = true;
            return;
        }
    } else if (!multi && !isArea64(scanner(), id)) {
        // 9.2
        if (settings.qualityAlgorithm == 2 || (acquisitionOptions & kSingleImageSegmenterOptions))
            withBusyCursor([this] { return segmentSingleImage(); });

        // 9.3-9.4 The whole image is rated at the size the buffer actually holds.
        if (!palm) imageNfiq = computeNfiq(frameData, frameWidth, frameHeight);
        if (!palm || (acquisitionOptions & aoPalmQuality)) {
            if (settings.qualityAlgorithm == 1)
                showNfiqBand(imageNfiq, lblIAFISQuality, id);
            else if (settings.qualityAlgorithm == 2)
                showScoreBand(imageScore, lblIAFISQuality, id);
        }

        // 9.5
        if (segmentationVerdict != 0) {
            const VerdictLines verdict = singleImageVerdict(segmentationVerdict, palm);
            for (int message : verdict.messages) showMessage(texts::acq(message), kError);
            lcdScreen(lcd::screenEvaluate);
            sendDetail(verdict.detail);
            setObjectFingerLeds(false);
            reviewRequired = true;
            endOpen();
            return;
        }
    }

    // 10. Lower half palm: the panel shows the completeness; below its good
    // limit the operator reviews (silver: no limits set).
    if (palmCompletenessShown && isArea32(scanner(), id)) {
        if (hasLcdPanel)
            scanner().lcdShowPalmCompleteness(
                static_cast<uint8_t>(settings.lowerPalmCompletenessThreshold2 & 0xFF),
                static_cast<uint8_t>(palmCompleteness));
        const tk::Color bar = pbPalmCompleteness.barColor();
        if (bar != tk::colors::lime && bar != tk::colors::silver) reviewRequired = true;
    }

    // 11. Pattern and inclination verdicts: Accept stays possible, but not
    // automatically.
    if (const auto pattern = patternVerdict(
            acquisitionOptions & aoShowInvalidPattern, invalidPatternFound,
            acquisitionOptions & aoShowIncompletePattern, incompletePatternFound,
            acquisitionOptions & aoShowInclination, inclinationFound)) {
        setObjectFingerLeds(false);
        endOpen();
        lcdScreen(pattern->screen);
        lcdRefresh();
        showMessage(texts::acq(pattern->message), kError);
        reviewRequired = true;
        return;
    }

    // 12. The roll does not match its slap; the check showed its own message.
    if (rolled && (sessionOptions & soSequenceCheck) && !sequenceCheck()) {
        reviewRequired = true;
        endOpen();
        lcdRefresh();
        return;
    }

    // 13. Finger lights.
    if (diagnosticFlags != 0) {
        setObjectFingerLeds(false);
        reviewRequired = true;
    } else if (multi) {
        if (settings.qualityAlgorithm != 0)
            setSegmentFingerLeds();
        else
            setObjectFingerLeds(true);
    } else if (rolled) {
        setObjectFingerLeds(!isRedOrYellow(lblIAFISQuality) && !isRedOrYellow(lblArtefactSize));
    } else {
        setObjectFingerLeds(!isRedOrYellow(lblIAFISQuality));
    }

    // 14. The verdict line.
    if (reviewRequired) {
        lcdScreen(lcd::screenEvaluate);
        showMessage(texts::acq(77), kError);
        endOpen();
    } else {
        lcdScreen(lcd::screenSuccess);
        showMessage(texts::acq(53), kNormal);
        cmdNext.setEnabled(true);
        cmdNext.setFocus();
    }
    lcdRefresh();

    // 15. Automatic acceptance.
    if ((acquisitionOptions & aoAutoAccept) == 0) return;
    if (!autoAcceptAllowed()) {
        lcdScreen(lcd::screenAutoAcceptRefused);
        showMessage(texts::acq(52), kError);
        reviewRequired = true;
        return;
    }
    pump();
    auto& p = tk::platform();
    const uint64_t start = p.tickMs();
    while (p.tickMs() - start < kAutoAcceptDelayMs) {
        p.sleep(1);
        pump();
    }
    // The operator may have decided while we waited: a skip, a cancel or a repeat
    // (a new acquisition, whose Accept is disabled or whose own run has begun)
    // must not be overwritten by this acceptance.
    if (acquisitionResult == -1 && evaluationRuns == run && cmdNext.enabled()) cmdNextClick();
}

bool TfrmAcquisition::autoAcceptAllowed() {
    if (lstDiag.color() != tk::colors::window) return false;
    const int id = currentObjectId;
    if (settings.qualityAlgorithm != 0) {
        if (isMultiFinger(id)) {
            for (int i = 0; i < slotsInUse(); ++i) {
                const tk::Label* label = segmentSlots[static_cast<std::size_t>(i)].qualityLabel;
                if (label == nullptr || !isClean(*label)) return false;
            }
        } else if (panIAFISQuality.visible() && !isClean(lblIAFISQuality)) {
            return false;
        }
    }
    if (isRolledFinger(id) && (acquisitionOptions & aoNoCompositeReport) == 0 &&
        !isClean(lblArtefactSize))
        return false;
    return true;
}

}  // namespace qorv
