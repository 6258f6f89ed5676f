#pragma once
// A fresh session data module per test, on the headless platform, with the
// scripted fakes as its ports.
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <string>

#include "platform/toolkit/Headless.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "tests/fakes/FakeBeeper.h"
#include "tests/fakes/FakeQuality.h"
#include "tests/fakes/FakeScanner.h"
#include "texts/Encoding.h"
#include "texts/Translation.h"

namespace qorv::fakes {
class FakeSegmenter;
}

namespace qorv::testing {

// The segmentation fake is kept out of this header: its record types must not
// meet the acquisition window's in one unit.
struct RotationCall {
    void* buffer;
    int size;
};

class SessionTest : public ::testing::Test {
protected:
    SessionTest();
    ~SessionTest() override;
    void SetUp() override;
    void TearDown() override;
    // What the session handed to the segmentation library's rotation-buffer call.
    std::vector<RotationCall> rotationCalls() const;

    static TDataModuleMain& dm() { return dataModule(); }
    static std::string lastError() { return QORVGUI_GetLastError(); }
    static std::u16string common(int n) { return texts::common(n); }
    static std::string commonUtf8(int n) { return texts::toUtf8(texts::common(n)); }
    // Common IDS_62 with the parameter name, as the record holds it.
    static std::string paramText(const std::string& name) {
        std::string t = commonUtf8(62);
        const auto at = t.find("%s");
        return t.replace(at, 2, name);
    }
    // Puts a marker into the record so that a test can see it left alone.
    static void markRecord() { dataModule().report(77, u"marker"); }
    static bool recordUntouched() {
        return QORVGUI_GetLastErrorCode() == 77 && std::string(QORVGUI_GetLastError()) == "marker";
    }

    int startSession(int sequenceMode = 0, int options = 0, QORVGUI_WindowHandle owner = 0) {
        return QORVGUI_StartAcquisitionSessionW(owner, sequenceMode, u"Person 1", options);
    }

    tk::HeadlessPlatform platform;
    fakes::FakeScanner scanner;
    std::unique_ptr<fakes::FakeSegmenter> segmenter;
    fakes::FakeQuality quality;
    fakes::FakeBeeper beeper;
};

}  // namespace qorv::testing
