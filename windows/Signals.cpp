// The workflow's sound signals, on the scanner's own sound device where it has
// one and the signal has a scanner form, otherwise through the PC's beeper.
#include "windows/Acquisitionform.h"
#include "acquisition/SignalsRules.h"
#include "platform/ports/BeeperPort.h"
#include "platform/ports/ScannerPort.h"
#include "objects/Settings.h"

namespace qorv {
namespace {

void sound(TfrmAcquisition& w, SoundSignal signal) {
    const SoundCall call = soundFor(signal, w.request().acquisitionOptions, w.request().hasScannerSound);
    switch (call.device) {
    case SoundDevice::Scanner: w.scanner().sound(call.a, call.b, call.c); break;
    case SoundDevice::Beeper: w.session.beeper().beep(call.a, call.b); break;
    case SoundDevice::None: break;
    }
}

}  // namespace

void TfrmAcquisition::soundStop() { sound(*this, SoundSignal::AcquisitionEnd); }
void TfrmAcquisition::soundRollStart() { sound(*this, SoundSignal::RollStart); }
void TfrmAcquisition::soundDiagnostic() { sound(*this, SoundSignal::Diagnostic); }
void TfrmAcquisition::soundErrorMessage() { sound(*this, SoundSignal::ErrorMessage); }
void TfrmAcquisition::soundRepeat() { sound(*this, SoundSignal::Repeat); }

}  // namespace qorv
