#include "platform/ports/QorvapiScanner.h"

#include <utility>

#include "qorvapi.h"

namespace qorv {

namespace {

// Registrations kept alive beyond the current one (see registrations_).
constexpr size_t kKeptRegistrations = 4;

int onScannerEvent(int32_t kind, int32_t errorCode, uint32_t frameFlags, const uint8_t* frameData,
                   int32_t frameWidth, int32_t frameHeight, double currentFrameRate, double nominalFrameRate,
                   uint32_t diagnostics, void* context) {
    auto* reg = static_cast<QorvapiScanner::Registration*>(context);
    if (reg == nullptr) return 0;
    auto call = [&]() -> int {
        // An exception must not unwind into the scanner library's thread.
        try {
            return reg->handler ? reg->handler(kind, errorCode, frameFlags, frameData, frameWidth, frameHeight,
                                               currentFrameRate, nominalFrameRate, diagnostics, reg->context)
                                : 0;
        } catch (...) {
            return 0;
        }
    };
    if (!reg->marshal) return call();
    try {
        return reg->marshal(call);
    } catch (...) {
        return 0;
    }
}

}  // namespace

QorvapiScanner::QorvapiScanner(Marshal marshal) : marshal_(std::move(marshal)) {}

QorvapiScanner::~QorvapiScanner() {
    QORVAPI_Release();
    // The library stops without further events, but one event may still be on its
    // way into a handler; its registration (and this marshal) must outlive it.
    // The few bytes are left to the process rather than risk a dangling context.
    if (!registrations_.empty()) static_cast<void>(new std::list<Registration>(std::move(registrations_)));
}

int QorvapiScanner::getCurrentDevice(uint8_t* modelNumber, char* name) {
    return QORVAPI_GetCurrentDevice(modelNumber, name);
}
int QorvapiScanner::getDeviceFeatures(uint32_t* features) { return QORVAPI_GetDeviceFeatures(features); }
int QorvapiScanner::getOptionalExternalEquipment(uint32_t* equipment) {
    return QORVAPI_GetOptionalExternalEquipment(equipment);
}
int QorvapiScanner::getAvailableScanAreas(uint32_t* areas) { return QORVAPI_GetAvailableScanAreas(areas); }
int QorvapiScanner::getSupportedScanOptions(uint32_t* options) { return QORVAPI_GetSupportedScanOptions(options); }
int QorvapiScanner::getScanAreaCapabilities(int32_t scanArea, uint32_t* capabilities) {
    return QORVAPI_GetScanAreaCapabilities(scanArea, capabilities);
}
int QorvapiScanner::getObjectScanArea(int32_t objectId) { return QORVAPI_GetObjectScanArea(objectId); }
int QorvapiScanner::getImageSize(int32_t scanArea, int32_t optionFlag, int32_t variant, int32_t* width,
                                 int32_t* height) {
    return QORVAPI_GetImageSize(scanArea, optionFlag, variant, width, height);
}
int QorvapiScanner::getMaxImageSize(int32_t* width, int32_t* height) { return QORVAPI_GetMaxImageSize(width, height); }
int QorvapiScanner::getDriverDetail(uint32_t* detail) { return QORVAPI_GetDriverDetail(detail); }
int QorvapiScanner::release() { return QORVAPI_Release(); }

int QorvapiScanner::startAcquisition(int32_t objectId, uint32_t scanOptions, ScannerEventHandler handler,
                                     void* context, int32_t mode, uint8_t contrastThreshold, uint8_t palmThreshold) {
    Registration* reg;
    {
        std::lock_guard lock(mutex_);
        registrations_.push_back(Registration{marshal_, std::move(handler), context});
        reg = &registrations_.back();
        while (registrations_.size() > kKeptRegistrations + 1) registrations_.pop_front();
    }
    return QORVAPI_StartAcquisition(objectId, scanOptions, &onScannerEvent, reg, mode, contrastThreshold,
                                    palmThreshold);
}
int QorvapiScanner::stopAcquisition() { return QORVAPI_StopAcquisition(); }
int QorvapiScanner::rollStopPreview() { return QORVAPI_ROLL_StopPreview(); }
int QorvapiScanner::getFinalImage(uint8_t* frameBuffer) { return QORVAPI_GetFinalImage(frameBuffer); }
int QorvapiScanner::getClippingRegionPosition(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    return QORVAPI_GetClippingRegionPosition(x, y, width, height);
}
int QorvapiScanner::setClippingRegionSize(int32_t width, int32_t height) {
    return QORVAPI_SetClippingRegionSize(width, height);
}
int QorvapiScanner::getFrameContrast(uint8_t* contrast) { return QORVAPI_GetFrameContrast(contrast); }
int QorvapiScanner::getPalmCompleteness(uint8_t* percent) { return QORVAPI_GetPalmCompleteness(percent); }
int QorvapiScanner::setPalmThreshold(uint8_t threshold) { return QORVAPI_SetPalmThreshold(threshold); }
int QorvapiScanner::blockAutoCapture(int32_t block) { return QORVAPI_BlockAutoCapture(block); }
int QorvapiScanner::rollGetCompositeImageInfo(uint32_t* area, const uint8_t** artefactMap, void* reserved1,
                                              void* reserved2, uint8_t* contrast, void* reserved3) {
    return QORVAPI_ROLL_GetCompositeImageInfo(area, artefactMap, reserved1, reserved2, contrast, reserved3);
}
int QorvapiScanner::convertImageFrom1000to500DPI(const uint8_t* source, uint8_t* target, int32_t width,
                                                 int32_t height) {
    return QORVAPI_ConvertImageFrom1000to500DPI(source, target, width, height);
}

int QorvapiScanner::checkPedalState(uint8_t* state) { return QORVAPI_CheckPedalState(state); }
int QorvapiScanner::setFingerLeds(uint32_t fingerMask, int32_t state, int32_t reserved) {
    return QORVAPI_SetFingerLeds(fingerMask, state, reserved);
}
int QorvapiScanner::setCaptureBlockIndication(int32_t blocked) { return QORVAPI_SetCaptureBlockIndication(blocked); }
int QorvapiScanner::sound(int32_t signal, int32_t pitch, int32_t repeats) {
    return QORVAPI_Sound(signal, pitch, repeats);
}

int QorvapiScanner::lcdShowScreen(int32_t screen, int32_t detail) { return QORVAPI_VUI_LCD_ShowScreen(screen, detail); }
int QorvapiScanner::lcdRefresh() { return QORVAPI_VUI_LCD_Refresh(); }
int QorvapiScanner::lcdSetFingerStatus(uint8_t slot1, uint8_t slot2, uint8_t slot3, uint8_t slot4) {
    return QORVAPI_VUI_LCD_SetFingerStatus(slot1, slot2, slot3, slot4);
}
int QorvapiScanner::lcdShowPalmCompleteness(uint8_t threshold, uint8_t completeness) {
    return QORVAPI_VUI_LCD_ShowPalmCompleteness(threshold, completeness);
}
int QorvapiScanner::lcdShowQualityScale(int32_t goodLimit, int32_t scale) {
    return QORVAPI_VUI_LCD_ShowQualityScale(goodLimit, scale);
}
int QorvapiScanner::lcdShowQuality(int32_t value) { return QORVAPI_VUI_LCD_ShowQuality(value); }
int QorvapiScanner::lcdShowArtefactScale(int32_t goodLimit, int32_t scale) {
    return QORVAPI_VUI_LCD_ShowArtefactScale(goodLimit, scale);
}
int QorvapiScanner::lcdShowArtefactArea(uint32_t area) { return QORVAPI_VUI_LCD_ShowArtefactArea(area); }
int QorvapiScanner::lcdClear() { return QORVAPI_VUI_LCD_Clear(); }
int QorvapiScanner::lcdGetPressedButton(uint8_t* button) { return QORVAPI_VUI_LCD_GetPressedButton(button); }

}  // namespace qorv
