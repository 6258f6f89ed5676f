// The simulated scanner: device state, equipment, the scenario in force, and the
// acquisitions, each run on a thread of its own. One instance per process, behind
// the C functions of qorvapi.h.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/scanner/include/qorvapi.h"
#include "platform/scanner/src/Imaging.h"
#include "platform/scanner/src/Scenario.h"

namespace qorv::sim {

using Clock = std::chrono::steady_clock;

// One acquisition from start to its last event. The thread owns the run; the
// buffers it hands out live as long as this object, which the simulator keeps
// until the next start.
struct Acquisition {
    int index = 0;  // 1-based count since the scenario was loaded
    int objectId = 0;
    uint32_t options = 0;
    QORVAPI_EventHandler handler = nullptr;
    void* context = nullptr;
    uint8_t contrastThreshold = 0;
    Presentation pres;
    Scene scene;
    ObjectKind kind = ObjectKind::Flat;
    uint32_t area = 0;
    AreaSize size;
    int frameWidth = 0, frameHeight = 0;  // live frames
    double timeScale = 1;
    double frameRate = 20;
    bool palmCompletenessArea = false;

    std::atomic<bool> abandoned{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> rollStopRequested{false};
    std::atomic<bool> finished{false};
    std::mutex wakeMutex;
    std::condition_variable wake;

    // Written by the thread between events, read by the operations (simulator lock).
    std::vector<uint8_t> liveBuffer;
    std::vector<uint8_t> finalBuffer;
    // What the live buffer shows (the acquisition thread's own).
    bool liveRendered = false;
    double liveContact = 0, liveRoll = 0;
    bool hasFinal = false;
    bool inPreview = true;
    std::vector<uint8_t> artefactMap;
    bool compositeReady = false;
    uint32_t compositeArea = 0;
    uint8_t compositeContrast = 0;
};

class Simulator {
public:
    static Simulator& instance();
    // True once the process's exit has destroyed the instance; a host library
    // that releases the scanner from its own unload hook may call in after that.
    static bool tornDown();
    ~Simulator();

    // Scenario.
    int loadScenario(const char* json);
    int loadScenarioFile(const char* path);
    const char* lastScenarioError();
    std::string stateJson();

    // Device.
    int getCurrentDevice(uint8_t* model, char* name);
    int getDeviceFeatures(uint32_t* features);
    int getOptionalExternalEquipment(uint32_t* equipment);
    int getAvailableScanAreas(uint32_t* areas);
    int getSupportedScanOptions(uint32_t* options);
    int getScanAreaCapabilities(int32_t area, uint32_t* caps);
    int getObjectScanArea(int32_t objectId);
    int getImageSize(int32_t area, int32_t flag, int32_t variant, int32_t* width, int32_t* height);
    int getMaxImageSize(int32_t* width, int32_t* height);
    int getDriverDetail(uint32_t* detail);
    int release();

    // Acquisition.
    int startAcquisition(int32_t objectId, uint32_t options, QORVAPI_EventHandler handler, void* context,
                         int32_t mode, uint8_t contrastThreshold, uint8_t palmThreshold);
    int stopAcquisition();
    int rollStopPreview();
    int getFinalImage(uint8_t* buffer);
    int getClippingRegionPosition(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
    int setClippingRegionSize(int32_t width, int32_t height);
    int getFrameContrast(uint8_t* contrast);
    int getPalmCompleteness(uint8_t* percent);
    int setPalmThreshold(uint8_t threshold);
    int blockAutoCapture(int32_t block);
    int rollGetCompositeImageInfo(uint32_t* area, const uint8_t** map, void* r1, void* r2, uint8_t* contrast,
                                  void* r3);
    int convert1000to500(const uint8_t* source, uint8_t* target, int32_t width, int32_t height);

    // Equipment.
    int checkPedalState(uint8_t* state);
    int setFingerLeds(uint32_t mask, int32_t state, int32_t reserved);
    int setCaptureBlockIndication(int32_t blocked);
    int sound(int32_t signal, int32_t pitch, int32_t repeats);

    // LCD panel.
    int lcdShowScreen(int32_t screen, int32_t detail);
    int lcdRefresh();
    int lcdSetFingerStatus(const std::array<uint8_t, 4>& status);
    int lcdShowPalmCompleteness(uint8_t threshold, uint8_t completeness);
    int lcdShowQualityScale(int32_t goodLimit, int32_t scale);
    int lcdShowQuality(int32_t value);
    int lcdShowArtefactScale(int32_t goodLimit, int32_t scale);
    int lcdShowArtefactArea(uint32_t area);
    int lcdClear();
    int lcdGetPressedButton(uint8_t* button);

private:
    Simulator() = default;

    // The acquisition thread and what it needs from the simulator.
    friend class Run;

    // Under lock: loads the environment's scenario on first use, counts the call
    // and answers the status the scenario scripts for it (or "not configured").
    int gate(const char* op);
    int gateEquipment(const char* op, uint32_t bit);
    void applyScenario(std::optional<Scenario> scenario, std::string error);
    // Ends the current acquisition without further events. Under lock.
    void abandonCurrent();
    // Joins finished threads; with `wait`, also waits (bounded) for the others.
    void reapThreads(bool wait);
    void resetDeviceState();
    double realMs(double scenarioMs) const;

    std::mutex mutex_;
    bool envChecked_ = false;
    std::optional<Scenario> scenario_;
    std::string scenarioError_;
    Clock::time_point loadedAt_ = Clock::now();
    std::map<std::string, int> calls_;

    std::shared_ptr<Acquisition> current_;
    struct Worker {
        std::shared_ptr<Acquisition> acquisition;
        std::thread thread;
    };
    std::vector<Worker> workers_;
    int acquisitions_ = 0;
    // Anchor times of the current acquisition: start, preview, capture, ended.
    std::array<std::optional<Clock::time_point>, 4> anchors_;
    std::map<std::pair<size_t, int>, bool> consumedPresses_;  // (control, acquisition)

    // Last frame, as the operations report it.
    uint8_t lastContrast_ = 0;
    uint8_t lastCompleteness_ = 0;
    int32_t clipX_ = 0, clipY_ = 0;
    bool lastFrameFull_ = false;

    // Equipment and settings the host sets.
    int32_t clipWidth_ = 0, clipHeight_ = 0;
    uint8_t palmThreshold_ = 0;
    bool autoCaptureBlocked_ = false;
    bool captureBlockIndication_ = false;
    std::array<int, 10> leds_{};
    std::deque<std::array<int32_t, 3>> sounds_;
    struct Lcd {
        int32_t screen = 0, detail = 0;
        std::deque<std::array<int32_t, 2>> shown;
        int refreshes = 0, clears = 0;
        std::array<uint8_t, 4> fingerStatus{};
        std::array<int32_t, 2> palm{}, qualityScale{}, artefactScale{};
        int32_t quality = 0;
        uint32_t artefactArea = 0;
    } lcd_;
    struct StartArgs {
        int32_t objectId = 0;
        uint32_t options = 0;
        int32_t mode = 0;
        int contrastThreshold = 0, palmThreshold = 0;
    } lastStart_;

    static thread_local std::string stateText_;
};

}  // namespace qorv::sim
