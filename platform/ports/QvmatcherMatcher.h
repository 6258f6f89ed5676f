#pragma once
// Production matcher port: calls libqvmatcher.
#include "platform/ports/MatcherPort.h"

namespace qorv {

class QvmatcherMatcher final : public MatcherPort {
public:
    int bozDirectCall(int maxMinutiae, const MinutiaeSet* probe, const MinutiaeSet* reference) override;
};

}  // namespace qorv
