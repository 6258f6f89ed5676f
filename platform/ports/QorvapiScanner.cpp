/*
 * Forwards scanner calls to the qorvapi C library, passing its results back unchanged, and routes
 * the library's events to the product's handler. Each start files a registration under a fresh
 * number in a process-wide registry and gives the library that number as its context. An event
 * looks the number up, then runs the handler through the marshal function, or directly when there
 * is none. A new start and the destructor remove registrations, which turns late events into
 * no-ops returning 0. One mutex guards the registry and the number counter, and it is never held
 * while a handler runs.
 */
#include "platform/ports/QorvapiScanner.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "qorvapi.h"

namespace qorv {

namespace {

// What an event needs to reach the product. The library's C context is a token
// into the registry, never a pointer into a port: an event already on its way
// when the port goes away finds nothing and returns 0.
struct Registration {
    // A copy of the port's marshal function, so that an event in progress never has to read the
    // port.
    QorvapiScanner::Marshal marshal;
    ScannerEventHandler handler;
    void* context;
    // Cleared by forget() under the registry mutex but read in onScannerEvent without it, hence
    // atomic.
    std::atomic<bool> alive{true};
};

std::mutex registryMutex;
// Guarded by registryMutex. It is incremented before use, so the first start gets 1 and a null
// context matches no registration.
uintptr_t lastToken = 0;

// Never destroyed: the library's unload hook releases the port after the
// process's exit handlers have already run the static destructors.
std::map<uintptr_t, std::shared_ptr<Registration>>& registry() {
    // A function-local static is initialised once even when two threads arrive together, but
    // access to the map itself still needs registryMutex.
    static auto* r = new std::map<uintptr_t, std::shared_ptr<Registration>>;
    return *r;
}

// Ends a registration for events that have yet to look it up and for those that already hold it.
// An unknown token is ignored, so forgetting twice does no harm.
void forget(uintptr_t token) {
    std::lock_guard lock(registryMutex);
    auto it = registry().find(token);
    if (it == registry().end()) return;
    // An event that has already copied the shared_ptr does not look at the map again; this flag is
    // what stops it before it reaches the handler.
    it->second->alive = false;
    registry().erase(it);
}

// Entry point the library calls for each event. It takes shared ownership of the registration,
// then runs the handler via the marshal function; a missing registration, an empty handler or an
// exception gives 0, which asks the library for nothing.
int onScannerEvent(int32_t kind, int32_t errorCode, uint32_t frameFlags, const uint8_t* frameData,
                   int32_t frameWidth, int32_t frameHeight, double currentFrameRate, double nominalFrameRate,
                   uint32_t diagnostics, void* context) {
    std::shared_ptr<Registration> reg;
    {
        // The lock covers the lookup alone. A handler may start a new acquisition, which takes
        // this same non-recursive mutex, so holding it during the call would deadlock.
        std::lock_guard lock(registryMutex);
        auto it = registry().find(reinterpret_cast<uintptr_t>(context));
        if (it == registry().end()) return 0;
        reg = it->second;
    }
    // Captures the arguments and reg by reference, which is valid only because the marshal
    // function blocks until the call has finished.
    auto call = [&]() -> int {
        // Tested when the call runs, not when it is queued: a registration forgotten while the
        // event waited for the UI thread is caught here.
        if (!reg->alive || !reg->handler) return 0;
        // An exception must not unwind into the scanner library's thread.
        try {
            return reg->handler(ScannerEvent{kind, errorCode, frameFlags, frameData, frameWidth, frameHeight,
                                             currentFrameRate, nominalFrameRate, diagnostics});
        } catch (...) {
            return 0;
        }
    };
    if (!reg->marshal) return call();
    // Catches what the marshal function itself throws; exceptions from the handler have already
    // been turned into 0 inside call.
    try {
        return reg->marshal(call);
    } catch (...) {
        return 0;
    }
}

}  // namespace

QorvapiScanner::QorvapiScanner(Marshal marshal) : marshal_(std::move(marshal)) {}

QorvapiScanner::~QorvapiScanner() {
    // Release comes first so that a running acquisition stops raising events; forgetting the
    // tokens afterwards disarms an event that was already on its way.
    QORVAPI_Release();
    for (uintptr_t token : tokens_) forget(token);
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
// Leaves the registration in place; the next start or the destructor removes it.
int QorvapiScanner::release() { return QORVAPI_Release(); }

// Registers the handler under a new token, retires this port's earlier registrations and only then
// starts the library. With token 1 from a first start, a second start adds 2 and forgets 1, so a
// late event carrying 1 returns 0. A failed start keeps its registration until the next start or
// destruction.
int QorvapiScanner::startAcquisition(int32_t objectId, uint32_t scanOptions, ScannerEventHandler handler,
                                     void* context, int32_t mode, uint8_t contrastThreshold, uint8_t palmThreshold) {
    auto reg = std::make_shared<Registration>();
    reg->marshal = marshal_;
    reg->handler = std::move(handler);
    reg->context = context;
    uintptr_t token;
    {
        // The registration must be in the map before the library starts, because the first event
        // can arrive on its thread before the start call returns.
        std::lock_guard lock(registryMutex);
        token = ++lastToken;
        registry()[token] = std::move(reg);
    }
    // A new acquisition ends what an earlier one still has on its way: an event
    // of it queued for the UI thread before this start (a frame, its end) would
    // otherwise be taken as this acquisition's, and its buffer is the library's
    // to reuse or free once the earlier acquisition is gone. Such an event finds
    // its registration gone and returns 0.
    for (uintptr_t earlier : tokens_) forget(earlier);
    tokens_.clear();
    // Added after the loop and the clear, so the new registration is not forgotten along with the
    // old ones.
    tokens_.push_back(token);
    return QORVAPI_StartAcquisition(objectId, scanOptions, &onScannerEvent, reinterpret_cast<void*>(token), mode,
                                    contrastThreshold, palmThreshold);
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
// The target's size is not checked here: a 1600 x 1500 source needs room for 800 x 750 = 600000
// bytes.
int QorvapiScanner::convertImageFrom1000to500DPI(const uint8_t* source, uint8_t* target, int32_t width,
                                                 int32_t height) {
    return QORVAPI_ConvertImageFrom1000to500DPI(source, target, width, height);
}

int QorvapiScanner::checkPedalState(uint8_t* state) { return QORVAPI_CheckPedalState(state); }
// Fingers 1 and 3 together are mask 0x5, bits 0 and 2.
int QorvapiScanner::setFingerLeds(uint32_t fingerMask, int32_t state, int32_t reserved) {
    return QORVAPI_SetFingerLeds(fingerMask, state, reserved);
}
int QorvapiScanner::setCaptureBlockIndication(int32_t blocked) { return QORVAPI_SetCaptureBlockIndication(blocked); }
int QorvapiScanner::sound(int32_t signal, int32_t pitch, int32_t repeats) {
    return QORVAPI_Sound(signal, pitch, repeats);
}

// None of the panel calls refreshes by itself: send the screen, scales and values first, then call
// lcdRefresh to have them drawn.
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
// Reading consumes the press, so a caller that needs the button later has to keep the value.
int QorvapiScanner::lcdGetPressedButton(uint8_t* button) { return QORVAPI_VUI_LCD_GetPressedButton(button); }

}  // namespace qorv
