#pragma once
// Scripted scanner library for the workflow tests. Every operation is logged with
// its arguments and answers the status scripted for it (always, once, or after n
// calls); on success it writes the scripted outputs. Events reach the registered
// handler only when the test delivers them, synchronously on the test's thread.
//
// Operations are named as the library spells them ("QORVAPI_GetImageSize"), the
// names the workflow puts into its error texts.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/ports/ScannerPort.h"

namespace qorv::fakes {

class FakeScanner final : public ScannerPort {
public:
    struct Call {
        std::string op;
        // Arguments in order: numbers as given; pointers as their address (0 for
        // null); the event handler as 1 when present, 0 when empty.
        std::vector<int64_t> args;
        bool operator==(const Call&) const = default;
    };

    FakeScanner();

    // ---- Statuses ------------------------------------------------------------
    // Every call of `op` answers `status`.
    void failAlways(const std::string& op, int status);
    // The next call of `op` answers `status`; later calls succeed again.
    void failOnce(const std::string& op, int status);
    // The first `n` calls of `op` (counted from now) succeed, every later one answers `status`.
    void failAfter(const std::string& op, int n, int status);
    void clearFailures();

    // ---- Scripted outputs (public so a test sets what it needs) ----------------
    uint8_t modelNumber = 1;
    std::string deviceName = "FakeScanner";
    uint32_t features = 0;
    uint32_t equipment = 0;
    uint32_t scanAreas = 0xBF;      // every area but the full palm
    uint32_t scanOptions = 0x7F;
    uint32_t driverDetail = 0;
    std::map<int32_t, int32_t> objectAreas;         // object ID -> area code (the catalogue's by default)
    std::map<int32_t, uint32_t> areaCapabilities;   // scan area -> capability bits (0 when absent)
    int32_t maxWidth = 1600, maxHeight = 1500;
    // Clipping position answered; width and height follow the last
    // setClippingRegionSize unless `clipSizeOverride` is set.
    int32_t clipX = 0, clipY = 0;
    bool clipSizeOverride = false;
    int32_t clipWidth = 0, clipHeight = 0;
    // Each read takes the front value; the last one stays for later reads.
    std::deque<uint8_t> contrasts{200};
    std::deque<uint8_t> palmCompleteness{100};
    std::deque<uint8_t> pedalStates{0};
    // Each read takes the front value; 0 once they are used up.
    std::deque<uint8_t> pressedButtons;
    // Composite report of a roll.
    uint32_t compositeArea = 0;
    std::vector<uint8_t> artefactMap;  // handed out by pointer; empty -> null pointer
    uint8_t compositeContrast = 200;
    // getFinalImage copies these bytes into the caller's buffer.
    std::vector<uint8_t> finalImage;
    // Runs inside stopAcquisition / rollStopPreview after logging, e.g. to deliver
    // the acquisition-ended event the way a device would.
    std::function<void()> onStop;
    std::function<void()> onRollStopPreview;

    // Size of an area for one (flag, variant), or full and preview sizes for both flags.
    void setImageSize(int32_t area, int32_t flag, int32_t variant, int32_t width, int32_t height);
    void setAreaSizes(int32_t area, int32_t fullWidth, int32_t fullHeight, int32_t previewWidth,
                      int32_t previewHeight);

    // ---- Call log ---------------------------------------------------------------
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(const std::string& op) const;
    int count(const std::string& op) const;
    // The ops in call order, for sequence assertions.
    std::vector<std::string> ops() const;
    void clearCalls() { calls_.clear(); }

    // ---- Events -------------------------------------------------------------------
    bool hasHandler() const { return static_cast<bool>(handler_); }
    void* handlerContext() const { return context_; }
    // Calls the registered handler (0 when none) with the context of the last start.
    int deliver(int32_t kind, int32_t errorCode = 0, uint32_t frameFlags = 0, const uint8_t* frameData = nullptr,
                int32_t frameWidth = 0, int32_t frameHeight = 0, double currentFrameRate = 0,
                double nominalFrameRate = 0, uint32_t diagnostics = 0);
    int deliverPreviewStarted();
    // A frame of `width` x `height` filled with `fill`, kept alive by the fake
    // until the next start (as the library's own buffer would be).
    int deliverFrame(int32_t width, int32_t height, uint8_t fill = 128, uint32_t diagnostics = 0,
                     double currentFrameRate = 25, double nominalFrameRate = 25, uint32_t frameFlags = 0);
    int deliverAcquisitionStarted();
    // Ended with a final frame of the given size (none when width or height is 0).
    int deliverAcquisitionEnded(uint32_t frameFlags, int32_t width = 0, int32_t height = 0, uint8_t fill = 128,
                                uint32_t diagnostics = 0);
    int deliverError(int32_t errorCode);
    // The last frame buffer handed out, for checks of what the workflow keeps.
    const uint8_t* lastFrame() const { return frames_.empty() ? nullptr : frames_.back().data(); }

    // ---- ScannerPort -----------------------------------------------------------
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
    struct Failure {
        enum class Mode { Always, Once, After } mode;
        int status;
        int remaining;  // Once: unused; After: calls that still succeed
    };
    // Logs the call and returns the status it answers.
    int record(const std::string& op, std::vector<int64_t> args);
    static uint8_t takeSticky(std::deque<uint8_t>& values, uint8_t fallback);

    std::map<std::string, Failure> failures_;
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::pair<int32_t, int32_t>> sizes_;
    std::vector<Call> calls_;
    ScannerEventHandler handler_;
    void* context_ = nullptr;
    int32_t setClipWidth_ = 0, setClipHeight_ = 0;
    std::vector<std::vector<uint8_t>> frames_;
};

}  // namespace qorv::fakes
