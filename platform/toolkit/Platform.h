#pragma once
// Everything a window needs from the outside world: the message loop, time,
// timers, deferred calls, modal forms, message boxes, the screen, cursors, the
// pointer, host window handles and calls from foreign threads. One platform is
// installed per process; the headless one (Headless.h) serves tests, the Qt one
// (qt/QtPlatform.h) real operators.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/Types.h"

namespace qorv::tk {

class Form;
class Element;
class PopupMenu;
class MenuItem;
using WindowHandle = std::uintptr_t;

enum class MsgKind { Warning, Error, Information, Confirmation };
enum class MsgButton { Yes, No, OK, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help };
std::string_view msgKindName(MsgKind k);
std::string_view msgButtonName(MsgButton b);

// One button of a message box with the label the caller gives ("&Yes").
struct MsgButtonLabel {
    MsgButton button;
    std::u16string label;
};

// A cursor image of our own: pixels 0 transparent, 1 black, 2 white.
struct CursorImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    Point hotspot;
};
// Parses cursor art: rows of '.', 'X' (black), 'o' (white), one line
// "hotspot x y" and optional '#' comments. Throws std::invalid_argument.
CursorImage parseCursorArt(std::string_view text);

class Platform {
public:
    Platform();
    virtual ~Platform();

    // Dispatches what is pending once (input, timers due, deferred calls and
    // calls from other threads) and returns.
    virtual void pumpMessages() = 0;
    // Waits until there is work for this thread: a call another thread queued
    // (invokeOnUiThread), a timer or deferred call that is due, or input. A
    // backend that waits on all of them at once dispatches what woke it; the
    // caller pumps again afterwards either way. Loops that wait for a state
    // (the blocking acquisition call) pump, check, then wait here, instead of
    // polling with sleeps: a frame is picked up at once and an idle wait costs
    // nothing.
    virtual void waitForWork();
    virtual void sleep(int ms) = 0;
    // Milliseconds of a monotonic clock.
    virtual std::uint64_t tickMs() = 0;

    // A repeating timer; returns its id (> 0).
    virtual int startTimer(int intervalMs, std::function<void()> fn) = 0;
    virtual void stopTimer(int id) = 0;
    // Runs fn from the message loop, after the current handler returned.
    virtual void postDeferred(std::function<void()> fn) = 0;

    // Shows the form modally and runs a nested loop until it has a modal result
    // or is hidden; returns the result.
    virtual int runModal(Form& form) = 0;
    // A message box with the caller's title and button labels; returns the
    // button pressed (the last button when the box is closed without one).
    virtual MsgButton messageBox(MsgKind kind, const std::u16string& title, const std::u16string& text,
                                 const std::vector<MsgButtonLabel>& buttons) = 0;
    // The toolkit's own error box with an OK button, for fixed English texts.
    virtual void plainErrorBox(const std::u16string& text) = 0;
    // Opens a popup menu at a screen point; returns the item chosen, if any.
    // The chosen item's click is run by the caller (PopupMenu::popup).
    virtual MenuItem* showPopup(PopupMenu& menu, Point screen) = 0;

    // The screen area not covered by panels and task bars.
    virtual Rect workArea() = 0;
    // Whether forms get a frame and caption bar around their client area. Where
    // they do not (an offscreen screen), a form's outer size is its client size,
    // so a window is never shown smaller than its minimum.
    virtual bool decoratesWindows() const { return true; }
    // The hourglass over the whole screen.
    virtual void setBusyCursor(bool on) = 0;
    virtual bool busyCursor() const = 0;
    // Registers a cursor under a number (the windows use 1..6).
    virtual void registerCursor(int id, const CursorImage& image) = 0;
    virtual bool hasCursor(int id) const = 0;
    void setElementCursor(Element& e, int cursorId);
    virtual void setPointerPos(Point screen) = 0;
    virtual Point pointerPos() = 0;
    // Size of a text in a font (for labels that size themselves); wrapWidth > 0
    // wraps the text at that width.
    virtual Point measureText(const Font& font, const std::u16string& text, int wrapWidth) = 0;

    // Host windows by handle (and the platform's own forms).
    virtual bool isWindow(WindowHandle h) = 0;
    virtual void enableWindow(WindowHandle h, bool enable) = 0;
    virtual bool isWindowEnabled(WindowHandle h) = 0;
    virtual void activateWindow(WindowHandle h) = 0;

    // Form life cycle, called by Form.
    virtual void formShown(Form& f) = 0;
    virtual void formHidden(Form& f) = 0;
    virtual void formDestroyed(Form& f) = 0;

    // Runs fn on the UI thread during its next pump and returns its result; the
    // calling thread waits. On the UI thread itself fn runs at once.
    int invokeOnUiThread(std::function<int()> fn);
    bool onUiThread() const { return std::this_thread::get_id() == uiThread_; }
    // The thread that owns the windows (the one that installed the platform).
    void adoptCurrentThreadAsUi() { uiThread_ = std::this_thread::get_id(); }

protected:
    // Runs the calls other threads queued; every backend calls it when pumping.
    void runInvocations();
    bool invocationsPending();
    // Blocks until another thread queues a call or the time is up; true if one is pending.
    bool waitForInvocation(std::chrono::milliseconds limit);
    // Lets a backend wake its loop when a foreign thread queued a call.
    virtual void wakeUp() {}

private:
    struct Invocation {
        std::function<int()> fn;
        int result = 0;
        bool done = false;
    };
    std::thread::id uiThread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Invocation*> queue_;
};

// The installed platform; the default one is created on first use.
Platform& platform();
// The installed platform, or null before the first use; creates nothing.
Platform* installedPlatform();
// Whether the default platform, once created on the calling thread, would own
// its windows there (a Qt application made by the host lives on its own thread).
// Defined beside createDefaultPlatform.
bool defaultPlatformFitsThisThread();
// Installs a platform (not owned); null goes back to the default on next use.
void setPlatform(Platform* p);
// Defined by exactly one of qorv_toolkit_headless_default / qorv_toolkit_qt_default.
Platform* createDefaultPlatform();

}  // namespace qorv::tk
