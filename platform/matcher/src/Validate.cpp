/*
 * Stops at a set's first fault, so that makeTemplate can index and pack the values without range
 * checks of its own.
 */
#include "Validate.h"

#include "qvmatcher.h"

namespace qvmatcher {

int validateSet(const qvm_minutiae* set) {
    if (set == nullptr) return QVB_ERR_NULL_SET;
    // An empty set passes even with a null list.
    if (set->count < 0 || (set->count > 0 && set->list == nullptr)) return QVB_ERR_COUNT;
    for (int i = 0; i < set->count; ++i) {
        const qvm_minutia& m = set->list[i];
        if (m.x < 0 || m.y < 0 || m.x >= QVM_MAX_SIDE || m.y >= QVM_MAX_SIDE) return QVB_ERR_POSITION;
        if (m.angle < 0 || m.angle > 359) return QVB_ERR_ANGLE;
        if (m.type != QVM_RIDGE_ENDING && m.type != QVM_BIFURCATION) return QVB_ERR_TYPE;
        // makeTemplate's counting sort indexes its buckets by 100 - quality, which holds only for
        // 0..100.
        if (m.quality < 0 || m.quality > 100) return QVB_ERR_QUALITY;
    }
    return 0;
}

}  // namespace qvmatcher
