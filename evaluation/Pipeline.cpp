#include "evaluation/Pipeline.h"

#include "evaluation/DiagnosticRules.h"
#include "evaluation/VerdictRules.h"
#include "objects/ObjectCatalogue.h"

namespace qorv {

namespace {

// The automatic acceptance needs a clean image: nothing listed, every rating
// in use clean. A pattern, box, segmentation or sequence verdict never gets
// this far.
bool autoAcceptAllowed(const CaptureFacts& f, Band imageQuality, Band artefacts, TEvaluationSteps& steps) {
    if (f.diagnosticsListed) return false;
    const int id = f.objectId;
    if (f.qualityAlgorithm != kQualityNone) {
        if (isMultiFinger(id)) {
            for (int i = 0; i < fingerIndexCount(id); ++i)
                if (!isClean(steps.segmentQuality(i))) return false;
        } else if (f.imageQualityShown && !isClean(imageQuality)) {
            return false;
        }
    }
    if (isRolledFinger(id) && (f.acquisitionOptions & aoNoCompositeReport) == 0 && !isClean(artefacts))
        return false;
    return true;
}

}  // namespace

EvaluationOutcome evaluateCapture(const CaptureFacts& f, TEvaluationSteps& steps) {
    const int id = f.objectId;
    const bool rolled = isRolledFinger(id);
    const bool multi = isMultiFinger(id);
    const bool palm = !multi && f.palmArea;
    const uint32_t options = f.acquisitionOptions;

    EvaluationOutcome out;
    out.reviewRequired = f.reviewRequired;
    out.imageQuality = f.imageQuality;
    out.artefacts = f.artefacts;

    auto endWithRepeat = [&] { steps.offer(false, Focus::Repeat); };
    auto endOpen = [&] { steps.offer(true, Focus::Repeat); };
    auto sendDetail = [&](int detail) {
        if (detail != 0) steps.lcd(detail, 1);
    };
    auto errorLines = [&](const VerdictLines& v) {
        for (int message : v.messages) steps.message(message, MessageKind::Error);
    };

    // Evaluation begins.
    steps.begin();
    steps.lcd(lcd::screenEvaluationBegins);
    steps.message(0, MessageKind::Normal);
    steps.pump();
    steps.ledsOff();

    // The final image, unless the scanner said it is unusable or the object is
    // a roll (its composed image came with the last frame).
    const bool imageFault = (f.diagnosticFlags & (diagFingerAtStart | diagImageParameters)) != 0;
    if (!imageFault && !rolled && f.hasImage) steps.fetchFinalImage();

    // Nothing usable: the diagnostics list tells why.
    if ((f.diagnosticFlags & diagImageParameters) != 0 || !f.hasImage) {
        steps.message(0, MessageKind::Normal);
        steps.objectLeds(false);
        endWithRepeat();
        return out;
    }

    if (rolled && !f.rollCompleted) {
        steps.lcd(lcd::screenRollNotCompleted);
        steps.objectLeds(false);
        steps.message(25, MessageKind::Error);
        endWithRepeat();
        return out;
    }
    if (rolled) {
        const auto area = steps.compositeReport();
        // Without the report the area plays no part; a failed report leaves
        // the start value, which is not clean either.
        if (area && (options & aoNoCompositeReport) == 0) {
            out.artefacts = artefactBand(*area, f.artefactsThreshold1, f.artefactsThreshold2);
            steps.showArtefacts(*area, out.artefacts);
            if (!isClean(out.artefacts)) out.reviewRequired = true;
        }
    }

    // No fingerprint on the platen.
    if (!rolled && f.contrast == 0) {
        steps.lcd(lcd::screenNoFingerprint);
        steps.objectLeds(false);
        steps.message(9, MessageKind::Error);
        endWithRepeat();
        return out;
    }

    steps.lcd(lcd::screenProcessing);
    steps.message(72, MessageKind::Normal);
    steps.pump();

    SegmentationFindings found = f.findings;
    if (multi && (options & aoSegmentation)) {
        // A finger declared unavailable: the operator places the others.
        if (f.fingerDeclaredUnavailable) {
            steps.lcd(lcd::screenSlapRefused);
            steps.lcdFingerStatusCleared();
            steps.message(11, MessageKind::Error);
            steps.enableFindButtons();
            out.reviewRequired = true;
            endWithRepeat();
            return out;
        }
        found = steps.segmentSlap();
        if (!found.accepted) {
            const VerdictLines verdict = slapRefusalVerdict(found.verdict, found.segmentsFound);
            errorLines(verdict);
            steps.lcd(lcd::screenSlapRefused);
            sendDetail(verdict.detail);
            out.reviewRequired = true;
            endWithRepeat();
            return out;
        }
        // A finger rated medium or bad asks for the operator's look; the
        // verdict line below says so.
        std::array<Band, 4> fingerBands{};
        for (int i = 0; i < fingerIndexCount(id) && i < 4; ++i)
            fingerBands[static_cast<std::size_t>(i)] = steps.segmentQuality(i);
        if (fingersNeedReview(fingerBands, fingerIndexCount(id))) out.reviewRequired = true;
        // The box checks set the message, Accept and the focus themselves.
        steps.segmentStatusOnLcd();
        if (f.clipShown) steps.fitClipToSegments();
        if (!steps.boxesInsideImage() || !steps.boxesApart()) {
            out.reviewRequired = true;
            return out;
        }
    } else if (!multi && !f.area64) {
        if (f.qualityAlgorithm == kQualityScore || (options & kSingleImageSegmenterOptions)) found = steps.segmentSingleImage();

        // Palms are rated by the segmentation's score only.
        if (!palm) steps.computeImageNfiq();
        if (!palm || (options & aoPalmQuality)) {
            if (f.qualityAlgorithm == kQualityNfiq || f.qualityAlgorithm == kQualityScore) {
                out.imageQuality = steps.rateImage(f.qualityAlgorithm);
                if (isRedOrYellow(out.imageQuality)) out.reviewRequired = true;
            }
        }

        if (found.verdict != 0) {
            const VerdictLines verdict = singleImageVerdict(found.verdict, palm);
            errorLines(verdict);
            steps.lcd(lcd::screenEvaluate);
            sendDetail(verdict.detail);
            steps.objectLeds(false);
            out.reviewRequired = true;
            endOpen();
            return out;
        }
    }

    // Lower half palm: the panel shows the completeness; below its good limit
    // the operator reviews.
    if (f.palmCompletenessShown && f.area32) {
        steps.palmCompletenessOnLcd();
        if (!isClean(f.palmCompleteness)) out.reviewRequired = true;
    }

    // Pattern and inclination verdicts: Accept stays possible, but not
    // automatically.
    if (const auto pattern = patternVerdict(options & aoShowInvalidPattern, found.invalidPattern,
                                            options & aoShowIncompletePattern, found.incompletePattern,
                                            options & aoShowInclination, found.inclination)) {
        steps.objectLeds(false);
        endOpen();
        steps.lcd(pattern->screen);
        steps.lcdRefresh();
        steps.message(pattern->message, MessageKind::Error);
        out.reviewRequired = true;
        return out;
    }

    // The roll does not match its slap; the check showed its own message.
    if (rolled && (f.sessionOptions & soSequenceCheck) && !steps.sequenceCheck()) {
        out.reviewRequired = true;
        endOpen();
        steps.lcdRefresh();
        return out;
    }

    // Finger lights.
    if (f.diagnosticFlags != 0) {
        steps.objectLeds(false);
        out.reviewRequired = true;
    } else if (multi) {
        if (f.qualityAlgorithm != kQualityNone)
            steps.segmentLeds();
        else
            steps.objectLeds(true);
    } else if (rolled) {
        steps.objectLeds(!isRedOrYellow(out.imageQuality) && !isRedOrYellow(out.artefacts));
    } else {
        steps.objectLeds(!isRedOrYellow(out.imageQuality));
    }

    // The verdict line.
    if (out.reviewRequired) {
        steps.lcd(lcd::screenEvaluate);
        steps.message(77, MessageKind::Error);
        endOpen();
    } else {
        steps.lcd(lcd::screenSuccess);
        steps.message(53, MessageKind::Normal);
        steps.offer(true, Focus::Accept);
    }
    steps.lcdRefresh();

    if ((options & aoAutoAccept) == 0) return out;
    if (!autoAcceptAllowed(f, out.imageQuality, out.artefacts, steps)) {
        steps.lcd(lcd::screenAutoAcceptRefused);
        steps.message(52, MessageKind::Error);
        out.reviewRequired = true;
        out.autoAccept = AutoAccept::Refused;
        return out;
    }
    steps.pump();
    out.autoAccept = AutoAccept::Due;
    return out;
}

}  // namespace qorv
