/*
 * Obtains minutiae sets from the C library and gives them back to it for freeing.
 */
#include "platform/ports/QvminutiaeMinutiae.h"

namespace qorv {

int QvminutiaeMinutiae::getMinutiae(MinutiaeSet** set, const uint8_t* image, int width, int height, int depth,
                                    double pixelsPerMm) {
    return get_minutiae(set, image, width, height, depth, pixelsPerMm);
}

void QvminutiaeMinutiae::freeMinutiae(MinutiaeSet* set) { free_minutiae(set); }

}  // namespace qorv
