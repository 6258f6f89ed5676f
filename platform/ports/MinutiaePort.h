#pragma once
// The minutiae detector as the product sees it: one method per C call. Sets are
// the library's own C layout and are owned by whoever got them until released.
#include <cstdint>

#include "qvminutiae.h"

namespace qorv {

using MinutiaeSet = qvm_minutiae;

class MinutiaePort {
public:
    virtual ~MinutiaePort() = default;
    // get_minutiae: 0 or more = success with a new set in *set, negative =
    // failure with nullptr in *set.
    virtual int getMinutiae(MinutiaeSet** set, const uint8_t* image, int width, int height, int depth,
                            double pixelsPerMm) = 0;
    // free_minutiae: releases a set from getMinutiae; nullptr is ignored.
    virtual void freeMinutiae(MinutiaeSet* set) = 0;
};

}  // namespace qorv
