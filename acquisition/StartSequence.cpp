#include "acquisition/StartSequence.h"

#include "acquisition/ControlsRules.h"
#include "acquisition/Preparation.h"
#include "objects/Settings.h"

namespace qorv {

void TStartSequence::start() {
    // A Repeat starts over: what the last evaluation still had pending is off.
    commands_.cancelPending();
    req_.beginStart();
    req_.clipShown = false;
    view_.showStart();
    // After the start look's pump: a find mode entered while it let input
    // through ends with the others.
    view_.showSegmentSlots(req_.resetSegmentSlots());

    if (req_.hasPedal) {
        view_.listenForPedalRelease();
        if (req_.pedal.pedalPressed != 0) {
            // The listening goes on with the start once the pedal is released
            // (or can no longer be read).
            req_.waitingForPedalRelease = true;
            return;
        }
        view_.stopListening();
    }
    proceed();
}

void TStartSequence::proceed() {
    req_.waitingForPedalRelease = false;
    view_.pump();
    // A decision or an error while waiting: the scanner is not started at all.
    if (req_.decided()) return;

    ScanOptionInput so;
    if (!readScanOptions(req_, session_, settings_, so)) return;
    const int st = session_.scanner().startAcquisition(
        req_.currentObjectId, scanOptionWord(so), view_.scannerEventHandler(), view_.scannerContext(),
        scanner::kModeEvents, static_cast<uint8_t>(req_.contrastThreshold2 & 0xFF),
        static_cast<uint8_t>(settings_.lowerPalmCompletenessThreshold2 & 0xFF));
    if (st != scanner::kOk) {
        session_.reportScannerError("QORVAPI_StartAcquisition", st);
        req_.fail();
        return;
    }
    req_.started();
}

}  // namespace qorv
