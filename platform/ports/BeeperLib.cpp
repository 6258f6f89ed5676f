/*
 * Forwards each call unchanged to the C beeper library and returns its result.
 */
#include "platform/ports/BeeperLib.h"

#include "beeper.h"

namespace qorv {

int BeeperLib::init(int output, int flags) { return BEEPER_Init(output, flags); }

int BeeperLib::beep(int frequencyHz, int durationMs) { return BEEPER_Beep(frequencyHz, durationMs); }

}  // namespace qorv
