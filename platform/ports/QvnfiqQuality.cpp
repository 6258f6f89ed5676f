/*
 * Forwards quality requests to QVNFIQ_GetImageQuality; status is returned, the quality goes
 * through the pointer.
 */
#include "platform/ports/QvnfiqQuality.h"

#include "qvnfiq.h"

namespace qorv {

int QvnfiqQuality::getImageQuality(const uint8_t* image, int width, int height, int* quality,
                                   int flags) {
    return QVNFIQ_GetImageQuality(image, width, height, quality, flags);
}

}  // namespace qorv
