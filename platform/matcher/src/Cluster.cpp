#include "Cluster.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Params.h"

namespace qvmatcher {

namespace {

constexpr int binShift = 16 - 6;  // 64 rotation bins
static_assert((1 << (16 - binShift)) == params::rotationBins);

struct Vote {
    uint32_t key = 0;  // probe index << 16 | reference index
    int count = 0;
};

// Rotation peaks: the strongest bins of the histogram smoothed over three bins,
// each taking its neighbours out of the running.
std::vector<Angle> rotationPeaks(const std::vector<EdgePair>& pairs) {
    constexpr int n = params::rotationBins;
    int hist[n] = {};
    for (const EdgePair& p : pairs) ++hist[p.rotation >> binShift];
    int smooth[n];
    for (int b = 0; b < n; ++b) smooth[b] = hist[(b + n - 1) % n] + hist[b] + hist[(b + 1) % n];
    std::vector<Angle> peaks;
    for (int k = 0; k < params::rotationPeaks; ++k) {
        const int best = static_cast<int>(std::max_element(smooth, smooth + n) - smooth);
        if (smooth[best] == 0) break;
        peaks.push_back(static_cast<Angle>((best << binShift) + (1 << (binShift - 1))));
        for (int d = -2; d <= 2; ++d) smooth[(best + d + n) % n] = 0;
    }
    return peaks;
}

// Mean rotation of the pairs near `centre`: their offsets from it are small, so
// a plain mean of the signed offsets serves.
Angle refinePeak(const std::vector<EdgePair>& pairs, Angle centre, int tolerance) {
    long sum = 0, n = 0;
    for (const EdgePair& p : pairs) {
        const int offset = static_cast<int16_t>(static_cast<uint16_t>(p.rotation - centre));
        if (offset > tolerance || offset < -tolerance) continue;
        sum += offset;
        ++n;
    }
    return n == 0 ? centre : static_cast<Angle>(centre + static_cast<int>(sum / n));
}

int find(std::vector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

}  // namespace

Cluster bestCluster(const Template& probe, const Template& ref, const std::vector<EdgePair>& pairs) {
    Cluster best;
    if (pairs.empty()) return best;
    const int rotTol = static_cast<int>(params::rotationTolerance * 65536 / 360);
    const size_t np = probe.points.size(), nr = ref.points.size();
    std::vector<const EdgePair*> subset;
    std::vector<uint32_t> keys;
    std::vector<Vote> votes;
    std::vector<int> probeTo(np), refTo(nr), parent(np), edgesOf(np), pointsOf(np);

    for (const Angle peak : rotationPeaks(pairs)) {
        // The peak bin of the smoothed histogram may lie a bin beside the
        // pairs' own rotation; the mean over the smoothing window, taken twice,
        // finds it before the subset is cut around it.
        constexpr int window = 3 << (binShift - 1);
        const Angle rotation = refinePeak(pairs, refinePeak(pairs, peak, window), window);
        subset.clear();
        keys.clear();
        for (const EdgePair& p : pairs)
            if (angleDifference(p.rotation, rotation) <= rotTol) {
                subset.push_back(&p);
                keys.push_back(static_cast<uint32_t>(p.pa) << 16 | p.ra);
                keys.push_back(static_cast<uint32_t>(p.pb) << 16 | p.rb);
            }
        std::sort(keys.begin(), keys.end());
        votes.clear();
        for (uint32_t k : keys) {
            if (votes.empty() || votes.back().key != k) votes.push_back({k, 0});
            ++votes.back().count;
        }
        std::stable_sort(votes.begin(), votes.end(), [](const Vote& a, const Vote& b) { return a.count > b.count; });

        const double angle = angleToRadians(rotation);
        const double cr = std::cos(angle), sr = std::sin(angle);
        auto shiftOf = [&](int p, int r, double& tx, double& ty) {
            const Point& a = probe.points[static_cast<size_t>(p)];
            const Point& b = ref.points[static_cast<size_t>(r)];
            tx = b.x - (cr * a.x - sr * a.y);
            ty = b.y - (sr * a.x + cr * a.y);
        };

        const size_t anchors = std::min<size_t>(params::anchors, votes.size());
        for (size_t k = 0; k < anchors; ++k) {
            std::fill(probeTo.begin(), probeTo.end(), -1);
            std::fill(refTo.begin(), refTo.end(), -1);
            const int ap = static_cast<int>(votes[k].key >> 16), ar = static_cast<int>(votes[k].key & 0xFFFF);
            double ax, ay;
            shiftOf(ap, ar, ax, ay);
            probeTo[static_cast<size_t>(ap)] = ar;
            refTo[static_cast<size_t>(ar)] = ap;
            for (const Vote& v : votes) {
                const int p = static_cast<int>(v.key >> 16), r = static_cast<int>(v.key & 0xFFFF);
                if (probeTo[static_cast<size_t>(p)] >= 0 || refTo[static_cast<size_t>(r)] >= 0) continue;
                double tx, ty;
                shiftOf(p, r, tx, ty);
                const Point& a = probe.points[static_cast<size_t>(p)];
                const Point& anchor = probe.points[static_cast<size_t>(ap)];
                const double rx = a.x - anchor.x, ry = a.y - anchor.y;
                const double allowed =
                    params::translationTolerance + params::translationToleranceShare * std::sqrt(rx * rx + ry * ry);
                if ((tx - ax) * (tx - ax) + (ty - ay) * (ty - ay) > allowed * allowed) continue;
                probeTo[static_cast<size_t>(p)] = r;
                refTo[static_cast<size_t>(r)] = p;
            }
            // Edge pairs that agree with the assignment, grouped by connection.
            std::iota(parent.begin(), parent.end(), 0);
            for (const EdgePair* e : subset)
                if (probeTo[e->pa] == e->ra && probeTo[e->pb] == e->rb)
                    parent[static_cast<size_t>(find(parent, e->pa))] = find(parent, e->pb);
            std::fill(edgesOf.begin(), edgesOf.end(), 0);
            std::fill(pointsOf.begin(), pointsOf.end(), 0);
            for (const EdgePair* e : subset)
                if (probeTo[e->pa] == e->ra && probeTo[e->pb] == e->rb) ++edgesOf[static_cast<size_t>(find(parent, e->pa))];
            for (size_t p = 0; p < np; ++p)
                if (probeTo[p] >= 0) ++pointsOf[static_cast<size_t>(find(parent, static_cast<int>(p)))];
            // Every connected group of the placement counts, as stretched skin
            // keeps its shape piece by piece; groups of a pair or two of edges are
            // what chance gives different fingers.
            int total = 0, totalPoints = 0;
            for (size_t root = 0; root < np; ++root)
                if (edgesOf[root] >= params::minGroupEdges) {
                    total += edgesOf[root];
                    totalPoints += pointsOf[root];
                }
            if (total > best.edges) {
                best.edges = total;
                best.points = totalPoints;
                best.rotation = rotation;
            }
        }
    }
    return best;
}

}  // namespace qvmatcher
