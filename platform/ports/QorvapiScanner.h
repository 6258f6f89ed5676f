#pragma once
// Production scanner port: calls libqorvapi. The library raises its events on its
// own acquisition thread; each one is handed to the product's UI thread through
// the marshal function and the handler's result goes back to the library.
#include <cstdint>
#include <functional>
#include <list>

#include "platform/ports/ScannerPort.h"

namespace qorv {

class QorvapiScanner final : public ScannerPort {
public:
    // Runs a call on the UI thread and returns its result, blocking the calling
    // thread meanwhile (the session passes the toolkit's invokeOnUiThread). Empty:
    // events run on the library's thread.
    using Marshal = std::function<int(std::function<int()>)>;

    explicit QorvapiScanner(Marshal marshal = {});
    ~QorvapiScanner() override;
    QorvapiScanner(const QorvapiScanner&) = delete;
    QorvapiScanner& operator=(const QorvapiScanner&) = delete;

    int getCurrentDevice(uint8_t* modelNumber, char* name) override;
    int getDeviceFeatures(uint32_t* features) override;
    int getOptionalExternalEquipment(uint32_t* equipment) override;
    int getAvailableScanAreas(uint32_t* areas) override;
    int getSupportedScanOptions(uint32_t* options) override;
    int getScanAreaCapabilities(int32_t scanArea, uint32_t* capabilities) override;
    int getObjectScanArea(int32_t objectId) override;
    int getImageSize(int32_t scanArea, int32_t optionFlag, int32_t variant, int32_t* width, int32_t* height) override;
    int getMaxImageSize(int32_t* width, int32_t* height) override;
    int getDriverDetail(uint32_t* detail) override;
    int release() override;

    int startAcquisition(int32_t objectId, uint32_t scanOptions, ScannerEventHandler handler, void* context,
                         int32_t mode, uint8_t contrastThreshold, uint8_t palmThreshold) override;
    int stopAcquisition() override;
    int rollStopPreview() override;
    int getFinalImage(uint8_t* frameBuffer) override;
    int getClippingRegionPosition(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    int setClippingRegionSize(int32_t width, int32_t height) override;
    int getFrameContrast(uint8_t* contrast) override;
    int getPalmCompleteness(uint8_t* percent) override;
    int setPalmThreshold(uint8_t threshold) override;
    int blockAutoCapture(int32_t block) override;
    int rollGetCompositeImageInfo(uint32_t* area, const uint8_t** artefactMap, void* reserved1, void* reserved2,
                                  uint8_t* contrast, void* reserved3) override;
    int convertImageFrom1000to500DPI(const uint8_t* source, uint8_t* target, int32_t width, int32_t height) override;

    int checkPedalState(uint8_t* state) override;
    int setFingerLeds(uint32_t fingerMask, int32_t state, int32_t reserved) override;
    int setCaptureBlockIndication(int32_t blocked) override;
    int sound(int32_t signal, int32_t pitch, int32_t repeats) override;

    int lcdShowScreen(int32_t screen, int32_t detail) override;
    int lcdRefresh() override;
    int lcdSetFingerStatus(uint8_t slot1, uint8_t slot2, uint8_t slot3, uint8_t slot4) override;
    int lcdShowPalmCompleteness(uint8_t threshold, uint8_t completeness) override;
    int lcdShowQualityScale(int32_t goodLimit, int32_t scale) override;
    int lcdShowQuality(int32_t value) override;
    int lcdShowArtefactScale(int32_t goodLimit, int32_t scale) override;
    int lcdShowArtefactArea(uint32_t area) override;
    int lcdClear() override;
    int lcdGetPressedButton(uint8_t* button) override;

private:
    Marshal marshal_;
    // Tokens of this port's starts in the registry the library's events look up
    // (see QorvapiScanner.cpp): only the latest start's; a new start drops the
    // earlier ones, so an event of an earlier acquisition still on its way is not
    // taken as the new one's.
    std::list<uintptr_t> tokens_;
};

}  // namespace qorv
