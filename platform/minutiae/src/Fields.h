#pragma once
// Block fields of an image: foreground, grey statistics, ridge orientation with
// its coherence, ridge period and the distance to the print's edge.
#include "Maps.h"

namespace qvminutiae {

// Grey mean and deviation per block over the block's 3 x 3 neighbourhood, and
// the foreground mask from them (cleaned, small islands dropped, holes filled).
void computeForeground(const GreyView& image, BlockFields& fields);

// Ridge orientation and coherence per block from smoothed gradient tensors.
void computeOrientation(const GreyView& image, BlockFields& fields);

// Ridge period per foreground block, measured across the ridges and averaged
// over the neighbourhood; blocks without a measure take the print's median.
void computePeriod(const GreyView& image, BlockFields& fields);

// Chessboard distance of each block to the nearest background block (outside
// the image counts as background).
void computeBorderDistance(BlockFields& fields);

// Period of a signature taken across the ridges, from its zero crossings around
// the mean; 0 when the signature holds too few crossings or a period outside the
// accepted range.
double signaturePeriod(const float* signature, int length);

}  // namespace qvminutiae
