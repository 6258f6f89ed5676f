/*
 * Hands segmentation requests to the libqvfinimg C functions and returns their status codes
 * untranslated.
 */
#include "platform/ports/QvfinimgSegmenter.h"

namespace qorv {

// The image pointer is not const, so callers should not count on the pixels staying unchanged.
// Sizes and counts are passed on without checks.
int QvfinimgSegmenter::processImage(uint8_t* image, int width, int height, int objectCode,
                                    uint32_t options, SegmentRecord* records, int segmentWidth,
                                    int segmentHeight, int* found, uint32_t* verdict,
                                    const ExpectedFinger* expected, int expectedCount,
                                    void* workBuffer, int workBufferSize) {
    return QVFINIMG_ProcessImage(image, width, height, objectCode, options, records,
                                 segmentWidth, segmentHeight, found, verdict, expected,
                                 expectedCount, workBuffer, workBufferSize);
}

// Nothing is remembered here, so the caller keeps track of the buffer.
int QvfinimgSegmenter::setRotationBuffer(void* buffer, int size) {
    return QVFINIMG_SetRotationBuffer(buffer, size);
}

}  // namespace qorv
