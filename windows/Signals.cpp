// The workflow's sound signals, sounded by the request's equipment.
#include "windows/Acquisitionform.h"

namespace qorv {

void TfrmAcquisition::soundStop() { equipment_.sound(SoundSignal::AcquisitionEnd); }
void TfrmAcquisition::soundRollStart() { equipment_.sound(SoundSignal::RollStart); }
void TfrmAcquisition::soundDiagnostic() { equipment_.sound(SoundSignal::Diagnostic); }
void TfrmAcquisition::soundErrorMessage() { equipment_.sound(SoundSignal::ErrorMessage); }
void TfrmAcquisition::soundRepeat() { equipment_.sound(SoundSignal::Repeat); }

}  // namespace qorv
