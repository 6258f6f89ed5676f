/* qorvapi.h must compile as C99: integrators' C hosts include it. The function
 * is called by the environment test so the file is really linked. */
#include "qorvapi.h"

static int ignoreEvents(int32_t kind, int32_t errorCode, uint32_t frameFlags, const uint8_t* frameData,
                        int32_t frameWidth, int32_t frameHeight, double currentFrameRate, double nominalFrameRate,
                        uint32_t diagnostics, void* context) {
    (void)kind, (void)errorCode, (void)frameFlags, (void)frameData, (void)frameWidth, (void)frameHeight;
    (void)currentFrameRate, (void)nominalFrameRate, (void)diagnostics, (void)context;
    return 0;
}

int qorvsimCHostAreaOfObject(int32_t objectId) {
    QORVAPI_EventHandler handler = ignoreEvents;
    (void)handler;
    return QORVAPI_GetObjectScanArea(objectId);
}
