#pragma once
// A call that runs once after a delay, from the message loop: the waits of a
// request (the automatic acceptance, the pause after a reviewed Accept) are
// states with one of these instead of loops that pump inside a handler.
#include <functional>

namespace qorv {

class TDelayedCall {
public:
    TDelayedCall() = default;
    ~TDelayedCall() { cancel(); }
    TDelayedCall(const TDelayedCall&) = delete;
    TDelayedCall& operator=(const TDelayedCall&) = delete;

    // Replaces a call still pending.
    void start(int delayMs, std::function<void()> fn);
    void cancel();
    bool pending() const { return timerId_ != 0; }

private:
    int timerId_ = 0;
    std::function<void()> fn_;
};

}  // namespace qorv
