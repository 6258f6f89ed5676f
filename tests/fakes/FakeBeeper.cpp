/*
 * Logs each init and beep before answering its scripted status, so a call scripted to fail still
 * appears in the log that beeps() filters.
 */
#include "tests/fakes/FakeBeeper.h"

namespace qorv::fakes {

int FakeBeeper::init(int output, int flags) {
    calls_.push_back({Op::Init, output, flags});
    return initStatus_;
}

int FakeBeeper::beep(int frequencyHz, int durationMs) {
    calls_.push_back({Op::Beep, frequencyHz, durationMs});
    return beepStatus_;
}

std::vector<FakeBeeper::Call> FakeBeeper::beeps() const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.op == Op::Beep) out.push_back(c);
    return out;
}

}  // namespace qorv::fakes
