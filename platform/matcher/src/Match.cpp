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
    EdgePairs pairs;
};

__attribute__((noinline)) Workspace& workspace() {
    thread_local Workspace w;
    return w;
}

}  // namespace

int matchScore(const Template& probe, const Template& reference) {
    if (probe.points.size() < 3 || reference.points.size() < 3) return 0;
    EdgePairs& pairs = workspace().pairs;
    compatibleEdges(probe, reference, pairs);
    const int edges = bestCluster(probe, reference, pairs.pairs()).edges;
    // Crowded sets can grow the list to millions of pairs; the thread does not
    // keep that much for the comparisons that follow.
    constexpr std::size_t keptPairs = std::size_t{1} << 18;
    if (pairs.storage.size() > keptPairs) std::vector<EdgePair>().swap(pairs.storage);
    return static_cast<int>(std::lround(edges * params::scorePerEdgePair));
}

int matchSets(const qvm_minutiae& probe, const qvm_minutiae& reference, int maxMinutiae) {
    Workspace& w = workspace();
    makeTemplate(probe, maxMinutiae, w.probe);
    makeTemplate(reference, maxMinutiae, w.reference);
    return matchScore(w.probe, w.reference);
}

}  // namespace qvmatcher
