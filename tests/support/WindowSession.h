#pragma once
// The one way the window tests open a session and prepare an object: the
// headless platform, the scripted fakes as the session's ports, a session
// opened through the C API and the acquisition window it created. Fixtures of
// the window's subjects derive from it and add their image sizes and scenes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/toolkit/Headless.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "tests/fakes/FakeBeeper.h"
#include "tests/fakes/FakeMatcher.h"
#include "tests/fakes/FakeMinutiae.h"
#include "tests/fakes/FakeQuality.h"
#include "tests/fakes/FakeScanner.h"
#include "tests/fakes/FakeSegmenter.h"
#include "texts/Translation.h"
#include "windows/Acquisitionform.h"

namespace qorv::testing {

// How a session is opened: single mode unless sequenceMode is 1, and the
// scanner's optional equipment bits.
struct SessionSetup {
    int sessionOptions = 0;
    int sequenceMode = 0;
    uint32_t equipment = 0;
};

class WindowSessionTest : public ::testing::Test {
public:
    void SetUp() override {
        tk::setPlatform(&platform);
        platform.adoptCurrentThreadAsUi();
        TDataModuleMain::resetForTesting();
        dm().setPortsForTesting({&scanner, &segmenter, &quality, &beeper, &minutiae, &matcher});
    }
    void TearDown() override {
        TDataModuleMain::resetForTesting();
        tk::setPlatform(nullptr);
    }

    static TDataModuleMain& dm() { return dataModule(); }
    static TSessionSettings& settings() { return dataModule().settings; }
    static std::u16string acq(int n) { return texts::acq(n); }

    void openSession(const SessionSetup& setup = {}) {
        scanner.equipment = setup.equipment;
        ASSERT_EQ(QORVGUI_StartAcquisitionSessionW(0, setup.sequenceMode, u"Person 7", setup.sessionOptions), 0)
            << QORVGUI_GetLastError();
        w = dm().acquisitionWindow.get();
        ASSERT_NE(w, nullptr);
    }

    // The request as the acquisition call hands it over, then the preparation
    // of the object (which ends with the start sequence).
    void prepare(int objectId, uint32_t options = 0) {
        w->request().begin(options, nullptr, 0);
        w->setEnabled(true);
        if (!w->visible()) w->show();
        w->prepareObject(objectId);
    }

    // The message loop as the acquisition call's wait runs it, until pred holds.
    void loopUntil(const std::function<bool()>& pred, uint64_t maxMs = 5000) { platform.runUntil(pred, maxMs); }
    void loopUntilDecided() {
        loopUntil([this] { return w->request().decided(); });
    }

    std::u16string message() const { return w->get<tk::Label>("lblMessage").caption(); }

    tk::HeadlessPlatform platform;
    fakes::FakeScanner scanner;
    fakes::FakeSegmenter segmenter;
    fakes::FakeQuality quality;
    fakes::FakeBeeper beeper;
    fakes::FakeMinutiae minutiae;
    fakes::FakeMatcher matcher;
    TfrmAcquisition* w = nullptr;
};

}  // namespace qorv::testing
