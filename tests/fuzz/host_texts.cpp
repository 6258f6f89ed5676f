// Host texts through the exports that take them: the product name in both forms,
// the person of a session start (against the scripted scanner), and the
// last-error text they may leave, read back in both forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolkit/Headless.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "tests/fakes/FakeBeeper.h"
#include "tests/fakes/FakeQuality.h"
#include "tests/fakes/FakeScanner.h"
#include "tests/fakes/FakeSegmenter.h"

namespace {

struct Host {
    qorv::tk::HeadlessPlatform platform;
    qorv::fakes::FakeScanner scanner;
    qorv::fakes::FakeSegmenter segmenter;
    qorv::fakes::FakeQuality quality;
    qorv::fakes::FakeBeeper beeper;
    Host() {
        qorv::tk::setPlatform(&platform);
        platform.adoptCurrentThreadAsUi();
        qorv::dataModule().setPortsForTesting({&scanner, &segmenter, &quality, &beeper});
    }
};

void readBackTheRecord() {
    const char* ansi = QORVGUI_GetLastError();
    if (!ansi) std::abort();
    (void)std::strlen(ansi);
    if (const char16_t* wide = QORVGUI_GetLastErrorW())
        while (*wide) ++wide;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Host host;
    const std::string ansi(reinterpret_cast<const char*>(data), size);  // ends at the first NUL
    std::vector<char16_t> wide(size / 2 + 1, u'\0');
    std::memcpy(wide.data(), data, (size / 2) * 2);

    QORVGUI_SetProductName(ansi.c_str());
    QORVGUI_SetProductNameW(wide.data());
    // Only the first inputs open a window: a session costs far more than a text.
    static int sessions = 0;
    if (sessions < 200 && size % 4 == 0) {
        ++sessions;
        if (QORVGUI_StartAcquisitionSession(0, 1, ansi.c_str(), 0) == 0) QORVGUI_StopAcquisitionSession();
        if (QORVGUI_StartAcquisitionSessionW(0, 0, wide.data(), 0) == 0) QORVGUI_StopAcquisitionSession();
    }
    // A failure whose record holds the host's text: an unknown parameter name
    // is not reachable, so the record is set by an ordinary failure and read back.
    QORVGUI_SetLanguage(static_cast<int32_t>(size) | 0x10000);
    readBackTheRecord();
    return 0;
}
