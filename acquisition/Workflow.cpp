// The request's start sequence, the message line, the five commands and the
// end-of-request clean-up.
#include "acquisition/Acquisitionform.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "session/DataModuleMain.h"
#include "session/ObjectCatalogue.h"
#include "texts/MessageBox.h"

namespace qorv {

namespace {
// Carries one acquisition request from start to clean-up. startAcquisition clears the previous
// picture and results, then starts the scanner, whose events return through handleScannerEvent.
// The shared state is acquisitionResult: -1 means undecided, and cmdNextClick writes 0,
// cmdSkipClick 2 and cmdStopSeqClick 3, each only while it is still -1. Pumping and question boxes
// can let another decision in, so these commands check the field again afterwards. endRequest then
// drops what must not reach the next request.
bool confirmed(const std::u16string& question) {
    // Closing the box without an answer counts as yes; only No keeps the request.
    return texts::showMessageBox(question, tk::MsgKind::Confirmation, {tk::MsgButton::Yes, tk::MsgButton::No}) !=
           tk::MsgButton::No;
}
}  // namespace

// Also runs for a repeat, so everything the previous attempt left behind is reset before the
// scanner starts. It can return without a running scanner: when a decision came during the pedal
// wait, when the options can't be read, or when the start fails.
void TfrmAcquisition::startAcquisition() {
    frameData = nullptr;
    rollCompleted = false;
    imageNfiq = 254;
    imageScore = 254;
    itemReason = -1;
    artefactMap = nullptr;

    lblArtefactSize.setCaption(u"");
    lblArtefactSize.setColor(tk::colors::window);
    // No picture until the first frame of this start arrives.
    imgImage.setBitmap(nullptr);
    imgMarker.setBitmap(nullptr);
    imgMarker.hide();

    cmdHelpDiagnostic.setEnabled(false);
    cmdRepeat.setEnabled(false);
    cmdNext.setEnabled(false);
    lblStartMessage.show();
    lblStartMessage.bringToFront();

    showMessage(u"", 2);
    diagnosticFlags = 0;
    refreshDiagnostics();

    pbContrast.setRange(0, 255);
    pbContrast.setPosition(0);
    pbContrast.setCaption(u"");
    pbPalmCompleteness.setPosition(0);
    pbPalmCompleteness.setCaption(u"");
    lblIAFISQuality.setCaption(u"0");
    lblIAFISQuality.setColor(tk::colors::white);
    lblArtefactSize.setCaption(u"0");
    lblArtefactSize.setColor(tk::colors::white);

    hideClipRect();
    pump();
    cancelFindModes();
    resetSegmentSlots();
    enableFindButtons(false);
    shpClip.setDraggable(false);

    if (hasPedal) {
        startPedalListening(pedalWaitForRelease);
        // Wait for the release; a failed pedal read stops the listener and ends the wait.
        while (pedal.pedalPressed != 0 && ListenerTimer.enabled()) {
            // The pedal state changes only while messages are handled, so without this pump the
            // loop would not see the release. The 1 ms sleep keeps the wait from using a whole
            // core.
            pump();
            tk::platform().sleep(1);
        }
        ListenerTimer.setEnabled(false);
    }
    pump();
    // A decision or an error while waiting: the scanner is not started at all.
    if (acquisitionResult != -1) return;

    ScanOptionInput so;
    // readScanOptions has already reported the failure, so nothing more is shown here.
    if (!readScanOptions(currentObjectId, so)) return;
    // The scanner holds the handler and may call it after the window has gone. The weak pointer
    // lets the handler notice this: an expired pointer or a false flag makes it return 0 without
    // touching the window.
    std::weak_ptr<bool> alive = alive_;
    ScannerEventHandler handler = [this, alive](int32_t kind, int32_t errorCode, uint32_t flags, const uint8_t* data,
                                                int32_t w, int32_t h, double current, double nominal,
                                                uint32_t diagnostics, void*) {
        auto a = alive.lock();
        if (!a || !*a) return 0;
        return handleScannerEvent(kind, errorCode, flags, data, w, h, current, nominal, diagnostics);
    };
    // The port takes both thresholds as single bytes, so the masks keep the low eight bits: 200
    // stays 200, but 300 would arrive as 44.
    const int st = scanner().startAcquisition(
        currentObjectId, scanOptionWord(so), std::move(handler), this, scanner::kModeEvents,
        static_cast<uint8_t>(contrastThreshold2 & 0xFF),
        static_cast<uint8_t>(settings.lowerPalmCompletenessThreshold2 & 0xFF));
    if (st != scanner::kOk) {
        scannerFailed("QORVAPI_StartAcquisition", st);
        return;
    }
    // Reached only after a successful start; a failed one leaves these four flags as they were.
    reviewRequired = false;
    invalidPatternFound = false;
    incompletePatternFound = false;
    inclinationFound = false;
}

// Kind 1 turns the text red and, with option bit 0x4, sounds the error signal; the pump before it
// lets the new caption be painted first. Kind 2 restores the normal colour, and other kinds keep
// the current one.
void TfrmAcquisition::showMessage(const std::u16string& text, int kind) {
    lblMessage.setCaption(text);
    if (kind == 1) {
        lblMessage.setFontColor(tk::colors::red);
        if (acquisitionOptions & 0x4) {
            pump();
            soundErrorMessage();
        }
    } else if (kind == 2) {
        lblMessage.setFontColor(tk::colors::windowText);
    }
}

// For a rolled finger in preview with option bit 0x800, rollStopPreview is tried first, and
// success leaves the acquisition running. A device without that method falls through to the
// ordinary stop; any other error is reported instead.
void TfrmAcquisition::cmdStopClick() {
    if (isRolledFinger(currentObjectId) && previewActive && (acquisitionOptions & 0x800)) {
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
    // A request that has its result already (skipped, stopped, failed) is not accepted.
    if (acquisitionResult != -1) return;
    pump();
    if (acquisitionResult != -1) return;
    if (shpClip.visible()) {
        *resultBitmap = frameBitmap->copyRect({clipRect.left, clipRect.top, clipRect.width(), clipRect.height()});
    } else {
        *resultBitmap = *frameBitmap;
    }
    resultBitmap->setPalette(greyPalette);

    if (isMultiFinger(currentObjectId)) {
        // Refusing here leaves acquisitionResult at -1, so the operator can give the reasons and
        // accept again; the copied picture is simply overwritten then.
        if ((acquisitionOptions & 0x1) && (sessionOptions & 0x2) && !allAbsentFingersHaveReasons()) {
            texts::showMessageBox(texts::acq(51), tk::MsgKind::Warning, {tk::MsgButton::OK});
            return;
        }
        if (acquisitionOptions & 0x1) finishSegmentBoxes();
        if (sessionOptions & 0x1) storeReferenceMinutiae();
    }
    // Marked only after the check for absent fingers, so a refused slap does not count as
    // acquired.
    if ((sessionOptions & 0x1) && isMultiFinger(currentObjectId)) dm.slapMarks.markAcquired(currentObjectId);
    if (reviewRequired) {
        if (hasFingerLeds) setObjectFingerLeds(true);
        tk::platform().sleep(500);
    }
    if (hasLcdPanel) lcdScreen(70);
    showMessage(texts::acq(78), 2);
    // Set last, because from here on the other commands return at their first check.
    acquisitionResult = 0;
}

void TfrmAcquisition::cmdRepeatClick() {
    if (acquisitionResult != -1) return;
    if (hasLcdPanel) lcdScreen(69);
    showMessage(texts::acq(73), 2);
    // A decision made during this pump needs no check here: startAcquisition tests
    // acquisitionResult before it starts the scanner.
    pump();
    soundRepeat();
    startAcquisition();
}

void TfrmAcquisition::cmdSkipClick() {
    if (acquisitionResult != -1) return;
    // With session bit 0x2, askUnavailability replaces the plain yes/no question; a false return
    // keeps the request open.
    if (sessionOptions & 0x2) {
        if (!askUnavailability()) return;
    } else if (!confirmed(texts::acq(16))) {
        return;
    }
    // An event may have settled the request while the question was open; that result must not be
    // overwritten.
    if (acquisitionResult == -1) acquisitionResult = 2;
}

void TfrmAcquisition::cmdStopSeqClick() {
    if (acquisitionResult != -1) return;
    if (!confirmed(singleAcquisition ? texts::acq(69) : texts::acq(17))) return;
    if (acquisitionResult == -1) acquisitionResult = 3;
}

void TfrmAcquisition::endRequest() {
    for (SegmentSlot& s : segmentSlots) s.presetReason = -1;
    if (hasFingerLeds) allFingerLedsOff();
    if (isMultiFinger(currentObjectId)) {
        for (int i = 0; i < 4; ++i) {
            // clear alone would keep the capacity, so shrink_to_fit asks for the memory back too.
            // The record's image is reset with it, so that it does not refer to emptied data.
            segmentImages[i].clear();
            segmentImages[i].shrink_to_fit();
            segmentRecords[i].image = nullptr;
        }
    }
    // Also ends a pedal wait still running in startAcquisition, whose loop needs this timer
    // enabled.
    ListenerTimer.setEnabled(false);
}

// Stores the scanner's supported options in the window and fills so for scanOptionWord. On failure
// it reports the error and leaves so untouched.
bool TfrmAcquisition::readScanOptions(int objectId, ScanOptionInput& so) {
    if (int st = scanner().getSupportedScanOptions(&supportedScanOptions); st != scanner::kOk) {
        scannerFailed("QORVAPI_GetSupportedScanOptions", st);
        return false;
    }
    so.acquisitionOptions = acquisitionOptions;
    so.supported = supportedScanOptions;
    so.flatSingleFinger = isFlatSingleFinger(objectId);
    so.rolledFinger = isRolledFinger(objectId);
    so.flatFingerOnRollArea = settings.flatFingerOnRollArea;
    return true;
}

}  // namespace qorv
