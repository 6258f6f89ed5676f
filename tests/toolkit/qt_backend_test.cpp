// The Qt backend under the offscreen platform: widgets sit at the model's
// geometry, follow its changes, and feed Qt input back into the model.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <functional>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/toolkit/BoxEditor.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/qt/QtPlatform.h"
#include "tests/toolkit/QtFormTest.h"

using namespace qorv::tk;

// Font configuration keeps caches for the life of the process; the leak checker
// of the sanitizer build is not to count them.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

QRect toQRect(Rect r) { return QRect(r.left, r.top, r.width, r.height); }

class QtBackendTest : public QtFormTest {
protected:
    void SetUp() override {
        QtFormTest::SetUp();
        form = std::make_unique<Form>("TfrmGallery");
        form->loadLayout(readFile(QORV_GALLERY_FORM));
        form->show();
        pump();
    }
    void pump(int ms = 20) { QtFormTest::pump(ms); }
    QWidget* w(const char* name) { return qt->widgetOf(form->get<Element>(name)); }
    // A mouse event at a point on the screen, as the widget sees it now (widgets
    // that move under the pointer see it elsewhere).
    void sendAt(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent ev(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &ev);
    }
};

TEST_F(QtBackendTest, EveryWidgetSitsAtTheModelsGeometry) {
    auto check = [&] {
        for (Element* e : form->elements()) {
            if (!e->isVisual()) continue;
            QWidget* widget = qt->widgetOf(*e);
            ASSERT_NE(widget, nullptr) << e->name();
            EXPECT_EQ(widget->geometry(), toQRect(e->bounds())) << e->name();
            EXPECT_EQ(widget->isVisibleTo(widget->parentWidget()), e->visible()) << e->name();
        }
        const Form::Frame fr = form->frame();
        EXPECT_EQ(qt->widgetOf(*form)->geometry(),
                  QRect(form->left() + fr.left, form->top() + fr.top, form->clientWidth(), form->clientHeight()));
    };
    check();
    form->setClientSize(700, 520);
    form->get<Panel>("panSide").setWidth(200);
    form->get<Shape>("shpClip").setBounds({10, 20, 30, 40});
    form->get<Panel>("panTop").hide();
    pump();
    check();
    EXPECT_EQ(form->get<Panel>("panImage").top(), 0);
}

TEST_F(QtBackendTest, ClicksAndKeysReachTheModel) {
    int ok = 0;
    form->get<Button>("cmdOK").onClick = [&](Element&) { ++ok; };
    QTest::mouseClick(w("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(ok, 1);

    auto& find1 = form->get<ImageButton>("cmdFind1");
    QTest::mouseClick(w("cmdFind1"), Qt::LeftButton);
    EXPECT_TRUE(find1.down());
    EXPECT_TRUE(static_cast<QPushButton*>(w("cmdFind1"))->isChecked());
    QTest::mouseClick(w("cmdFind2"), Qt::LeftButton);
    EXPECT_FALSE(find1.down());
    EXPECT_FALSE(static_cast<QPushButton*>(w("cmdFind1"))->isChecked());

    QTest::mouseClick(w("chkOverlay"), Qt::LeftButton);
    EXPECT_TRUE(form->get<CheckBox>("chkOverlay").checked());

    auto* list = static_cast<QListWidget*>(w("lstDiag"));
    const QRect row1 = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    EXPECT_EQ(form->get<ListBox>("lstDiag").itemIndex(), 1);
    int dbl = 0;
    form->get<ListBox>("lstDiag").onDblClick = [&](Element&) { ++dbl; };
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    EXPECT_EQ(dbl, 1);

    int changes = 0;
    form->get<ComboBox>("cmbReason").onChange = [&](Element&) { ++changes; };
    w("cmbReason")->setFocus();
    QTest::keyClick(w("cmbReason"), Qt::Key_Down);
    EXPECT_EQ(form->get<ComboBox>("cmbReason").itemIndex(), 0);
    EXPECT_EQ(changes, 1);

    std::vector<int> keysSeen;
    form->onKeyDown = [&](Form&, int& key, Shift) { keysSeen.push_back(key); };
    QTest::keyClick(w("cmdOK"), Qt::Key_Escape);
    EXPECT_EQ(keysSeen, (std::vector<int>{keys::Escape}));

    Point down{-1, -1};
    MouseButton which = MouseButton::Left;
    form->get<Image>("imgImage").onMouseDown = [&](Element&, MouseButton b, Shift, Point p) {
        down = p;
        which = b;
    };
    QTest::mousePress(w("imgImage"), Qt::RightButton, {}, QPoint(300, 200));
    EXPECT_EQ(down, (Point{300, 200}));
    EXPECT_EQ(which, MouseButton::Right);
}

TEST_F(QtBackendTest, ModelChangesReachTheWidgets) {
    form->get<CheckBox>("chkOverlay").setChecked(true);
    form->get<ListBox>("lstDiag").addLine(u"THIRD");
    form->get<ListBox>("lstDiag").setItemIndex(2);
    form->get<ComboBox>("cmbReason").setItemIndex(1);
    form->get<Button>("cmdOK").setCaption(u"&Accept");
    form->get<Button>("cmdOK").setEnabled(false);
    pump();
    EXPECT_TRUE(static_cast<QCheckBox*>(w("chkOverlay"))->isChecked());
    EXPECT_EQ(static_cast<QListWidget*>(w("lstDiag"))->count(), 3);
    EXPECT_EQ(static_cast<QListWidget*>(w("lstDiag"))->currentRow(), 2);
    EXPECT_EQ(static_cast<QComboBox*>(w("cmbReason"))->currentIndex(), 1);
    EXPECT_EQ(static_cast<QPushButton*>(w("cmdOK"))->text(), QString("&Accept"));
    EXPECT_FALSE(w("cmdOK")->isEnabled());
    // A disabled button takes no clicks, from Qt or from the model.
    int ok = 0;
    form->get<Button>("cmdOK").onClick = [&](Element&) { ++ok; };
    QTest::mouseClick(w("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(ok, 0);
}

TEST_F(QtBackendTest, CloseBoxAsksTheModel) {
    int queries = 0;
    form->onCloseQuery = [&](Form&, bool& canClose) {
        ++queries;
        canClose = false;
    };
    qt->widgetOf(*form)->close();
    pump();
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(form->visible());
    EXPECT_TRUE(qt->widgetOf(*form)->isVisible());
    form->onCloseQuery = nullptr;
    qt->widgetOf(*form)->close();
    pump();
    EXPECT_FALSE(form->visible());
    EXPECT_FALSE(qt->widgetOf(*form)->isVisible());
}

TEST_F(QtBackendTest, ResizeBelowTheMinimumSnapsBack) {
    qt->widgetOf(*form)->resize(200, 150);
    pump(50);
    EXPECT_EQ(form->width(), 500);
    EXPECT_EQ(form->height(), 400);
    EXPECT_EQ(qt->widgetOf(*form)->width(), form->clientWidth());
    EXPECT_EQ(qt->widgetOf(*form)->height(), form->clientHeight());
}

TEST_F(QtBackendTest, AnchoredElementsFollowTheOperatorsResize) {
    auto& corner = form->get<Label>("lblCorner");
    auto& band = form->get<Shape>("shpBand");
    const Rect cornerBefore = corner.bounds(), bandBefore = band.bounds();
    QWidget* window = qt->widgetOf(*form);
    // As the window manager does it: the client widget gets a new size.
    window->resize(window->width() + 100, window->height() + 60);
    pump(50);
    EXPECT_EQ(form->clientWidth(), 740);
    EXPECT_EQ(corner.bounds(), (Rect{cornerBefore.left + 100, cornerBefore.top + 60, 60, 16}));
    EXPECT_EQ(band.bounds(), (Rect{bandBefore.left, bandBefore.top + 60, bandBefore.width + 100, 8}));
    EXPECT_EQ(w("lblCorner")->geometry(), toQRect(corner.bounds()));
    EXPECT_EQ(w("shpBand")->geometry(), toQRect(band.bounds()));
    // Back below the minimum: the model holds the minimum and the anchored
    // elements sit where that size puts them.
    window->resize(100, 100);
    pump(50);
    EXPECT_EQ(form->width(), 500);
    EXPECT_EQ(corner.left() - cornerBefore.left, form->clientWidth() - 640);
    EXPECT_EQ(w("lblCorner")->geometry(), toQRect(corner.bounds()));
    EXPECT_EQ(w("shpBand")->geometry(), toQRect(band.bounds()));
}

TEST_F(QtBackendTest, InheritedFontsAndColoursReachTheWidgets) {
    auto& corner = form->get<Label>("lblCorner");
    ASSERT_TRUE(corner.parentColor());
    form->setFontName(u"Times New Roman");
    form->get<Panel>("panImage").setColor(colors::red);
    pump();
    // The check box has no font of its own; the title label has one.
    EXPECT_EQ(w("chkOverlay")->font().family(), QString("Liberation Serif"));
    EXPECT_EQ(w("lblTitle")->font().family(), QString("Liberation Sans"));
    const QImage shot = qt->grab(*form);
    const Point origin = form->clientToScreen({0, 0});
    const Point c = corner.clientToScreen({corner.width() - 1, corner.height() - 1});
    EXPECT_EQ(shot.pixelColor(c.x - origin.x, c.y - origin.y), QColor(255, 0, 0));
    // The list keeps its own colour.
    EXPECT_EQ(form->get<ListBox>("lstDiag").color(), colors::yellow);
}

TEST_F(QtBackendTest, HintsBecomeToolTipsWhereTheyAreShown) {
    auto& find = form->get<ImageButton>("cmdFind1");
    ASSERT_EQ(find.hint(), u"Find");
    EXPECT_TRUE(w("cmdFind1")->toolTip().isEmpty());
    form->setShowHint(true);
    pump();
    EXPECT_EQ(w("cmdFind1")->toolTip(), QString("Find"));
    find.setShowHint(false);
    pump();
    EXPECT_TRUE(w("cmdFind1")->toolTip().isEmpty());
}

TEST_F(QtBackendTest, BoxEditorGesturesMoveAndResize) {
    auto& editor = form->get<BoxEditor>("boxEditor");
    auto& box = form->get<Shape>("shpBox1");
    editor.registerBox(box);
    std::vector<BoxEditor::Edit> edits;
    editor.onEndEdit = [&](BoxEditor&, Element&, BoxEditor::Edit e) { edits.push_back(e); };
    QWidget* bw = w("shpBox1");
    const QPoint start = bw->mapToGlobal(QPoint(10, 10));
    sendAt(bw, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendAt(bw, QEvent::MouseMove, start + QPoint(5, 8), Qt::NoButton, Qt::LeftButton);
    sendAt(bw, QEvent::MouseButtonRelease, start + QPoint(5, 8), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box.bounds(), (Rect{45, 48, 80, 120}));
    EXPECT_EQ(bw->geometry(), QRect(45, 48, 80, 120));
    pump();
    // The bottom right handle is a widget of its own on the container.
    QWidget* handle = w("panImage")->childAt(45 + 80, 48 + 120);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle, bw);
    const QPoint corner = w("panImage")->mapToGlobal(QPoint(125, 168));
    sendAt(handle, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    sendAt(handle, QEvent::MouseMove, corner + QPoint(10, 5), Qt::NoButton, Qt::LeftButton);
    sendAt(handle, QEvent::MouseButtonRelease, corner + QPoint(10, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box.bounds(), (Rect{45, 48, 90, 125}));
    EXPECT_EQ(edits, (std::vector<BoxEditor::Edit>{BoxEditor::Edit::Move, BoxEditor::Edit::Resize}));
}

TEST_F(QtBackendTest, HandlesFollowASelectedBoxMovedOrHiddenByCode) {
    auto& editor = form->get<BoxEditor>("boxEditor");
    auto& box = form->get<Shape>("shpBox1");
    editor.registerBox(box);
    editor.select(&box);
    pump();
    QWidget* container = w("panImage");
    auto isHandle = [&](int x, int y) {
        QWidget* at = container->childAt(x, y);
        return at && at != w("shpBox1") && at != w("imgImage") && at->parentWidget() == container &&
               !qt->widgetOf(form->get<Element>("shpClip"))->geometry().contains(x, y);
    };
    ASSERT_TRUE(isHandle(box.bounds().right(), box.bounds().bottom()));
    box.setBounds({200, 200, 50, 60});
    pump();
    EXPECT_TRUE(isHandle(250, 260));
    EXPECT_FALSE(isHandle(40 + 80, 40 + 120));
    box.hide();
    pump();
    EXPECT_FALSE(isHandle(250, 260));
}

TEST_F(QtBackendTest, DraggingAShapeReportsTargetsAndTheEnd) {
    auto& clip = form->get<Shape>("shpClip");
    std::vector<std::string> over;
    auto onOver = [&](Element& self, Element&, Point, bool& accept) {
        over.push_back(self.name());
        accept = true;
    };
    clip.onDragOver = onOver;
    form->get<Image>("imgImage").onDragOver = onOver;
    Element* endedOn = nullptr;
    clip.onEndDrag = [&](Element&, Element* t, Point) { endedOn = t; };
    QWidget* cw = w("shpClip");
    const QPoint g = cw->mapToGlobal(QPoint(10, 10));
    sendAt(cw, QEvent::MouseButtonPress, g, Qt::LeftButton, Qt::LeftButton);
    sendAt(cw, QEvent::MouseMove, g + QPoint(10, 5), Qt::NoButton, Qt::LeftButton);  // still over the shape
    sendAt(cw, QEvent::MouseMove, g + QPoint(0, 140), Qt::NoButton, Qt::LeftButton);  // over the image
    sendAt(cw, QEvent::MouseButtonRelease, g + QPoint(0, 140), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(over, (std::vector<std::string>{"shpClip", "imgImage"}));
    EXPECT_EQ(endedOn, &form->get<Image>("imgImage"));
}

TEST_F(QtBackendTest, ImagePaintsTheBitmapRowsAndTheGalleryIsSaved) {
    auto frame = std::make_shared<Bitmap>(1600, 1500);
    for (int y = 0; y < 1500; ++y) std::memset(frame->scanLine(y), y * 255 / 1499, 1600);
    auto& img = form->get<Image>("imgImage");
    img.setBitmap(frame);
    auto glyph = std::make_shared<Bitmap>(32, 16, Bitmap::Format::Rgb24);
    form->get<ImageButton>("cmdFind1").setGlyph(glyph, 2);
    pump();
    const QImage shot = qt->grab(*form);
    ASSERT_FALSE(shot.isNull());
    const Rect d = img.displayRect();
    const Point topLeft = img.clientToScreen({d.left, d.top});
    const Point origin = form->clientToScreen({0, 0});
    // Near the top of the picture dark, near its bottom light: the rows arrived in order.
    const QColor top = shot.pixelColor(topLeft.x - origin.x + d.width / 2, topLeft.y - origin.y + 1);
    const QColor bottom = shot.pixelColor(topLeft.x - origin.x + d.width / 2, topLeft.y - origin.y + d.height - 2);
    EXPECT_LT(top.red(), 10);
    EXPECT_GT(bottom.red(), 245);
    EXPECT_EQ(bottom.red(), bottom.blue());
    QDir().mkpath(QORV_SCREENSHOT_DIR);
    const QString path = QString(QORV_SCREENSHOT_DIR) + "/toolkit_gallery.png";
    ASSERT_TRUE(shot.save(path));
    EXPECT_TRUE(QFile::exists(path));
}

// A two-state glyph on a black (transparent) ground: a line in grey `left` on
// the enabled half, in grey `right` on the disabled half.
std::shared_ptr<Bitmap> twoHalfGlyph(std::uint8_t left, std::uint8_t right) {
    auto g = std::make_shared<Bitmap>(32, 16, Bitmap::Format::Rgb24);
    g->fill(0);
    for (int y = 4; y < 8; ++y) {
        std::memset(g->scanLine(y) + 2 * 3, left, 12 * 3);
        std::memset(g->scanLine(y) + 18 * 3, right, 12 * 3);
    }
    return g;
}

TEST_F(QtBackendTest, AGlyphButtonKeepsOneIconPerStateAcrossEnabledChanges) {
    // A new icon at every change would leave Qt's pixmap cache a new disabled
    // image each time: memory that grows with every acquisition.
    auto& find = form->get<ImageButton>("cmdFind1");
    find.setGlyph(twoHalfGlyph(40, 120), 2);
    pump();
    auto* button = qobject_cast<QAbstractButton*>(w("cmdFind1"));
    ASSERT_NE(button, nullptr);
    const qint64 enabledIcon = button->icon().cacheKey();
    find.setEnabled(false);
    pump();
    const qint64 disabledIcon = button->icon().cacheKey();
    EXPECT_NE(disabledIcon, enabledIcon);  // the other half of the glyph
    for (int i = 0; i < 5; ++i) {
        find.setEnabled(true);
        pump(1);
        EXPECT_EQ(button->icon().cacheKey(), enabledIcon);
        find.setEnabled(false);
        pump(1);
        EXPECT_EQ(button->icon().cacheKey(), disabledIcon);
    }
    // Another picture gets icons of its own; the same picture, even from another
    // bitmap (another window's button), shares them.
    find.setGlyph(twoHalfGlyph(40, 200), 2);
    pump();
    EXPECT_NE(button->icon().cacheKey(), disabledIcon);
    find.setGlyph(twoHalfGlyph(40, 120), 2);
    pump();
    EXPECT_EQ(button->icon().cacheKey(), disabledIcon);
}

TEST_F(QtBackendTest, MessageBoxShowsTheCallersTitleAndLabels) {
    QString title;
    QStringList labels;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        title = box->windowTitle();
        for (QAbstractButton* b : box->buttons()) labels << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "&No") b->click();
    });
    const MsgButton pressed = qt->messageBox(MsgKind::Confirmation, u"Confirm", u"Skip this finger?",
                                             {{MsgButton::Yes, u"&Yes"}, {MsgButton::No, u"&No"}});
    EXPECT_EQ(pressed, MsgButton::No);
    EXPECT_EQ(title, QString("Confirm"));
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"&No", "&Yes"}));
}

TEST_F(QtBackendTest, ModalFormRunsANestedLoopUntilItHasAResult) {
    Form dlg("TfrmDialog");
    dlg.loadLayout(
        "object TfrmDialog: Form\n  object cmdOK: Button\n    Width = 80\n    Height = 25\n    ModalResult = 1\n  end\nend\n");
    int ticks = 0;
    form->get<Timer>("tmrTick").onTimer = [&](Timer&) { ++ticks; };
    QTimer::singleShot(150, [&] { QTest::mouseClick(qt->widgetOf(dlg.get<Button>("cmdOK")), Qt::LeftButton); });
    EXPECT_EQ(dlg.showModal(), mr::Ok);
    EXPECT_FALSE(qt->widgetOf(dlg)->isVisible());
    EXPECT_GE(ticks, 1);  // the owner's timers go on during the modal loop
}

// A scanner thread calls in while the UI thread sits in a nested loop; the
// call itself ends the loop, so the loop only returns if the call ran.
TEST_F(QtBackendTest, InvokeOnUiThreadRunsInsideAMessageBoxAndAModalForm) {
    const auto ui = std::this_thread::get_id();
    std::atomic<bool> boxOpen{false}, ranInBox{false}, callReturned{false};
    QTimer::singleShot(30, [&] { boxOpen = QApplication::activeModalWidget() != nullptr; });
    // Should the call never run, this closes the box with the other answer. The
    // guard cancels the fallbacks when the test leaves, so they never fire on a
    // form that is gone; they are long so a loaded machine does not trip them.
    QObject guard;
    QTimer::singleShot(20000, &guard, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            for (QAbstractButton* b : box->buttons())
                if (b->text() == "&Yes") b->click();
    });
    std::thread scanner([&] {
        while (!boxOpen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        qt->invokeOnUiThread([&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ranInBox = box && std::this_thread::get_id() == ui;
            if (box)
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == "&No") b->click();
            return 0;
        });
        callReturned = true;
    });
    const MsgButton pressed = qt->messageBox(MsgKind::Confirmation, u"Confirm", u"Go on?",
                                             {{MsgButton::Yes, u"&Yes"}, {MsgButton::No, u"&No"}});
    while (!callReturned) qt->pumpMessages();  // a call that missed the box still gets its answer
    scanner.join();
    EXPECT_EQ(pressed, MsgButton::No);
    EXPECT_TRUE(ranInBox);

    Form dlg("TfrmDialog");
    dlg.loadLayout("object TfrmDialog: Form\n  ClientWidth = 100\n  ClientHeight = 50\nend\n");
    std::atomic<bool> shown{false}, modalCallReturned{false};
    QTimer::singleShot(30, [&] { shown = dlg.modal() && dlg.visible(); });
    QTimer::singleShot(20000, &guard, [&] { dlg.setModalResult(mr::Abort); });
    std::thread other([&] {
        while (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        qt->invokeOnUiThread([&] {
            dlg.setModalResult(mr::Ok);
            return 0;
        });
        modalCallReturned = true;
    });
    EXPECT_EQ(dlg.showModal(), mr::Ok);
    while (!modalCallReturned) qt->pumpMessages();
    other.join();
}

TEST_F(QtBackendTest, InvokeOnUiThreadRunsDuringThePump) {
    std::atomic<int> result{0};
    const auto ui = std::this_thread::get_id();
    std::atomic<bool> onUi{false};
    std::thread other([&] {
        result = qt->invokeOnUiThread([&] {
            onUi = std::this_thread::get_id() == ui;
            return 5;
        });
    });
    QElapsedTimer t;
    t.start();
    while (result == 0 && t.elapsed() < 5000) qt->pumpMessages();
    other.join();
    EXPECT_EQ(result, 5);
    EXPECT_TRUE(onUi);
}

// The wait of the blocking call sleeps in Qt's dispatcher until something
// arrives: a call from the scanner's thread, a timer, a deferred call. The loops
// are the acquisition call's (pump, check, wait); a wait that did not wake would
// hang in them, so a rescue thread posts an event after seconds, and the test
// then fails.
TEST_F(QtBackendTest, WaitForWorkWakesForCallsTimersAndDeferredCalls) {
    std::atomic<bool> rescued{false};
    std::atomic<bool> done{false};
    std::thread rescue([&] {
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            rescued = true;
            QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
        }
    });
    auto loop = [&](const std::function<bool()>& finished) {
        while (!finished() && !rescued) {
            qt->pumpMessages();
            if (finished()) break;
            qt->waitForWork();
        }
    };
    pump();

    std::atomic<int> fromThread{0};
    std::atomic<bool> scannerReturned{false};
    std::thread scanner([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        fromThread = qt->invokeOnUiThread([] { return 9; });
        scannerReturned = true;
    });
    loop([&] { return fromThread != 0; });
    while (!scannerReturned) qt->pumpMessages();
    scanner.join();
    EXPECT_EQ(fromThread, 9);

    int ticks = 0;
    const int id = qt->startTimer(40, [&] { ++ticks; });
    loop([&] { return ticks > 0; });
    qt->stopTimer(id);
    EXPECT_EQ(ticks, 1);

    bool deferred = false;
    qt->postDeferred([&] { deferred = true; });
    loop([&] { return deferred; });
    EXPECT_TRUE(deferred);

    done = true;
    rescue.join();
    EXPECT_FALSE(rescued) << "the wait did not wake by itself";
}

}  // namespace
