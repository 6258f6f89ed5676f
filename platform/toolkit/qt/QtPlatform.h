#pragma once
// The Qt 6 Widgets backend: one widget per element at the model's geometry,
// updated from change notifications, Qt input turned into the model's events,
// real dialogs for message boxes and modal forms. Works under
// QT_QPA_PLATFORM=offscreen.
#include <memory>

#include "platform/toolkit/Platform.h"

class QWidget;
class QWindow;
class QImage;

namespace qorv::tk {

class Element;
class Form;

class QtPlatform : public Platform {
public:
    // Needs a QApplication on the calling thread (see ensureApplication()).
    QtPlatform();
    ~QtPlatform() override;

    // Creates a QApplication on the calling thread when the process has none.
    // False when a non-GUI Qt application exists, which cannot show windows.
    static bool ensureApplication();
    // Whether the QApplication is the one ensureApplication() made.
    static bool& ownApplication();

    // The widget showing an element (null before its form was first shown).
    QWidget* widgetOf(const Element& e) const;
    // Pixels of new frames image elements have shown by writing them straight
    // into their window's backing store, with no paint event, since the start.
    static std::uint64_t imagePixelsPresented();
    // Of those frames, the ones an X display got through an image of our own
    // instead of the backing store's flush.
    static std::uint64_t imageFramesSentToX();
    // The form's client area as it is on the screen now.
    QImage grab(Form& f);

    void pumpMessages() override;
    // Blocks in Qt's event dispatcher until an event arrives (input, a timer, a
    // posted event or a call from another thread, which posts one) and
    // dispatches it.
    void waitForWork() override;
    void sleep(int ms) override;
    std::uint64_t tickMs() override;
    int startTimer(int intervalMs, std::function<void()> fn) override;
    void stopTimer(int id) override;
    void postDeferred(std::function<void()> fn) override;
    int runModal(Form& form) override;
    MsgButton messageBox(MsgKind kind, const std::u16string& title, const std::u16string& text,
                         const std::vector<MsgButtonLabel>& buttons) override;
    void plainErrorBox(const std::u16string& text) override;
    MenuItem* showPopup(PopupMenu& menu, Point screen) override;
    Rect workArea() override;
    bool decoratesWindows() const override;
    void setBusyCursor(bool on) override;
    bool busyCursor() const override;
    void registerCursor(int id, const CursorImage& image) override;
    bool hasCursor(int id) const override;
    void setPointerPos(Point screen) override;
    Point pointerPos() override;
    Point measureText(const Font& font, const std::u16string& text, int wrapWidth) override;
    bool isWindow(WindowHandle h) override;
    void enableWindow(WindowHandle h, bool enable) override;
    bool isWindowEnabled(WindowHandle h) override;
    void activateWindow(WindowHandle h) override;
    void formShown(Form& f) override;
    void formHidden(Form& f) override;
    void formDestroyed(Form& f) override;

    // The host window behind a handle: one of our Qt windows, or a window of
    // another toolkit on the X display; null when the handle names none.
    QWindow* hostWindow(WindowHandle h);
    void applyOwner(Form& f, QWidget& w);
    struct Impl;

protected:
    void wakeUp() override;

private:
    std::unique_ptr<Impl> d;
};

}  // namespace qorv::tk
