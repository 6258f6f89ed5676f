// The C functions of qorvapi.h. No exception leaves the library: a failure the
// simulator did not foresee answers QORVAPI_ERR_INTERNAL.
#include "platform/scanner/include/qorvapi.h"

#include "platform/scanner/src/Simulator.h"

using qorv::sim::Simulator;

namespace {
// Runs f once on the Simulator and hands its status code back unchanged, so that the shutdown test
// and the catch-all stand in one place. The functions that return something other than a status do
// their own catching.
template <class F>
int guarded(F&& f) {
    // After the exit handlers destroyed the device there is nothing left to do.
    if (Simulator::tornDown()) return QORVAPI_OK;
    // The shutdown test comes before this block because instance() must not be reached once the
    // device is destroyed. In that case the call reports success and leaves its output arguments
    // as the caller had them.
    try {
        // Calling instance() inside the try means that a failure to obtain the simulator is
        // answered with a code as well.
        return f(Simulator::instance());
    } catch (...) {
        // C callers cannot take a C++ exception, whatever its type, so only the fact of the
        // failure gets through.
        return QORVAPI_ERR_INTERNAL;
    }
}
}  // namespace

extern "C" {

// The lambda captures its arguments by reference, which works because guarded calls it before this
// function returns. Pointers and values are passed on as received; nothing is checked or converted
// at this level.
QORVAPI_API int QORVAPI_GetCurrentDevice(uint8_t* modelNumber, char* name) {
    return guarded([&](Simulator& s) { return s.getCurrentDevice(modelNumber, name); });
}
QORVAPI_API int QORVAPI_GetDeviceFeatures(uint32_t* features) {
    return guarded([&](Simulator& s) { return s.getDeviceFeatures(features); });
}
QORVAPI_API int QORVAPI_GetOptionalExternalEquipment(uint32_t* equipment) {
    return guarded([&](Simulator& s) { return s.getOptionalExternalEquipment(equipment); });
}
QORVAPI_API int QORVAPI_GetAvailableScanAreas(uint32_t* areas) {
    return guarded([&](Simulator& s) { return s.getAvailableScanAreas(areas); });
}
QORVAPI_API int QORVAPI_GetSupportedScanOptions(uint32_t* options) {
    return guarded([&](Simulator& s) { return s.getSupportedScanOptions(options); });
}
QORVAPI_API int QORVAPI_GetScanAreaCapabilities(int32_t scanArea, uint32_t* capabilities) {
    return guarded([&](Simulator& s) { return s.getScanAreaCapabilities(scanArea, capabilities); });
}
// The result is the answer itself and not a status, so guarded does not fit: its QORVAPI_OK or
// QORVAPI_ERR_INTERNAL would be taken for a scan area. A failure shows as 0 instead.
QORVAPI_API int QORVAPI_GetObjectScanArea(int32_t objectId) {
    try {
        return Simulator::instance().getObjectScanArea(objectId);
    } catch (...) {
        return 0;
    }
}
QORVAPI_API int QORVAPI_GetImageSize(int32_t scanArea, int32_t optionFlag, int32_t variant, int32_t* width,
                                     int32_t* height) {
    return guarded([&](Simulator& s) { return s.getImageSize(scanArea, optionFlag, variant, width, height); });
}
QORVAPI_API int QORVAPI_GetMaxImageSize(int32_t* width, int32_t* height) {
    return guarded([&](Simulator& s) { return s.getMaxImageSize(width, height); });
}
QORVAPI_API int QORVAPI_GetDriverDetail(uint32_t* detail) {
    return guarded([&](Simulator& s) { return s.getDriverDetail(detail); });
}
QORVAPI_API int QORVAPI_Release(void) {
    return guarded([&](Simulator& s) { return s.release(); });
}

// Run::emit calls handler with context as its last argument, so both must stay valid until the run
// is over. An exception from the handler during a run ends up in Run::run, not in this guard.
QORVAPI_API int QORVAPI_StartAcquisition(int32_t objectId, uint32_t scanOptions, QORVAPI_EventHandler handler,
                                         void* context, int32_t mode, uint8_t contrastThreshold,
                                         uint8_t palmThreshold) {
    return guarded([&](Simulator& s) {
        return s.startAcquisition(objectId, scanOptions, handler, context, mode, contrastThreshold, palmThreshold);
    });
}
QORVAPI_API int QORVAPI_StopAcquisition(void) {
    return guarded([&](Simulator& s) { return s.stopAcquisition(); });
}
QORVAPI_API int QORVAPI_ROLL_StopPreview(void) {
    return guarded([&](Simulator& s) { return s.rollStopPreview(); });
}
// No length comes with frameBuffer, so the caller has to provide room for the full image in
// advance. Run::finalImage stores one byte per pixel: 800 x 750 makes 600000 bytes.
QORVAPI_API int QORVAPI_GetFinalImage(uint8_t* frameBuffer) {
    return guarded([&](Simulator& s) { return s.getFinalImage(frameBuffer); });
}
QORVAPI_API int QORVAPI_GetClippingRegionPosition(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    return guarded([&](Simulator& s) { return s.getClippingRegionPosition(x, y, width, height); });
}
QORVAPI_API int QORVAPI_SetClippingRegionSize(int32_t width, int32_t height) {
    return guarded([&](Simulator& s) { return s.setClippingRegionSize(width, height); });
}
QORVAPI_API int QORVAPI_GetFrameContrast(uint8_t* contrast) {
    return guarded([&](Simulator& s) { return s.getFrameContrast(contrast); });
}
QORVAPI_API int QORVAPI_GetPalmCompleteness(uint8_t* percent) {
    return guarded([&](Simulator& s) { return s.getPalmCompleteness(percent); });
}
QORVAPI_API int QORVAPI_SetPalmThreshold(uint8_t threshold) {
    return guarded([&](Simulator& s) { return s.setPalmThreshold(threshold); });
}
QORVAPI_API int QORVAPI_BlockAutoCapture(int32_t block) {
    return guarded([&](Simulator& s) { return s.blockAutoCapture(block); });
}
// artefactMap receives an address and not a copy, and the const means the caller may only read
// through it. Run::buildComposite makes a map with one byte per pixel of the full image.
QORVAPI_API int QORVAPI_ROLL_GetCompositeImageInfo(uint32_t* area, const uint8_t** artefactMap, void* reserved1,
                                                   void* reserved2, uint8_t* contrast, void* reserved3) {
    return guarded([&](Simulator& s) {
        return s.rollGetCompositeImageInfo(area, artefactMap, reserved1, reserved2, contrast, reserved3);
    });
}
QORVAPI_API int QORVAPI_ConvertImageFrom1000to500DPI(const uint8_t* source, uint8_t* target, int32_t width,
                                                     int32_t height) {
    return guarded([&](Simulator& s) { return s.convert1000to500(source, target, width, height); });
}

QORVAPI_API int QORVAPI_CheckPedalState(uint8_t* state) {
    return guarded([&](Simulator& s) { return s.checkPedalState(state); });
}
QORVAPI_API int QORVAPI_SetFingerLeds(uint32_t fingerMask, int32_t state, int32_t reserved) {
    return guarded([&](Simulator& s) { return s.setFingerLeds(fingerMask, state, reserved); });
}
QORVAPI_API int QORVAPI_SetCaptureBlockIndication(int32_t blocked) {
    return guarded([&](Simulator& s) { return s.setCaptureBlockIndication(blocked); });
}
QORVAPI_API int QORVAPI_Sound(int32_t signal, int32_t pitch, int32_t repeats) {
    return guarded([&](Simulator& s) { return s.sound(signal, pitch, repeats); });
}

QORVAPI_API int QORVAPI_VUI_LCD_ShowScreen(int32_t screen, int32_t detail) {
    return guarded([&](Simulator& s) { return s.lcdShowScreen(screen, detail); });
}
QORVAPI_API int QORVAPI_VUI_LCD_Refresh(void) {
    return guarded([&](Simulator& s) { return s.lcdRefresh(); });
}
QORVAPI_API int QORVAPI_VUI_LCD_SetFingerStatus(uint8_t slot1, uint8_t slot2, uint8_t slot3, uint8_t slot4) {
    // The four slots go on as a single braced list, in the order of the arguments.
    return guarded([&](Simulator& s) { return s.lcdSetFingerStatus({slot1, slot2, slot3, slot4}); });
}
QORVAPI_API int QORVAPI_VUI_LCD_ShowPalmCompleteness(uint8_t threshold, uint8_t completeness) {
    return guarded([&](Simulator& s) { return s.lcdShowPalmCompleteness(threshold, completeness); });
}
QORVAPI_API int QORVAPI_VUI_LCD_ShowQualityScale(int32_t goodLimit, int32_t scale) {
    return guarded([&](Simulator& s) { return s.lcdShowQualityScale(goodLimit, scale); });
}
QORVAPI_API int QORVAPI_VUI_LCD_ShowQuality(int32_t value) {
    return guarded([&](Simulator& s) { return s.lcdShowQuality(value); });
}
QORVAPI_API int QORVAPI_VUI_LCD_ShowArtefactScale(int32_t goodLimit, int32_t scale) {
    return guarded([&](Simulator& s) { return s.lcdShowArtefactScale(goodLimit, scale); });
}
QORVAPI_API int QORVAPI_VUI_LCD_ShowArtefactArea(uint32_t area) {
    return guarded([&](Simulator& s) { return s.lcdShowArtefactArea(area); });
}
QORVAPI_API int QORVAPI_VUI_LCD_Clear(void) {
    return guarded([&](Simulator& s) { return s.lcdClear(); });
}
QORVAPI_API int QORVAPI_VUI_LCD_GetPressedButton(uint8_t* button) {
    return guarded([&](Simulator& s) { return s.lcdGetPressedButton(button); });
}

QORVAPI_API int QorvSim_LoadScenario(const char* json) {
    return guarded([&](Simulator& s) { return s.loadScenario(json); });
}
QORVAPI_API int QorvSim_LoadScenarioFile(const char* path) {
    return guarded([&](Simulator& s) { return s.loadScenarioFile(path); });
}
// Returns text instead of a status, so it catches for itself. The pointer is passed on as the
// simulator gives it, without a copy being made here.
QORVAPI_API const char* QorvSim_LastScenarioError(void) {
    try {
        return Simulator::instance().lastScenarioError();
    } catch (...) {
        // A string literal outlives the call, so the caller gets a readable pointer even after a
        // failure.
        return "";
    }
}
QORVAPI_API const char* QorvSim_StateJson(void) {
    // One buffer per thread keeps the characters alive after the return and stops threads from
    // overwriting each other's text. The pointer is good until the same thread calls again or
    // ends, so a caller that wants to keep the text must copy it, and must not free it.
    static thread_local std::string text;
    try {
        text = Simulator::instance().stateJson();
    } catch (...) {
        // An empty object is still valid JSON, and assigning it drops the text of an earlier call.
        text = "{}";
    }
    return text.c_str();
}

}  // extern "C"
