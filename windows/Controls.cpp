// The equipment attached to the scanner: the foot pedal and the panel buttons
// polled by one 50 ms listener timer, the finger lights and the panel's screens
// and per-finger status.
#include <array>

#include "windows/Acquisitionform.h"
#include "objects/Settings.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "objects/ObjectCatalogue.h"
#include "texts/Translation.h"

namespace qorv {
namespace {

constexpr int kListenerPeriodMs = 50;

uint32_t nowTick() { return static_cast<uint32_t>(tk::platform().tickMs()); }

}  // namespace

void TfrmAcquisition::bindEvaluationHandlers() {
    lstDiag.onClick = [this](tk::Element&) { lstDiagClick(); };
    lstDiag.onDblClick = [this](tk::Element&) { lstDiagDblClick(); };
    cmdHelpDiagnostic.onClick = [this](tk::Element&) { cmdHelpDiagnosticClick(); };
    ListenerTimer.onTimer = [this](tk::Timer&) { ListenerTimerTimer(); };
}

// --- pedal and panel ---------------------------------------------------------------

void TfrmAcquisition::startPedalListening(int32_t mode) {
    uint8_t state = 0;
    scanner().checkPedalState(&state);
    req_.pedal = startPedalState(mode, state, nowTick());
    if (ListenerTimer.interval() != kListenerPeriodMs) ListenerTimer.setInterval(kListenerPeriodMs);
    ListenerTimer.setEnabled(true);
}

void TfrmAcquisition::ListenerTimerTimer() {
    // Off first: what a poll runs pumps messages, and ticks must not overlap.
    ListenerTimer.setEnabled(false);
    bool keep = true;
    if (req_.hasPedal) keep = pollPedal();
    if (keep && req_.hasLcdPanel) keep = pollPanelButtons();
    if (keep) {
        ListenerTimer.setEnabled(true);
        return;
    }
    // A start that waited for the pedal goes on once it is up (or unreadable).
    if (req_.waitingForPedalRelease && req_.pedal.pedalPressed == 0) continueStart();
}


bool TfrmAcquisition::pollPedal() {
    uint8_t state = 0;
    const int status = scanner().checkPedalState(&state);
    if (status != 0) {
        // A start waiting for the release must not wait on a pedal we cannot read.
        req_.pedal.pedalPressed = 0;
        scannerFailed("QORVAPI_CheckPedalState", status);
        return false;
    }
    switch (stepPedal(req_.pedal, state, nowTick(), req_.acceptEnabled)) {
    case PedalAction::Keep: return true;
    case PedalAction::ReleaseWarning:
        lcdScreen(lcd::screenReleasePedal);
        showMessage(texts::acq(71), MessageKind::Error);
        pump();
        return true;
    case PedalAction::Released: showMessage(u"", MessageKind::TextOnly); return false;
    case PedalAction::Accept: cmdNextClick(); return false;
    case PedalAction::Repeat: cmdRepeatClick(); return false;
    }
    return true;
}

bool TfrmAcquisition::pollPanelButtons() {
    uint8_t button = 0;
    const int status = scanner().lcdGetPressedButton(&button);
    if (status != 0) {
        scannerFailed("QORVAPI_VUI_LCD_GetPressedButton", status);
        return false;
    }
    if (button == panelButtonAccept) {
        // The panel accepts whether or not Accept is enabled on screen.
        cmdNextClick();
        return false;
    }
    if (button == panelButtonRepeat) {
        cmdRepeatClick();
        return false;
    }
    return true;
}

// --- finger lights -----------------------------------------------------------------

uint32_t TfrmAcquisition::fingerMaskOf(int objectId) const {
    return qorv::fingerMaskOf(objectId);
}

int32_t TfrmAcquisition::fingerOfSegment(int objectId, int index) const {
    return slapFingerOfSegment(objectId, index);
}

void TfrmAcquisition::setObjectFingerLeds(bool ok) {
    if (!req_.hasFingerLeds) return;
    scanner().setFingerLeds(fingerMaskOf(req_.currentObjectId),
                            static_cast<int32_t>(ok ? LedState::Green : LedState::Red), 0);
}

void TfrmAcquisition::allFingerLedsOff() {
    if (!req_.hasFingerLeds) return;
    scanner().setFingerLeds(kAllFingersMask, static_cast<int32_t>(LedState::Off), 0);
}

void TfrmAcquisition::setSegmentFingerLeds() {
    if (!req_.hasFingerLeds) return;
    std::array<Band, 4> bands{};
    for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = req_.segments[i].quality;
    const LedMasks masks = segmentLedMasks(req_.currentObjectId, bands);
    if (masks.green != 0) scanner().setFingerLeds(masks.green, static_cast<int32_t>(LedState::Green), 0);
    if (masks.red != 0) scanner().setFingerLeds(masks.red, static_cast<int32_t>(LedState::Red), 0);
}

// --- LCD panel ---------------------------------------------------------------------

void TfrmAcquisition::lcdScreen(int32_t screen, int32_t detail) {
    if (req_.hasLcdPanel) scanner().lcdShowScreen(screen, detail);
}

void TfrmAcquisition::showSegmentStatusOnLcd() {
    if (!req_.hasLcdPanel) return;
    std::array<SegmentPanelInput, 4> inputs{};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const SegmentState& seg = req_.segments[i];
        SegmentPanelInput& in = inputs[i];
        in.found = seg.present;
        in.qualityShown = settings.qualityAlgorithm != 0;
        in.quality = seg.quality;
        in.patternError = seg.patternError;
        in.angleError = seg.angleError;
        in.reasonChosen = seg.reason != reason::none;
    }
    const auto status = segmentPanelStatus(req_.currentObjectId, inputs);
    scanner().lcdSetFingerStatus(status[0], status[1], status[2], status[3]);
}

}  // namespace qorv
