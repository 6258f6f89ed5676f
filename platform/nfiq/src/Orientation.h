#pragma once
// Ridge orientation per block and how certain it is.
#include "BlockMap.h"
#include "Quality.h"

namespace qvnfiq {

struct OrientationField {
    BlockMap normalAngle;  // radians, direction across the ridges (the dominant gradient)
    BlockMap certainty;    // 0 (no direction) .. 1 (one clear direction)
};

OrientationField orientationField(const GreyImage& image, int cols, int rows);

}  // namespace qvnfiq
