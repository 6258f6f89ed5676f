#include "platform/toolkit/qt/QtPlatform.h"

#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#if QORV_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>

#endif

#include "platform/toolkit/qt/QtViews.h"

namespace qorv::tk {

using namespace qt;

// Sees keys before the focused widget does, for forms with key preview.
class KeyPreviewFilter : public QObject {
public:
    explicit KeyPreviewFilter(Backend& b) : backend_(b) {}

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !w->window()) return false;
        // Qt offers a key the widget ignored to each parent in turn; the form
        // previews it once, at the first receiver.
        if (ev == last_ && lastReceiver_ && w != lastReceiver_ && w->isAncestorOf(lastReceiver_)) return false;
        for (auto& [e, view] : backend_.views) {
            if (e->kind() != Kind::Form || view->widget() != w->window()) continue;
            auto* f = const_cast<Form*>(static_cast<const Form*>(e));
            if (!f->keyPreview()) return false;
            const int vk = toVirtualKey(static_cast<QKeyEvent*>(ev)->key());
            if (vk == 0) return false;
            last_ = ev;
            lastReceiver_ = w;
            return f->previewKey(vk) == 0;
        }
        return false;
    }

private:
    Backend& backend_;
    const QEvent* last_ = nullptr;
    QPointer<QWidget> lastReceiver_;
};

struct QtPlatform::Impl {
    explicit Impl(QtPlatform& p) : backend(p), keyFilter(backend) {}
    Backend backend;
    KeyPreviewFilter keyFilter;
    QObject wake;  // lives on the UI thread; queued calls to it run invocations
    std::map<int, QTimer*> timers;
    int nextTimer = 1;
    bool busy = false;
    std::optional<bool> decorated;  // see decoratesWindows()
    QElapsedTimer clock;
    // Host windows of other toolkits, wrapped once so that our windows can
    // name them as their transient parent.
    std::map<WindowHandle, std::unique_ptr<QWindow>> foreign;
};

namespace {
// Qt's notices (the offscreen plugin's "does not support raise()", the runtime
// folder) would land in the host's error output. A library stays silent unless
// asked: QORVGUI_DEBUG=1 shows them.
bool showQtMessages() {
    static const bool show = [] {
        const char* v = std::getenv("QORVGUI_DEBUG");
        return v && *v && std::string_view(v) != "0";
    }();
    return show;
}

void libraryMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg && !showQtMessages()) return;
    std::fprintf(stderr, "QORVGUI (Qt): %s\n", message.toLocal8Bit().constData());
}
}  // namespace

bool QtPlatform::ensureApplication() {
    if (auto* app = QCoreApplication::instance()) return qobject_cast<QApplication*>(app) != nullptr;
    // Only in a host without Qt of its own, and only when it set no handler:
    // a Qt host's messages are the host's business.
    // Qt answers its own default handler for "none"; installing null restores
    // the default, which tells us its address.
    const QtMessageHandler previous = qInstallMessageHandler(&libraryMessageHandler);
    qInstallMessageHandler(nullptr);
    const QtMessageHandler qtDefault = qInstallMessageHandler(&libraryMessageHandler);
    if (previous != qtDefault) qInstallMessageHandler(previous);
    // Left to the end of the process: destroying it from a destructor at unload
    // would pull the rug from under a host that uses Qt itself.
    static int argc = 1;
    static char name[] = "qorvgui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    ownApplication() = true;
    return true;
}

bool& QtPlatform::ownApplication() {
    static bool own = false;
    return own;
}

QtPlatform::QtPlatform() : d(std::make_unique<Impl>(*this)) {
    d->clock.start();
    if (qApp) qApp->installEventFilter(&d->keyFilter);
}

QtPlatform::~QtPlatform() {
    if (qApp) qApp->removeEventFilter(&d->keyFilter);
    for (auto& [id, t] : d->timers) delete t;
    for (auto& [e, v] : d->backend.views) const_cast<Element*>(e)->setView(nullptr);
}

QWidget* QtPlatform::widgetOf(const Element& e) const {
    View* v = d->backend.viewOf(e);
    return v ? v->widget() : nullptr;
}

std::uint64_t QtPlatform::imagePixelsPresented() {
    return qt::presentedPixels();
}

std::uint64_t QtPlatform::imageFramesSentToX() {
    return qt::framesSentToX();
}

QImage QtPlatform::grab(Form& f) {
    QWidget* w = widgetOf(f);
    return w ? w->grab().toImage() : QImage();
}

// --- loop and time ---

void QtPlatform::pumpMessages() {
    runInvocations();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPlatform::waitForWork() {
    // A call queued since the last pump has posted its wake-up already; it is
    // run by the next pump.
    if (invocationsPending()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void QtPlatform::sleep(int ms) {
    if (ms > 0) QThread::msleep(unsigned(ms));
}

std::uint64_t QtPlatform::tickMs() { return std::uint64_t(d->clock.elapsed()); }

int QtPlatform::startTimer(int intervalMs, std::function<void()> fn) {
    const int id = d->nextTimer++;
    auto* t = new QTimer;
    t->setInterval(std::max(intervalMs, 1));
    QObject::connect(t, &QTimer::timeout, t, std::move(fn));
    t->start();
    d->timers[id] = t;
    return id;
}

void QtPlatform::stopTimer(int id) {
    auto it = d->timers.find(id);
    if (it == d->timers.end()) return;
    // The timer may be the one whose timeout is running now.
    it->second->stop();
    it->second->deleteLater();
    d->timers.erase(it);
}

void QtPlatform::postDeferred(std::function<void()> fn) {
    QMetaObject::invokeMethod(&d->wake, std::move(fn), Qt::QueuedConnection);
}

void QtPlatform::wakeUp() {
    QMetaObject::invokeMethod(&d->wake, [this] { runInvocations(); }, Qt::QueuedConnection);
}

// --- forms ---

void QtPlatform::formShown(Form& f) {
    d->backend.build(f);
    QWidget* w = widgetOf(f);
    if (!w) return;
    d->backend.viewOf(f)->applyAll();
    w->setWindowModality(f.modal() ? Qt::ApplicationModal : Qt::NonModal);
    w->setWindowFlag(Qt::WindowStaysOnTopHint, f.stayOnTop());
    applyOwner(f, *w);
    w->show();
    if (f.handle() == 0) f.setHandle(WindowHandle(w->winId()));
    // Qt places a new window itself; the model's position wins.
    d->backend.viewOf(f)->changed(f, ChangeGeometry);
}

void QtPlatform::formHidden(Form& f) {
    if (QWidget* w = widgetOf(f)) w->hide();
}

void QtPlatform::formDestroyed(Form& f) {
    d->backend.destroy(f);
    // Qt's styles cache the pictures of every widget they drew under keys that a
    // new window's palettes do not meet again, so each session would leave its
    // own until the cache is full. In a host without Qt all of that cache is
    // ours; a Qt host's cache is left alone.
    if (ownApplication()) QPixmapCache::clear();
}

int QtPlatform::runModal(Form& form) {
    form.setModalResult(mr::None);
    form.setModalState(true);
    form.show();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        runInvocations();
        if (form.modalResult() != mr::None || !form.visible()) loop.quit();
    });
    poll.start();
    loop.exec();
    if (form.modalResult() == mr::None) form.setModalResult(mr::Cancel);
    form.hide();
    form.setModalState(false);
    return form.modalResult();
}

MsgButton QtPlatform::messageBox(MsgKind kind, const std::u16string& title, const std::u16string& text,
                                 const std::vector<MsgButtonLabel>& buttons) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case MsgKind::Warning: icon = QMessageBox::Warning; break;
    case MsgKind::Error: icon = QMessageBox::Critical; break;
    case MsgKind::Information: icon = QMessageBox::Information; break;
    case MsgKind::Confirmation: icon = QMessageBox::Question; break;
    }
    QMessageBox box(icon, toQString(title), toQString(text), QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    std::vector<std::pair<QAbstractButton*, MsgButton>> made;
    for (const auto& b : buttons) {
        QMessageBox::ButtonRole role = QMessageBox::ActionRole;
        switch (b.button) {
        case MsgButton::Yes:
        case MsgButton::YesToAll: role = QMessageBox::YesRole; break;
        case MsgButton::No:
        case MsgButton::NoToAll: role = QMessageBox::NoRole; break;
        case MsgButton::OK:
        case MsgButton::All: role = QMessageBox::AcceptRole; break;
        case MsgButton::Cancel:
        case MsgButton::Abort: role = QMessageBox::RejectRole; break;
        case MsgButton::Help: role = QMessageBox::HelpRole; break;
        default: break;
        }
        made.push_back({box.addButton(toQString(b.label), role), b.button});
    }
    if (made.empty()) made.push_back({box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), MsgButton::OK});
    for (const auto& m : made) m.first->setStyle(d->backend.focusMarkStyle());
    box.setDefaultButton(qobject_cast<QPushButton*>(made.front().first));
    // Closing the box without a button counts as its last button.
    box.setEscapeButton(made.back().first);
    box.exec();
    for (const auto& [w, b] : made)
        if (box.clickedButton() == w) return b;
    return made.back().second;
}

void QtPlatform::plainErrorBox(const std::u16string& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), toQString(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    for (QAbstractButton* b : box.buttons()) b->setStyle(d->backend.focusMarkStyle());
    box.exec();
}

MenuItem* QtPlatform::showPopup(PopupMenu& menu, Point screen) {
    QMenu m;
    std::map<QAction*, MenuItem*> actions;
    for (MenuItem* item : menu.items()) {
        if (!item->visible()) continue;
        if (item->caption() == u"-") {
            m.addSeparator();
            continue;
        }
        QAction* a = m.addAction(toQString(item->caption()));
        a->setEnabled(item->enabled());
        a->setCheckable(item->checked());
        a->setChecked(item->checked());
        actions[a] = item;
    }
    QAction* chosen = m.exec(QPoint(screen.x, screen.y));
    auto it = actions.find(chosen);
    return it == actions.end() ? nullptr : it->second;
}

// --- screen, cursors, text ---

Rect QtPlatform::workArea() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {0, 0, 1024, 768};
    const QRect r = s->availableGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

namespace {
#if QORV_HAVE_XCB
// Whether a window manager runs on the X display: it announces itself on the
// root window. Without one (a kiosk X server, Xvfb) nobody draws frames.
bool x11WindowManagerRuns() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || xcb_connection_has_error(c)) return true;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    if (!screen.rem) return true;
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (!atom) return true;
    const xcb_atom_t check = atom->atom;
    std::free(atom);
    if (check == XCB_ATOM_NONE) return false;
    xcb_get_property_reply_t* prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen.data->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool runs = prop && xcb_get_property_value_length(prop) > 0;
    std::free(prop);
    return runs;
}
#else
bool x11WindowManagerRuns() { return true; }
#endif
}  // namespace

bool QtPlatform::decoratesWindows() const {
    // Asked once: a form's geometry must not change its mind while it lives.
    if (!d->decorated) {
        const QString name = QGuiApplication::platformName();
        // These platforms draw no window manager frame: the widget is the whole window.
        if (name == QLatin1String("offscreen") || name == QLatin1String("minimal")) d->decorated = false;
        else if (name == QLatin1String("xcb")) d->decorated = x11WindowManagerRuns();
        else d->decorated = true;
    }
    return *d->decorated;
}

void QtPlatform::setBusyCursor(bool on) {
    if (on == d->busy) return;
    d->busy = on;
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

bool QtPlatform::busyCursor() const { return d->busy; }

void QtPlatform::registerCursor(int id, const CursorImage& c) {
    QImage img(c.width, c.height, QImage::Format_ARGB32);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const std::uint8_t v = c.pixels[std::size_t(y * c.width + x)];
            img.setPixel(x, y, v == 1 ? 0xFF000000u : v == 2 ? 0xFFFFFFFFu : 0u);
        }
    d->backend.cursors[id] = QCursor(QPixmap::fromImage(img), c.hotspot.x, c.hotspot.y);
}

bool QtPlatform::hasCursor(int id) const { return d->backend.cursors.count(id) != 0; }

void QtPlatform::setPointerPos(Point screen) { QCursor::setPos(screen.x, screen.y); }

Point QtPlatform::pointerPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

Point QtPlatform::measureText(const Font& font, const std::u16string& text, int wrapWidth) {
    const QFontMetrics fm(toQFont(font));
    const QString s = withoutAccelerators(text);
    const QRect r = wrapWidth > 0 ? fm.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, s)
                                  : fm.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, s);
    return {r.width(), std::max(r.height(), fm.height())};
}

// --- window handles ---

namespace {
QWidget* findWindow(WindowHandle h) {
    if (h == 0) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (WindowHandle(w->internalWinId()) == h) return w;
    return nullptr;
}

#if QORV_HAVE_XCB
// A window of another toolkit on the same X display (a GTK, Java or Xlib host).
bool isX11Window(WindowHandle h) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || h == 0 || h > 0xFFFFFFFFu) return false;
    // Under another platform (offscreen) the interface may exist without a
    // display connection.
    xcb_connection_t* c = x11->connection();
    if (!c || xcb_connection_has_error(c)) return false;
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(h)), nullptr);
    const bool exists = reply != nullptr;
    std::free(reply);
    return exists;
}
#else
bool isX11Window(WindowHandle) { return false; }
#endif
}  // namespace

QWindow* QtPlatform::hostWindow(WindowHandle h) {
    if (QWidget* w = findWindow(h)) {
        w->winId();
        return w->windowHandle();
    }
    if (!isX11Window(h)) return nullptr;
    auto& slot = d->foreign[h];
    if (!slot) slot.reset(QWindow::fromWinId(WId(h)));
    return slot.get();
}

// The library's windows stay above the window that owns them: the host's
// window for the acquisition window, the acquisition window for its dialogs.
void QtPlatform::applyOwner(Form& f, QWidget& w) {
    QWindow* owner = nullptr;
    if (f.owner()) {
        if (QWidget* ow = widgetOf(*f.owner())) {
            ow->winId();
            owner = ow->windowHandle();
        }
    } else if (f.ownerHandle() != 0) {
        owner = hostWindow(f.ownerHandle());
    }
    if (!owner) return;
    w.winId();
    if (QWindow* own = w.windowHandle()) own->setTransientParent(owner);
}

bool QtPlatform::isWindow(WindowHandle h) { return findWindow(h) != nullptr || isX11Window(h); }

void QtPlatform::enableWindow(WindowHandle h, bool enable) {
    QWidget* w = findWindow(h);
    if (!w) return;
    for (auto& [e, v] : d->backend.views)
        if (e->kind() == Kind::Form && v->widget() == w) {
            const_cast<Element*>(e)->setEnabled(enable);
            return;
        }
    w->setEnabled(enable);
}

bool QtPlatform::isWindowEnabled(WindowHandle h) {
    QWidget* w = findWindow(h);
    return w && w->isEnabled();
}

void QtPlatform::activateWindow(WindowHandle h) {
    if (QWidget* w = findWindow(h)) {
        w->raise();
        w->activateWindow();
    } else if (QWindow* foreign = hostWindow(h)) {
        foreign->requestActivate();
    }
}

}  // namespace qorv::tk
