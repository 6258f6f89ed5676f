// Measurements that need a process of their own, run by framepath_bench:
//   framepath_probe window    resident size of a minimal Qt window (the yardstick)
//   framepath_probe session   resident size with an acquisition session open on
//                             the simulator, no acquisition yet
//   framepath_probe display   frames the live image shows per second during a
//                             30 frames-per-second preview of 1600 x 1500 frames,
//                             counted by the picture's paint events (a frame that
//                             is repainted)
//   framepath_probe display-x the same on an X display, counted as the server
//                             draws them: the window's damage reports that cover
//                             the picture, read on a connection of the probe's own
//                             (every way a frame reaches the window)
// Each prints one line "name value" on standard output.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#if QORV_PROBE_DAMAGE
#include <xcb/damage.h>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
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

// The median gap between events, as a rate per second (0 for too few).
double medianRate(const std::vector<qint64>& at) {
    if (at.size() <= 10) return 0;
    std::vector<qint64> gaps;
    for (std::size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + std::ptrdiff_t(gaps.size() / 2), gaps.end());
    return 1e9 / double(gaps[gaps.size() / 2]);
}

#if QORV_PROBE_DAMAGE
// What the X server draws into the live picture: a damage object on the window,
// reporting every drawing's rectangle, on a connection of its own. A drawing
// over most of the picture is a frame (its parts within 2 ms count once).
struct ServerFrames {
    std::atomic<std::uint32_t> window{0};
    std::atomic<int> x{0}, y{0}, w{0}, h{0};  // the picture, in the window's pixels
    std::atomic<bool> stop{false};
    std::vector<qint64> at;
    QElapsedTimer clock;
    std::thread thread;

    void start() {
        clock.start();
        thread = std::thread([this] { run(); });
    }
    void finish() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    void run() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (!c || xcb_connection_has_error(c)) {
            if (c) xcb_disconnect(c);
            return;
        }
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
        std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        xcb_damage_damage_t damage = 0;
        while (!stop && ext && ext->present) {
            if (!damage && window) {
                damage = xcb_generate_id(c);
                xcb_damage_create(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                xcb_flush(c);
            }
            xcb_generic_event_t* ev = xcb_poll_for_event(c);
            if (!ev) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            }
            if ((ev->response_type & 0x7F) == ext->first_event + XCB_DAMAGE_NOTIFY) {
                const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(ev);
                const QRect area(d->area.x, d->area.y, d->area.width, d->area.height);
                const QRect picture(x, y, w, h);
                const QRect covered = area.intersected(picture);
                const qint64 now = clock.nsecsElapsed();
                if (2LL * covered.width() * covered.height() >= 1LL * picture.width() * picture.height() &&
                    (at.empty() || now - at.back() > 2000000))
                    at.push_back(now);
            }
            std::free(ev);
        }
        xcb_disconnect(c);
    }
};
#endif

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
        std::printf("display_fps %.1f\n", medianRate(frames.at));
        return 0;
    }
#if QORV_PROBE_DAMAGE
    if (mode == "display-x") {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return 1;
        QorvSim_LoadScenario(R"({"device": {"frameRate": 30},
                                 "subject": {"placeMs": 0, "previewMs": 3000}})");
        if (QORVGUI_StartAcquisitionSessionW(0, 0, u"probe", 0) != 0) return 1;
        ServerFrames frames;
        frames.start();
        // Once the window is up: where the picture lies in it, in device pixels.
        QTimer find;
        QObject::connect(&find, &QTimer::timeout, [&frames, &find] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* image = top->findChild<QWidget*>("imgImage");
                auto* picture = image ? image->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
                if (!picture || !picture->isVisible()) continue;
                const qreal dpr = top->devicePixelRatioF();
                const QRect r(picture->mapTo(top, QPoint(0, 0)), picture->size());
                frames.x = int(std::lround(r.x() * dpr));
                frames.y = int(std::lround(r.y() * dpr));
                frames.w = int(std::lround(r.width() * dpr));
                frames.h = int(std::lround(r.height() * dpr));
                frames.window = std::uint32_t(top->winId());
                find.stop();
                return;
            }
        });
        find.start(50);
        decideLater(8000);
        std::vector<uint8_t> image(std::size_t(1600) * 1500);
        QORVGUI_AcquireImage(23, aoFullPreview | aoAutoAccept, image.data(), nullptr, 0);
        frames.finish();
        QORVGUI_StopAcquisitionSession();
        std::printf("display_fps %.1f\n", medianRate(frames.at));
        return 0;
    }
#endif
    return 2;
}
