/*
 * Runs the toolkit without a display, on a clock that is either stepped by hand or read from the
 * system, and answers dialogs from prepared rules. Sleeping and pumping both end in one routine
 * that fires due actions and timers, while deferred calls and calls from other threads run only
 * when pumped. Modal forms use the same pump and sleep in a nested loop, so scheduled work can
 * close them. Handlers may re-enter these loops, so shared state is updated before a handler is
 * called.
 */
#include "platform/toolkit/Headless.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/toolkit/Form.h"

namespace qorv::tk {

namespace {
// Uses the steady clock, so a change of the system time cannot move ticks backwards.
std::uint64_t wallMs() {
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}
}  // namespace

// The starting reading is subtracted in real time, so ticks count from about 0 in both modes.
HeadlessPlatform::HeadlessPlatform(Time time) : time_(time), realStart_(wallMs()) {}

HeadlessPlatform::~HeadlessPlatform() = default;

// --- clock ---

std::uint64_t HeadlessPlatform::tickMs() { return time_ == Time::Virtual ? now_ : wallMs() - realStart_; }

// A tick that has already passed is accepted and fires at the next pump or sleep. The sequence
// number keeps actions for the same tick in the order they were added.
void HeadlessPlatform::at(std::uint64_t tick, std::function<void()> fn) {
    scheduled_.push_back({tick, seq_++, std::move(fn)});
}

void HeadlessPlatform::fireDue() {
    // One event at a time: a handler may add, stop or nest, so nothing is cached
    // across calls.
    while (true) {
        const std::uint64_t now = tickMs();
        int timerId = 0;
        std::uint64_t timerDue = UINT64_MAX;
        // Finds the earliest due timer. The strict comparison over an id-ordered map lets the
        // lower id win a tie. With no timer due, timerDue stays at its maximum, so the later
        // comparison cannot hold an action back.
        for (auto& [id, t] : timers_)
            if (t.due <= now && t.due < timerDue) {
                timerDue = t.due;
                timerId = id;
            }
        std::size_t actionIndex = SIZE_MAX;
        for (std::size_t i = 0; i < scheduled_.size(); ++i) {
            const auto& s = scheduled_[i];
            if (s.due > now) continue;
            if (actionIndex == SIZE_MAX || s.due < scheduled_[actionIndex].due ||
                (s.due == scheduled_[actionIndex].due && s.seq < scheduled_[actionIndex].seq))
                actionIndex = i;
        }
        // At the same tick the operator's scripted actions come before timers.
        if (actionIndex != SIZE_MAX && scheduled_[actionIndex].due > timerDue) actionIndex = SIZE_MAX;
        if (actionIndex != SIZE_MAX) {
            // The action is moved out and erased before it runs, because it may add actions and
            // reallocate the vector, or sleep and re-enter this function, which must not find it
            // again.
            auto fn = std::move(scheduled_[actionIndex].fn);
            scheduled_.erase(scheduled_.begin() + std::ptrdiff_t(actionIndex));
            fn();
        } else if (timerId != 0) {
            TimerEntry& t = timers_.at(timerId);
            // A timer that fell behind fires once and continues from now.
            t.due += std::uint64_t(t.interval);
            // With an interval of 10, a due time of 10 and a current tick of 35, the first
            // addition gives 20, which is still past, so the next firing is set to 45. The missed
            // firings at 20 and 30 are dropped.
            if (t.due <= now) t.due = now + std::uint64_t(t.interval);
            // The callback is copied because it may stop its own timer, which destroys the map
            // entry while the function is still running.
            auto fn = t.fn;
            fn();
        } else {
            return;
        }
    }
}

void HeadlessPlatform::advanceTo(std::uint64_t target) {
    // Step to each due time in turn so that handlers see the tick they were due at.
    while (true) {
        std::uint64_t next = target;
        for (const auto& [id, t] : timers_) next = std::min(next, t.due);
        for (const auto& s : scheduled_) next = std::min(next, s.due);
        // Overdue entries give a next tick below the current one, and the clock must not go back
        // for them. With the clock at 5, a target of 20 and a timer due at 12, it stops at 12,
        // fires, then goes on.
        if (next > now_) now_ = next;
        fireDue();
        // A handler that sleeps can carry the clock past the target, hence the test for at least
        // rather than equal.
        if (now_ >= target) return;
    }
}

// Fires timers and scheduled actions but not deferred calls or calls from other threads, which
// need pumpMessages. A negative duration counts as 0 and still fires whatever is due.
void HeadlessPlatform::sleep(int ms) {
    if (ms < 0) ms = 0;
    if (time_ == Time::Real) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        fireDue();
        return;
    }
    advanceTo(now_ + std::uint64_t(ms));
}

void HeadlessPlatform::waitForWork() {
    if (time_ == Time::Virtual) {
        advanceTo(now_ + 1);
        return;
    }
    // Deferred calls run only in pumpMessages, so return at once and let the caller pump.
    if (!deferred_.empty()) return;
    // Scheduled actions and timers fire only when pumped or slept; wake for the
    // next one, and look again now and then for actions a test adds meanwhile.
    std::uint64_t next = tickMs() + 10;
    for (const auto& [id, t] : timers_) next = std::min(next, t.due);
    for (const auto& s : scheduled_) next = std::min(next, s.due);
    const std::uint64_t now = tickMs();
    // Skipped when something is already due, which also keeps the unsigned subtraction from
    // wrapping.
    if (next > now) waitForInvocation(std::chrono::milliseconds(next - now));
    fireDue();
}

void HeadlessPlatform::pumpMessages() {
    runInvocations();
    // The list is taken over before running it, so a call that posts another leaves that one for
    // the next pump instead of growing the list being walked.
    auto calls = std::move(deferred_);
    deferred_.clear();
    for (auto& fn : calls) fn();
    fireDue();
}

bool HeadlessPlatform::runUntil(const std::function<bool()>& pred, std::uint64_t limitMs) {
    const std::uint64_t end = tickMs() + limitMs;
    // The condition is tested before the limit, so one that becomes true on the final step still
    // counts as success.
    while (!pred()) {
        if (tickMs() >= end) return false;
        pumpMessages();
        sleep(1);
    }
    return true;
}

int HeadlessPlatform::startTimer(int intervalMs, std::function<void()> fn) {
    const int id = nextTimer_++;
    // An interval of 0 would leave the timer due at the same virtual tick after each firing, and
    // fireDue would never return.
    const int interval = std::max(intervalMs, 1);
    timers_[id] = {interval, tickMs() + std::uint64_t(interval), std::move(fn)};
    return id;
}

void HeadlessPlatform::stopTimer(int id) { timers_.erase(id); }

void HeadlessPlatform::postDeferred(std::function<void()> fn) { deferred_.push_back(std::move(fn)); }

void HeadlessPlatform::wakeUp() {}

// --- the operator ---

void HeadlessPlatform::onModal(std::string className, std::function<void(Form&)> script) {
    modalScripts_[std::move(className)] = std::move(script);
}

void HeadlessPlatform::choosePopupItem(std::string menuName, std::string itemName) {
    popupChoices_[std::move(menuName)] = std::move(itemName);
}

// Clears only what was recorded. Answer rules, modal scripts, pending popup choices and the busy
// cursor count stay in force.
void HeadlessPlatform::clearRecords() {
    boxes_.clear();
    plainErrors_.clear();
    modals_.clear();
    unanswered_.clear();
    popups_.clear();
    pointerMoves_.clear();
}

// A rule must match kind and text, have uses left, and name a button the box offers. A rule that
// fails any test is passed over without losing a use. Negative counts are never decremented, so
// they do not run out.
MsgButton HeadlessPlatform::answerFor(MsgKind kind, const std::u16string& text,
                                      const std::vector<MsgButtonLabel>& buttons) {
    auto offered = [&](MsgButton b) {
        return std::any_of(buttons.begin(), buttons.end(), [b](const MsgButtonLabel& l) { return l.button == b; });
    };
    for (auto& rule : boxRules_) {
        if (rule.times == 0) continue;
        if (rule.kind && *rule.kind != kind) continue;
        if (!rule.textContains.empty() && text.find(rule.textContains) == std::u16string::npos) continue;
        if (!offered(rule.answer)) continue;
        if (rule.times > 0) --rule.times;
        return rule.answer;
    }
    if (defaultAnswer_ && offered(*defaultAnswer_)) return *defaultAnswer_;
    return buttons.empty() ? MsgButton::OK : buttons.front().button;
}

MsgButton HeadlessPlatform::messageBox(MsgKind kind, const std::u16string& title, const std::u16string& text,
                                       const std::vector<MsgButtonLabel>& buttons) {
    const MsgButton answer = answerFor(kind, text, buttons);
    boxes_.push_back({kind, title, text, buttons, answer, tickMs()});
    return answer;
}

void HeadlessPlatform::plainErrorBox(const std::u16string& text) { plainErrors_.push_back(text); }

MenuItem* HeadlessPlatform::showPopup(PopupMenu& menu, Point screen) {
    ShownPopup rec{menu.name(), screen, {}};
    MenuItem* chosen = nullptr;
    auto it = popupChoices_.find(menu.name());
    if (it != popupChoices_.end()) {
        // A hidden or disabled item cannot be chosen, as for a real operator.
        for (MenuItem* item : menu.items())
            if (item->name() == it->second && item->visible() && item->enabled()) chosen = item;
        // A choice serves one opening, even if no item matched; the next popup of that menu closes
        // without a choice unless a new one is set.
        popupChoices_.erase(it);
    }
    if (chosen) rec.chosen = chosen->name();
    popups_.push_back(std::move(rec));
    return chosen;
}

int HeadlessPlatform::runModal(Form& form) {
    // A result left from an earlier run would end the loop before it began.
    form.setModalResult(mr::None);
    form.setModalState(true);
    form.show();
    const std::uint64_t start = tickMs();
    auto script = modalScripts_.find(form.className());
    // The script runs before the loop, so it may set a result or hide the form at once, and the
    // loop is then skipped.
    if (script != modalScripts_.end()) script->second(form);
    bool gaveUp = false;
    while (form.modalResult() == mr::None && form.visible()) {
        if (tickMs() - start >= modalTimeout_) {
            gaveUp = true;
            break;
        }
        pumpMessages();
        // Checked again after the pump so that a form closed by a handler does not cost another
        // millisecond of clock time.
        if (form.modalResult() != mr::None || !form.visible()) break;
        sleep(1);
    }
    if (gaveUp) {
        unanswered_.push_back(form.className());
        form.setModalResult(mr::Cancel);
    }
    // A form hidden without a result counts as cancelled, so callers do not get None back.
    if (form.modalResult() == mr::None) form.setModalResult(mr::Cancel);
    form.hide();
    form.setModalState(false);
    modals_.push_back({form.className(), form.modalResult(), tickMs()});
    return form.modalResult();
}

// --- screen and windows ---

void HeadlessPlatform::setBusyCursor(bool on) {
    // Counts changes from off to on; switching it on twice in a row counts once.
    if (on && !busy_) ++busyCount_;
    busy_ = on;
}

void HeadlessPlatform::registerCursor(int id, const CursorImage& image) { cursors_[id] = image; }

const CursorImage* HeadlessPlatform::cursorImage(int id) const {
    auto it = cursors_.find(id);
    return it == cursors_.end() ? nullptr : &it->second;
}

void HeadlessPlatform::setPointerPos(Point screen) {
    pointer_ = screen;
    pointerMoves_.push_back(screen);
}

Point HeadlessPlatform::measureText(const Font& font, const std::u16string& text, int wrapWidth) {
    // A pixel height wins over a point size, which is converted at 96 dpi with rounding: size 9
    // gives (864 + 36) / 72 = 12 pixels, hence 7 per character and 14 per line.
    const int em = font.pixelHeight > 0 ? font.pixelHeight : (font.size * 96 + 36) / 72;
    const int charW = std::max(1, (em * 55 + 50) / 100);
    const int lineH = std::max(1, (em * 12 + 5) / 10);
    int lines = 0, widest = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find(u'\n', start);
        std::u16string_view line(text.data() + start, (nl == std::u16string::npos ? text.size() : nl) - start);
        if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
        int w = int(line.size()) * charW;
        int n = 1;
        if (wrapWidth > 0 && w > wrapWidth) {
            // Rounds up by width alone, ignoring word boundaries: 40 characters of 7 pixels are
            // 280 wide, which at a wrap width of 100 takes 3 lines.
            n = (w + wrapWidth - 1) / wrapWidth;
            w = wrapWidth;
        }
        lines += n;
        widest = std::max(widest, w);
        if (nl == std::u16string::npos) break;
        start = nl + 1;
    }
    return {widest, lines * lineH};
}

// Handles rise in steps from the starting value and are not reused, so a destroyed window's handle
// does not come to mean a newer one.
WindowHandle HeadlessPlatform::newHandle() { return nextHandle_ += 0x10; }

WindowHandle HeadlessPlatform::createHostWindow() {
    const WindowHandle h = newHandle();
    windows_[h] = true;
    return h;
}

void HeadlessPlatform::destroyHostWindow(WindowHandle h) {
    windows_.erase(h);
    if (active_ == h) active_ = 0;
}

bool HeadlessPlatform::isWindow(WindowHandle h) { return h != 0 && windows_.count(h) != 0; }

// Unknown handles are ignored. A shown form owning the handle is updated too, so its own flag
// agrees with the map.
void HeadlessPlatform::enableWindow(WindowHandle h, bool enable) {
    auto it = windows_.find(h);
    if (it == windows_.end()) return;
    it->second = enable;
    for (Form* f : shown_)
        if (f->handle() == h) f->setEnabled(enable);
}

bool HeadlessPlatform::isWindowEnabled(WindowHandle h) {
    auto it = windows_.find(h);
    return it != windows_.end() && it->second;
}

void HeadlessPlatform::activateWindow(WindowHandle h) {
    if (isWindow(h)) active_ = h;
}

void HeadlessPlatform::formShown(Form& f) {
    // The handle is given on first show and kept, so showing a hidden form again does not change
    // its identity.
    if (f.handle() == 0) f.setHandle(newHandle());
    windows_[f.handle()] = f.enabled();
    if (std::find(shown_.begin(), shown_.end(), &f) == shown_.end()) shown_.push_back(&f);
    active_ = f.handle();
}

// The handle stays registered, so isWindow still holds for a hidden form until formDestroyed
// removes it.
void HeadlessPlatform::formHidden(Form& f) {
    shown_.erase(std::remove(shown_.begin(), shown_.end(), &f), shown_.end());
    if (active_ == f.handle()) active_ = 0;
}

void HeadlessPlatform::formDestroyed(Form& f) {
    formHidden(f);
    windows_.erase(f.handle());
}

}  // namespace qorv::tk
