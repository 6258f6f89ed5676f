#pragma once
// The window's workflow tests: requests run either through the blocking
// acquisition call with the scanner's events and the operator's actions
// scheduled at virtual times, or step by step on the window.
#include <functional>
#include <string>

#include "tests/support/WindowSession.h"

namespace qorv::testing {

inline constexpr int kFlatW = 160, kFlatH = 150;
inline constexpr int kRollW = 180, kRollH = 170;
inline constexpr int kSlapW = 400, kSlapH = 300;

class AcquisitionTest : public WindowSessionTest {
protected:
    void SetUp() override {
        WindowSessionTest::SetUp();
        scanner.setAreaSizes(2, kFlatW, kFlatH, kFlatW / 2, kFlatH / 2);
        scanner.setAreaSizes(1, kRollW, kRollH, kRollW / 2, kRollH / 2);
        scanner.setAreaSizes(4, kSlapW, kSlapH, kSlapW / 2, kSlapH / 2);
        scanner.setAreaSizes(8, kSlapW, kSlapH, kSlapW / 2, kSlapH / 2);
        scanner.setAreaSizes(16, kSlapW, kSlapH, kSlapW / 2, kSlapH / 2);
        scanner.setAreaSizes(32, 300, 300, 150, 150);
        scanner.setAreaSizes(128, 300, 300, 150, 150);
    }

    // Runs the blocking call with what the test scheduled; returns its result.
    int acquire(int objectId, uint32_t options = 0, uint8_t* buffer = nullptr,
                QORVGUI_AfterStartCallback callback = nullptr) {
        return QORVGUI_AcquireImage(objectId, static_cast<int32_t>(options), buffer, callback, 0);
    }

    // Scanner events of a device, each at a virtual time after the call begins.
    void at(uint64_t ms, std::function<void()> fn) { platform.at(platform.tickMs() + ms, std::move(fn)); }
    void previewAt(uint64_t ms) {
        at(ms, [this] { scanner.deliverPreviewStarted(); });
    }
    void frameAt(uint64_t ms, int width, int height, uint32_t diagnostics = 0, uint32_t flags = 0x1) {
        at(ms, [=, this] { scanner.deliverFrame(width, height, 100, diagnostics, 25, 25, flags); });
    }
    void endedAt(uint64_t ms, int width, int height, uint32_t flags = 0x1 | 0x2) {
        at(ms, [=, this] { scanner.deliverAcquisitionEnded(flags, width, height, 150); });
    }
    // The device ends the acquisition when the workflow asks it to stop.
    void endOnStop(int width, int height) {
        scanner.onStop = [=, this] { scanner.deliverAcquisitionEnded(0x1, width, height, 150); };
    }

    int count(const std::string& op) const { return scanner.count(op); }
};

}  // namespace qorv::testing
