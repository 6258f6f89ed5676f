// The C entry points of libbeeper.
#include "AlsaSink.h"
#include "TonePlayer.h"
#include "beeper.h"

namespace {

// One player per process, made at the first call (loading the library starts
// no thread) and destroyed at unload, which stops its worker.
beeper::TonePlayer& player() {
    static beeper::TonePlayer instance(beeper::makeAlsaSink, [] {
        beeper::TonePlayer::Config config;
        config.maxQueued = BEEPER_MAX_QUEUED;
        return config;
    }());
    return instance;
}

}  // namespace

extern "C" {

BEEPER_API int BEEPER_Init(int output, int flags) {
    if ((output != BEEPER_OUTPUT_SILENT && output != BEEPER_OUTPUT_SOUND) || flags != 0)
        return BEEPER_ERR_ARGUMENT;
    player().setSilent(output == BEEPER_OUTPUT_SILENT);
    return BEEPER_OK;
}

BEEPER_API int BEEPER_Beep(int frequencyHz, int durationMs) {
    if (frequencyHz < BEEPER_MIN_FREQUENCY_HZ || frequencyHz > BEEPER_MAX_FREQUENCY_HZ ||
        durationMs < 0 || durationMs > BEEPER_MAX_DURATION_MS)
        return BEEPER_ERR_ARGUMENT;
    if (durationMs == 0 || player().silent()) return BEEPER_OK;
    switch (player().enqueue(frequencyHz, durationMs)) {
        case beeper::TonePlayer::Queued::Yes: return BEEPER_OK;
        case beeper::TonePlayer::Queued::Full: return BEEPER_ERR_QUEUE_FULL;
        case beeper::TonePlayer::Queued::NoWorker: break;
    }
    return BEEPER_ERR_NO_WORKER;
}

}  // extern "C"
