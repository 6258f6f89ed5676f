#pragma once
// Contextual enhancement: the grey is smoothed along the ridge flow, then every
// foreground block is filtered with the Gabor kernel of its ridge orientation
// and period, which joins broken ridges, closes small gaps and removes noise
// between the ridges.
#include "Maps.h"

namespace qvminutiae {

// Ridge strength per pixel: positive on ridges, negative in valleys, 0 outside
// the print.
FloatMap enhance(const GreyView& image, const BlockFields& fields);

// One kernel of the bank, (2 radius + 1)^2 weights row by row, for a ridge
// direction (radians, image coordinates) and period (pixels). Its weights sum
// to 0 and a unit cosine across ridges of that direction and period gives 1.
const float* gaborKernel(double orientation, double period);

}  // namespace qvminutiae
