#include "acquisition/DelayedCall.h"

#include <utility>

#include "platform/toolkit/Platform.h"

namespace qorv {

void TDelayedCall::start(int delayMs, std::function<void()> fn) {
    cancel();
    fn_ = std::move(fn);
    timerId_ = tk::platform().startTimer(delayMs, [this] {
        // One shot: off before the call, which may start the next one.
        auto fn = std::move(fn_);
        cancel();
        if (fn) fn();
    });
}

void TDelayedCall::cancel() {
    if (timerId_ != 0) tk::platform().stopTimer(timerId_);
    timerId_ = 0;
    fn_ = nullptr;
}

}  // namespace qorv
