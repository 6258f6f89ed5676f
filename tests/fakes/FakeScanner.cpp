/*
 * Plays a fingerprint scanner for tests: the port calls go through record(), which logs the name
 * and arguments and decides whether a scripted failure answers. On status 0 a call gives out
 * values from members the test can set. startAcquisition keeps the handler, and the test then acts
 * as the device through the deliver methods, which run that handler directly. Frame buffers stay
 * in frames_ until the next successful start. Failures are keyed by the logged name, such as
 * QORVAPI_Release, not by the method name.
 */
#include "tests/fakes/FakeScanner.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace qorv::fakes {

namespace {
// Pointers are logged as integers, so a null argument reads as 0 in the log.
int64_t ptr(const void* p) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(p)); }
}  // namespace

FakeScanner::FakeScanner() {
    // The catalogue's scan areas: rolled 1, flat 2, four fingers 4, two fingers 8,
    // two thumbs 16, upper and lower palms 32, writer's palms 128.
    for (int id = 1; id <= 10; ++id) objectAreas[id] = 2;
    for (int id = 11; id <= 20; ++id) objectAreas[id] = 1;
    objectAreas[21] = 16;
    objectAreas[22] = objectAreas[23] = 4;
    objectAreas[24] = objectAreas[25] = objectAreas[33] = 8;
    for (int id = 26; id <= 29; ++id) objectAreas[id] = 32;
    objectAreas[30] = objectAreas[31] = 128;

    // Each area assigned to an object above gets its sizes here; without them getImageSize would
    // answer kScanAreaNotSupported for it.
    setAreaSizes(1, 800, 750, 400, 375);
    setAreaSizes(2, 800, 750, 400, 375);
    setAreaSizes(4, 1600, 1500, 400, 375);
    setAreaSizes(8, 800, 800, 400, 400);
    setAreaSizes(16, 1600, 1500, 400, 375);
    setAreaSizes(32, 2500, 2500, 500, 500);
    setAreaSizes(128, 900, 2500, 225, 625);
}

// One failure is held per name, so a later fail call for the same name replaces the earlier one,
// whatever its mode.
void FakeScanner::failAlways(const std::string& op, int status) {
    failures_[op] = Failure{Failure::Mode::Always, status, 0};
}
void FakeScanner::failOnce(const std::string& op, int status) { failures_[op] = Failure{Failure::Mode::Once, status, 0}; }
// The first n calls succeed and the later ones fail until the entry is cleared or replaced: with n
// = 2, the third call is the first to return status. A negative n counts as 0, which acts like
// failAlways.
void FakeScanner::failAfter(const std::string& op, int n, int status) {
    failures_[op] = Failure{Failure::Mode::After, status, std::max(0, n)};
}
void FakeScanner::clearFailures() { failures_.clear(); }

void FakeScanner::setImageSize(int32_t area, int32_t flag, int32_t variant, int32_t width, int32_t height) {
    sizes_[{area, flag, variant}] = {width, height};
}
// Stores the same sizes under both option flags, with variant 0 as full size and 1 as preview, so
// one call fills four entries. A test that needs the flag to matter calls setImageSize afterwards.
void FakeScanner::setAreaSizes(int32_t area, int32_t fullWidth, int32_t fullHeight, int32_t previewWidth,
                               int32_t previewHeight) {
    for (int flag = 0; flag <= 1; ++flag) {
        setImageSize(area, flag, 0, fullWidth, fullHeight);
        setImageSize(area, flag, 1, previewWidth, previewHeight);
    }
}

std::vector<FakeScanner::Call> FakeScanner::callsOf(const std::string& op) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.op == op) out.push_back(c);
    return out;
}
// Calls answered with a failure count too, since record() logs them before it looks for one.
int FakeScanner::count(const std::string& op) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.op == op; }));
}
std::vector<std::string> FakeScanner::ops() const {
    std::vector<std::string> out;
    for (const auto& c : calls_) out.push_back(c.op);
    return out;
}

// Logs first, then looks up the failure set for op; without one the status is 0. Callers that fill
// outputs must check this status before they write.
int FakeScanner::record(const std::string& op, std::vector<int64_t> args) {
    calls_.push_back(Call{op, std::move(args)});
    auto it = failures_.find(op);
    if (it == failures_.end()) return 0;
    Failure& f = it->second;
    switch (f.mode) {
        case Failure::Mode::Always:
            return f.status;
        case Failure::Mode::Once: {
            // Read before the erase, which destroys the entry that f refers to.
            int status = f.status;
            failures_.erase(it);
            return status;
        }
        case Failure::Mode::After:
            if (f.remaining > 0) {
                --f.remaining;
                return 0;
            }
            return f.status;
    }
    return 0;
}

// Uses up the values in order but keeps the last one and repeats it: 10, 20 gives 10, 20, 20 and
// so on. The fallback answers only when the queue is empty.
uint8_t FakeScanner::takeSticky(std::deque<uint8_t>& values, uint8_t fallback) {
    if (values.empty()) return fallback;
    uint8_t v = values.front();
    if (values.size() > 1) values.pop_front();
    return v;
}

// ---- Events -------------------------------------------------------------------

int FakeScanner::deliver(int32_t kind, int32_t errorCode, uint32_t frameFlags, const uint8_t* frameData,
                         int32_t frameWidth, int32_t frameHeight, double currentFrameRate, double nominalFrameRate,
                         uint32_t diagnostics) {
    // With no handler set, the event is dropped and the answer is 0, which a handler could give as
    // well.
    if (!handler_) return 0;
    // A copy: the handler may start a new acquisition, which replaces handler_.
    ScannerEventHandler handler = handler_;
    // Runs on the caller's thread, and the handler's own return value goes back to the test.
    return handler(ScannerEvent{kind, errorCode, frameFlags, frameData, frameWidth, frameHeight, currentFrameRate,
                                nominalFrameRate, diagnostics});
}

int FakeScanner::deliverPreviewStarted() { return deliver(scanner::kEventPreviewStarted); }

int FakeScanner::deliverFrame(int32_t width, int32_t height, uint8_t fill, uint32_t diagnostics,
                              double currentFrameRate, double nominalFrameRate, uint32_t frameFlags) {
    // Each frame gets its own buffer, which outlives the handler call, so the pointer stays valid
    // until a successful startAcquisition clears frames_. A handler that starts a new acquisition
    // must not read the frame after that. Negative sizes give an empty buffer but are passed on as
    // given.
    frames_.emplace_back(static_cast<size_t>(std::max(0, width)) * std::max(0, height), fill);
    return deliver(scanner::kEventFrame, 0, frameFlags, frames_.back().data(), width, height, currentFrameRate,
                   nominalFrameRate, diagnostics);
}

int FakeScanner::deliverAcquisitionStarted() { return deliver(scanner::kEventAcquisitionStarted); }

int FakeScanner::deliverAcquisitionEnded(uint32_t frameFlags, int32_t width, int32_t height, uint8_t fill,
                                         uint32_t diagnostics) {
    const uint8_t* data = nullptr;
    // Unless both sizes are positive the handler gets a null pointer, so a test can end an
    // acquisition without an image.
    if (width > 0 && height > 0) {
        frames_.emplace_back(static_cast<size_t>(width) * height, fill);
        data = frames_.back().data();
    }
    return deliver(scanner::kEventAcquisitionEnded, 0, frameFlags, data, width, height, 0, 0, diagnostics);
}

int FakeScanner::deliverError(int32_t errorCode) { return deliver(scanner::kEventError, errorCode); }

// ---- Device ---------------------------------------------------------------------

int FakeScanner::getCurrentDevice(uint8_t* model, char* name) {
    int s = record("QORVAPI_GetCurrentDevice", {ptr(model), ptr(name)});
    if (s != 0) return s;
    if (model) *model = modelNumber;
    if (name) {
        // The caller's buffer must hold 20 bytes. All are zeroed and at most 19 are copied, so a
        // longer name is cut and still ends in a zero.
        std::memset(name, 0, 20);
        std::memcpy(name, deviceName.data(), std::min<size_t>(deviceName.size(), 19));
    }
    return 0;
}

// The output is written only on status 0, so after a scripted failure the caller's variable keeps
// its old value. The other single-value getters follow the same pattern.
int FakeScanner::getDeviceFeatures(uint32_t* out) {
    int s = record("QORVAPI_GetDeviceFeatures", {ptr(out)});
    if (s == 0 && out) *out = features;
    return s;
}

int FakeScanner::getOptionalExternalEquipment(uint32_t* out) {
    int s = record("QORVAPI_GetOptionalExternalEquipment", {ptr(out)});
    if (s == 0 && out) *out = equipment;
    return s;
}

int FakeScanner::getAvailableScanAreas(uint32_t* out) {
    int s = record("QORVAPI_GetAvailableScanAreas", {ptr(out)});
    if (s == 0 && out) *out = scanAreas;
    return s;
}

int FakeScanner::getSupportedScanOptions(uint32_t* out) {
    int s = record("QORVAPI_GetSupportedScanOptions", {ptr(out)});
    if (s == 0 && out) *out = scanOptions;
    return s;
}

int FakeScanner::getScanAreaCapabilities(int32_t scanArea, uint32_t* out) {
    int s = record("QORVAPI_GetScanAreaCapabilities", {scanArea, ptr(out)});
    if (s == 0 && out) {
        // An area without an entry is answered with 0 capabilities and status 0, not with an
        // error.
        auto it = areaCapabilities.find(scanArea);
        *out = it == areaCapabilities.end() ? 0 : it->second;
    }
    return s;
}

// The return value is the area itself, so the status from record() is not used: a scripted failure
// has no effect here, and an unknown object gives 0.
int FakeScanner::getObjectScanArea(int32_t objectId) {
    record("QORVAPI_GetObjectScanArea", {objectId});
    auto it = objectAreas.find(objectId);
    return it == objectAreas.end() ? 0 : it->second;
}

int FakeScanner::getImageSize(int32_t scanArea, int32_t optionFlag, int32_t variant, int32_t* width,
                              int32_t* height) {
    int s = record("QORVAPI_GetImageSize", {scanArea, optionFlag, variant, ptr(width), ptr(height)});
    if (s != 0) return s;
    // All three parts of the key must match. A miss returns an error status and leaves both
    // outputs untouched.
    auto it = sizes_.find({scanArea, optionFlag, variant});
    if (it == sizes_.end()) return scanner::kScanAreaNotSupported;
    if (width) *width = it->second.first;
    if (height) *height = it->second.second;
    return 0;
}

int FakeScanner::getMaxImageSize(int32_t* width, int32_t* height) {
    int s = record("QORVAPI_GetMaxImageSize", {ptr(width), ptr(height)});
    if (s != 0) return s;
    if (width) *width = maxWidth;
    if (height) *height = maxHeight;
    return 0;
}

int FakeScanner::getDriverDetail(uint32_t* out) {
    int s = record("QORVAPI_GetDriverDetail", {ptr(out)});
    if (s == 0 && out) *out = driverDetail;
    return s;
}

int FakeScanner::release() { return record("QORVAPI_Release", {}); }

// ---- Acquisition ------------------------------------------------------------------

int FakeScanner::startAcquisition(int32_t objectId, uint32_t options, ScannerEventHandler handler, void* context,
                                  int32_t mode, uint8_t contrastThreshold, uint8_t palmThreshold) {
    // The handler is logged as 1 or 0, for whether one was given.
    int s = record("QORVAPI_StartAcquisition", {objectId, static_cast<int64_t>(options), handler ? 1 : 0,
                                                ptr(context), mode, contrastThreshold, palmThreshold});
    // A failed start leaves the earlier handler and its frames in place.
    if (s != 0) return s;
    handler_ = std::move(handler);
    context_ = context;
    // Frames of the previous acquisition are the library's to reuse now.
    frames_.clear();
    return 0;
}

int FakeScanner::stopAcquisition() {
    int s = record("QORVAPI_StopAcquisition", {});
    // The hook runs before the call returns, so a test can deliver closing events from inside it.
    // Stopping does not clear handler_, so events can also be delivered afterwards.
    if (s == 0 && onStop) onStop();
    return s;
}

int FakeScanner::rollStopPreview() {
    int s = record("QORVAPI_ROLL_StopPreview", {});
    if (s == 0 && onRollStopPreview) onRollStopPreview();
    return s;
}

int FakeScanner::getFinalImage(uint8_t* frameBuffer) {
    int s = record("QORVAPI_GetFinalImage", {ptr(frameBuffer)});
    // The whole of finalImage is copied, so the test must keep it no larger than the caller's
    // buffer. When it is empty the call succeeds and writes nothing.
    if (s == 0 && frameBuffer && !finalImage.empty())
        std::memcpy(frameBuffer, finalImage.data(), finalImage.size());
    return s;
}

int FakeScanner::getClippingRegionPosition(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    int s = record("QORVAPI_GetClippingRegionPosition", {ptr(x), ptr(y), ptr(width), ptr(height)});
    if (s != 0) return s;
    if (x) *x = clipX;
    if (y) *y = clipY;
    // The size normally echoes the last successful setClippingRegionSize; the override lets a test
    // answer with a different one.
    if (width) *width = clipSizeOverride ? clipWidth : setClipWidth_;
    if (height) *height = clipSizeOverride ? clipHeight : setClipHeight_;
    return 0;
}

int FakeScanner::setClippingRegionSize(int32_t width, int32_t height) {
    int s = record("QORVAPI_SetClippingRegionSize", {width, height});
    if (s == 0) {
        setClipWidth_ = width;
        setClipHeight_ = height;
    }
    return s;
}

int FakeScanner::getFrameContrast(uint8_t* out) {
    int s = record("QORVAPI_GetFrameContrast", {ptr(out)});
    // A null pointer or a scripted failure does not use up a queued value.
    if (s == 0 && out) *out = takeSticky(contrasts, 0);
    return s;
}

int FakeScanner::getPalmCompleteness(uint8_t* out) {
    int s = record("QORVAPI_GetPalmCompleteness", {ptr(out)});
    if (s == 0 && out) *out = takeSticky(palmCompleteness, 0);
    return s;
}

int FakeScanner::setPalmThreshold(uint8_t threshold) { return record("QORVAPI_SetPalmThreshold", {threshold}); }
int FakeScanner::blockAutoCapture(int32_t block) { return record("QORVAPI_BlockAutoCapture", {block}); }

int FakeScanner::rollGetCompositeImageInfo(uint32_t* area, const uint8_t** map, void* reserved1, void* reserved2,
                                           uint8_t* contrast, void* reserved3) {
    int s = record("QORVAPI_ROLL_GetCompositeImageInfo",
                   {ptr(area), ptr(map), ptr(reserved1), ptr(reserved2), ptr(contrast), ptr(reserved3)});
    if (s != 0) return s;
    if (area) *area = compositeArea;
    // The pointer leads into artefactMap itself, so a test must not resize the map while the
    // caller still reads it.
    if (map) *map = artefactMap.empty() ? nullptr : artefactMap.data();
    if (contrast) *contrast = compositeContrast;
    return 0;
}

int FakeScanner::convertImageFrom1000to500DPI(const uint8_t* source, uint8_t* target, int32_t width,
                                              int32_t height) {
    int s = record("QORVAPI_ConvertImageFrom1000to500DPI", {ptr(source), ptr(target), width, height});
    // With a null buffer and no scripted failure, s is 0: the call reports success without
    // converting.
    if (s != 0 || !source || !target) return s;
    // The same 2 x 2 mean as the library, so a workflow test sees real halves.
    const int w2 = width / 2, h2 = height / 2;
    // Halving drops the last column or row of an odd size: 5 x 3 gives 2 x 1.
    for (int y = 0; y < h2; ++y)
        for (int x = 0; x < w2; ++x) {
            const uint8_t* p = source + static_cast<size_t>(2 * y) * width + 2 * x;
            // Adding 2 before the division rounds to nearest: 10, 10, 11, 11 sum to 42, and 44 / 4
            // gives 11, where 42 / 4 would give 10.
            target[static_cast<size_t>(y) * w2 + x] = static_cast<uint8_t>((p[0] + p[1] + p[width] + p[width + 1] + 2) / 4);
        }
    return 0;
}

// ---- Equipment -----------------------------------------------------------------------

int FakeScanner::checkPedalState(uint8_t* state) {
    int s = record("QORVAPI_CheckPedalState", {ptr(state)});
    // The last queued state holds: 1, 0 reads as 1 once and then as 0 on each later check.
    if (s == 0 && state) *state = takeSticky(pedalStates, 0);
    return s;
}

int FakeScanner::setFingerLeds(uint32_t fingerMask, int32_t state, int32_t reserved) {
    return record("QORVAPI_SetFingerLeds", {static_cast<int64_t>(fingerMask), state, reserved});
}
int FakeScanner::setCaptureBlockIndication(int32_t blocked) {
    return record("QORVAPI_SetCaptureBlockIndication", {blocked});
}
int FakeScanner::sound(int32_t signal, int32_t pitch, int32_t repeats) {
    return record("QORVAPI_Sound", {signal, pitch, repeats});
}

// ---- LCD panel ---------------------------------------------------------------------------

int FakeScanner::lcdShowScreen(int32_t screen, int32_t detail) {
    // The calls that draw on the panel keep no display state; a test checks them through the
    // logged arguments and their order among the other calls.
    return record("QORVAPI_VUI_LCD_ShowScreen", {screen, detail});
}
int FakeScanner::lcdRefresh() { return record("QORVAPI_VUI_LCD_Refresh", {}); }
int FakeScanner::lcdSetFingerStatus(uint8_t slot1, uint8_t slot2, uint8_t slot3, uint8_t slot4) {
    return record("QORVAPI_VUI_LCD_SetFingerStatus", {slot1, slot2, slot3, slot4});
}
int FakeScanner::lcdShowPalmCompleteness(uint8_t threshold, uint8_t completeness) {
    return record("QORVAPI_VUI_LCD_ShowPalmCompleteness", {threshold, completeness});
}
int FakeScanner::lcdShowQualityScale(int32_t goodLimit, int32_t scale) {
    return record("QORVAPI_VUI_LCD_ShowQualityScale", {goodLimit, scale});
}
int FakeScanner::lcdShowQuality(int32_t value) { return record("QORVAPI_VUI_LCD_ShowQuality", {value}); }
int FakeScanner::lcdShowArtefactScale(int32_t goodLimit, int32_t scale) {
    return record("QORVAPI_VUI_LCD_ShowArtefactScale", {goodLimit, scale});
}
int FakeScanner::lcdShowArtefactArea(uint32_t area) {
    return record("QORVAPI_VUI_LCD_ShowArtefactArea", {static_cast<int64_t>(area)});
}
int FakeScanner::lcdClear() { return record("QORVAPI_VUI_LCD_Clear", {}); }

int FakeScanner::lcdGetPressedButton(uint8_t* button) {
    int s = record("QORVAPI_VUI_LCD_GetPressedButton", {ptr(button)});
    if (s != 0) return s;
    // Unlike takeSticky, a press is used up once: a queued 3 gives 3, then 0. It is also used up
    // when button is null, but not when the call is scripted to fail.
    uint8_t b = 0;
    if (!pressedButtons.empty()) {
        b = pressedButtons.front();
        pressedButtons.pop_front();
    }
    if (button) *button = b;
    return 0;
}

}  // namespace qorv::fakes
