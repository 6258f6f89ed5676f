#include "Match.h"

#include <cmath>

#include "Cluster.h"
#include "Pairs.h"
#include "Params.h"

namespace qvmatcher {

namespace {

// What a thread keeps from one comparison to the next.
struct Workspace {
    Template probe, reference;
    std::vector<EdgePair> pairs;
};

__attribute__((noinline)) Workspace& workspace() {
    thread_local Workspace w;
    return w;
}

}  // namespace

int matchScore(const Template& probe, const Template& reference) {
    if (probe.points.size() < 3 || reference.points.size() < 3) return 0;
    std::vector<EdgePair>& pairs = workspace().pairs;
    compatibleEdges(probe, reference, pairs);
    return static_cast<int>(std::lround(bestCluster(probe, reference, pairs).edges * params::scorePerEdgePair));
}

int matchSets(const qvm_minutiae& probe, const qvm_minutiae& reference, int maxMinutiae) {
    Workspace& w = workspace();
    makeTemplate(probe, maxMinutiae, w.probe);
    makeTemplate(reference, maxMinutiae, w.reference);
    return matchScore(w.probe, w.reference);
}

}  // namespace qvmatcher
