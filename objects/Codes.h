#pragma once
// Codes, flags and sentinels by name. Option bits keep the names the public
// header gives them (aoSegmentation, soSequenceCheck, ...); the result codes,
// error codes, quality sentinels and reasons below are the header's pinned
// values, checked at compile time.
#include <cstdint>

#include "qorvgui.h"

namespace qorv {

// What an acquisition request and the exported functions return.
namespace result {
inline constexpr int32_t pending = -1;  // the request still runs
inline constexpr int32_t ok = 0;        // for an acquisition: accepted
inline constexpr int32_t failed = 1;    // the last-error record says why
inline constexpr int32_t skipped = 2;
inline constexpr int32_t stopped = 3;  // sequence broken, or cancelled in single mode
inline constexpr int32_t busy = 4;
}  // namespace result

// Codes of the last-error record.
namespace err {
inline constexpr int32_t memory = 1;
inline constexpr int32_t languageId = 2;
inline constexpr int32_t languageFile = 3;
inline constexpr int32_t parameter = 4;
inline constexpr int32_t sessionOpen = 5;
inline constexpr int32_t sessionNotOpen = 6;
inline constexpr int32_t unknownObject = 7;
inline constexpr int32_t acquisitionOrder = 8;
inline constexpr int32_t noQualityAlgorithm = 9;
inline constexpr int32_t segmentationRequired = 10;
inline constexpr int32_t afterStartCallback = 11;
inline constexpr int32_t driverBusy = 100;
inline constexpr int32_t usbDriver = 101;
inline constexpr int32_t scannerLibrary = 200;
inline constexpr int32_t scannerUnknown = 255;
}  // namespace err

// Quality algorithms of the session: none, NFIQ (1 best .. 5), the
// segmentation library's score (0 .. 100 best).
inline constexpr int32_t kQualityNone = 0;
inline constexpr int32_t kQualityNfiq = 1;
inline constexpr int32_t kQualityScore = 2;

// Quality values that are not a measurement.
inline constexpr int32_t kQualityNotEvaluated = 254;
inline constexpr int32_t kQualityFailed = 255;

// Why a finger has no image.
namespace reason {
inline constexpr int32_t none = -1;
inline constexpr int32_t amputated = 1;
inline constexpr int32_t unprintable = 2;  // bandaged or unprintable
}  // namespace reason

// Kinds of the message line.
enum class MessageKind : int { TextOnly = 0, Error = 1, Normal = 2 };

// Device features the scanner reports.
namespace feature {
inline constexpr uint32_t autoCaptureBlock = 0x2;
inline constexpr uint32_t dpi1000 = 0x4;
}  // namespace feature

// Bits of the scanner's scan-option word.
inline constexpr uint32_t scanOption1 = 0x1;
inline constexpr uint32_t scanOptionRoll2 = 0x2;
inline constexpr uint32_t scanOptionRollStopByOperator = 0x4;
inline constexpr uint32_t scanOptionRoll8 = 0x8;
inline constexpr uint32_t scanOptionFullPreview = 0x10;
inline constexpr uint32_t scanOptionFlatOnRollArea = 0x20;
inline constexpr uint32_t scanOption40 = 0x40;

// Optional equipment bits of the scanner.
inline constexpr uint32_t equipPedal = 0x01;
inline constexpr uint32_t equipScannerSound = 0x02;
inline constexpr uint32_t equipFingerLeds = 0x04;
inline constexpr uint32_t equipLcdPanel = 0x08;

// Screens of the scanner's LCD panel and the details some of them carry.
namespace lcd {
inline constexpr int32_t screenSuccess = 19;
inline constexpr int32_t screenAutoAcceptRefused = 20;
inline constexpr int32_t screenEvaluationBegins = 21;
inline constexpr int32_t screenInclination = 23;
inline constexpr int32_t screenIncompletePattern = 24;
inline constexpr int32_t screenInvalidPattern = 25;
inline constexpr int32_t screenNoFingerprint = 26;
inline constexpr int32_t screenReleasePedal = 27;
inline constexpr int32_t screenRollNotCompleted = 28;
inline constexpr int32_t screenSlapRefused = 29;
inline constexpr int32_t screenBoxes = 30;
inline constexpr int32_t screenSequence = 31;
inline constexpr int32_t screenProcessing = 65;
inline constexpr int32_t screenEvaluate = 68;
inline constexpr int32_t screenRepeating = 69;
inline constexpr int32_t screenAccepting = 70;

inline constexpr int32_t detailHandMixUp = 66;
inline constexpr int32_t detailPossibleHandMixUp = 67;
inline constexpr int32_t detailAmbiguousSlap = 71;
inline constexpr int32_t detailIncompleteSlap = 72;
inline constexpr int32_t detailPossibleIncompleteSlap = 73;
}  // namespace lcd

static_assert(result::ok == QORVGUI_OK && result::failed == QORVGUI_ERROR && result::skipped == QORVGUI_SKIPPED &&
              result::stopped == QORVGUI_STOPPED && result::busy == QORVGUI_BUSY);
static_assert(err::memory == QORVGUI_ERR_MEMORY && err::languageId == QORVGUI_ERR_LANGUAGE_ID &&
              err::languageFile == QORVGUI_ERR_LANGUAGE_FILE && err::parameter == QORVGUI_ERR_PARAMETER &&
              err::sessionOpen == QORVGUI_ERR_SESSION_OPEN && err::sessionNotOpen == QORVGUI_ERR_SESSION_NOT_OPEN &&
              err::unknownObject == QORVGUI_ERR_UNKNOWN_OBJECT &&
              err::acquisitionOrder == QORVGUI_ERR_ACQUISITION_ORDER &&
              err::noQualityAlgorithm == QORVGUI_ERR_NO_QUALITY_ALGORITHM &&
              err::segmentationRequired == QORVGUI_ERR_SEGMENTATION_REQUIRED &&
              err::afterStartCallback == QORVGUI_ERR_AFTER_START_CALLBACK);
static_assert(err::driverBusy == QORVGUI_ERR_DRIVER_BUSY && err::usbDriver == QORVGUI_ERR_USB_DRIVER &&
              err::scannerLibrary == QORVGUI_ERR_SCANNER_LIBRARY && err::scannerUnknown == QORVGUI_ERR_SCANNER_UNKNOWN);
static_assert(kQualityNotEvaluated == QORVGUI_QUALITY_NOT_EVALUATED && kQualityFailed == QORVGUI_QUALITY_FAILED);
static_assert(reason::none == QORVGUI_REASON_NONE && reason::amputated == QORVGUI_REASON_AMPUTATED &&
              reason::unprintable == QORVGUI_REASON_UNPRINTABLE);

}  // namespace qorv
