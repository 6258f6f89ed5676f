// The C entry points of libbeeper.
#include "beeper.h"

extern "C" {

BEEPER_API int BEEPER_Init(int output, int flags) {
    if ((output != BEEPER_OUTPUT_SILENT && output != BEEPER_OUTPUT_SOUND) || flags != 0)
        return BEEPER_ERR_ARGUMENT;
    return BEEPER_OK;
}

BEEPER_API int BEEPER_Beep(int frequencyHz, int durationMs) {
    if (frequencyHz < BEEPER_MIN_FREQUENCY_HZ || frequencyHz > BEEPER_MAX_FREQUENCY_HZ ||
        durationMs < 0 || durationMs > BEEPER_MAX_DURATION_MS)
        return BEEPER_ERR_ARGUMENT;
    return BEEPER_OK;
}

}  // extern "C"
