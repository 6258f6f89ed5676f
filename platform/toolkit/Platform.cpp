/*
 * Holds the process-wide platform pointer and the hand-over of calls from other threads to the UI
 * thread, along with message box names and the cursor art parser. A foreign caller queues a
 * pointer to its own call record and sleeps until the UI thread, while pumping, has run it and
 * marked it done. One mutex guards the queue and the records' results, and one condition variable
 * serves both directions. The UI thread must therefore keep pumping while others wait.
 */
#include "platform/toolkit/Platform.h"

#include <sstream>
#include <stdexcept>

#include "platform/toolkit/Element.h"

namespace qorv::tk {

std::string_view msgKindName(MsgKind k) {
    switch (k) {
    case MsgKind::Warning: return "warning";
    case MsgKind::Error: return "error";
    case MsgKind::Information: return "information";
    case MsgKind::Confirmation: return "confirmation";
    }
    return "?";
}

std::string_view msgButtonName(MsgButton b) {
    // Indexed by the enum's value, so the names must stay in the order of MsgButton.
    static const char* names[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll",
                                  "YesToAll", "Help"};
    return names[int(b)];
}

CursorImage parseCursorArt(std::string_view text) {
    CursorImage img;
    bool haveHotspot = false;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so error messages give the line in the source text.
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("hotspot", 0) == 0) {
            std::istringstream h(line.substr(7));
            if (!(h >> img.hotspot.x >> img.hotspot.y))
                throw std::invalid_argument("cursor line " + std::to_string(lineNo) + ": hotspot needs x and y");
            haveHotspot = true;
            continue;
        }
        // The first pixel row sets the width for the rest. Rows "X." and "oX" give a 2 by 2 image
        // with pixels 1, 0, 2, 1.
        if (img.width == 0) img.width = int(line.size());
        if (int(line.size()) != img.width)
            throw std::invalid_argument("cursor line " + std::to_string(lineNo) + ": rows differ in length");
        for (char c : line) {
            if (c == '.') img.pixels.push_back(0);
            else if (c == 'X') img.pixels.push_back(1);
            else if (c == 'o') img.pixels.push_back(2);
            else throw std::invalid_argument("cursor line " + std::to_string(lineNo) + ": unknown pixel '" + c + "'");
        }
        ++img.height;
    }
    if (img.width == 0 || img.height == 0) throw std::invalid_argument("cursor without pixels");
    if (!haveHotspot) throw std::invalid_argument("cursor without hotspot");
    // Checked after all rows are read, because the hotspot line may come before them. In a 2 by 2
    // image each coordinate may be 0 or 1.
    if (img.hotspot.x < 0 || img.hotspot.y < 0 || img.hotspot.x >= img.width || img.hotspot.y >= img.height)
        throw std::invalid_argument("cursor hotspot outside the image");
    return img;
}

namespace {
Platform* installed = nullptr;
}  // namespace

Platform::Platform() : uiThread_(std::this_thread::get_id()) {}

Platform::~Platform() {
    // Forgets this platform so that platform() does not return a dangling pointer; another
    // installed one is left alone.
    if (installed == this) installed = nullptr;
    // Release waiting threads rather than leave them blocked forever.
    std::lock_guard lock(mutex_);
    for (Invocation* inv : queue_) inv->done = true;
    queue_.clear();
    cv_.notify_all();
}

void Platform::setElementCursor(Element& e, int cursorId) { e.setCursor(cursorId); }

int Platform::invokeOnUiThread(std::function<int()> fn) {
    // Queuing from the UI thread would wait for a pump that this very thread has to do. Here an
    // exception reaches the caller, whereas a queued call that throws returns -1.
    if (onUiThread()) return fn();
    // The record lives on this thread's stack while the queue holds its address, so this function
    // must not return before done is set.
    Invocation inv{std::move(fn)};
    {
        std::unique_lock lock(mutex_);
        queue_.push_back(&inv);
    }
    // Wakes a UI thread blocked in waitForInvocation; wakeUp then covers backends that block in a
    // loop of their own.
    cv_.notify_all();
    wakeUp();
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return inv.done; });
    return inv.result;
}

bool Platform::invocationsPending() {
    std::lock_guard lock(mutex_);
    return !queue_.empty();
}

bool Platform::waitForInvocation(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Returns at once if a call is already queued, and leaves it there for runInvocations.
    return cv_.wait_for(lock, limit, [&] { return !queue_.empty(); });
}

// Without a loop that can wait on everything, a backend waits for calls from
// other threads and looks at its timers at least every millisecond.
void Platform::waitForWork() { waitForInvocation(std::chrono::milliseconds(1)); }

void Platform::runInvocations() {
    while (true) {
        Invocation* inv = nullptr;
        {
            // The lock covers only the removal. Holding it during the call would block other
            // threads from queuing, and deadlock a call that pumps again.
            std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            inv = queue_.front();
            queue_.pop_front();
        }
        int result = 0;
        try {
            result = inv->fn();
        } catch (...) {
            // The caller is another thread; an escaping exception would strand it.
            result = -1;
        }
        std::lock_guard lock(mutex_);
        inv->result = result;
        // Once the lock is released the waiting caller may return and its record vanish, so
        // nothing may touch it after this block.
        inv->done = true;
        cv_.notify_all();
    }
}

Platform& platform() {
    if (!installed) {
        installed = createDefaultPlatform();
        if (!installed) throw std::runtime_error("no windowing platform available");
    }
    return *installed;
}

Platform* installedPlatform() { return installed; }

void setPlatform(Platform* p) { installed = p; }

}  // namespace qorv::tk
