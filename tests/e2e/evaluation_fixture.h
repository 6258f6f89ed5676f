#pragma once
// The library against the scanner simulator: a scenario per test, the headless
// platform in real time (the simulator's events come from its own thread), and
// an operator who acts on the acquisition window when the test says so.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "windows/Acquisitionform.h"
#include "platform/toolkit/Headless.h"
#include "qorvapi.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "texts/Translation.h"

namespace qorv::testing {

// An acquisition that never returns (an automatic acceptance that does not
// come, a preview that never captures) would hang the test until ctest's
// timeout kills it without a word. The watchdog ends the process with the
// object's name instead. It runs on its own thread so that a UI thread stuck
// outside its loop is caught too.
class AcquisitionWatchdog {
public:
    AcquisitionWatchdog(int objectId, std::chrono::seconds limit) : thread_([this, objectId, limit] {
        std::unique_lock lock(mutex_);
        if (cv_.wait_for(lock, limit, [this] { return done_; })) return;
        std::fprintf(stderr, "QORVGUI_AcquireImage(%d) did not return within %lld s\n", objectId,
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(3);
    }) {}
    ~AcquisitionWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }
    AcquisitionWatchdog(const AcquisitionWatchdog&) = delete;
    AcquisitionWatchdog& operator=(const AcquisitionWatchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;  // last: starts once the members it uses exist
};

class SimulatorTest : public ::testing::Test {
public:
    void SetUp() override {
        tk::setPlatform(&platform);
        platform.adoptCurrentThreadAsUi();
        TDataModuleMain::resetForTesting();
    }
    void TearDown() override {
        if (operatorTimer_ != 0) platform.stopTimer(operatorTimer_);
        QORVGUI_StopAcquisitionSession();
        TDataModuleMain::resetForTesting();
        QorvSim_LoadScenario("{}");
        tk::setPlatform(nullptr);
    }

    // Scenario on top of the built-in one, fast enough for tests; a refused
    // scenario fails the test.
    static void loadScenario(const std::string& json) {
        ASSERT_EQ(QorvSim_LoadScenario(json.c_str()), 0) << QorvSim_LastScenarioError();
    }

    static void openSession(int sequenceMode = 0, int sessionOptions = 0) {
        ASSERT_EQ(QORVGUI_StartAcquisitionSessionW(0, sequenceMode, u"Person", sessionOptions), 0)
            << QORVGUI_GetLastError();
    }

    // Algorithm 1 with a good band of 1..2 for the objects given.
    static void rateWithNfiq(std::initializer_list<int> objects) {
        ASSERT_EQ(QORVGUI_SetFingerprintQualityAlgorithm(1), 0) << QORVGUI_GetLastError();
        for (int id : objects) ASSERT_EQ(QORVGUI_SetFingerprintQualityThresholds(id, 2, 3), 0) << QORVGUI_GetLastError();
    }

    struct Result {
        int code;
        std::vector<uint8_t> image;
        int width, height;
    };

    static Result acquire(int objectId, int options) {
        Result r{};
        EXPECT_EQ(QORVGUI_GetImageSize(objectId, &r.width, &r.height), 0) << QORVGUI_GetLastError();
        // One byte past the image shows whether the copy kept to the clipping size.
        r.image.assign(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) + 1, 0xA5);
        // Each of these calls takes a second or two; minutes mean it hangs.
        AcquisitionWatchdog watchdog(objectId, std::chrono::seconds(180));
        r.code = QORVGUI_AcquireImage(objectId, options, r.image.data(), nullptr, 0);
        return r;
    }

    static TfrmAcquisition& window() { return *dataModule().acquisitionWindow; }

    // The operator looks at the window every 20 ms while a request runs and acts
    // once when `ready` holds.
    void operatorActs(std::function<bool(TfrmAcquisition&)> ready, std::function<void(TfrmAcquisition&)> act) {
        operatorTimer_ = platform.startTimer(20, [this, ready, act] {
            auto& dm = dataModule();
            if (!dm.acquisitionWindow || acted_) return;
            if (!ready(*dm.acquisitionWindow)) return;
            acted_ = true;
            act(*dm.acquisitionWindow);
        });
    }
    bool operatorActed() const { return acted_; }

    // A finger of the last slap as the host reads it (the getter's answer in
    // rc; untouched fields keep values the getter never writes).
    struct HostFinger {
        int32_t rc = -9;
        uint8_t present = 9;
        int32_t left = 0, top = 0, right = 0, bottom = 0, reason = 0, quality = 0;
    };
    static HostFinger hostFinger(int index) {
        HostFinger f;
        f.rc = QORVGUI_GetSegmentationResult(index, 2, &f.present, &f.left, &f.top, &f.right, &f.bottom, &f.reason,
                                             &f.quality, nullptr);
        return f;
    }

    // What the simulated device has been told so far.
    static nlohmann::json simulatorState() { return nlohmann::json::parse(QorvSim_StateJson()); }

    tk::HeadlessPlatform platform{tk::HeadlessPlatform::Time::Real};

private:
    int operatorTimer_ = 0;
    bool acted_ = false;
};

}  // namespace qorv::testing
