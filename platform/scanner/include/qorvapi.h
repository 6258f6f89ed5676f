/* qorvapi: the live-scan scanner library.
 *
 * Every operation returns an int status, QORVAPI_OK (0) on success; the one
 * exception is QORVAPI_GetObjectScanArea, which returns an area code. Out
 * arguments are written only on success.
 *
 * An acquisition runs on the library's own thread and reports through the event
 * handler given to QORVAPI_StartAcquisition: preview started, frames, acquisition
 * started (for rolled fingers: the start of rolling), acquisition ended, error.
 * No operation waits for that thread, so every operation may be called from
 * inside the handler, QORVAPI_StopAcquisition included. Frame buffers belong to
 * the library and stay valid until the next QORVAPI_StartAcquisition.
 *
 * This build is the simulator: device and subject come from a JSON scenario, set
 * through QorvSim_LoadScenario or read at first use from the file named by the
 * environment variable QORVSIM_SCENARIO (see platform/scanner/README.md). While
 * no valid scenario is in force, every device operation answers
 * QORVAPI_ERR_NOT_CONFIGURED.
 *
 * All functions may be called from any thread. */
#ifndef QORVAPI_H
#define QORVAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QORVAPI_BUILDING)
#define QORVAPI_API __attribute__((visibility("default")))
#else
#define QORVAPI_API
#endif

/* ---- Status codes ---------------------------------------------------------- */
#define QORVAPI_OK 0
#define QORVAPI_ERR_USB_DRIVER 1          /* details through QORVAPI_GetDriverDetail */
#define QORVAPI_ERR_DEVICE_NOT_FOUND 2
#define QORVAPI_ERR_USB_THREAD 3
#define QORVAPI_ERR_PARAMETER 4
#define QORVAPI_ERR_NOT_CONFIGURED 5
#define QORVAPI_ERR_NOT_RESPONDING 6
#define QORVAPI_ERR_COMMUNICATION 7
#define QORVAPI_ERR_OPTION_NOT_AVAILABLE 8
#define QORVAPI_ERR_INTERNAL 9
#define QORVAPI_ERR_DLL_NOT_LOADED 30
#define QORVAPI_ERR_METHOD_NOT_SUPPORTED 31
#define QORVAPI_ERR_OBJECT_NOT_SUPPORTED 32
#define QORVAPI_ERR_SCAN_AREA_NOT_SUPPORTED 33
#define QORVAPI_ERR_ACQUISITION_THREAD 34
#define QORVAPI_ERR_ALREADY_STARTED 35
#define QORVAPI_ERR_FEATURE_NOT_SUPPORTED 36
#define QORVAPI_ERR_DEVICE_NOT_SET 37
#define QORVAPI_ERR_MEMORY 38
#define QORVAPI_ERR_GENERIC 39

/* Driver detail meaning "another device uses the USB driver". */
#define QORVAPI_DRIVER_BUSY 0xE0001005u

/* ---- Scan areas (single bits) ---------------------------------------------- */
#define QORVAPI_AREA_ROLL 0x1
#define QORVAPI_AREA_FLAT 0x2
#define QORVAPI_AREA_FOUR_FINGERS 0x4
#define QORVAPI_AREA_TWO_FINGERS 0x8
#define QORVAPI_AREA_TWO_THUMBS 0x10
#define QORVAPI_AREA_HALF_PALM 0x20
#define QORVAPI_AREA_FULL_PALM 0x40
#define QORVAPI_AREA_WRITERS_PALM 0x80

/* Image-size variants of QORVAPI_GetImageSize. */
#define QORVAPI_SIZE_FULL 0
#define QORVAPI_SIZE_PREVIEW 1

/* Scan-area capability bits (QORVAPI_GetScanAreaCapabilities). */
#define QORVAPI_CAP_PALM_COMPLETENESS 0x4

/* Device features (QORVAPI_GetDeviceFeatures). */
#define QORVAPI_FEATURE_AUTO_CAPTURE_BLOCKING 0x2
#define QORVAPI_FEATURE_1000_DPI 0x4

/* Optional equipment (QORVAPI_GetOptionalExternalEquipment). */
#define QORVAPI_EQUIPMENT_PEDAL 0x1
#define QORVAPI_EQUIPMENT_SOUND 0x2
#define QORVAPI_EQUIPMENT_FINGER_LEDS 0x4
#define QORVAPI_EQUIPMENT_LCD_PANEL 0x8

/* Scan options (QORVAPI_GetSupportedScanOptions, QORVAPI_StartAcquisition). */
#define QORVAPI_SCAN_CAPTURE_CONTROL 0x1     /* the host may hold the automatic capture */
#define QORVAPI_SCAN_ROLL_AUTO 0x2           /* rolled: the roll is detected without a preview phase */
#define QORVAPI_SCAN_ROLL_OPERATOR_STOP 0x4  /* rolled: preview until QORVAPI_ROLL_StopPreview */
#define QORVAPI_SCAN_ROLL_TIMED 0x8          /* rolled: the roll starts after a fixed preview */
#define QORVAPI_SCAN_FULL_PREVIEW 0x10       /* preview frames at full size */
#define QORVAPI_SCAN_FLAT_ON_ROLL_AREA 0x20  /* flat single finger on the roll area */
#define QORVAPI_SCAN_HIGH_CONTRAST 0x40

/* ---- Events ---------------------------------------------------------------- */
#define QORVAPI_EVENT_PREVIEW_STARTED 1
#define QORVAPI_EVENT_FRAME 2
#define QORVAPI_EVENT_ACQUISITION_STARTED 4
#define QORVAPI_EVENT_ACQUISITION_ENDED 8
#define QORVAPI_EVENT_ERROR 16

/* Frame flags of an event. */
#define QORVAPI_FRAME_FULL_PIXELS 0x1    /* clipping positions are in full-image pixels */
#define QORVAPI_FRAME_ROLL_COMPLETE 0x2  /* ended: the rolled image is complete */
#define QORVAPI_FRAME_NO_FINAL 0x8       /* ended: no final frame is delivered */

/* Roll prompts in the diagnostic word of a frame. */
#define QORVAPI_DIAG_ROLL_TO_RIGHT 0x40000000u
#define QORVAPI_DIAG_ROLL_TO_LEFT 0x80000000u

/* The event handler, called on the acquisition thread:
 *   kind        QORVAPI_EVENT_*
 *   errorCode   the scanner status of an error event, else 0
 *   frameFlags  QORVAPI_FRAME_*
 *   frameData   8-bit grey pixels, frameWidth bytes per row, or NULL; owned by the
 *               library, valid until the next QORVAPI_StartAcquisition
 *   frameWidth, frameHeight  pixels
 *   currentFrameRate, nominalFrameRate  frames per second; nominal 0 = no rate
 *               information in this event
 *   diagnostics the frame's diagnostic bits with the roll prompts
 *   context     the value given to QORVAPI_StartAcquisition
 * A frame handler returning 0 asks for nothing: the acquisition goes on until it
 * ends or is stopped. The library waits for each call to return before the next. */
typedef int (*QORVAPI_EventHandler)(int32_t kind, int32_t errorCode, uint32_t frameFlags, const uint8_t* frameData,
                                    int32_t frameWidth, int32_t frameHeight, double currentFrameRate,
                                    double nominalFrameRate, uint32_t diagnostics, void* context);

/* ---- Device ---------------------------------------------------------------- */

/* Model number and device name (`name` receives 20 bytes, NUL-padded). */
QORVAPI_API int QORVAPI_GetCurrentDevice(uint8_t* modelNumber, char* name);
/* QORVAPI_FEATURE_* bits. */
QORVAPI_API int QORVAPI_GetDeviceFeatures(uint32_t* features);
/* QORVAPI_EQUIPMENT_* bits. */
QORVAPI_API int QORVAPI_GetOptionalExternalEquipment(uint32_t* equipment);
/* Mask of the scan areas the device offers (QORVAPI_AREA_* bits). */
QORVAPI_API int QORVAPI_GetAvailableScanAreas(uint32_t* areas);
/* QORVAPI_SCAN_* bits the device supports. */
QORVAPI_API int QORVAPI_GetSupportedScanOptions(uint32_t* options);
/* Capability bits of one scan area (QORVAPI_CAP_*); QORVAPI_ERR_SCAN_AREA_NOT_SUPPORTED
 * for an area the device does not offer. */
QORVAPI_API int QORVAPI_GetScanAreaCapabilities(int32_t scanArea, uint32_t* capabilities);
/* Returns the scan-area code of an object ID (a single bit), 0 for an unknown object
 * or while no scenario is in force. Not a status. */
QORVAPI_API int QORVAPI_GetObjectScanArea(int32_t objectId);
/* Image size of a scan area: `optionFlag` 0 for the roll-area geometry, 1 for the
 * area's own; `variant` QORVAPI_SIZE_FULL or QORVAPI_SIZE_PREVIEW.
 * QORVAPI_ERR_SCAN_AREA_NOT_SUPPORTED for an area not offered, QORVAPI_ERR_PARAMETER
 * for a flag or variant other than 0 and 1. */
QORVAPI_API int QORVAPI_GetImageSize(int32_t scanArea, int32_t optionFlag, int32_t variant, int32_t* width,
                                     int32_t* height);
/* The largest full image of any offered area. */
QORVAPI_API int QORVAPI_GetMaxImageSize(int32_t* width, int32_t* height);
/* Detail of the last USB driver failure (QORVAPI_DRIVER_BUSY or another code). */
QORVAPI_API int QORVAPI_GetDriverDetail(uint32_t* detail);
/* Ends the use of the device: stops a running acquisition (without further events)
 * and switches lights and panel off. The library may be used again afterwards. */
QORVAPI_API int QORVAPI_Release(void);

/* ---- Acquisition ----------------------------------------------------------- */

/* Starts acquiring `objectId` (1..31, 33) with the QORVAPI_SCAN_* options `scanOptions`.
 * `mode` must be 4 (events through the handler). `contrastThreshold` is the contrast
 * the device waits for before capturing by itself (0 = any); `palmThreshold` the
 * palm completeness in percent it waits for on the half-palm area (0 = any).
 * QORVAPI_ERR_PARAMETER for a null handler or another mode, QORVAPI_ERR_OBJECT_NOT_SUPPORTED
 * for an unknown object or one whose area the device lacks. A previous acquisition
 * still running is ended first, without further events. */
QORVAPI_API int QORVAPI_StartAcquisition(int32_t objectId, uint32_t scanOptions, QORVAPI_EventHandler handler,
                                         void* context, int32_t mode, uint8_t contrastThreshold,
                                         uint8_t palmThreshold);
/* Ends the running acquisition; the acquisition-ended event follows on the
 * acquisition thread. Without a running acquisition: QORVAPI_OK, nothing happens. */
QORVAPI_API int QORVAPI_StopAcquisition(void);
/* Rolled fingers started with QORVAPI_SCAN_ROLL_OPERATOR_STOP: ends the preview and
 * lets the roll begin. Any other case: QORVAPI_ERR_METHOD_NOT_SUPPORTED (31), and
 * QORVAPI_StopAcquisition is the way to end. */
QORVAPI_API int QORVAPI_ROLL_StopPreview(void);
/* Copies the final image of the last acquisition into `frameBuffer`, which holds a
 * full image of its scan area; the frame pointer of the acquisition-ended event may
 * be passed. QORVAPI_ERR_PARAMETER for NULL or for the library's own preview buffer
 * (too small), QORVAPI_ERR_INTERNAL when no final image was taken. */
QORVAPI_API int QORVAPI_GetFinalImage(uint8_t* frameBuffer);
/* The clipping rectangle placed over the fingers of the last frame: position in the
 * pixels of that frame (full-image pixels when its QORVAPI_FRAME_FULL_PIXELS flag was
 * set, else preview pixels), width and height as set, in full-image pixels. */
QORVAPI_API int QORVAPI_GetClippingRegionPosition(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
/* Size of the clipping rectangle in full-image pixels; 0 x 0 or larger than the scan
 * area means the whole area. */
QORVAPI_API int QORVAPI_SetClippingRegionSize(int32_t width, int32_t height);
/* Contrast of the last frame, 0 (nothing on the platen) .. 255. */
QORVAPI_API int QORVAPI_GetFrameContrast(uint8_t* contrast);
/* Half-palm completeness of the last frame in percent; QORVAPI_ERR_FEATURE_NOT_SUPPORTED
 * outside a half-palm acquisition on a device without that capability. */
QORVAPI_API int QORVAPI_GetPalmCompleteness(uint8_t* percent);
/* Completeness threshold in percent for the half-palm automatic capture. */
QORVAPI_API int QORVAPI_SetPalmThreshold(uint8_t threshold);
/* Non-zero holds the automatic capture of an acquisition started with
 * QORVAPI_SCAN_CAPTURE_CONTROL until called with 0; the preview goes on meanwhile.
 * Needs device feature QORVAPI_FEATURE_AUTO_CAPTURE_BLOCKING, otherwise
 * QORVAPI_ERR_FEATURE_NOT_SUPPORTED. */
QORVAPI_API int QORVAPI_BlockAutoCapture(int32_t block);
/* Composition report of the last rolled acquisition: artefact area in mm², a map of
 * one byte per pixel of the rolled image (bit 0x20 = artefact; owned by the library,
 * valid until the next start), the composite contrast. `reserved1`, `reserved2` and
 * `reserved3` must be NULL. QORVAPI_ERR_METHOD_NOT_SUPPORTED when the last acquisition
 * was not a completed or stopped roll. */
QORVAPI_API int QORVAPI_ROLL_GetCompositeImageInfo(uint32_t* area, const uint8_t** artefactMap, void* reserved1,
                                                   void* reserved2, uint8_t* contrast, void* reserved3);

/* 2 x 2 box reduction of a 1000 ppi image to 500 ppi: `target` receives
 * (width / 2) x (height / 2) bytes. QORVAPI_ERR_PARAMETER for NULL buffers or a
 * size below 2 x 2. Works without a scenario. */
QORVAPI_API int QORVAPI_ConvertImageFrom1000to500DPI(const uint8_t* source, uint8_t* target, int32_t width,
                                                     int32_t height);

/* ---- Equipment ------------------------------------------------------------- */

/* Non-zero while the foot pedal is held down. */
QORVAPI_API int QORVAPI_CheckPedalState(uint8_t* state);
/* Lights the LEDs of the fingers in `fingerMask` (bit n-1 = finger n, 0x7FF all):
 * `state` 0 off, 1 green, 2 red; `reserved` must be 0. */
QORVAPI_API int QORVAPI_SetFingerLeds(uint32_t fingerMask, int32_t state, int32_t reserved);
/* Non-zero shows on the finger lights that the automatic capture is blocked. */
QORVAPI_API int QORVAPI_SetCaptureBlockIndication(int32_t blocked);
/* A signal on the scanner's sound device: `signal` 12 = beep, `pitch` 1 high or
 * 2 low, `repeats` 1..9. */
QORVAPI_API int QORVAPI_Sound(int32_t signal, int32_t pitch, int32_t repeats);

/* ---- LCD panel ------------------------------------------------------------- */

/* Shows screen `screen`; `detail` 0 for the screen itself, 1 adds it as the detail
 * line of the screen shown before. */
QORVAPI_API int QORVAPI_VUI_LCD_ShowScreen(int32_t screen, int32_t detail);
/* Redraws the panel with everything sent since the last refresh. */
QORVAPI_API int QORVAPI_VUI_LCD_Refresh(void);
/* Status per finger slot, left to right: 0 none, 1 good, 2 bad, 3 unavailable. */
QORVAPI_API int QORVAPI_VUI_LCD_SetFingerStatus(uint8_t slot1, uint8_t slot2, uint8_t slot3, uint8_t slot4);
/* Palm completeness bar: threshold mark and value, percent. */
QORVAPI_API int QORVAPI_VUI_LCD_ShowPalmCompleteness(uint8_t threshold, uint8_t completeness);
/* Quality scale: the good-band limit and a scale code (3 NFIQ, 2 score). */
QORVAPI_API int QORVAPI_VUI_LCD_ShowQualityScale(int32_t goodLimit, int32_t scale);
QORVAPI_API int QORVAPI_VUI_LCD_ShowQuality(int32_t value);
/* Artefact scale: the good-band limit and a scale code. */
QORVAPI_API int QORVAPI_VUI_LCD_ShowArtefactScale(int32_t goodLimit, int32_t scale);
QORVAPI_API int QORVAPI_VUI_LCD_ShowArtefactArea(uint32_t area);
/* Blanks the panel. */
QORVAPI_API int QORVAPI_VUI_LCD_Clear(void);
/* The panel button pressed since the last call (each press is reported once), 0 none. */
QORVAPI_API int QORVAPI_VUI_LCD_GetPressedButton(uint8_t* button);

/* ---- Simulator extension ----------------------------------------------------- */

/* Replaces the scenario (JSON text; "{}" = the built-in defaults). A running
 * acquisition is ended without further events. Returns 0, or
 * QORVAPI_ERR_PARAMETER for a refused scenario: the message is then in
 * QorvSim_LastScenarioError() and every device operation answers
 * QORVAPI_ERR_NOT_CONFIGURED until a valid scenario is loaded. */
QORVAPI_API int QorvSim_LoadScenario(const char* json);
/* Same, reading the file at `path`. */
QORVAPI_API int QorvSim_LoadScenarioFile(const char* path);
/* Why the last scenario was refused; "" when it was accepted. Valid until the next
 * load. */
QORVAPI_API const char* QorvSim_LastScenarioError(void);
/* What the device shows and has been told, as JSON: finger lights, capture-block
 * indication, auto-capture block, LCD screens and values, sounds, clipping size,
 * palm threshold, acquisitions started, calls per operation. Valid until the next
 * call of this function on the same thread. */
QORVAPI_API const char* QorvSim_StateJson(void);

#ifdef __cplusplus
}
#endif

#endif /* QORVAPI_H */
