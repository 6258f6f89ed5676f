#include "acquisition/Commands.h"

#include "objects/ObjectCatalogue.h"
#include "platform/ports/ScannerPort.h"
#include "texts/Translation.h"

namespace qorv {

void TCommands::stop() {
    // The operator may end a roll's preview; a scanner without that ends the acquisition.
    if (isRolledFinger(req_.currentObjectId) && req_.previewActive && (req_.acquisitionOptions & aoRollStopByOperator)) {
        const int st = session_.scanner().rollStopPreview();
        if (st == scanner::kOk) return;
        if (st != scanner::kMethodNotSupported) {
            session_.reportScannerError("QORVAPI_ROLL_StopPreview", st);
            req_.fail();
            return;
        }
    }
    session_.scanner().stopAcquisition();
    equipment_.sound(SoundSignal::AcquisitionEnd);
}

void TCommands::accept() {
    // A request that has its result already (skipped, stopped, failed), or whose
    // acceptance is under way, is not accepted again.
    if (req_.decided() || acceptPause_.pending()) return;
    view_.pump();
    if (req_.decided()) return;
    req_.takeAcceptedImage();

    if (isMultiFinger(req_.currentObjectId)) {
        if ((req_.acquisitionOptions & aoSegmentation) && (req_.sessionOptions & soUnavailability) &&
            !req_.absentFingersHaveReasons()) {
            view_.warn(texts::acq(51));
            return;
        }
        if (req_.acquisitionOptions & aoSegmentation) view_.finishSegmentBoxes();
        if (req_.sessionOptions & soSequenceCheck) view_.storeReferenceMinutiae();
    }
    if ((req_.sessionOptions & soSequenceCheck) && isMultiFinger(req_.currentObjectId))
        session_.slapMarks().markAcquired(req_.currentObjectId);
    if (req_.reviewRequired) {
        equipment_.objectLeds(true);
        // The operator sees the green lights for a moment before the window goes.
        acceptPause_.start(kReviewedAcceptPauseMs, [this] {
            if (!req_.decided()) finishAccept();
        });
        return;
    }
    finishAccept();
}

void TCommands::acceptAutomatically(std::function<void()> then) {
    // The operator may decide in the meantime: a skip or a cancel stands, and a
    // Repeat calls the acceptance off with its new start.
    autoAccept_.start(kAutoAcceptDelayMs, [this, then = std::move(then)] {
        if (!req_.decided() && req_.acceptEnabled) accept();
        if (then) then();
    });
}

void TCommands::finishAccept() {
    equipment_.lcdScreen(lcd::screenAccepting);
    view_.showMessage(texts::acq(78), MessageKind::Normal);
    req_.decide(result::ok);
}

void TCommands::repeat() {
    if (req_.decided()) return;
    equipment_.lcdScreen(lcd::screenRepeating);
    view_.showMessage(texts::acq(73), MessageKind::Normal);
    view_.pump();
    equipment_.sound(SoundSignal::Repeat);
    view_.restart();
}

void TCommands::skip() {
    if (req_.decided()) return;
    if (req_.sessionOptions & soUnavailability) {
        if (!view_.askUnavailability()) return;
    } else if (!view_.confirm(texts::acq(16))) {
        return;
    }
    // A box may have let another decision (or an error) in first; that one stands.
    if (req_.decide(result::skipped)) endScan();
}

void TCommands::stopSequence() {
    if (req_.decided()) return;
    if (!view_.confirm(req_.singleAcquisition ? texts::acq(69) : texts::acq(17))) return;
    if (req_.decide(result::stopped)) endScan();
}

void TCommands::endScan() {
    // The call returns only once the scanner's acquisition has ended, and a
    // preview that never captures (a finger lifted, a half palm short of its
    // completeness) would keep it waiting: the decision ends the scan.
    if (req_.scannerBusy) session_.scanner().stopAcquisition();
}

void TCommands::closeRequested() {
    if (req_.singleAcquisition)
        skip();
    else
        stopSequence();
}

}  // namespace qorv
