#pragma once
// The largest group of edge pairs that one placement of the probe explains.
#include <vector>

#include "Pairs.h"

namespace qvmatcher {

struct Cluster {
    int edges = 0;    // edge pairs in the group: the score
    int points = 0;   // minutiae pairs they join
    Angle rotation = 0;
};

// Tries the strongest rotations and, for each, the best-supported minutia pairs
// as anchors; keeps the assignment (each minutia paired at most once, every pair
// displaced like its anchor within the elastic tolerance) whose connected group
// of consistent edge pairs is largest.
Cluster bestCluster(const Template& probe, const Template& reference, const std::vector<EdgePair>& pairs);

}  // namespace qvmatcher
