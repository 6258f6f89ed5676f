// The start look of the displays, the message line, the five commands and
// the end-of-request clean-up.
#include "windows/Acquisitionform.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "objects/Settings.h"
#include "objects/ObjectCatalogue.h"
#include "texts/MessageBox.h"

namespace qorv {

void TfrmAcquisition::startAcquisition() { start_.start(); }

void TfrmAcquisition::continueStart() { start_.proceed(); }

// Brings the displays back to their starting state, so that nothing from an earlier run stays on
// view. It touches both the controls and, through the two setters, the request's flags.
void TfrmAcquisition::showStart() {
    lblArtefactSize.setCaption(u"");
    lblArtefactSize.setColor(tk::colors::window);
    // No picture until the first frame of this start arrives.
    imgImage.setBitmap(nullptr);
    imgMarker.setBitmap(nullptr);
    imgMarker.hide();

    cmdHelpDiagnostic.setEnabled(false);
    // Repeat and accept go through their setters, because the request keeps its own copy of each
    // state beside the button.
    setRepeatEnabled(false);
    setAcceptEnabled(false);
    lblStartMessage.show();
    lblStartMessage.bringToFront();

    // An empty Normal message clears the old text and also turns the font back from the red an
    // error leaves.
    showMessage(u"", MessageKind::Normal);
    refreshDiagnostics();

    pbContrast.setRange(0, kContrastFull);
    pbContrast.setPosition(0);
    pbContrast.setCaption(u"");
    pbPalmCompleteness.setPosition(0);
    pbPalmCompleteness.setCaption(u"");
    lblIAFISQuality.setCaption(u"0");
    // Colour and cue are both taken from the same band, so the two indications agree.
    lblIAFISQuality.setColor(labelColor(Band::Start));
    lblIAFISQuality.setCue(bandCue(Band::Start));
    lblArtefactSize.setCaption(u"0");
    lblArtefactSize.setColor(labelColor(Band::Start));
    lblArtefactSize.setCue(bandCue(Band::Start));

    hideClipRect();
    pump();
}

// Every call resets rollPromptShown_, even with empty text. A kind other than Error or Normal
// changes the caption but keeps the current font colour.
void TfrmAcquisition::showMessage(const std::u16string& text, MessageKind kind) {
    rollPromptShown_ = 0;
    lblMessage.setCaption(text);
    if (kind == MessageKind::Error) {
        lblMessage.setFontColor(tk::colors::red);
        // Only errors sound, and only when the request's options have the aoSound bit set.
        if (req_.acquisitionOptions & aoSound) {
            pump();
            soundErrorMessage();
        }
    } else if (kind == MessageKind::Normal) {
        lblMessage.setFontColor(tk::colors::windowText);
    }
}

// Change the accept state here and not on cmdNext directly, or req_.acceptEnabled and the button
// will disagree.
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

// Pending commands are cancelled before the request is ended, so none is left waiting on it.
void TfrmAcquisition::endRequest() {
    commands_.cancelPending();
    req_.end();
    allFingerLedsOff();
    ListenerTimer.setEnabled(false);
}

}  // namespace qorv
