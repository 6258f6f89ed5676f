// The acquisition window on the scanner simulator under Qt (offscreen): a flat
// finger, a rolled finger and a four-finger slap run through the preview to
// the end of the acquisition and are accepted (automatically, or by the
// operator when the result asks for review); a screenshot of the window is
// written to the build tree during each preview.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "windows/Acquisitionform.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/qt/QtPlatform.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"

namespace qorv::testing {
namespace {

TEST(AcquisitionOnTheSimulator, FlatRolledAndSlapThroughPreviewWithScreenshots) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ASSERT_TRUE(tk::QtPlatform::ensureApplication());
    tk::QtPlatform qt;
    tk::setPlatform(&qt);
    qt.adoptCurrentThreadAsUi();
    TDataModuleMain::resetForTesting();
    const std::filesystem::path shots = QORV_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);

    ASSERT_EQ(QORVGUI_SetWindowSizeAndPosition(0, 0, 1100, 860), 0) << QORVGUI_GetLastError();
    ASSERT_EQ(QORVGUI_StartAcquisitionSessionW(0, 0, u"Simulated person", 0), 0) << QORVGUI_GetLastError();
    TfrmAcquisition* w = dataModule().acquisitionWindow.get();
    ASSERT_NE(w, nullptr);

    struct Run {
        int objectId;
        const char* file;
    };
    for (const Run& run : {Run{1, "acquisition_flat_preview.png"}, Run{11, "acquisition_rolled_preview.png"},
                           Run{23, "acquisition_slap_preview.png"}}) {
        bool grabbed = false;
        uint64_t firstFrames = 0;
        uint64_t endedAt = 0;
        const uint64_t started = qt.tickMs();
        // Looks at the window while the blocking call waits; gives up after 30 s
        // without any box an offscreen run could not answer.
        const int timer = qt.startTimer(50, [&] {
            if (w->request().previewActive || w->request().scannerBusy) {
                if (firstFrames == 0) firstFrames = w->get<tk::Image>("imgImage").frameCount();
                if (!grabbed && w->get<tk::Image>("imgImage").frameCount() >= firstFrames + 2) {
                    const QImage img = qt.grab(*w);
                    grabbed = img.save(QString::fromStdString((shots / run.file).string()));
                }
            }
            // The operator accepts what automatic acceptance left for review (the
            // rolled finger's artefact report), two seconds after the end.
            if (w->request().acquisitionResult == -1 && !w->request().scannerBusy && w->get<tk::ImageButton>("cmdNext").enabled() && grabbed) {
                if (endedAt == 0) endedAt = qt.tickMs();
                if (qt.tickMs() - endedAt > 2000) w->get<tk::ImageButton>("cmdNext").click();
            }
            if (w->request().acquisitionResult == -1 && qt.tickMs() - started > 30000) {
                w->request().acquisitionResult = 3;
                dataModule().scanner().stopAcquisition();
            }
        });
        std::vector<uint8_t> image(4000 * 4000);
        const int result = QORVGUI_AcquireImage(run.objectId, aoAutoAccept, image.data(), nullptr, 0);
        qt.stopTimer(timer);
        EXPECT_EQ(result, 0) << run.objectId << ": " << QORVGUI_GetLastError() << " / "
                             << tk::toUtf8(w->get<tk::Label>("lblMessage").caption());
        EXPECT_TRUE(grabbed) << run.file;
        EXPECT_GT(w->get<tk::Image>("imgImage").frameCount(), firstFrames) << run.objectId;
    }
    EXPECT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    TDataModuleMain::resetForTesting();
    tk::setPlatform(nullptr);
}

}  // namespace
}  // namespace qorv::testing
