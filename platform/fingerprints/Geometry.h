// Finger and surface sizes shared by the master and the impressions.
#pragma once

#include "platform/fingerprints/Parameters.h"

namespace qorv::fp {

// 0 thumb, 1 index, 2 middle, 3 ring, 4 little.
inline int fingerKind(int finger) { return (finger - 1) % 5; }
inline bool isRightHand(int finger) { return finger <= 5; }
inline double mmToPixels(double mm, double ppi) { return mm * ppi / param::kMmPerInch; }

inline double padWidthMm(int finger) { return param::kPadWidthMm[fingerKind(finger)]; }
inline double padLengthMm(int finger) { return param::kPadLengthMm[fingerKind(finger)]; }
inline double surfaceWidthMm(int finger) { return padWidthMm(finger) * param::kSurfaceWidthPerPad; }
inline double surfaceLengthMm(int finger) { return padLengthMm(finger) * param::kSurfaceLengthPerPad; }

}  // namespace qorv::fp
