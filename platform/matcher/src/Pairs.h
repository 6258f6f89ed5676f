#pragma once
// Edges of the probe and the reference that could be the same pair of minutiae.
#include <vector>

#include "Template.h"

namespace qvmatcher {

// Probe points pa, pb correspond to reference points ra, rb; `rotation` turns
// the probe edge onto the reference edge.
struct EdgePair {
    uint16_t pa = 0, pb = 0, ra = 0, rb = 0;
    Angle rotation = 0;
};

// Every compatible (probe edge, reference edge) pair, each reference edge taken
// in both directions, into `out` (cleared first; its storage is kept).
void compatibleEdges(const Template& probe, const Template& reference, std::vector<EdgePair>& out);

}  // namespace qvmatcher
