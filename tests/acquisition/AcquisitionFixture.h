#pragma once
// An open session on the headless platform with the scripted fakes. Requests
// run either through the blocking acquisition call with the scanner's events
// and the operator's actions scheduled at virtual times, or step by step on the
// window.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "windows/Acquisitionform.h"
#include "platform/toolkit/Headless.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "tests/fakes/FakeBeeper.h"
#include "tests/fakes/FakeQuality.h"
#include "tests/fakes/FakeScanner.h"
#include "tests/fakes/FakeSegmenter.h"
#include "texts/Translation.h"

namespace qorv::testing {

inline constexpr int kFlatW = 160, kFlatH = 150;
inline constexpr int kRollW = 180, kRollH = 170;
inline constexpr int kSlapW = 400, kSlapH = 300;

class AcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk::setPlatform(&platform);
        platform.adoptCurrentThreadAsUi();
        TDataModuleMain::resetForTesting();
        dm().setPortsForTesting({&scanner, &segmenter, &quality, &beeper});
        scanner.setAreaSizes(2, kFlatW, kFlatH, kFlatW / 2, kFlatH / 2);
        scanner.setAreaSizes(1, kRollW, kRollH, kRollW / 2, kRollH / 2);
        scanner.setAreaSizes(4, kSlapW, kSlapH, kSlapW / 2, kSlapH / 2);
        scanner.setAreaSizes(8, kSlapW, kSlapH, kSlapW / 2, kSlapH / 2);
        scanner.setAreaSizes(16, kSlapW, kSlapH, kSlapW / 2, kSlapH / 2);
        scanner.setAreaSizes(32, 300, 300, 150, 150);
        scanner.setAreaSizes(128, 300, 300, 150, 150);
    }
    void TearDown() override {
        TDataModuleMain::resetForTesting();
        tk::setPlatform(nullptr);
    }

    static TDataModuleMain& dm() { return dataModule(); }
    static TSessionSettings& settings() { return dataModule().settings; }
    static std::u16string acq(int n) { return texts::acq(n); }

    // Single mode unless sequenceMode is set.
    void openSession(int sessionOptions = 0, int sequenceMode = 0, uint32_t equipment = 0) {
        scanner.equipment = equipment;
        ASSERT_EQ(QORVGUI_StartAcquisitionSessionW(0, sequenceMode, u"Person 7", sessionOptions), 0)
            << QORVGUI_GetLastError();
        w = dm().acquisitionWindow.get();
        ASSERT_NE(w, nullptr);
    }

    // The request as the acquisition call sets it up, then the preparation.
    void prepare(int objectId, uint32_t options = 0) {
        w->request().acquisitionOptions = options;
        w->request().acquisitionResult = -1;
        w->setEnabled(true);
        if (!w->visible()) w->show();
        w->prepareObject(objectId);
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

    // The message loop as the acquisition call's wait runs it, until pred holds.
    void loopUntil(const std::function<bool()>& pred, uint64_t maxMs = 5000) { platform.runUntil(pred, maxMs); }
    void loopUntilDecided() {
        loopUntil([this] { return w->request().decided(); });
    }

    std::u16string message() const { return w->get<tk::Label>("lblMessage").caption(); }
    int count(const std::string& op) const { return scanner.count(op); }

    tk::HeadlessPlatform platform;
    fakes::FakeScanner scanner;
    fakes::FakeSegmenter segmenter;
    fakes::FakeQuality quality;
    fakes::FakeBeeper beeper;
    TfrmAcquisition* w = nullptr;
};

}  // namespace qorv::testing
