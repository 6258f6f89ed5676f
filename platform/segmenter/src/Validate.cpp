/*
 * Refuses a segmentation request that cannot be served, answering with a status code. validate()
 * goes from plain field tests through records and expected fingers to memory, and the first
 * failure ends it, so a request with several faults reports the earliest. The order is needed: the
 * null test on records comes before validateRecords() reads them, and the sides are in range
 * before validateMemory() computes with them.
 */
#include "Validate.h"

#include <algorithm>
#include <cstdint>

#include "Process.h"

namespace qvfinimg {

namespace {

bool sideInRange(int side) { return side >= 1 && side <= QVFINIMG_MAX_SIDE; }

bool knownFinger(const QVFINIMG_ExpectedFinger& f) {
    return (f.hand == QVFINIMG_HAND_LEFT || f.hand == QVFINIMG_HAND_RIGHT) && f.finger >= 1 &&
           f.finger <= QVFINIMG_FINGER_LITTLE;
}

int validateRecords(const Request& r) {
    if (!sideInRange(r.segmentWidth) || !sideInRange(r.segmentHeight))
        return QVFINIMG_PARAMETER_ERROR;
    // A slap writes every segment image; a single image only rates.
    if (isSlap(r.objectCode)) {
        for (int i = 0; i < QVFINIMG_MAX_SEGMENTS; ++i)
            if (r.records[i].image == nullptr) return QVFINIMG_PARAMETER_ERROR;
    }
    return QVFINIMG_OK;
}

// No expected list is a valid request, and expectedCount is then not looked at.
int validateExpected(const Request& r) {
    if (r.expected == nullptr) return QVFINIMG_OK;
    if (!isSlap(r.objectCode)) return QVFINIMG_PARAMETER_ERROR;
    if (r.expectedCount < 1 || r.expectedCount > QVFINIMG_MAX_SEGMENTS)
        return QVFINIMG_PARAMETER_ERROR;
    for (int i = 0; i < r.expectedCount; ++i)
        if (!knownFinger(r.expected[i])) return QVFINIMG_PARAMETER_ERROR;
    return QVFINIMG_OK;
}

int validateMemory(const Request& r) {
    // A negative size must go here, since the cast to size_t below would turn it into a huge one
    // that passes.
    if (r.workBuffer == nullptr || r.workBufferSize < 0) return QVFINIMG_PARAMETER_ERROR;
    int w = r.width, h = r.height;
    // Integer halving turns a side of 1 into 0, which std::max lifts back: 801 x 1 is sized as 400
    // x 1.
    if (r.options & QVFINIMG_OPT_1000DPI) w /= 2, h /= 2;
    if (static_cast<size_t>(r.workBufferSize) < workNeed(std::max(1, w), std::max(1, h), r.expected != nullptr))
        return QVFINIMG_INSUFFICIENT_MEMORY;
    return QVFINIMG_OK;
}

}  // namespace

bool isSlap(int objectCode) {
    switch (objectCode) {
        case QVFINIMG_LEFT_FOUR:
        case QVFINIMG_RIGHT_FOUR:
        case QVFINIMG_TWO_THUMBS:
        case QVFINIMG_LEFT_TWO:
        case QVFINIMG_RIGHT_TWO:
            return true;
        default:
            return false;
    }
}

int validate(const Request& r) {
    if (r.image == nullptr || r.records == nullptr) return QVFINIMG_PARAMETER_ERROR;
    if (!sideInRange(r.width) || !sideInRange(r.height)) return QVFINIMG_PARAMETER_ERROR;
    if (r.objectCode < QVFINIMG_LEFT_FOUR || r.objectCode > QVFINIMG_PALM_10)
        return QVFINIMG_PARAMETER_ERROR;
    if (r.options & ~QVFINIMG_KNOWN_OPTIONS) return QVFINIMG_UNAVAILABLE_OPTION;
    if (int s = validateRecords(r); s != QVFINIMG_OK) return s;
    if (int s = validateExpected(r); s != QVFINIMG_OK) return s;
    return validateMemory(r);
}

}  // namespace qvfinimg
