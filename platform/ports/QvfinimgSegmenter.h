/*
 * Declares a stateless adapter that lets code holding a SegmenterPort reach the C library.
 */
#pragma once
// Production segmenter port: calls libqvfinimg.
#include "platform/ports/SegmenterPort.h"

namespace qorv {

class QvfinimgSegmenter final : public SegmenterPort {
public:
    int processImage(uint8_t* image, int width, int height, int objectCode, uint32_t options,
                     SegmentRecord* records, int segmentWidth, int segmentHeight, int* found,
                     uint32_t* verdict, const ExpectedFinger* expected, int expectedCount,
                     void* workBuffer, int workBufferSize) override;
    // Takes a bare pointer and size, so ownership of the buffer is not expressed in the type.
    int setRotationBuffer(void* buffer, int size) override;
};

}  // namespace qorv
