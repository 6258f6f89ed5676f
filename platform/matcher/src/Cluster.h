#pragma once
// The edge pairs that one placement of the probe explains best.
#include <vector>

#include "Pairs.h"

namespace qvmatcher {

struct Cluster {
    int edges = 0;    // consistent edge pairs in the placement's groups: the score
    int points = 0;   // minutiae pairs those groups join
    Angle rotation = 0;
};

// Tries the strongest rotations and, for each, the best-supported minutia pairs
// as anchors; keeps the assignment (each minutia paired at most once, every pair
// displaced like the paired minutiae near it, and loosely like its anchor) with
// the most consistent edge pairs, counted in connected groups of at least
// minGroupEdges.
Cluster bestCluster(const Template& probe, const Template& reference, std::span<const EdgePair> pairs);

}  // namespace qvmatcher
