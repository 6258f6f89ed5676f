#pragma once
// Edges of the probe and the reference that could be the same pair of minutiae.
#include <cstddef>
#include <span>
#include <vector>

#include "Template.h"

namespace qvmatcher {

// Probe points pa, pb correspond to reference points ra, rb; `rotation` turns
// the probe edge onto the reference edge.
struct EdgePair {
    uint16_t pa = 0, pb = 0, ra = 0, rb = 0;
    Angle rotation = 0;
};

// The pairs found, in storage that only ever grows: the scan writes every
// candidate and keeps the matching ones, so it needs room past the last pair.
struct EdgePairs {
    std::vector<EdgePair> storage;
    std::size_t count = 0;
    std::span<const EdgePair> pairs() const { return {storage.data(), count}; }
};

// Every compatible (probe edge, reference edge) pair, each reference edge taken
// in both directions, into `out` (emptied first; its storage is kept).
void compatibleEdges(const Template& probe, const Template& reference, EdgePairs& out);

}  // namespace qvmatcher
