#pragma once
// The workflow's five sound signals: when each one sounds and on which device.
#include <cstdint>

namespace qorv {

enum class SoundSignal { AcquisitionEnd, RollStart, Diagnostic, ErrorMessage, Repeat };

enum class SoundDevice { None, Scanner, Beeper };

struct SoundCall {
    SoundDevice device = SoundDevice::None;
    int32_t a = 0, b = 0, c = 0;  // scanner: three values; beeper: frequency Hz, duration ms
};

// Acquisition option that switches a signal on (0x4 sounds on; the roll start
// has its own option 0x4000).
uint32_t signalOption(SoundSignal s);

// The call that sounds `s` under the request's options; device None when the
// options leave it silent. The scanner's own sound device takes the signals that
// have a scanner form; repeat and error message always use the beeper.
SoundCall soundFor(SoundSignal s, uint32_t acquisitionOptions, bool hasScannerSound);

// First beeper call of a session.
inline constexpr int32_t beeperInitMode = 2;
inline constexpr int32_t beeperInitValue = 0;

}  // namespace qorv
