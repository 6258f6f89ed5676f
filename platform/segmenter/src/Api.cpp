// The C entry points of libqvfinimg.
#include "RotationBuffer.h"
#include "Validate.h"
#include "qvfinimg.h"

extern "C" {

QVFINIMG_API int QVFINIMG_ProcessImage(unsigned char* image, int width, int height,
                                       int objectCode, uint32_t options,
                                       QVFINIMG_SegmentRecord* records, int segmentWidth,
                                       int segmentHeight, int* found, uint32_t* verdict,
                                       const QVFINIMG_ExpectedFinger* expected,
                                       int expectedCount, void* workBuffer,
                                       int workBufferSize) {
    if (found == nullptr || verdict == nullptr) return QVFINIMG_PARAMETER_ERROR;
    *found = 0;
    *verdict = 0;
    const qvfinimg::Request request{image,         width,          height,   objectCode,
                                    options,       records,        segmentWidth,
                                    segmentHeight, expected,       expectedCount,
                                    workBuffer,    workBufferSize};
    if (int status = qvfinimg::validate(request); status != QVFINIMG_OK) return status;
    // The segmentation and rating stages are not built yet.
    return QVFINIMG_UNAVAILABLE_OPTION;
}

QVFINIMG_API int QVFINIMG_SetRotationBuffer(void* buffer, int size) {
    if (size < 0 || (buffer == nullptr && size != 0)) return QVFINIMG_PARAMETER_ERROR;
    qvfinimg::setRotationBuffer({buffer, buffer == nullptr ? 0 : size});
    return QVFINIMG_OK;
}

QVFINIMG_API int QVFINIMG_RotationBufferSize(int width, int height) {
    return qvfinimg::rotationBufferSize(width, height);
}

}  // extern "C"
