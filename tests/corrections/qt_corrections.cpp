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
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <functional>

#include <unistd.h>

#include "platform/toolkit/qt/QtPlatform.h"
#include "qorvapi.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "objects/ObjectCatalogue.h"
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

class CorrectionsUnderQt : public ::testing::Test {
protected:
    void SetUp() override {
        // The offscreen screen is 800 x 800 by default, narrower than the
        // window: a larger one lets the screenshots show the whole window.
        // The file is this process's own: ctest runs the tests of this binary
        // side by side, and one process rewriting a shared file while another's
        // Qt reads it made that Qt refuse the file and abort.
        const char* qpa = std::getenv("QT_QPA_PLATFORM");
        std::filesystem::path config;
        if (!qpa || std::string_view(qpa) == "offscreen") {
            config = shots / ("offscreen-screen-" + std::to_string(getpid()) + ".json");
            std::filesystem::create_directories(shots);
            std::ofstream(config) << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280,)"
                                     R"( "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
            setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
        }
        ASSERT_TRUE(tk::QtPlatform::ensureApplication());
        // Read once, when the application was made.
        if (!config.empty()) std::filesystem::remove(config);
        tk::setPlatform(&qt);
        qt.adoptCurrentThreadAsUi();
        TDataModuleMain::resetForTesting();
        ASSERT_EQ(QorvSim_LoadScenario(R"({"timeScale": 0.05})"), 0);
        ASSERT_EQ(QORVGUI_SetWindowSizeAndPosition(0, 0, 1100, 860), 0);
        ASSERT_EQ(QORVGUI_StartAcquisitionSessionW(0, 0, u"Simulated person", 0x2), 0) << QORVGUI_GetLastError();
        w = dataModule().acquisitionWindow.get();
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        QORVGUI_StopAcquisitionSession();
        TDataModuleMain::resetForTesting();
        tk::setPlatform(nullptr);
    }
    void save(const QImage& img, const std::string& file) const {
        img.save(QString::fromStdString((shots / file).string()));
    }
    // The window with an open popup menu drawn where it lies on the screen
    // (the menu is a window of its own, outside the window's picture).
    QImage withMenu(QMenu& menu) {
        QImage shot = qt.grab(*w);
        if (QWidget* form = qt.widgetOf(*w)) {
            QPainter p(&shot);
            p.drawImage(menu.pos() - form->mapToGlobal(QPoint(0, 0)), menu.grab().toImage());
        }
        return shot;
    }
    // Runs `act` once, from the message loop, when the request waits for the
    // operator's decision (and a slap's segments can be edited).
    int acquireActing(int objectId, uint32_t options, std::function<void()> act) {
        bool acted = false;
        const int timer = qt.startTimer(50, [&] {
            if (acted || w->request().phase != Phase::Evaluating) return;
            if (w->request().slotsInUse() > 0 && !w->segmentSlot(0).findButton->enabled()) return;
            acted = true;
            act();
        });
        const int rc = QORVGUI_AcquireImage(objectId, static_cast<int32_t>(options), nullptr, nullptr, 0);
        qt.stopTimer(timer);
        EXPECT_TRUE(acted) << "object " << objectId;
        return rc;
    }

    tk::QtPlatform qt;
    const std::filesystem::path shots = QORV_SCREENSHOT_DIR;
    TfrmAcquisition* w = nullptr;
};

TEST_F(CorrectionsUnderQt, RealInputPlacesRemovesMovesAndSkipsWithReasons) {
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
            save(withMenu(m), "corrections_window_finger_menu.png");
            choose(m, "Remove");
        });
        seen.removed = !req.segments[2].present && req.segments[1].present;

        // The image's menu offers the ring finger; Escape closes it unchosen.
        QWidget* image = widgetNamed("imgImage");
        ASSERT_NE(image, nullptr);
        const tk::Rect ringOnScreen = w->imageToScreenRect({ringX, ringY, ringX, ringY});
        contextMenu(image, {ringOnScreen.left, ringOnScreen.top}, [&](QMenu& m) {
            seen.menuEntries = static_cast<int>(m.actions().size());
            save(m.grab().toImage(), "corrections_segment_menu.png");
            save(withMenu(m), "corrections_window_segment_menu.png");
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
}


// The little finger's box made smaller by its bottom-right handle: the editor
// stores it in image pixels, and the host reads that box after the accept.
TEST_F(CorrectionsUnderQt, ABoxResizedByItsHandleIsTheBoxTheHostReads) {
    ClipRect before{}, after{}, expected{};
    bool selected = false, handleFound = false;
    const int rc = acquireActing(23, aoSegmentation, [&] {
        TAcquisitionRequest& req = w->request();
        ASSERT_TRUE(req.segments[3].present);
        before = req.segments[3].box;
        auto* editor = w->find<tk::BoxEditor>("boxEditor");
        ASSERT_NE(editor, nullptr);
        // A click on the box selects it and shows its handles.
        QWidget* box = widgetNamed("shpSegmBox4");
        ASSERT_NE(box, nullptr);
        click(box);
        selected = editor->selected() == w->segmentSlot(3).boxShape;
        ASSERT_TRUE(selected);
        const auto handles = editor->handleRects();
        ASSERT_EQ(handles.size(), 8u);
        const tk::Rect corner = handles[static_cast<std::size_t>(tk::BoxEditor::Handle::BottomRight)];
        QWidget* handle = nullptr;
        for (QObject* o : widgetNamed("panImage")->children())
            if (auto* c = qobject_cast<QWidget*>(o);
                c && c->isVisible() && c->geometry() == QRect(corner.left, corner.top, corner.width, corner.height))
                handle = c;
        handleFound = handle != nullptr;
        ASSERT_NE(handle, nullptr);

        const tk::Rect shown = w->segmentSlot(3).boxShape->bounds();
        // The handle follows the pointer: every event is placed on the screen
        // from where the drag began.
        const QPoint grip = handle->mapToGlobal(handle->rect().center());
        const auto at = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent ev(type, QPointF(handle->mapFromGlobal(global)), QPointF(global), button, held,
                           Qt::NoModifier);
            QApplication::sendEvent(handle, &ev);
        };
        at(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            at(QEvent::MouseMove, grip - QPoint(4 * step, 5 * step), Qt::NoButton, Qt::LeftButton);
        save(qt.grab(*w), "corrections_box_resizing.png");
        at(QEvent::MouseButtonRelease, grip - QPoint(16, 20), Qt::LeftButton, Qt::NoButton);
        after = req.segments[3].box;
        expected = w->screenToImageRect({shown.left, shown.top, shown.width - 16, shown.height - 20});
        click(widgetNamed("cmdNext"));
    });
    EXPECT_TRUE(selected);
    EXPECT_TRUE(handleFound);
    ASSERT_EQ(rc, 0) << QORVGUI_GetLastError();
    // The box as it was dragged on the screen, in image pixels: the top-left
    // corner where it was (within a screen pixel's rounding), the other moved.
    EXPECT_EQ(after, expected);
    EXPECT_NEAR(after.left, before.left, 3);
    EXPECT_NEAR(after.top, before.top, 3);
    EXPECT_LT(after.right, before.right);
    EXPECT_LT(after.bottom, before.bottom);
    const Host little = hostView(3);
    EXPECT_EQ(little.present, 1);
    EXPECT_EQ(little.right - little.left, after.right - after.left);
    EXPECT_EQ(little.bottom - little.top, after.bottom - after.top);
}

// Skipping with unavailability handling asks for every finger of the object:
// one panel for a single finger, two or four for a slap. The reasons chosen
// with the keyboard and confirmed with OK come back from the getters.
TEST_F(CorrectionsUnderQt, TheUnavailabilityDialogAsksForEachFingerOfTheObject) {
    struct Case {
        int objectId;
        int fingers;
        const char* shot;
    };
    const Case cases[] = {
        {2, 1, "corrections_unavailability_one_finger.png"},
        {25, 2, "corrections_unavailability_two_fingers.png"},
        {22, 4, "corrections_unavailability_four_fingers.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectId);
        struct Dialog {
            bool seen = false, okAtFirst = true, okBeforeLast = true, okAtLast = false;
            std::vector<bool> panels;
            std::vector<QString> names;
            int width = 0;
        } d;
        const int rc = acquireActing(c.objectId, isMultiFinger(c.objectId) ? aoSegmentation : 0, [&] {
            QTimer::singleShot(200, [&] {
                QWidget* dialog = widgetNamed("TfrmUnavailabilityReason");
                if (!dialog) return;
                d.seen = true;
                d.width = dialog->width();
                for (int k = 0; k < 4; ++k) {
                    QWidget* pan = dialog->findChild<QWidget*>(QString("panFinger%1").arg(k));
                    d.panels.push_back(pan && pan->isVisible());
                    if (auto* l = dialog->findChild<QWidget*>(QString("lblFinger%1").arg(k)); l && l->isVisible())
                        d.names.push_back(l->accessibleName());
                }
                QWidget* ok = dialog->findChild<QWidget*>("cmdOk");
                d.okAtFirst = ok->isEnabled();
                // Finger k gets reason 1 + k % 2: amputated, bandaged, ...
                for (int k = 0; k < c.fingers; ++k) {
                    if (k == c.fingers - 1) d.okBeforeLast = ok->isEnabled();
                    auto* cb = dialog->findChild<QComboBox*>(QString("cmbReason%1").arg(k));
                    cb->setFocus();
                    key(cb, Qt::Key_Down);
                    if (k % 2 == 1) key(cb, Qt::Key_Down);
                }
                d.okAtLast = ok->isEnabled();
                save(dialog->grab().toImage(), c.shot);
                click(ok);
            });
            click(widgetNamed("cmdSkip"));
        });
        ASSERT_TRUE(d.seen);
        EXPECT_EQ(rc, 2) << QORVGUI_GetLastError();
        EXPECT_FALSE(d.okAtFirst);
        if (c.fingers > 1) EXPECT_FALSE(d.okBeforeLast);
        EXPECT_TRUE(d.okAtLast);
        std::vector<bool> shown(4, false);
        for (int k = 0; k < c.fingers; ++k) shown[static_cast<std::size_t>(k)] = true;
        EXPECT_EQ(d.panels, shown);
        ASSERT_EQ(static_cast<int>(d.names.size()), c.fingers);
        // Without a window manager (offscreen) the dialog's outer width is its
        // client width: the question's right edge and its margin.
        if (c.fingers < 4 && !qt.decoratesWindows()) EXPECT_EQ(d.width, 353);
        if (c.fingers == 4) EXPECT_GT(d.width, 600);
        if (c.fingers == 1) {
            EXPECT_EQ(d.names[0].toStdU16String(), w->get<tk::Label>("lblItem").caption());
            EXPECT_EQ(QORVGUI_GetFingerUnavailabilityReason(), 1);
        } else {
            for (int k = 0; k < c.fingers; ++k) {
                EXPECT_EQ(d.names[static_cast<std::size_t>(k)].toStdU16String(),
                          w->segmentSlot(k).nameLabel->caption());
                // The host's order mirrors the slots for the left hand's objects.
                const int index = c.objectId == 22 ? 3 - k : k;
                EXPECT_EQ(hostView(index).reason, 1 + k % 2) << "slot " << k;
            }
        }
    }
}

}  // namespace
}  // namespace qorv::testing
