#pragma once
// The headless platform: no windows, a virtual clock and a scripted operator.
//
// In virtual time sleep(n) advances the clock by n ms and fires, in order of
// their due time, the timers and scheduled actions that fall due on the way; the
// tick never moves otherwise. Message boxes, popup menus and modal forms are
// answered by the operator's script and recorded, so a test reads what the
// window showed. In real time (end-to-end tests with a simulator thread) sleep
// really sleeps and the tick is the wall clock.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/toolkit/Platform.h"

namespace qorv::tk {

class HeadlessPlatform : public Platform {
public:
    enum class Time { Virtual, Real };
    explicit HeadlessPlatform(Time time = Time::Virtual);
    ~HeadlessPlatform() override;

    // --- clock and scheduling ---
    Time time() const { return time_; }
    // Runs fn when the clock reaches tick (virtual) or at the first pump after it.
    void at(std::uint64_t tick, std::function<void()> fn);
    void after(std::uint64_t ms, std::function<void()> fn) { at(tickMs() + ms, std::move(fn)); }
    // Advances the virtual clock in 1 ms steps with a pump per step, like the
    // product's wait loop, until pred holds or limit ms passed; true if it held.
    bool runUntil(const std::function<bool()>& pred, std::uint64_t limitMs = 60000);
    std::size_t pendingTimers() const { return timers_.size(); }

    // --- the scripted operator ---
    struct BoxAnswer {
        std::optional<MsgKind> kind;       // any kind when unset
        std::u16string textContains;       // any text when empty
        MsgButton answer = MsgButton::OK;
        int times = -1;                    // -1: every time
    };
    // Rules are tried in the order given; the first that matches answers.
    void answerBoxes(BoxAnswer rule) { boxRules_.push_back(std::move(rule)); }
    void answerBox(MsgKind kind, MsgButton answer, int times = -1) { boxRules_.push_back({kind, {}, answer, times}); }
    // Without a matching rule: this button when the box has it, else the first one.
    void setDefaultAnswer(std::optional<MsgButton> b) { defaultAnswer_ = b; }
    // Called when a form of the class goes modal (after it is shown); the script
    // may click at once or schedule clicks with after(). Without a script, the
    // modal loop runs the clock until something closes the form.
    void onModal(std::string className, std::function<void(Form&)> script);
    // The item chosen when a popup menu opens ("" = close without a choice).
    void choosePopupItem(std::string menuName, std::string itemName);
    // The longest a modal loop waits on the virtual clock for a result before it
    // gives up with Cancel (and records the form in unansweredModals()).
    void setModalTimeout(std::uint64_t ms) { modalTimeout_ = ms; }

    // --- what was shown ---
    struct ShownBox {
        MsgKind kind;
        std::u16string title;
        std::u16string text;
        std::vector<MsgButtonLabel> buttons;
        MsgButton answer;
        std::uint64_t tick;
    };
    const std::vector<ShownBox>& messageBoxes() const { return boxes_; }
    const std::vector<std::u16string>& plainErrors() const { return plainErrors_; }
    struct ShownModal {
        std::string className;
        int result;
        std::uint64_t tick;
    };
    const std::vector<ShownModal>& modalForms() const { return modals_; }
    const std::vector<std::string>& unansweredModals() const { return unanswered_; }
    struct ShownPopup {
        std::string menu;
        Point screen;
        std::string chosen;
    };
    const std::vector<ShownPopup>& popups() const { return popups_; }
    const std::vector<Point>& pointerMoves() const { return pointerMoves_; }
    void clearRecords();

    // --- screen and windows ---
    void setWorkArea(Rect r) { workArea_ = r; }
    // A host window the test owns; its handle is valid until destroyed.
    WindowHandle createHostWindow();
    void destroyHostWindow(WindowHandle h);
    WindowHandle activeWindow() const { return active_; }
    // Forms currently shown, in the order they were shown.
    const std::vector<Form*>& shownForms() const { return shown_; }

    // --- Platform ---
    void pumpMessages() override;
    // Virtual time: one millisecond passes (timers and actions due on the way
    // fire), as the classic 1 ms sleep of a wait loop. Real time: waits for a
    // call from another thread or until the next timer or action is due.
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
    Rect workArea() override { return workArea_; }
    void setBusyCursor(bool on) override;
    bool busyCursor() const override { return busy_; }
    // How often the busy cursor was switched on.
    int busyCursorCount() const { return busyCount_; }
    void registerCursor(int id, const CursorImage& image) override;
    bool hasCursor(int id) const override { return cursors_.count(id) != 0; }
    const CursorImage* cursorImage(int id) const;
    void setPointerPos(Point screen) override;
    Point pointerPos() override { return pointer_; }
    // A fixed-pitch estimate: 0.55 em per character, 1.2 em per line.
    Point measureText(const Font& font, const std::u16string& text, int wrapWidth) override;
    bool isWindow(WindowHandle h) override;
    void enableWindow(WindowHandle h, bool enable) override;
    bool isWindowEnabled(WindowHandle h) override;
    void activateWindow(WindowHandle h) override;
    void formShown(Form& f) override;
    void formHidden(Form& f) override;
    void formDestroyed(Form& f) override;

protected:
    void wakeUp() override;

private:
    struct TimerEntry {
        int interval;
        std::uint64_t due;
        std::function<void()> fn;
    };
    struct Scheduled {
        std::uint64_t due;
        std::uint64_t seq;
        std::function<void()> fn;
    };
    // Fires timers and actions due at or before the current tick, in time order.
    void fireDue();
    void advanceTo(std::uint64_t target);
    MsgButton answerFor(MsgKind kind, const std::u16string& text, const std::vector<MsgButtonLabel>& buttons);
    WindowHandle newHandle();

    Time time_;
    std::uint64_t now_ = 0;
    std::uint64_t realStart_ = 0;
    int nextTimer_ = 1;
    std::map<int, TimerEntry> timers_;
    std::vector<Scheduled> scheduled_;
    std::uint64_t seq_ = 0;
    std::vector<std::function<void()>> deferred_;
    std::vector<BoxAnswer> boxRules_;
    std::optional<MsgButton> defaultAnswer_;
    std::map<std::string, std::function<void(Form&)>> modalScripts_;
    std::map<std::string, std::string> popupChoices_;
    std::uint64_t modalTimeout_ = 600000;
    std::vector<ShownBox> boxes_;
    std::vector<std::u16string> plainErrors_;
    std::vector<ShownModal> modals_;
    std::vector<std::string> unanswered_;
    std::vector<ShownPopup> popups_;
    std::vector<Point> pointerMoves_;
    Rect workArea_{0, 0, 1920, 1040};
    bool busy_ = false;
    int busyCount_ = 0;
    std::map<int, CursorImage> cursors_;
    Point pointer_;
    WindowHandle nextHandle_ = 0x1000;
    std::map<WindowHandle, bool> windows_;  // handle -> enabled
    WindowHandle active_ = 0;
    std::vector<Form*> shown_;
};

}  // namespace qorv::tk
