#pragma once
// Scripted beeper: logs every call in order and answers a scripted status.
#include <vector>

#include "platform/ports/BeeperPort.h"

namespace qorv::fakes {

class FakeBeeper final : public BeeperPort {
public:
    enum class Op { Init, Beep };
    struct Call {
        Op op;
        int a, b;  // Init: output, flags; Beep: frequency Hz, duration ms
        bool operator==(const Call&) const = default;
    };

    void setInitStatus(int s) { initStatus_ = s; }
    void setBeepStatus(int s) { beepStatus_ = s; }

    int init(int output, int flags) override;
    int beep(int frequencyHz, int durationMs) override;

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> beeps() const;
    void clear() { calls_.clear(); }

private:
    int initStatus_ = 0, beepStatus_ = 0;
    std::vector<Call> calls_;
};

}  // namespace qorv::fakes
