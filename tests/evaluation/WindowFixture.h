#pragma once
// The window's evaluation tests: one request prepared for an object, then fed
// the scanner's events as a device would deliver them.
#include <string>

#include "tests/support/WindowSession.h"

namespace qorv::testing {

// Small images keep the tests fast; the window takes its sizes from the scanner.
inline constexpr int kFlatSize = 120;
inline constexpr int kRollSize = 140;
inline constexpr int kSlapWidth = 400, kSlapHeight = 300;
inline constexpr int kTwoSize = 260;
inline constexpr int kPalmSize = 300;

class WindowTest : public WindowSessionTest {
public:
    void SetUp() override {
        WindowSessionTest::SetUp();
        scanner.setAreaSizes(2, kFlatSize, kFlatSize, kFlatSize / 2, kFlatSize / 2);
        scanner.setAreaSizes(1, kRollSize, kRollSize, kRollSize / 2, kRollSize / 2);
        scanner.setAreaSizes(4, kSlapWidth, kSlapHeight, kSlapWidth / 2, kSlapHeight / 2);
        scanner.setAreaSizes(16, kSlapWidth, kSlapHeight, kSlapWidth / 2, kSlapHeight / 2);
        scanner.setAreaSizes(8, kTwoSize, kTwoSize, kTwoSize / 2, kTwoSize / 2);
        for (int area : {32, 64, 128}) scanner.setAreaSizes(area, kPalmSize, kPalmSize, kPalmSize / 2, kPalmSize / 2);
        quality.setDefault({0, 1});
    }

    // The evaluation tests start from a preparation that succeeded.
    void prepare(int objectId, uint32_t options) {
        WindowSessionTest::prepare(objectId, options);
        ASSERT_EQ(w->request().acquisitionResult, -1) << QORVGUI_GetLastError();
    }

    static std::pair<int, int> sizeOf(int objectId) {
        if (objectId >= 1 && objectId <= 10) return {kFlatSize, kFlatSize};
        if (objectId >= 11 && objectId <= 20) return {kRollSize, kRollSize};
        if (objectId == 22 || objectId == 23 || objectId == 21) return {kSlapWidth, kSlapHeight};
        if (objectId == 24 || objectId == 25 || objectId == 33) return {kTwoSize, kTwoSize};
        return {kPalmSize, kPalmSize};
    }

    struct Capture {
        uint32_t diagnostics = 0;       // of every frame
        uint8_t liveFill = 100;         // pixels of the live frames
        uint8_t finalFill = 150;        // pixels of the final frame
        bool liveFrame = true;
        bool rollCompleted = true;
        bool finalFrame = true;
    };

    // Preview, one live frame, the capture and its end, which runs the evaluation.
    void capture(const Capture& c) {
        const auto [width, height] = sizeOf(w->request().currentObjectId);
        scanner.deliverPreviewStarted();
        if (c.liveFrame)
            scanner.deliverFrame(width, height, c.liveFill, c.diagnostics, 25, 25, scanner::kFrameFullPixels);
        scanner.deliverAcquisitionStarted();
        const uint32_t flags = scanner::kFrameFullPixels | (c.rollCompleted ? scanner::kFrameRollComplete : 0) |
                               (c.finalFrame ? 0 : scanner::kFrameNoFinal);
        if (c.finalFrame)
            scanner.deliverAcquisitionEnded(flags, width, height, c.finalFill, c.diagnostics);
        else
            scanner.deliverAcquisitionEnded(flags);
        // The automatic acceptance follows from the message loop, as in the
        // acquisition call's wait, a second after the verdict (and the pause of a
        // reviewed Accept after that).
        if (w->request().acquisitionOptions & aoAutoAccept)
            platform.runUntil([this] { return w->request().decided(); }, kAutoAcceptWaitMs);
    }
    void capture() { capture(Capture{}); }
    static constexpr uint64_t kAutoAcceptWaitMs = 2000;


    // LCD screens shown, in order, as (screen, detail).
    std::vector<std::pair<int64_t, int64_t>> screens() const {
        std::vector<std::pair<int64_t, int64_t>> out;
        for (const auto& c : scanner.callsOf("QORVAPI_VUI_LCD_ShowScreen")) out.emplace_back(c.args[0], c.args[1]);
        return out;
    }

};

}  // namespace qorv::testing
