// The listener timer turns the pedal's and the panel's readings into the
// operator's commands; lights, panel screens and sounds are the request's
// equipment (acquisition/Equipment).
#include "objects/ObjectCatalogue.h"
#include "platform/toolkit/Platform.h"
#include "texts/Translation.h"
#include "windows/Acquisitionform.h"

namespace qorv {
namespace {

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
    equipment_.startPedalListening(mode, nowTick());
    if (ListenerTimer.interval() != TEquipment::kListenerPeriodMs) ListenerTimer.setInterval(TEquipment::kListenerPeriodMs);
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
    const PedalPoll p = equipment_.pollPedal(nowTick());
    if (p.failed) return false;
    switch (p.action) {
    case PedalAction::Keep: break;
    case PedalAction::ReleaseWarning:
        lcdScreen(lcd::screenReleasePedal);
        showMessage(texts::acq(71), MessageKind::Error);
        pump();
        break;
    case PedalAction::Released: showMessage(u"", MessageKind::TextOnly); break;
    case PedalAction::Accept: cmdNextClick(); break;
    case PedalAction::Repeat: cmdRepeatClick(); break;
    }
    return p.keepPolling();
}

bool TfrmAcquisition::pollPanelButtons() {
    const PanelPoll p = equipment_.pollPanel();
    if (p.command == PanelCommand::Accept) cmdNextClick();
    if (p.command == PanelCommand::Repeat) cmdRepeatClick();
    return p.keepPolling();
}

// --- finger lights and panel ----------------------------------------------------------

uint32_t TfrmAcquisition::fingerMaskOf(int objectId) const { return qorv::fingerMaskOf(objectId); }

int32_t TfrmAcquisition::fingerOfSegment(int objectId, int index) const {
    return slapFingerOfSegment(objectId, index);
}

void TfrmAcquisition::setObjectFingerLeds(bool ok) { equipment_.objectLeds(ok); }
void TfrmAcquisition::allFingerLedsOff() { equipment_.allLedsOff(); }
void TfrmAcquisition::setSegmentFingerLeds() { equipment_.segmentLeds(); }
void TfrmAcquisition::lcdScreen(int32_t screen, int32_t detail) { equipment_.lcdScreen(screen, detail); }
void TfrmAcquisition::showSegmentStatusOnLcd() { equipment_.segmentStatusOnLcd(); }

}  // namespace qorv
