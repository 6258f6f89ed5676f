// Measurements that need a process of their own, run by framepath_bench:
//   framepath_probe window    resident size of a minimal Qt window (the yardstick)
//   framepath_probe session   resident size with an acquisition session open on
//                             the simulator, no acquisition yet
//   framepath_probe display   frames the live image shows per second during a
//                             30 frames-per-second preview of 1600 x 1500 frames
// Each prints one line "name value" on standard output.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/scanner/include/qorvapi.h"
#include "qorvgui.h"

namespace {

long residentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void pumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Paint events of the live image's picture (the child of the widget named imgImage).
struct PictureFrames : QObject {
    std::vector<qint64> at;
    QElapsedTimer clock;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(obj);
            if (w && w->parentWidget() && w->parentWidget()->objectName() == "imgImage") at.push_back(clock.nsecsElapsed());
        }
        return false;
    }
};

// Ends a request the evaluation would leave open: Accept if it may, else Skip.
void decideLater(int ms) {
    QTimer::singleShot(ms, [] {
        for (const char* name : {"cmdNext", "cmdSkip", "cmdStopSeq"})
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* b = top->findChild<QAbstractButton*>(name); b && b->isEnabled() && b->isVisible()) {
                    b->click();
                    return;
                }
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (mode == "window") {
        QWidget w;
        w.resize(896, 843);
        w.show();
        pumpFor(300);
        std::printf("window_rss_kb %ld\n", residentKb());
        return 0;
    }
    if (mode == "session") {
        if (QORVGUI_StartAcquisitionSessionW(0, 0, u"probe", 0) != 0) return 1;
        pumpFor(300);
        std::printf("session_rss_kb %ld\n", residentKb());
        QORVGUI_StopAcquisitionSession();
        return 0;
    }
    if (mode == "display") {
        // A slap previewed at full size, 30 frames a second, for three seconds.
        QorvSim_LoadScenario(R"({"device": {"frameRate": 30},
                                 "subject": {"placeMs": 0, "previewMs": 3000}})");
        if (QORVGUI_StartAcquisitionSessionW(0, 0, u"probe", 0) != 0) return 1;
        PictureFrames frames;
        frames.clock.start();
        app.installEventFilter(&frames);
        decideLater(8000);
        std::vector<uint8_t> image(std::size_t(1600) * 1500);
        QORVGUI_AcquireImage(23, aoFullPreview | aoAutoAccept, image.data(), nullptr, 0);
        app.removeEventFilter(&frames);
        QORVGUI_StopAcquisitionSession();
        // The preview's rate: the median gap between two paints of the picture
        // (the window's first paints and the capture pause do not move it).
        double fps = 0;
        if (frames.at.size() > 10) {
            std::vector<qint64> gaps;
            for (std::size_t i = 1; i < frames.at.size(); ++i) gaps.push_back(frames.at[i] - frames.at[i - 1]);
            std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
            fps = 1e9 / double(gaps[gaps.size() / 2]);
        }
        std::printf("display_fps %.1f\n", fps);
        return 0;
    }
    return 2;
}
