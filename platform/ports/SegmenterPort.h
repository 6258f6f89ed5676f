#pragma once
// The segmentation library as the product sees it: one method per C call. The
// records are the library's own C layout (56 bytes each).
#include <cstdint>

#include "qvfinimg.h"

namespace qorv {

using SegmentRecord = QVFINIMG_SegmentRecord;
using ExpectedFinger = QVFINIMG_ExpectedFinger;

class SegmenterPort {
public:
    virtual ~SegmenterPort() = default;
    // QVFINIMG_ProcessImage: 0 = success; 1 parameter error, 2 unavailable
    // option, 3 insufficient memory, other values possible.
    virtual int processImage(uint8_t* image, int width, int height, int objectCode,
                             uint32_t options, SegmentRecord* records, int segmentWidth,
                             int segmentHeight, int* found, uint32_t* verdict,
                             const ExpectedFinger* expected, int expectedCount,
                             void* workBuffer, int workBufferSize) = 0;
    // QVFINIMG_SetRotationBuffer: (buffer, size) at session start on 1000 ppi
    // devices; (nullptr, 0) before the buffer is released.
    virtual int setRotationBuffer(void* buffer, int size) = 0;
};

}  // namespace qorv
