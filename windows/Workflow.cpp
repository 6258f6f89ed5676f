// The request's start sequence, the message line, the five commands and the
// end-of-request clean-up.
#include "windows/Acquisitionform.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "objects/Settings.h"
#include "objects/ObjectCatalogue.h"
#include "texts/MessageBox.h"

namespace qorv {

namespace {
constexpr int kReviewedAcceptPauseMs = 500;

bool confirmed(const std::u16string& question) {
    // Closing the box without an answer counts as yes; only No keeps the request.
    return texts::showMessageBox(question, tk::MsgKind::Confirmation, {tk::MsgButton::Yes, tk::MsgButton::No}) !=
           tk::MsgButton::No;
}
}  // namespace

void TfrmAcquisition::startAcquisition() {
    // A Repeat starts over: what the last evaluation still had pending is off.
    autoAccept_.cancel();
    acceptPause_.cancel();
    req_.beginStart();

    lblArtefactSize.setCaption(u"");
    lblArtefactSize.setColor(tk::colors::window);
    // No picture until the first frame of this start arrives.
    imgImage.setBitmap(nullptr);
    imgMarker.setBitmap(nullptr);
    imgMarker.hide();

    cmdHelpDiagnostic.setEnabled(false);
    setRepeatEnabled(false);
    setAcceptEnabled(false);
    lblStartMessage.show();
    lblStartMessage.bringToFront();

    showMessage(u"", MessageKind::Normal);
    refreshDiagnostics();

    pbContrast.setRange(0, kContrastFull);
    pbContrast.setPosition(0);
    pbContrast.setCaption(u"");
    pbPalmCompleteness.setPosition(0);
    pbPalmCompleteness.setCaption(u"");
    lblIAFISQuality.setCaption(u"0");
    lblIAFISQuality.setColor(labelColor(Band::Start));
    lblIAFISQuality.setCue(bandCue(Band::Start));
    lblArtefactSize.setCaption(u"0");
    lblArtefactSize.setColor(labelColor(Band::Start));
    lblArtefactSize.setCue(bandCue(Band::Start));

    hideClipRect();
    pump();
    cancelFindModes();
    resetSegmentSlots();
    enableFindButtons(false);
    shpClip.setDraggable(false);

    if (req_.hasPedal) {
        startPedalListening(pedalWaitForRelease);
        if (req_.pedal.pedalPressed != 0) {
            // The listener goes on with the start once the pedal is released
            // (or can no longer be read).
            req_.waitingForPedalRelease = true;
            return;
        }
        ListenerTimer.setEnabled(false);
    }
    continueStart();
}

void TfrmAcquisition::continueStart() {
    req_.waitingForPedalRelease = false;
    pump();
    // A decision or an error while waiting: the scanner is not started at all.
    if (req_.decided()) return;

    ScanOptionInput so;
    if (!readScanOptions(req_, session, settings, so)) return;
    std::weak_ptr<bool> alive = alive_;
    ScannerEventHandler handler = [this, alive](const ScannerEvent& e) {
        auto a = alive.lock();
        if (!a || !*a) return 0;
        return handleScannerEvent(e);
    };
    const int st = scanner().startAcquisition(
        req_.currentObjectId, scanOptionWord(so), std::move(handler), this, scanner::kModeEvents,
        static_cast<uint8_t>(req_.contrastThreshold2 & 0xFF),
        static_cast<uint8_t>(settings.lowerPalmCompletenessThreshold2 & 0xFF));
    if (st != scanner::kOk) {
        scannerFailed("QORVAPI_StartAcquisition", st);
        return;
    }
    req_.started();
}

void TfrmAcquisition::showMessage(const std::u16string& text, MessageKind kind) {
    rollPromptShown_ = 0;
    lblMessage.setCaption(text);
    if (kind == MessageKind::Error) {
        lblMessage.setFontColor(tk::colors::red);
        if (req_.acquisitionOptions & aoSound) {
            pump();
            soundErrorMessage();
        }
    } else if (kind == MessageKind::Normal) {
        lblMessage.setFontColor(tk::colors::windowText);
    }
}

void TfrmAcquisition::setAcceptEnabled(bool enabled) {
    req_.acceptEnabled = enabled;
    cmdNext.setEnabled(enabled);
}

void TfrmAcquisition::setRepeatEnabled(bool enabled) {
    req_.repeatEnabled = enabled;
    cmdRepeat.setEnabled(enabled);
}

void TfrmAcquisition::cmdStopClick() {
    if (isRolledFinger(req_.currentObjectId) && req_.previewActive && (req_.acquisitionOptions & aoRollStopByOperator)) {
        const int st = scanner().rollStopPreview();
        if (st == scanner::kOk) return;
        if (st != scanner::kMethodNotSupported) {
            scannerFailed("QORVAPI_ROLL_StopPreview", st);
            return;
        }
    }
    scanner().stopAcquisition();
    soundStop();
}

void TfrmAcquisition::cmdNextClick() {
    // A request that has its result already (skipped, stopped, failed), or whose
    // acceptance is under way, is not accepted again.
    if (req_.decided() || acceptPause_.pending()) return;
    pump();
    if (req_.decided()) return;
    req_.takeAcceptedImage();

    if (isMultiFinger(req_.currentObjectId)) {
        if ((req_.acquisitionOptions & aoSegmentation) && (req_.sessionOptions & soUnavailability) &&
            !req_.absentFingersHaveReasons()) {
            texts::showMessageBox(texts::acq(51), tk::MsgKind::Warning, {tk::MsgButton::OK});
            return;
        }
        if (req_.acquisitionOptions & aoSegmentation) finishSegmentBoxes();
        if (req_.sessionOptions & soSequenceCheck) storeReferenceMinutiae();
    }
    if ((req_.sessionOptions & soSequenceCheck) && isMultiFinger(req_.currentObjectId))
        session.slapMarks().markAcquired(req_.currentObjectId);
    if (req_.reviewRequired) {
        if (req_.hasFingerLeds) setObjectFingerLeds(true);
        // The operator sees the green lights for a moment before the window goes.
        acceptPause_.start(kReviewedAcceptPauseMs, [this] {
            if (!req_.decided()) finishAccept();
        });
        return;
    }
    finishAccept();
}

void TfrmAcquisition::finishAccept() {
    if (req_.hasLcdPanel) lcdScreen(lcd::screenAccepting);
    showMessage(texts::acq(78), MessageKind::Normal);
    req_.decide(result::ok);
}

void TfrmAcquisition::cmdRepeatClick() {
    if (req_.decided()) return;
    if (req_.hasLcdPanel) lcdScreen(lcd::screenRepeating);
    showMessage(texts::acq(73), MessageKind::Normal);
    pump();
    soundRepeat();
    startAcquisition();
}

void TfrmAcquisition::cmdSkipClick() {
    if (req_.decided()) return;
    if (req_.sessionOptions & soUnavailability) {
        if (!askUnavailability()) return;
    } else if (!confirmed(texts::acq(16))) {
        return;
    }
    finish(result::skipped);
}

void TfrmAcquisition::cmdStopSeqClick() {
    if (req_.decided()) return;
    if (!confirmed(req_.singleAcquisition ? texts::acq(69) : texts::acq(17))) return;
    finish(result::stopped);
}

void TfrmAcquisition::finish(int32_t code) {
    // A box may have let another decision (or an error) in first; that one stands.
    req_.decide(code);
}

void TfrmAcquisition::endRequest() {
    autoAccept_.cancel();
    acceptPause_.cancel();
    req_.end();
    allFingerLedsOff();
    ListenerTimer.setEnabled(false);
}

}  // namespace qorv
