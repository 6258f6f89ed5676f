#pragma once
// One QVFINIMG_ProcessImage request after its checks: analyse, find, name,
// measure and write the records.
#include "Validate.h"

namespace qvfinimg {

struct Result {
    int status = 0;
    int found = 0;
    uint32_t verdict = 0;
};

// `work` is the image to analyse at 500 ppi (the request's own, or its halved
// copy for 1000 ppi); `scale` maps its pixels to the request's (1 or 2).
Result process(const Request& request, const uint8_t* work, int workWidth, int workHeight, int scale);

// Work buffer bytes a request of this analysed size needs; `manual` with the
// operator's points.
size_t workNeed(int workWidth, int workHeight, bool manual);

}  // namespace qvfinimg
