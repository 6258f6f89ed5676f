/*
 * Drives the pedal, panel, finger lights and sounds from the request's state, and turns reads of
 * the pedal and panel into actions for the listener. startPedalListening has to run before
 * pollPedal, which steps the pedal state it left in the request. A failed read finishes the
 * request here, so the caller looks at failed or keepPolling before it goes on. The light and
 * panel output methods make no scanner call when the request's flag for that equipment is off.
 */
#include "acquisition/Equipment.h"

#include <array>

#include "objects/ObjectCatalogue.h"
#include "platform/ports/BeeperPort.h"
#include "platform/ports/ScannerPort.h"

namespace qorv {

// Overwrites a result that was already decided, where the request's decide() would keep the first
// one.
void TEquipment::failed(const char* operation, int status) {
    session_.reportScannerError(operation, status);
    req_.acquisitionResult = result::failed;
    req_.phase = Phase::Finished;
}

void TEquipment::startPedalListening(int32_t mode, uint32_t now) {
    uint8_t state = 0;
    session_.scanner().checkPedalState(&state);
    req_.pedal = startPedalState(mode, state, now);
}

PedalPoll TEquipment::pollPedal(uint32_t now) {
    PedalPoll p;
    uint8_t state = 0;
    if (const int status = session_.scanner().checkPedalState(&state); status != scanner::kOk) {
        // A start waiting for the release must not wait on a pedal we cannot read.
        req_.pedal.pedalPressed = 0;
        failed("QORVAPI_CheckPedalState", status);
        p.failed = true;
        return p;
    }
    // The pedal rule is told whether Accept is offered; the panel's Accept in pollPanel goes
    // through regardless.
    p.action = stepPedal(req_.pedal, state, now, req_.acceptEnabled);
    return p;
}

PanelPoll TEquipment::pollPanel() {
    PanelPoll p;
    uint8_t button = 0;
    if (const int status = session_.scanner().lcdGetPressedButton(&button); status != scanner::kOk) {
        failed("QORVAPI_VUI_LCD_GetPressedButton", status);
        p.failed = true;
        return p;
    }
    // The panel accepts whether or not Accept is offered on screen.
    if (button == panelButtonAccept) p.command = PanelCommand::Accept;
    if (button == panelButtonRepeat) p.command = PanelCommand::Repeat;
    return p;
}

void TEquipment::objectLeds(bool ok) {
    if (!req_.hasFingerLeds) return;
    session_.scanner().setFingerLeds(fingerMaskOf(req_.currentObjectId),
                                     static_cast<int32_t>(ok ? LedState::Green : LedState::Red), 0);
}

void TEquipment::allLedsOff() {
    if (!req_.hasFingerLeds) return;
    session_.scanner().setFingerLeds(kAllFingersMask, static_cast<int32_t>(LedState::Off), 0);
}

void TEquipment::segmentLeds() {
    if (!req_.hasFingerLeds) return;
    std::array<Band, 4> bands{};
    for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = req_.segments[i].quality;
    const LedMasks masks = segmentLedMasks(req_.currentObjectId, bands);
    // An empty mask is skipped, so a slap without a red finger makes only this call.
    if (masks.green != 0) session_.scanner().setFingerLeds(masks.green, static_cast<int32_t>(LedState::Green), 0);
    if (masks.red != 0) session_.scanner().setFingerLeds(masks.red, static_cast<int32_t>(LedState::Red), 0);
}

void TEquipment::lcdScreen(int32_t screen, int32_t detail) {
    if (req_.hasLcdPanel) session_.scanner().lcdShowScreen(screen, detail);
}

void TEquipment::segmentStatusOnLcd() {
    if (!req_.hasLcdPanel) return;
    std::array<SegmentPanelInput, 4> inputs{};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const SegmentState& seg = req_.segments[i];
        SegmentPanelInput& in = inputs[i];
        in.found = seg.present;
        // This follows the setting alone and is the same for all four slots, also for a slot
        // without a finger.
        in.qualityShown = settings_.qualityAlgorithm != kQualityNone;
        in.quality = seg.quality;
        in.patternError = seg.patternError;
        in.angleError = seg.angleError;
        in.reasonChosen = seg.reason != reason::none;
    }
    const auto status = segmentPanelStatus(req_.currentObjectId, inputs);
    // All four values are sent even for a two-finger object; segmentPanelStatus gets the object ID
    // to tell the slots apart.
    session_.scanner().lcdSetFingerStatus(status[0], status[1], status[2], status[3]);
}

void TEquipment::sound(SoundSignal signal) {
    // The rule picks the device as well as the values: the scanner takes all three, the beeper
    // only the first two.
    const SoundCall call = soundFor(signal, req_.acquisitionOptions, req_.hasScannerSound);
    switch (call.device) {
    case SoundDevice::Scanner: session_.scanner().sound(call.a, call.b, call.c); break;
    case SoundDevice::Beeper: session_.beeper().beep(call.a, call.b); break;
    case SoundDevice::None: break;
    }
}

}  // namespace qorv
