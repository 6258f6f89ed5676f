/*
 * Logs the pointers it is given, not the sets; with scores 40 and 7 queued, the default answers
 * from the third call.
 */
#include "tests/fakes/FakeMatcher.h"

namespace qorv::fakes {

int FakeMatcher::bozDirectCall(int maxMinutiae, const MinutiaeSet* probe, const MinutiaeSet* reference) {
    calls_.push_back({maxMinutiae, probe, reference});
    int score = fallback_;
    if (!script_.empty()) {
        score = script_.front();
        script_.pop_front();
    }
    return score;
}

}  // namespace qorv::fakes
