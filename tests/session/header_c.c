/* The public header as a C99 host sees it: every export with its exact type. */
#include "qorvgui.h"

#include <stddef.h>

/* These typedefs spell out the parameter lists by hand. The assignments further down use them
   without a cast, so a change of a type in the header shows up when this file is compiled. */
typedef int32_t (QORVGUI_CALL *SetImageSizeFn)(int32_t, int32_t, int32_t);
typedef int32_t (QORVGUI_CALL *SegmentationFn)(int32_t, int32_t, uint8_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                                               int32_t*, int32_t*, uint8_t*);
typedef int32_t (QORVGUI_CALL *AcquireFn)(int32_t, int32_t, uint8_t*, QORVGUI_AfterStartCallback, int32_t);
typedef int32_t (QORVGUI_CALL *StartWFn)(QORVGUI_WindowHandle, int32_t, const char16_t*, int32_t);
typedef const char16_t* (QORVGUI_CALL *LastErrorWFn)(void);

/* One common pointer type lets functions of different signatures share an array. The casts drop
   the signature, so the array proves only that each name is declared and links; nothing is called
   through it. */
typedef void (*AnyFn)(void);

/* Has the signature of the after-start callback, calling convention included. It is assigned and
   tested for null, not called. */
static uint8_t QORVGUI_CALL acceptAll(int32_t userData) { return (uint8_t)(userData == 0); }

/* Returns the number of exports with a non-null address, or -1 if one of the typed pointers is
   null. The C++ test expects 39, so a new export needs a new array entry and a new number there. */
int qorv_c_header_exports(void) {
    const AnyFn all[] = {
        (AnyFn)QORVGUI_GetVersion, (AnyFn)QORVGUI_SetLanguage,
        (AnyFn)QORVGUI_StartAcquisitionSession, (AnyFn)QORVGUI_StartAcquisitionSessionW,
        (AnyFn)QORVGUI_StopAcquisitionSession, (AnyFn)QORVGUI_SetWindowSizeAndPosition,
        (AnyFn)QORVGUI_GetWindowSizeAndPosition, (AnyFn)QORVGUI_SetProductName,
        (AnyFn)QORVGUI_SetProductNameW, (AnyFn)QORVGUI_AcquireImage,
        (AnyFn)QORVGUI_GetFingerprintQuality, (AnyFn)QORVGUI_GetFingerUnavailabilityReason,
        (AnyFn)QORVGUI_GetSegmentationResult, (AnyFn)QORVGUI_SetFingerUnavailability,
        (AnyFn)QORVGUI_SetImageSize, (AnyFn)QORVGUI_GetImageSize,
        (AnyFn)QORVGUI_SetFingerprintQualityAlgorithm, (AnyFn)QORVGUI_GetFingerprintQualityAlgorithm,
        (AnyFn)QORVGUI_SetFingerprintQualityThresholds, (AnyFn)QORVGUI_GetFingerprintQualityThresholds,
        (AnyFn)QORVGUI_SetContrastThresholds, (AnyFn)QORVGUI_GetContrastThresholds,
        (AnyFn)QORVGUI_SetArtefactsThresholds, (AnyFn)QORVGUI_GetArtefactsThresholds,
        (AnyFn)QORVGUI_SetPatternValidityThreshold, (AnyFn)QORVGUI_GetPatternValidityThreshold,
        (AnyFn)QORVGUI_SetPatternCompletenessThreshold, (AnyFn)QORVGUI_GetPatternCompletenessThreshold,
        (AnyFn)QORVGUI_SetInclinationThreshold, (AnyFn)QORVGUI_GetInclinationThreshold,
        (AnyFn)QORVGUI_SetLowerHalfPalmCompletenessThresholds,
        (AnyFn)QORVGUI_GetLowerHalfPalmCompletenessThresholds, (AnyFn)QORVGUI_SetBlockAutoCaptureMask,
        (AnyFn)QORVGUI_GetBlockAutoCaptureMask, (AnyFn)QORVGUI_SetIgnoreDiagnosticMask,
        (AnyFn)QORVGUI_SetFlatFingerOnRollArea, (AnyFn)QORVGUI_GetLastError,
        (AnyFn)QORVGUI_GetLastErrorW, (AnyFn)QORVGUI_GetLastErrorCode,
    };
    /* No casts here, on purpose of the check: the compiler itself compares each export with the
       typedef. */
    SetImageSizeFn setSize = QORVGUI_SetImageSize;
    SegmentationFn segmentation = QORVGUI_GetSegmentationResult;
    AcquireFn acquire = QORVGUI_AcquireImage;
    StartWFn startW = QORVGUI_StartAcquisitionSessionW;
    LastErrorWFn lastErrorW = QORVGUI_GetLastErrorW;
    QORVGUI_AfterStartCallback callback = acceptAll;
    int n = 0;
    size_t i;
    /* Each comparison yields 1 or 0, so n ends up as the count of non-null entries. */
    for (i = 0; i < sizeof all / sizeof all[0]; ++i) n += all[i] != NULL;
    if (!setSize || !segmentation || !acquire || !startW || !lastErrorW || !callback) return -1;
    return n;
}
