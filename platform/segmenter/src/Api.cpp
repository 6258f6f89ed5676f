// The C entry points of libqvfinimg.
#include "Blocks.h"
#include "Process.h"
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
    // Checked ahead of validate() because both are written on the next lines; clearing them first
    // means every later early return reports no segments and no verdict.
    if (found == nullptr || verdict == nullptr) return QVFINIMG_PARAMETER_ERROR;
    *found = 0;
    *verdict = 0;
    const qvfinimg::Request request{image,         width,          height,   objectCode,
                                    options,       records,        segmentWidth,
                                    segmentHeight, expected,       expectedCount,
                                    workBuffer,    workBufferSize};
    if (int status = qvfinimg::validate(request); status != QVFINIMG_OK) return status;
    // Both resolutions end here: the counts are copied out only on success, so a failed run leaves
    // the zeros set above.
    auto finish = [&](const qvfinimg::Result& r) {
        if (r.status == QVFINIMG_OK) {
            *found = r.found;
            *verdict = r.verdict;
        }
        return r.status;
    };
    if (!(options & QVFINIMG_OPT_1000DPI)) return finish(qvfinimg::process(request, image, width, height, 1));
    // A 1000 ppi image is analysed at 500 ppi, reduced into the rotation buffer.
    const int w = width / 2, h = height / 2;
    // Integer halving turns a side of 1 pixel into 0; the call then succeeds with found still 0.
    if (w < 1 || h < 1) return QVFINIMG_OK;  // too small to hold a finger
    // Reduction and analysis both run inside the callback, since the half image lies in the buffer
    // all calls share. A 1001 x 801 image needs 500 x 400 = 200000 bytes here; halve() drops the
    // odd last column and row.
    return qvfinimg::withRotationBuffer(static_cast<size_t>(w) * h, QVFINIMG_INSUFFICIENT_MEMORY,
                                        [&](unsigned char* half) {
                                            qvfinimg::halve({image, width, height}, half);
                                            return finish(qvfinimg::process(request, half, w, h, 2));
                                        });
}

QVFINIMG_API int QVFINIMG_SetRotationBuffer(void* buffer, int size) {
    // Null with size 0 passes and detaches the buffer; a refused call returns before the stored
    // one is touched.
    if (size < 0 || (buffer == nullptr && size != 0)) return QVFINIMG_PARAMETER_ERROR;
    qvfinimg::setRotationBuffer({buffer, buffer == nullptr ? 0 : size});
    return QVFINIMG_OK;
}

// Expects the full 1000 ppi dimensions, not the halved ones.
QVFINIMG_API int QVFINIMG_RotationBufferSize(int width, int height) {
    return qvfinimg::rotationBufferSize(width, height);
}

}  // extern "C"
