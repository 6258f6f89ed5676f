// The 1000-ppi rotation buffer that the session hands to the segmentation
// library.
#include <cmath>
#include <new>

#include "objects/Codes.h"
#include "platform/ports/ScannerPort.h"
#include "platform/ports/SegmenterPort.h"
#include "session/DataModuleMain.h"
#include "session/SessionControl.h"

namespace qorv {

void releaseRotationBuffer(TDataModuleMain& dm) {
    if (!dm.rotationBuffer) return;
    // The segmentation library must not keep a pointer into freed memory.
    dm.segmenter().setRotationBuffer(nullptr, 0);
    dm.rotationBuffer.reset();
    dm.rotationBufferSize = 0;
}

bool setUpRotationBuffer(TDataModuleMain& dm) {
    int32_t w = 0, h = 0;
    dm.scanner().getMaxImageSize(&w, &h);
    const double n = std::ceil(static_cast<double>(w) * static_cast<double>(h) * 3.3);
    releaseRotationBuffer(dm);
    // A size the scanner cannot mean (negative, beyond what a buffer size can
    // say) is treated like memory that cannot be had.
    if (n < 0 || n > 2147483647.0) {
        dm.report(err::memory, u"Insufficient memory for 1000 Dpi rotation buffer");
        return false;
    }
    const auto size = static_cast<int32_t>(n);
    dm.rotationBuffer.reset(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (!dm.rotationBuffer) {
        dm.report(err::memory, u"Insufficient memory for 1000 Dpi rotation buffer");
        return false;
    }
    dm.rotationBufferSize = size;
    dm.segmenter().setRotationBuffer(dm.rotationBuffer.get(), size);
    return true;
}

}  // namespace qorv
