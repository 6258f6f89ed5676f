/*
 * QORVGUI: fingerprint acquisition operator library.
 *
 * The host loads libqorvgui.so, opens a session on the connected live-scan
 * scanner and acquires one scanned object per QORVGUI_AcquireImage call; the
 * library shows its own acquisition window meanwhile.
 *
 * Conventions of every function below:
 * - All functions run on the host's user-interface thread (the thread that owns
 *   the library's windows). A Qt host creates its QApplication before its first
 *   call (its thread is then the library's); otherwise the library creates one
 *   on the process's main thread when it first needs a window, and that thread
 *   is the library's. A call from any other thread does nothing and fails (1,
 *   or the function's failure value) with code QORVGUI_ERR_WRONG_THREAD in that
 *   thread's own last-error record.
 * - Result codes: QORVGUI_OK (0) success, QORVGUI_ERROR (1) failure with the
 *   reason in the last-error record, QORVGUI_SKIPPED (2) and QORVGUI_STOPPED (3)
 *   for acquisitions only, QORVGUI_BUSY (4) while an acquisition is running.
 * - The last-error record always describes the most recent failure: successful
 *   calls never clear it and result 4 never touches it.
 * - Arguments are checked in the order given in each comment; the first failing
 *   check decides the result.
 * - 8-bit texts are UTF-8; wide ("W") texts are null-terminated UTF-16.
 * - A null out pointer fails with 1, code 4 naming the parameter ("Width"),
 *   checked after the arguments before it; nothing is written. A null image
 *   buffer means "copy nothing".
 * - Raw images: rows top first, no padding, one byte per pixel.
 * - Once loaded, the library stays mapped to the end of the process (it is
 *   linked with -z nodelete: Qt keeps pointers into it). dlclose does not stop
 *   a session; one left open is still open when the library is opened again.
 *   At the end of the process the scanner of a session left open is released.
 * - The library writes nothing to the host's output. Where it creates the
 *   QApplication itself it silences Qt's notices (QORVGUI_DEBUG=1 in the
 *   environment shows them), unless the host installed a Qt message handler,
 *   which it keeps.
 */
#ifndef QORVGUI_H
#define QORVGUI_H

#include <stdint.h>

#ifndef __cplusplus
/* char16_t for C hosts; a keyword in C++. */
#include <uchar.h>
#endif

#if defined(_WIN32)
#define QORVGUI_CALL __stdcall
#else
#define QORVGUI_CALL
#endif

/* Only the library's own build exports; hosts see plain declarations. */
#if defined(QORVGUI_BUILDING) && defined(__GNUC__)
#define QORVGUI_API __attribute__((visibility("default")))
#else
#define QORVGUI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define QORVGUI_OK 0
#define QORVGUI_ERROR 1
#define QORVGUI_SKIPPED 2
#define QORVGUI_STOPPED 3
#define QORVGUI_BUSY 4

/* Codes of the last-error record set by the library's own checks. */
#define QORVGUI_ERR_NONE 0
#define QORVGUI_ERR_MEMORY 1
#define QORVGUI_ERR_LANGUAGE_ID 2
#define QORVGUI_ERR_LANGUAGE_FILE 3
#define QORVGUI_ERR_PARAMETER 4
#define QORVGUI_ERR_SESSION_OPEN 5
#define QORVGUI_ERR_SESSION_NOT_OPEN 6
#define QORVGUI_ERR_UNKNOWN_OBJECT 7
#define QORVGUI_ERR_ACQUISITION_ORDER 8
#define QORVGUI_ERR_NO_QUALITY_ALGORITHM 9
#define QORVGUI_ERR_SEGMENTATION_REQUIRED 10
#define QORVGUI_ERR_AFTER_START_CALLBACK 11
/* A call from another thread than the library's user-interface thread: it did
   nothing, and only that thread's own last-error record says so. */
#define QORVGUI_ERR_WRONG_THREAD 12
/* Codes of scanner errors: 100 driver busy, 101 USB driver error (with the
   driver detail), 102..109 scanner statuses 2..9, 200 statuses 30..39,
   255 any other status. */
#define QORVGUI_ERR_DRIVER_BUSY 100
#define QORVGUI_ERR_USB_DRIVER 101
#define QORVGUI_ERR_SCANNER_LIBRARY 200
#define QORVGUI_ERR_SCANNER_UNKNOWN 255

/* Acquisition options (bits of QORVGUI_AcquireImage's acquisitionOptions). */
#define aoSegmentation 0x1
#define aoScanOption1 0x2
#define aoSound 0x4
#define aoAutoAccept 0x8
#define aoBlockAutoCapture 0x10
#define aoSegmenterOption1 0x20
#define aoShowInvalidPattern 0x40
#define aoShowIncompletePattern 0x80
#define aoShowInclination 0x100
#define aoSegmenterOption2 0x200
#define aoFullPreview 0x400
#define aoRollStopByOperator 0x800
#define aoRollScanOption8 0x1000
#define aoPalmQuality 0x2000
#define aoRollStartSound 0x4000
#define aoRollScanOption2 0x8000
#define aoNoCompositeReport 0x10000
#define aoScanOption40 0x20000

/* Session options (bits of the session start's sessionOptions). */
#define soSequenceCheck 0x1
#define soUnavailability 0x2
#define soHideAdvancedView 0x4

/* Quality sentinels of the result getters. */
#define QORVGUI_QUALITY_NOT_EVALUATED 254
#define QORVGUI_QUALITY_FAILED 255

/* Unavailability reasons. */
#define QORVGUI_REASON_NONE (-1)
#define QORVGUI_REASON_AMPUTATED 1
#define QORVGUI_REASON_UNPRINTABLE 2

/* The host's window: its native window id (an X11 window id under X11), or 0. */
typedef uintptr_t QORVGUI_WindowHandle;

/* Called once per acquisition when the preview has started. A zero return ends
   the acquisition with result 1 and code 11. */
typedef uint8_t(QORVGUI_CALL* QORVGUI_AfterStartCallback)(int32_t callbackUserData);

/* ---- Version and language ------------------------------------------------ */

/* The library's file version ("1.9.4.0"); an empty text (never null) when the
   version record cannot be read. Valid while the library is loaded. */
QORVGUI_API const char* QORVGUI_CALL QORVGUI_GetVersion(void);

/* Selects the language of all texts (windows, object names, last-error texts)
   by Windows language identifier. 1033 and every English variant without a file
   of its own are the built-in English; any other identifier needs the language
   file QORVGUI<ABR>.sib beside the library (ABR: its three-letter Windows
   abbreviation, "DEU" for 1031), or the file of its primary language (1031 for
   2055). 0 on success; 1, code 2 "Invalid language ID specified." for an
   identifier that is no Windows locale; 1, code 3 "File for the specified
   language not found." without a file; 1, code 3 "Error loading language file
   <path> : <reason>" for a file that cannot be read, is damaged or has another
   version; after a failure the texts in force stay as they were. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetLanguage(int32_t languageId);

/* ---- Session ------------------------------------------------------------- */

/* personId as UTF-8 text; otherwise as QORVGUI_StartAcquisitionSessionW. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_StartAcquisitionSession(QORVGUI_WindowHandle ownerWindow,
                                                                 int32_t sequenceMode, const char* personId,
                                                                 int32_t sessionOptions);

/* Opens the session. Checks in order: image sizes read from the scanner (1 with
   the scanner error), ownerWindow 0 or an existing window (1, code 4
   "OwnerHandle"), 4 while an acquisition runs, 1 code 5 when a session is
   open; then the device checks (1 with a scanner error or code 1). 0 on
   success. sequenceMode non-zero keeps the window on screen between
   acquisitions. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_StartAcquisitionSessionW(QORVGUI_WindowHandle ownerWindow,
                                                                  int32_t sequenceMode, const char16_t* personId,
                                                                  int32_t sessionOptions);

/* 4 while an acquisition runs; otherwise 0, also without an open session
   (the scanner library is released in either case). */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_StopAcquisitionSession(void);

/* Always 0. Width, height and position are corrected to the screen's work area; while
   a session is open the values are only stored (the session stop overwrites
   them with the window's final geometry). */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetWindowSizeAndPosition(int32_t left, int32_t top, int32_t width,
                                                                  int32_t height);

/* Always 0: the stored geometry. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetWindowSizeAndPosition(int32_t* left, int32_t* top, int32_t* width,
                                                                  int32_t* height);

/* Window caption. A null or empty text changes nothing; else as the W form. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetProductName(const char* name);

/* Always 0; a null pointer changes nothing, an empty text clears the name. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetProductNameW(const char16_t* name);

/* ---- Acquisition and its results ----------------------------------------- */

/* Acquires one scanned object (IDs 1..31 and 33). Checks in order: 1 code 6
   without a session; 4 while an acquisition runs; 1 code 7 for an unknown
   object; with soSequenceCheck: 1 code 10 for a multi-finger object without
   aoSegmentation, 1 code 8 for a rolled finger whose slap was not accepted.
   Then blocks until the operator finishes: 0 accepted (the image is copied
   into imageBuffer unless it is null), 1 error, 2 skipped, 3 sequence broken
   or cancelled. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_AcquireImage(int32_t objectId, int32_t acquisitionOptions,
                                                      uint8_t* imageBuffer,
                                                      QORVGUI_AfterStartCallback afterStartCallback,
                                                      int32_t callbackUserData);

/* Quality of the last acquired image: algorithm 1 (NFIQ 1..5) or 2 (score
   0..100); 254 for other algorithms, when nothing was computed and when no
   session is open; 255 when the evaluation failed. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetFingerprintQuality(int32_t algorithm);

/* Reason chosen when skipping the last single object: 1 amputated, 2 bandaged
   or unprintable; -1 when none was chosen and when no session is open. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetFingerUnavailabilityReason(void);

/* One finger of the last multi-finger acquisition. 1, code 4 "Index" when
   index < 0, > 3, or > 1 after a two-finger object; else 0. Index 0 is the
   index finger (left thumb for object 21, left index for 33). A missing
   segment gives present 0, coordinates -1, quality 254 and copies nothing.
   Without an open session the checks still apply and every index reads as
   missing with reason -1. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetSegmentationResult(int32_t index, int32_t algorithm, uint8_t* present,
                                                               int32_t* left, int32_t* top, int32_t* right,
                                                               int32_t* bottom, int32_t* reason, int32_t* quality,
                                                               uint8_t* segmentImage);

/* Presets a finger of the next acquisition as unavailable. Checks in order:
   1 code 4 "ScannedObjectID" unless a multi-finger object (21..25, 33);
   1 code 4 "Index" when index < 0, > 3, or > 1 for a two-finger object;
   1 code 4 "Reason" unless the low byte of reason is 1 or 2; else 0. Without
   an open session the checks apply and nothing is stored (result 0). */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetFingerUnavailability(int32_t objectId, int32_t index, int32_t reason);

/* ---- Settings ------------------------------------------------------------ */

/* 1 code 6 without a session; 1 code 7 for an unknown object; 1 with the
   scanner error when its option or size query fails; 1 code 4 "Width" or
   "Height" when a size was corrected to 200..the scanner's maximum (the
   corrected size is stored); else 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetImageSize(int32_t objectId, int32_t width, int32_t height);

/* 1 code 6 without a session; 1 code 7 for an unknown object; 1 code 200 when
   the device lacks the object's scan area; else 0 with the stored size. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetImageSize(int32_t objectId, int32_t* width, int32_t* height);

/* Always 0 and always stores; values other than 1 and 2 also set code 4
   "AlgorithmID". 0 selects no algorithm. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetFingerprintQualityAlgorithm(int32_t algorithm);

/* The stored algorithm. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetFingerprintQualityAlgorithm(void);

/* 1 code 7; 1 code 4 "ScannedObjectID" for a multi-finger object; 1 code 9
   without a selected algorithm; a 0 in either value stores both as given;
   else 1..5 (algorithm 1) or 1..100 (algorithm 2) with threshold2 >=
   threshold1 (1 code 4 "Threshold1"/"Threshold2"); 0 when stored. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetFingerprintQualityThresholds(int32_t objectId, int32_t threshold1,
                                                                         int32_t threshold2);

/* 1 code 7; 1 code 4 "ScannedObjectID" for a multi-finger object; else 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetFingerprintQualityThresholds(int32_t objectId, int32_t* threshold1,
                                                                         int32_t* threshold2);

/* 1 code 7; 1 code 4 "Threshold1"/"Threshold2" outside 0..255; 1 code 4
   "Threshold2" when threshold2 < threshold1; else 0. Nothing stored on failure. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetContrastThresholds(int32_t objectId, int32_t threshold1,
                                                               int32_t threshold2);

/* 1 code 7; else 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetContrastThresholds(int32_t objectId, int32_t* threshold1,
                                                               int32_t* threshold2);

/* Always 0, stored as given. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetArtefactsThresholds(int32_t threshold1, int32_t threshold2);
/* Always 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetArtefactsThresholds(int32_t* threshold1, int32_t* threshold2);

/* 1 code 4 "Threshold" outside 0..100; else 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetPatternValidityThreshold(int32_t threshold);
/* Always 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetPatternValidityThreshold(int32_t* threshold);

/* 1 code 4 "Threshold" outside 0..100; else 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetPatternCompletenessThreshold(int32_t threshold);
/* Always 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetPatternCompletenessThreshold(int32_t* threshold);

/* 1 code 4 "Threshold" outside -55..55; else 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetInclinationThreshold(int32_t threshold);
/* Always 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetInclinationThreshold(int32_t* threshold);

/* Always 0, stored as given. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetLowerHalfPalmCompletenessThresholds(int32_t threshold1,
                                                                                int32_t threshold2);
/* Always 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetLowerHalfPalmCompletenessThresholds(int32_t* threshold1,
                                                                                int32_t* threshold2);

/* Always 0, stored as given. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetBlockAutoCaptureMask(int32_t mask);
/* Always 0. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetBlockAutoCaptureMask(int32_t* mask);

/* Always 0; bits 0x1 and 0x2 are cleared before storing. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetIgnoreDiagnosticMask(int32_t mask);

/* Always 0; the low byte is used as a bool. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_SetFlatFingerOnRollArea(int32_t enable);

/* ---- Last error ---------------------------------------------------------- */

/* The last failure's text as UTF-8 (characters that cannot be converted become
   '?'); an empty text before any failure. Valid until the next call of this
   function. */
QORVGUI_API const char* QORVGUI_CALL QORVGUI_GetLastError(void);

/* The last failure's text as UTF-16; null while the text is empty (as after
   load). Valid until the next failure is reported. */
QORVGUI_API const char16_t* QORVGUI_CALL QORVGUI_GetLastErrorW(void);

/* The last failure's code; 0 before any failure. */
QORVGUI_API int32_t QORVGUI_CALL QORVGUI_GetLastErrorCode(void);

#ifdef __cplusplus
}
#endif

#endif /* QORVGUI_H */
