#include "Cluster.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "Params.h"

namespace qvmatcher {

namespace {

constexpr int binShift = 16 - 6;  // 64 rotation bins
static_assert((1 << (16 - binShift)) == params::rotationBins);

struct Vote {
    uint32_t key = 0;  // probe index << 16 | reference index
    int count = 0;
    float tx = 0, ty = 0;  // displacement of the pair under the rotation tried
};

// Rotation peaks: the strongest bins of the histogram smoothed over three bins,
// each taking its neighbours out of the running.
struct Peaks {
    Angle at[params::rotationPeaks] = {};
    int count = 0;
    const Angle* begin() const { return at; }
    const Angle* end() const { return at + count; }
};

Peaks rotationPeaks(std::span<const EdgePair> pairs) {
    constexpr int n = params::rotationBins;
    int hist[n] = {};
    for (const EdgePair& p : pairs) ++hist[p.rotation >> binShift];
    int smooth[n];
    for (int b = 0; b < n; ++b) smooth[b] = hist[(b + n - 1) % n] + hist[b] + hist[(b + 1) % n];
    Peaks peaks;
    for (int k = 0; k < params::rotationPeaks; ++k) {
        const int best = static_cast<int>(std::max_element(smooth, smooth + n) - smooth);
        if (smooth[best] == 0) break;
        peaks.at[peaks.count++] = static_cast<Angle>((best << binShift) + (1 << (binShift - 1)));
        for (int d = -2; d <= 2; ++d) smooth[(best + d + n) % n] = 0;
    }
    return peaks;
}

// Mean rotation of the pairs of `near` within `tolerance` of `centre`: their
// offsets from it are small, so a plain mean of the signed offsets serves.
Angle refinePeak(std::span<const EdgePair> pairs, std::span<const uint32_t> near, Angle centre, int tolerance) {
    // Pairs beyond the tolerance add nothing, without a branch: which ones
    // they are is a guess the processor gets wrong as often as right.
    long sum = 0, n = 0;
    for (const uint32_t i : near) {
        const EdgePair& p = pairs[i];
        const int offset = static_cast<int16_t>(static_cast<uint16_t>(p.rotation - centre));
        const int within = (offset <= tolerance) & (offset >= -tolerance);
        sum += offset & -within;
        n += within;
    }
    return n == 0 ? centre : static_cast<Angle>(centre + static_cast<int>(sum / n));
}

// Scratch of this thread, kept from one comparison to the next.
struct Scratch {
    std::vector<uint32_t> near, subset, keys, spareKeys;
    std::vector<Vote> votes, sortedVotes;
    std::vector<uint32_t> start;
    std::vector<int> probeTo, refTo, parent, edgesOf, placed, earlierTo;
    std::vector<uint32_t> reachable;  // votes displaced like the anchor
    // Of each vote, in rows for loops the compiler can make vector ones: the
    // displacement, the probe minutia's position, and whether the anchor's
    // test passes.
    std::vector<float> tx, ty, px, py;
    std::vector<uint8_t> nearAnchor;
    std::vector<float> shiftX, shiftY;
};

// Sorts `count` probe index << 16 | reference index keys, using `spare` (room
// for as many) as it needs; returns the one that holds the result. When both
// indices fit a byte the keys are packed to 16 bits, an order-keeping map, and
// take two passes of a radix sort, which unlike a comparison sort does not
// guess at every step.
uint32_t* sortKeys(uint32_t* keys, uint32_t* spare, size_t count, size_t probePoints, size_t refPoints) {
    if (probePoints > 256 || refPoints > 256) {
        std::sort(keys, keys + count);
        return keys;
    }
    // A digit takes only the indices of its set: its counts are cleared and
    // summed over those, not over all 256 values of a byte.
    const size_t values[2] = {refPoints, probePoints};
    uint32_t start[2][257];
    std::fill_n(start[0], values[0] + 1, 0u);
    std::fill_n(start[1], values[1] + 1, 0u);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t k = keys[i] = (keys[i] >> 8 & 0xFF00) | (keys[i] & 0xFF);
        ++start[0][(k & 0xFF) + 1];
        ++start[1][(k >> 8) + 1];
    }
    for (int digit = 0; digit < 2; ++digit) {
        uint32_t* s = start[digit];
        for (size_t b = 0; b < values[digit]; ++b) s[b + 1] += s[b];
        const int shift = 8 * digit;
        for (size_t i = 0; i < count; ++i) spare[s[keys[i] >> shift & 0xFF]++] = keys[i];
        std::swap(keys, spare);
    }
    for (size_t i = 0; i < count; ++i) keys[i] = (keys[i] & 0xFF00) << 8 | (keys[i] & 0xFF);
    return keys;
}

// Not inlined, so that the thread's scratch is looked up once per call.
__attribute__((noinline)) Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

int find(std::vector<int>& parent, int i) {
    while (parent[static_cast<size_t>(i)] != i) {
        parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        i = parent[static_cast<size_t>(i)];
    }
    return i;
}

}  // namespace

Cluster bestCluster(const Template& probe, const Template& ref, std::span<const EdgePair> pairs) {
    Cluster best;
    if (pairs.empty()) return best;
    const int rotTol = static_cast<int>(params::rotationTolerance * 65536 / 360);
    const size_t np = probe.points.size(), nr = ref.points.size();
    Scratch& w = scratch();
    w.probeTo.resize(np);
    w.earlierTo.resize(np);
    w.refTo.resize(nr);
    w.parent.resize(np);
    w.edgesOf.resize(np);
    w.shiftX.resize(np);
    w.shiftY.resize(np);
    int* probeTo = w.probeTo.data();
    int* refTo = w.refTo.data();
    // Cleared once: each attempt undoes only what the one before it paired.
    std::fill_n(probeTo, np, -1);
    std::fill_n(refTo, nr, -1);
    w.placed.clear();
    const float localBase = static_cast<float>(params::localTolerance);
    const float localShare = static_cast<float>(params::localToleranceShare);
    const float localFloor = localBase * localBase;
    const float wideFloor = static_cast<float>(params::translationTolerance) * static_cast<float>(params::translationTolerance);

    for (const Angle peak : rotationPeaks(pairs)) {
        // The peak bin of the smoothed histogram may lie a bin beside the
        // pairs' own rotation; the mean over the smoothing window, taken twice,
        // finds it before the subset is cut around it.
        // Both means and the cut look only at pairs within two windows and the
        // tolerance of the peak, gathered once.
        constexpr int window = 3 << (binShift - 1);
        // Every pair is written down and kept when near, without a branch.
        if (w.near.size() < pairs.size()) w.near.resize(pairs.size());
        size_t nearCount = 0;
        for (uint32_t i = 0; i < pairs.size(); ++i) {
            w.near[nearCount] = i;
            nearCount += angleDifference(pairs[i].rotation, peak) <= 2 * window + rotTol;
        }
        const std::span<const uint32_t> near(w.near.data(), nearCount);
        const Angle rotation = refinePeak(pairs, near, refinePeak(pairs, near, peak, window), window);
        // Every near pair is written down and kept when within the tolerance;
        // the lists keep their size, so that growing them never fills them.
        if (w.subset.size() < nearCount) w.subset.resize(nearCount);
        if (w.keys.size() < 2 * nearCount) {
            w.keys.resize(2 * nearCount);
            w.spareKeys.resize(2 * nearCount);
        }
        size_t inSubset = 0;
        for (const uint32_t i : near) {
            const EdgePair& p = pairs[i];
            w.subset[inSubset] = i;
            w.keys[2 * inSubset] = static_cast<uint32_t>(p.pa) << 16 | p.ra;
            w.keys[2 * inSubset + 1] = static_cast<uint32_t>(p.pb) << 16 | p.rb;
            inSubset += angleDifference(p.rotation, rotation) <= rotTol;
        }
        const std::span<const uint32_t> subset(w.subset.data(), inSubset);
        // Every edge pair a placement counts is in the subset: one no larger
        // than the best count so far cannot beat it.
        if (static_cast<int>(inSubset) <= best.edges) continue;
        const uint32_t* keys = sortKeys(w.keys.data(), w.spareKeys.data(), 2 * inSubset, np, nr);
        // Each run of equal keys is one vote, its length the support: every key
        // writes its run's vote, without a branch on where the runs end.
        {
            const size_t keyCount = 2 * inSubset;
            w.votes.resize(keyCount);
            Vote* votes = w.votes.data();
            size_t last = 0;
            int run = 1;
            votes[0] = {keys[0], 1};
            for (size_t i = 1; i < keyCount; ++i) {
                const bool fresh = keys[i] != keys[i - 1];
                last += fresh;
                run = fresh ? 1 : run + 1;
                votes[last] = {keys[i], run};
            }
            w.votes.resize(last + 1);
        }
        // Most support first, in key order among equals: a counting sort, with
        // no buffer of its own to allocate as a merge sort would have.
        {
            int most = 0;
            for (const Vote& v : w.votes) most = std::max(most, v.count);
            w.start.assign(static_cast<size_t>(most) + 2, 0);
            for (const Vote& v : w.votes) ++w.start[static_cast<size_t>(most - v.count) + 1];
            for (size_t c = 1; c < w.start.size(); ++c) w.start[c] += w.start[c - 1];
            w.sortedVotes.resize(w.votes.size());
            for (const Vote& v : w.votes) w.sortedVotes[w.start[static_cast<size_t>(most - v.count)]++] = v;
            w.votes.swap(w.sortedVotes);
        }

        // Where each pair moves the probe minutia under this rotation.
        const double angle = angleToRadians(rotation);
        const float cr = static_cast<float>(std::cos(angle)), sr = static_cast<float>(std::sin(angle));
        const size_t votes = w.votes.size();
        for (std::vector<float>* row : {&w.tx, &w.ty, &w.px, &w.py}) row->resize(votes);
        w.nearAnchor.resize(votes);
        for (size_t i = 0; i < votes; ++i) {
            Vote& v = w.votes[i];
            const Point& a = probe.points[v.key >> 16];
            const Point& b = ref.points[v.key & 0xFFFF];
            v.tx = b.x - (cr * a.x - sr * a.y);
            v.ty = b.y - (sr * a.x + cr * a.y);
            w.tx[i] = v.tx;
            w.ty[i] = v.ty;
            w.px[i] = a.x;
            w.py[i] = a.y;
        }

        // An anchor that an earlier attempt of this rotation already paired as
        // it would grows about the same placement again: it is skipped.
        std::fill_n(w.earlierTo.data(), np, -1);
        const size_t anchors = std::min<size_t>(params::anchors, w.votes.size());
        for (size_t k = 0; k < anchors; ++k) {
            if (w.earlierTo[w.votes[k].key >> 16] == static_cast<int>(w.votes[k].key & 0xFFFF)) continue;
            for (const int p : w.placed) {
                refTo[probeTo[p]] = -1;
                probeTo[p] = -1;
            }
            const int ap = static_cast<int>(w.votes[k].key >> 16), ar = static_cast<int>(w.votes[k].key & 0xFFFF);
            const float ax = w.votes[k].tx, ay = w.votes[k].ty;
            probeTo[ap] = ar;
            refTo[ar] = ap;
            w.shiftX[static_cast<size_t>(ap)] = ax;
            w.shiftY[static_cast<size_t>(ap)] = ay;
            w.placed.assign(1, ap);
            const Point& anchor = probe.points[static_cast<size_t>(ap)];
            // Pairs join in order of support. Each must be displaced like the
            // nearest paired minutia among its neighbours (skin stretches
            // smoothly, so near points move alike) and, more loosely, like the
            // anchor. The anchor's test does not depend on what is paired: the
            // votes that pass it are listed first, in order, by a loop without
            // branches, and only they are gone through. Most votes of different
            // fingers fail it.
            {
                const float* tx = w.tx.data();
                const float* ty = w.ty.data();
                const float* px = w.px.data();
                const float* py = w.py.data();
                uint8_t* nearAnchor = w.nearAnchor.data();
                const float anchorX = anchor.x, anchorY = anchor.y;
                for (size_t i = 0; i < votes; ++i) {
                    const float fromAnchor = (tx[i] - ax) * (tx[i] - ax) + (ty[i] - ay) * (ty[i] - ay);
                    const float rx = px[i] - anchorX, ry = py[i] - anchorY;
                    const float wide = static_cast<float>(params::translationTolerance +
                                                          params::translationToleranceShare * std::sqrt(rx * rx + ry * ry));
                    // The tolerance never falls below its base.
                    nearAnchor[i] = (fromAnchor <= wideFloor) | (fromAnchor <= wide * wide);
                }
            }
            if (w.reachable.size() < votes) w.reachable.resize(votes);
            size_t reachable = 0;
            for (uint32_t i = 0; i < votes; ++i) {
                w.reachable[reachable] = i;
                reachable += w.nearAnchor[i];
            }
            for (int pass = 0; pass < params::assignmentPasses; ++pass) {
                bool grew = false;
                for (size_t c = 0; c < reachable; ++c) {
                    const Vote& v = w.votes[w.reachable[c]];
                    const int p = static_cast<int>(v.key >> 16), r = static_cast<int>(v.key & 0xFFFF);
                    if (probeTo[p] >= 0 || refTo[r] >= 0) continue;
                    const float tx = v.tx, ty = v.ty;
                    const Point& a = probe.points[static_cast<size_t>(p)];
                    const uint16_t* near = probe.neighboursOf(static_cast<size_t>(p));
                    const int count = probe.neighbourCount[static_cast<size_t>(p)];
                    int by = -1;
                    for (int j = 0; j < count && by < 0; ++j)
                        if (probeTo[near[j]] >= 0) by = near[j];
                    float dx, dy;
                    if (by >= 0) {
                        dx = a.x - probe.points[static_cast<size_t>(by)].x;
                        dy = a.y - probe.points[static_cast<size_t>(by)].y;
                    } else {
                        // No neighbour paired: the nearest paired minutia, however far.
                        float nearest = 1e30f;
                        for (int q : w.placed) {
                            const Point& b = probe.points[static_cast<size_t>(q)];
                            const float d = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
                            if (d < nearest) {
                                nearest = d;
                                by = q;
                            }
                        }
                        dx = a.x - probe.points[static_cast<size_t>(by)].x;
                        dy = a.y - probe.points[static_cast<size_t>(by)].y;
                    }
                    const float ex = tx - w.shiftX[static_cast<size_t>(by)], ey = ty - w.shiftY[static_cast<size_t>(by)];
                    const float fromNearest = ex * ex + ey * ey;
                    // Within the base the tolerance passes without the root of
                    // the distance.
                    if (fromNearest > localFloor) {
                        const float local = localBase + localShare * std::sqrt(dx * dx + dy * dy);
                        if (fromNearest > local * local) continue;
                    }
                    probeTo[p] = r;
                    refTo[r] = p;
                    w.shiftX[static_cast<size_t>(p)] = tx;
                    w.shiftY[static_cast<size_t>(p)] = ty;
                    w.placed.push_back(p);
                    grew = true;
                }
                if (!grew) break;
            }
            // Edge pairs that agree with the assignment, grouped by connection.
            // Only paired minutiae have such edges: the groups, their counts
            // and the totals look at those alone.
            for (const int p : w.placed) {
                w.parent[static_cast<size_t>(p)] = p;
                w.edgesOf[static_cast<size_t>(p)] = 0;
            }
            for (const uint32_t i : subset) {
                const EdgePair& e = pairs[i];
                if (probeTo[e.pa] == e.ra && probeTo[e.pb] == e.rb)
                    w.parent[static_cast<size_t>(find(w.parent, e.pa))] = find(w.parent, e.pb);
            }
            for (const uint32_t i : subset) {
                const EdgePair& e = pairs[i];
                if (probeTo[e.pa] == e.ra && probeTo[e.pb] == e.rb) ++w.edgesOf[static_cast<size_t>(find(w.parent, e.pa))];
            }
            // Every connected group of the placement counts, as stretched skin
            // keeps its shape piece by piece; groups of a pair or two of edges are
            // what chance gives different fingers.
            int total = 0, totalPoints = 0;
            for (const int q : w.placed) {
                const size_t p = static_cast<size_t>(q);
                if (w.edgesOf[static_cast<size_t>(find(w.parent, q))] >= params::minGroupEdges) ++totalPoints;
                if (w.parent[p] == q && w.edgesOf[p] >= params::minGroupEdges) total += w.edgesOf[p];
                w.earlierTo[p] = probeTo[p];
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
