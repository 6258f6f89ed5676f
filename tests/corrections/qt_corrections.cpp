// The corrections as an operator does them under Qt (offscreen), with real
// input events on the widgets: a finger removed through its label's menu, found
// again with its find button and a click on the image, a box dragged, a segment
// zoomed, and the
// unavailability dialog answered with Escape, then with its reason boxes and
// OK. The results are read through the C API. Screenshots go into the build
// tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/toolkit/qt/QtPlatform.h"
#include "qorvapi.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "windows/Acquisitionform.h"

namespace qorv::testing {
namespace {

QWidget* widgetNamed(const char* name) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name && top->isVisible()) return top;
        if (auto* w = top->findChild<QWidget*>(name); w && w->isVisible()) return w;
    }
    return nullptr;
}

void press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(at), global(w->mapToGlobal(at));
    QMouseEvent down(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
}
void release(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(at), global(w->mapToGlobal(at));
    QMouseEvent up(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}
void click(QWidget* w) {
    const QPoint c = w->rect().center();
    press(w, c);
    release(w, c);
}
void key(QWidget* w, int k) {
    QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}
// Opens a context menu on w at `at`; `inMenu` runs while the menu is open.
void contextMenu(QWidget* w, QPoint at, std::function<void(QMenu&)> inMenu) {
    QTimer::singleShot(150, [inMenu] {
        if (auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) inMenu(*m);
    });
    QContextMenuEvent ev(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &ev);
}
void choose(QMenu& m, const QString& text) {
    for (QAction* a : m.actions())
        if (a->text() == text) m.setActiveAction(a);
    key(&m, Qt::Key_Return);
}

struct Host {
    uint8_t present = 9;
    int32_t left = 0, top = 0, right = 0, bottom = 0, reason = 0, quality = 0;
};
Host hostView(int index) {
    Host h;
    EXPECT_EQ(QORVGUI_GetSegmentationResult(index, 2, &h.present, &h.left, &h.top, &h.right, &h.bottom, &h.reason,
                                            &h.quality, nullptr),
              0);
    return h;
}

TEST(CorrectionsUnderQt, RealInputPlacesRemovesMovesAndSkipsWithReasons) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ASSERT_TRUE(tk::QtPlatform::ensureApplication());
    tk::QtPlatform qt;
    tk::setPlatform(&qt);
    qt.adoptCurrentThreadAsUi();
    TDataModuleMain::resetForTesting();
    ASSERT_EQ(QorvSim_LoadScenario(R"({"timeScale": 0.05})"), 0);
    const std::filesystem::path shots = QORV_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    const auto save = [&](const QImage& img, const char* file) { img.save(QString::fromStdString((shots / file).string())); };

    ASSERT_EQ(QORVGUI_SetWindowSizeAndPosition(0, 0, 1100, 860), 0);
    ASSERT_EQ(QORVGUI_StartAcquisitionSessionW(0, 0, u"Simulated person", 0x2), 0) << QORVGUI_GetLastError();
    TfrmAcquisition* w = dataModule().acquisitionWindow.get();
    ASSERT_NE(w, nullptr);

    struct Seen {
        bool acted = false;
        bool removed = false, placedAgain = false, findCursor = false, moved = false;
        bool escapeKeptRunning = false, dialogAnswered = false;
        int movedBy = 0;
        int menuEntries = 0;
        bool menuLeftAlone = false;
        QString zoomCaption;
    } seen;
    const int timer = qt.startTimer(50, [&] {
        if (seen.acted || w->request().phase != Phase::Evaluating || !w->segmentSlot(0).findButton->enabled()) return;
        seen.acted = true;
        TAcquisitionRequest& req = w->request();
        if (!req.segments[2].present) return;
        save(qt.grab(*w), "corrections_segmented.png");
        const int ringX = req.segments[2].centerX, ringY = req.segments[2].centerY;

        // Remove the ring finger through its label's menu.
        QWidget* label = widgetNamed("lblFindSegm3");
        ASSERT_NE(label, nullptr);
        contextMenu(label, label->rect().center(), [&](QMenu& m) {
            save(m.grab().toImage(), "corrections_finger_menu.png");
            choose(m, "Remove");
        });
        seen.removed = !req.segments[2].present && req.segments[1].present;

        // The image's menu offers the ring finger; Escape closes it unchosen.
        QWidget* image = widgetNamed("imgImage");
        ASSERT_NE(image, nullptr);
        contextMenu(image, {20, 20}, [&](QMenu& m) {
            seen.menuEntries = static_cast<int>(m.actions().size());
            save(m.grab().toImage(), "corrections_segment_menu.png");
            key(&m, Qt::Key_Escape);
        });
        seen.menuLeftAlone = !req.segments[2].present;

        // Find it again: its find button, then a click where it lies.
        click(widgetNamed("cmdFindSegm3"));
        seen.findCursor = req.segments[2].findPending && w->get<tk::Image>("imgImage").cursor() == 6;
        save(qt.grab(*w), "corrections_find_mode.png");
        const tk::Rect at = w->imageToScreenRect({ringX, ringY, ringX, ringY});
        press(image, {at.left, at.top});
        release(image, {at.left, at.top});
        seen.placedAgain = req.segments[2].present;

        // Drag the index finger's box 12 pixels to the right.
        QWidget* box = widgetNamed("shpSegmBox1");
        ASSERT_NE(box, nullptr);
        const int before = req.segments[0].box.left;
        const QPoint c = box->rect().center();
        press(box, c);
        QMouseEvent move(QEvent::MouseMove, QPointF(c + QPoint(12, 0)), QPointF(box->mapToGlobal(c + QPoint(12, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        save(qt.grab(*w), "corrections_box_editing.png");
        release(box, c + QPoint(12, 0));
        seen.movedBy = req.segments[0].box.left - before;
        seen.moved = seen.movedBy > 0;

        // The index finger enlarged from its label's menu, closed with Escape.
        QTimer::singleShot(400, [&] {
            if (QWidget* z = widgetNamed("TfrmZoom")) {
                seen.zoomCaption = z->windowTitle();
                save(z->grab().toImage(), "corrections_zoom.png");
                key(z, Qt::Key_Escape);
            }
        });
        contextMenu(widgetNamed("lblFindSegm1"), {2, 2}, [&](QMenu& m) { choose(m, "&Zoom"); });

        // Skip: Escape in the dialog keeps the request going...
        QTimer::singleShot(200, [&] {
            if (QWidget* d = widgetNamed("TfrmUnavailabilityReason")) key(d, Qt::Key_Escape);
        });
        click(widgetNamed("cmdSkip"));
        seen.escapeKeptRunning = !req.decided();
        // ...then a reason in every box and OK.
        QTimer::singleShot(200, [&] {
            QWidget* d = widgetNamed("TfrmUnavailabilityReason");
            if (!d) return;
            for (int k = 0; k < 4; ++k)
                if (auto* cb = d->findChild<QComboBox*>(QString("cmbReason%1").arg(k))) {
                    cb->setFocus();
                    key(cb, Qt::Key_Down);
                    if (k == 2) key(cb, Qt::Key_Down);
                }
            save(d->grab().toImage(), "corrections_unavailability_dialog.png");
            if (QWidget* ok = d->findChild<QWidget*>("cmdOk")) click(ok);
            seen.dialogAnswered = true;
        });
        click(widgetNamed("cmdSkip"));
    });
    const int rc = QORVGUI_AcquireImage(23, aoSegmentation, nullptr, nullptr, 0);
    qt.stopTimer(timer);
    EXPECT_TRUE(seen.acted);
    EXPECT_TRUE(seen.removed);
    EXPECT_EQ(seen.menuEntries, 1);
    EXPECT_TRUE(seen.menuLeftAlone);
    EXPECT_TRUE(seen.findCursor);
    EXPECT_TRUE(seen.placedAgain);
    EXPECT_TRUE(seen.moved) << seen.movedBy;
    EXPECT_EQ(seen.zoomCaption, "Zoom - Index");
    EXPECT_TRUE(seen.escapeKeptRunning);
    EXPECT_TRUE(seen.dialogAnswered);
    EXPECT_EQ(rc, 2) << QORVGUI_GetLastError();
    EXPECT_EQ(hostView(2).reason, 2);
    EXPECT_EQ(hostView(0).reason, 1);
    QORVGUI_StopAcquisitionSession();
    TDataModuleMain::resetForTesting();
    tk::setPlatform(nullptr);
}

}  // namespace
}  // namespace qorv::testing
