#pragma once
// The minutiae matcher as the product sees it: one method per C call.
#include "platform/ports/MinutiaePort.h"

namespace qorv {

class MatcherPort {
public:
    virtual ~MatcherPort() = default;
    // boz_direct_call: the match score (0 or more), negative = failure. The
    // product always passes 200 as maxMinutiae.
    virtual int bozDirectCall(int maxMinutiae, const MinutiaeSet* probe, const MinutiaeSet* reference) = 0;
};

}  // namespace qorv
