#include "evaluation/Bands.h"

namespace qorv {

Band barBand(int value, int threshold1, int threshold2) {
    if (threshold1 == 0 && threshold2 == 0) return Band::Unrated;
    if (value < threshold1) return Band::Bad;
    if (value < threshold2) return Band::Medium;
    return Band::Good;
}

Band artefactBand(uint32_t area, int32_t threshold1, int32_t threshold2) {
    if (threshold1 < 0 || threshold2 < 0) return Band::Unrated;
    const auto a1 = static_cast<uint32_t>(threshold1), a2 = static_cast<uint32_t>(threshold2);
    // Above the second threshold is bad even when thresholds are the wrong way round.
    if (area > a2) return Band::Bad;
    if (area <= a1) return Band::Good;
    return Band::Medium;
}

}  // namespace qorv
