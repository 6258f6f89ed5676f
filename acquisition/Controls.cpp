// The equipment attached to the scanner: the foot pedal and the panel buttons
// polled by one 50 ms listener timer, the finger lights and the panel's screens
// and per-finger status.
#include <array>

#include "acquisition/Acquisitionform.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "session/ObjectCatalogue.h"
#include "texts/Translation.h"

namespace qorv {
namespace {

constexpr int kListenerPeriodMs = 50;

uint32_t nowTick() { return static_cast<uint32_t>(tk::platform().tickMs()); }

LabelTone toneOf(const tk::Element& label) {
    const tk::Color c = label.color();
    if (c == tk::colors::lime) return LabelTone::Lime;
    if (c == tk::colors::yellow) return LabelTone::Yellow;
    if (c == tk::colors::red) return LabelTone::Red;
    if (c == tk::colors::window) return LabelTone::Window;
    return LabelTone::Other;
}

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
    pedal = startPedalState(mode, state, nowTick());
    if (ListenerTimer.interval() != kListenerPeriodMs) ListenerTimer.setInterval(kListenerPeriodMs);
    ListenerTimer.setEnabled(true);
}

void TfrmAcquisition::ListenerTimerTimer() {
    // Off first: what a poll runs pumps messages, and ticks must not overlap.
    ListenerTimer.setEnabled(false);
    bool keep = true;
    if (hasPedal) keep = pollPedal();
    if (keep && hasLcdPanel) keep = pollPanelButtons();
    if (keep) ListenerTimer.setEnabled(true);
}

namespace {

// A decision of the pedal or the panel runs after the tick has returned: Repeat
// starts a new acquisition whose pedal wait is fed by further ticks, which a
// tick still in progress would hold back. A decision the operator overtook in
// the meantime (Skip, Cancel) is dropped.
void decideAfterTick(TfrmAcquisition& w, void (TfrmAcquisition::*command)()) {
    tk::platform().postDeferred([&w, command] {
        if (w.acquisitionResult == -1) (w.*command)();
    });
}

}  // namespace

bool TfrmAcquisition::pollPedal() {
    uint8_t state = 0;
    const int status = scanner().checkPedalState(&state);
    if (status != 0) {
        // A start waiting for the release must not wait on a pedal we cannot read.
        pedal.pedalPressed = 0;
        scannerFailed("QORVAPI_CheckPedalState", status);
        return false;
    }
    switch (stepPedal(pedal, state, nowTick(), cmdNext.enabled())) {
    case PedalAction::Keep: return true;
    case PedalAction::ReleaseWarning:
        lcdScreen(27);
        showMessage(texts::acq(71), 1);
        pump();
        return true;
    case PedalAction::Released: showMessage(u"", 0); return false;
    case PedalAction::Accept: decideAfterTick(*this, &TfrmAcquisition::cmdNextClick); return false;
    case PedalAction::Repeat: decideAfterTick(*this, &TfrmAcquisition::cmdRepeatClick); return false;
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
        decideAfterTick(*this, &TfrmAcquisition::cmdNextClick);
        return false;
    }
    if (button == panelButtonRepeat) {
        decideAfterTick(*this, &TfrmAcquisition::cmdRepeatClick);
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
    if (!hasFingerLeds) return;
    scanner().setFingerLeds(fingerMaskOf(currentObjectId),
                            static_cast<int32_t>(ok ? LedState::Green : LedState::Red), 0);
}

void TfrmAcquisition::allFingerLedsOff() {
    if (!hasFingerLeds) return;
    scanner().setFingerLeds(kAllFingersMask, static_cast<int32_t>(LedState::Off), 0);
}

void TfrmAcquisition::setSegmentFingerLeds() {
    if (!hasFingerLeds) return;
    std::array<LabelTone, 4> tones{LabelTone::Other, LabelTone::Other, LabelTone::Other,
                                   LabelTone::Other};
    for (std::size_t i = 0; i < tones.size(); ++i)
        if (const tk::Label* label = segmentSlots[i].qualityLabel) tones[i] = toneOf(*label);
    const LedMasks masks = segmentLedMasks(currentObjectId, tones);
    if (masks.green != 0) scanner().setFingerLeds(masks.green, static_cast<int32_t>(LedState::Green), 0);
    if (masks.red != 0) scanner().setFingerLeds(masks.red, static_cast<int32_t>(LedState::Red), 0);
}

// --- LCD panel ---------------------------------------------------------------------

void TfrmAcquisition::lcdScreen(int32_t screen, int32_t detail) {
    if (hasLcdPanel) scanner().lcdShowScreen(screen, detail);
}

void TfrmAcquisition::showSegmentStatusOnLcd() {
    if (!hasLcdPanel) return;
    std::array<SegmentPanelInput, 4> inputs{};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const SegmentSlot& slot = segmentSlots[i];
        SegmentPanelInput& in = inputs[i];
        in.found = slot.findButton != nullptr && slot.findButton->down();
        if (slot.qualityLabel != nullptr) {
            in.qualityLabelVisible = slot.qualityLabel->visible();
            in.qualityTone = toneOf(*slot.qualityLabel);
        }
        in.patternMarkVisible = slot.patternMark != nullptr && slot.patternMark->visible();
        in.angleMarkVisible = slot.angleMark != nullptr && slot.angleMark->visible();
        in.reasonChosen = slot.reasonBox != nullptr && slot.reasonBox->itemIndex() >= 0;
    }
    const auto status = segmentPanelStatus(currentObjectId, inputs);
    scanner().lcdSetFingerStatus(status[0], status[1], status[2], status[3]);
}

}  // namespace qorv
