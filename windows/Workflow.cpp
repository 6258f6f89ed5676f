// The request's start sequence, the message line, the five commands and the
// end-of-request clean-up.
#include "windows/Acquisitionform.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "objects/Settings.h"
#include "objects/ObjectCatalogue.h"
#include "texts/MessageBox.h"

namespace qorv {

void TfrmAcquisition::startAcquisition() {
    // A Repeat starts over: what the last evaluation still had pending is off.
    commands_.cancelPending();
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

void TfrmAcquisition::cmdStopClick() { commands_.stop(); }
void TfrmAcquisition::cmdNextClick() { commands_.accept(); }
void TfrmAcquisition::cmdRepeatClick() { commands_.repeat(); }
void TfrmAcquisition::cmdSkipClick() { commands_.skip(); }
void TfrmAcquisition::cmdStopSeqClick() { commands_.stopSequence(); }

void TfrmAcquisition::finish(int32_t code) {
    // A box may have let another decision (or an error) in first; that one stands.
    req_.decide(code);
}

void TfrmAcquisition::endRequest() {
    commands_.cancelPending();
    req_.end();
    allFingerLedsOff();
    ListenerTimer.setEnabled(false);
}

}  // namespace qorv
