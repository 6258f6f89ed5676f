#pragma once
// The live-scan scanner library as the product sees it: one method per C call of
// qorvapi.h, same arguments, same status results. The product holds a ScannerPort
// and never calls the library itself.
#include <cstdint>
#include <functional>

namespace qorv {

// One event of the scanner library: the arguments of its event callback, in
// the library's order, as one value. The frame buffer stays the library's and
// is valid until the next start; the product only reads it.
struct ScannerEvent {
    int32_t kind = 0;
    int32_t errorCode = 0;
    uint32_t frameFlags = 0;
    const uint8_t* frameData = nullptr;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    double currentFrameRate = 0;
    double nominalFrameRate = 0;
    uint32_t diagnostics = 0;
};

// Returns what the library gets back from its handler.
using ScannerEventHandler = std::function<int(const ScannerEvent&)>;

// Values of the scanner library the workflow tests for. The same numbers as
// qorvapi.h; kept here so the core does not include the library's header.
namespace scanner {
inline constexpr int kOk = 0;
inline constexpr int kUsbDriverError = 1;
inline constexpr int kNotConfigured = 5;
inline constexpr int kMethodNotSupported = 31;
inline constexpr int kObjectNotSupported = 32;
inline constexpr int kScanAreaNotSupported = 33;
inline constexpr uint32_t kDriverBusy = 0xE0001005u;

inline constexpr int32_t kEventPreviewStarted = 1;
inline constexpr int32_t kEventFrame = 2;
inline constexpr int32_t kEventAcquisitionStarted = 4;
inline constexpr int32_t kEventAcquisitionEnded = 8;
inline constexpr int32_t kEventError = 16;

inline constexpr uint32_t kFrameFullPixels = 0x1;
inline constexpr uint32_t kFrameRollComplete = 0x2;
inline constexpr uint32_t kFrameNoFinal = 0x8;

// Scan-area capability: the scanner measures palm completeness.
inline constexpr uint32_t kAreaPalmCompleteness = 0x4;

inline constexpr int32_t kSizeFull = 0;
inline constexpr int32_t kSizePreview = 1;
// StartAcquisition's mode argument: events through the handler.
inline constexpr int32_t kModeEvents = 4;
}  // namespace scanner

class ScannerPort {
public:
    virtual ~ScannerPort() = default;

    // Device.
    virtual int getCurrentDevice(uint8_t* modelNumber, char* name /* 20 bytes */) = 0;
    virtual int getDeviceFeatures(uint32_t* features) = 0;
    virtual int getOptionalExternalEquipment(uint32_t* equipment) = 0;
    virtual int getAvailableScanAreas(uint32_t* areas) = 0;
    virtual int getSupportedScanOptions(uint32_t* options) = 0;
    virtual int getScanAreaCapabilities(int32_t scanArea, uint32_t* capabilities) = 0;
    // Returns the area code, not a status.
    virtual int getObjectScanArea(int32_t objectId) = 0;
    virtual int getImageSize(int32_t scanArea, int32_t optionFlag, int32_t variant, int32_t* width,
                             int32_t* height) = 0;
    virtual int getMaxImageSize(int32_t* width, int32_t* height) = 0;
    virtual int getDriverDetail(uint32_t* detail) = 0;
    virtual int release() = 0;

    // Acquisition. Events reach `handler` on the product's UI thread; `context`
    // comes back as the handler's last argument.
    virtual int startAcquisition(int32_t objectId, uint32_t scanOptions, ScannerEventHandler handler, void* context,
                                 int32_t mode, uint8_t contrastThreshold, uint8_t palmThreshold) = 0;
    virtual int stopAcquisition() = 0;
    virtual int rollStopPreview() = 0;
    virtual int getFinalImage(uint8_t* frameBuffer) = 0;
    virtual int getClippingRegionPosition(int32_t* x, int32_t* y, int32_t* width, int32_t* height) = 0;
    virtual int setClippingRegionSize(int32_t width, int32_t height) = 0;
    virtual int getFrameContrast(uint8_t* contrast) = 0;
    virtual int getPalmCompleteness(uint8_t* percent) = 0;
    virtual int setPalmThreshold(uint8_t threshold) = 0;
    virtual int blockAutoCapture(int32_t block) = 0;
    virtual int rollGetCompositeImageInfo(uint32_t* area, const uint8_t** artefactMap, void* reserved1,
                                          void* reserved2, uint8_t* contrast, void* reserved3) = 0;
    virtual int convertImageFrom1000to500DPI(const uint8_t* source, uint8_t* target, int32_t width,
                                             int32_t height) = 0;

    // Equipment.
    virtual int checkPedalState(uint8_t* state) = 0;
    virtual int setFingerLeds(uint32_t fingerMask, int32_t state, int32_t reserved) = 0;
    virtual int setCaptureBlockIndication(int32_t blocked) = 0;
    virtual int sound(int32_t signal, int32_t pitch, int32_t repeats) = 0;

    // LCD panel.
    virtual int lcdShowScreen(int32_t screen, int32_t detail) = 0;
    virtual int lcdRefresh() = 0;
    virtual int lcdSetFingerStatus(uint8_t slot1, uint8_t slot2, uint8_t slot3, uint8_t slot4) = 0;
    virtual int lcdShowPalmCompleteness(uint8_t threshold, uint8_t completeness) = 0;
    virtual int lcdShowQualityScale(int32_t goodLimit, int32_t scale) = 0;
    virtual int lcdShowQuality(int32_t value) = 0;
    virtual int lcdShowArtefactScale(int32_t goodLimit, int32_t scale) = 0;
    virtual int lcdShowArtefactArea(uint32_t area) = 0;
    virtual int lcdClear() = 0;
    virtual int lcdGetPressedButton(uint8_t* button) = 0;
};

}  // namespace qorv
