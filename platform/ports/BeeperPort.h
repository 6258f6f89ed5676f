#pragma once
// The PC tone library as the product sees it: one method per C call.

namespace qorv {

class BeeperPort {
public:
    virtual ~BeeperPort() = default;
    // BEEPER_Init: the session start calls it once with (2, 0).
    virtual int init(int output, int flags) = 0;
    // BEEPER_Beep: queues a tone and returns at once.
    virtual int beep(int frequencyHz, int durationMs) = 0;
};

}  // namespace qorv
