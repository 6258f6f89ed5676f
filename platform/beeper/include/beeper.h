/* beeper: short sine tones on the PC's sound device.
 *
 * Tones are queued and played one after the other by the library's own worker
 * thread, so no call waits for a tone to sound. Where the machine has no sound
 * device the tones are dropped silently and the calls still succeed: a missing
 * speaker is not the caller's error. Pending tones are discarded and the worker
 * stopped when the library is unloaded. All functions may be called from any
 * thread. */
#ifndef BEEPER_H
#define BEEPER_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(BEEPER_BUILDING)
#define BEEPER_API __attribute__((visibility("default")))
#else
#define BEEPER_API
#endif

/* Status codes. */
#define BEEPER_OK 0
#define BEEPER_ERR_ARGUMENT 1   /* a value outside its documented range */
#define BEEPER_ERR_QUEUE_FULL 2 /* BEEPER_MAX_QUEUED tones wait already; this one is dropped */
#define BEEPER_ERR_NO_WORKER 3  /* the worker thread could not be started */

/* Outputs for BEEPER_Init. */
#define BEEPER_OUTPUT_SILENT 0 /* accept tones and drop them */
#define BEEPER_OUTPUT_SOUND 2  /* the default sound device (the initial output) */

/* Tone limits. */
#define BEEPER_MIN_FREQUENCY_HZ 20
#define BEEPER_MAX_FREQUENCY_HZ 20000
#define BEEPER_MAX_DURATION_MS 10000
#define BEEPER_MAX_QUEUED 32

/* Chooses where tones go (BEEPER_OUTPUT_SILENT or BEEPER_OUTPUT_SOUND); `flags`
 * is reserved and must be 0. Tones already queued are kept. Returns BEEPER_OK,
 * or BEEPER_ERR_ARGUMENT for another output or non-zero flags. Calling it is
 * optional: without it tones go to the sound device. */
BEEPER_API int BEEPER_Init(int output, int flags);

/* Queues a tone of `frequencyHz` (BEEPER_MIN_FREQUENCY_HZ..BEEPER_MAX_FREQUENCY_HZ)
 * lasting `durationMs` (0..BEEPER_MAX_DURATION_MS; 0 queues nothing) and returns
 * at once. Returns BEEPER_OK, BEEPER_ERR_ARGUMENT for a value out of range,
 * BEEPER_ERR_QUEUE_FULL when too many tones wait, BEEPER_ERR_NO_WORKER when the
 * worker could not be started. No sound device is not an error. */
BEEPER_API int BEEPER_Beep(int frequencyHz, int durationMs);

#ifdef __cplusplus
}
#endif

#endif /* BEEPER_H */
