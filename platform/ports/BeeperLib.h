#pragma once
// Production beeper port: calls libbeeper.
#include "platform/ports/BeeperPort.h"

namespace qorv {

class BeeperLib final : public BeeperPort {
public:
    int init(int output, int flags) override;
    int beep(int frequencyHz, int durationMs) override;
};

}  // namespace qorv
