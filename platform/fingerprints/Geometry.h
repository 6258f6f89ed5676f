// Finger and surface sizes shared by the master and the impressions.
#pragma once

#include <algorithm>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Parameters.h"

namespace qorv::fp {

// 0 thumb, 1 index, 2 middle, 3 ring, 4 little.
inline int fingerKind(int finger) { return (finger - 1) % 5; }
inline bool isRightHand(int finger) { return finger <= 5; }
inline double mmToPixels(double mm, double ppi) { return mm * ppi / param::kMmPerInch; }

inline double surfaceWidthMm(const FingerTraits& t) { return t.padWidthMm * param::kSurfaceWidthPerPad; }
inline double surfaceLengthMm(const FingerTraits& t) { return t.padLengthMm * param::kSurfaceLengthPerPad; }

// How much of a finger's flat contact outline an impression covers: a finger
// still arriving touches with less, pressing hard spreads the skin.
inline double contactAxisScale(const ImpressionParams& p) {
    return (0.3 + 0.7 * std::min(1.0, p.contact)) *
           (1.0 + param::kContactPerPressure * (std::clamp(p.pressure, 0.3, 2.0) - 1.0));
}

}  // namespace qorv::fp
