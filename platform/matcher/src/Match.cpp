#include "Match.h"

#include <cmath>

#include "Cluster.h"
#include "Pairs.h"
#include "Params.h"


namespace qvmatcher {

int matchScore(const Template& probe, const Template& reference) {
    if (probe.points.size() < 3 || reference.points.size() < 3) return 0;
    const std::vector<EdgePair> pairs = compatibleEdges(probe, reference);
    return static_cast<int>(std::lround(bestCluster(probe, reference, pairs).edges * params::scorePerEdgePair));
}

}  // namespace qvmatcher
