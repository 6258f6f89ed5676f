#include "Template.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include "Params.h"

namespace qvmatcher {

namespace {
constexpr double pi = std::numbers::pi;
constexpr double unitsPerRadian = 65536.0 / (2 * pi);
}  // namespace

Angle angleFromRadians(double radians) {
    // Binary angles wrap by themselves: only the low 16 bits of the turn count.
    const double units = std::floor(radians * unitsPerRadian + 0.5);
    return static_cast<Angle>(static_cast<int64_t>(units) & 0xFFFF);
}

Angle lineAngle(double dx, double dy) {
    // atan2 by a polynomial on the first octant: within 0.01 degrees, and
    // several times faster, which counts with thousands of edges per comparison.
    const double ax = std::abs(dx), ay = std::abs(dy);
    if (ax == 0 && ay == 0) return 0;
    const bool steep = ay > ax;
    const double t = steep ? ax / ay : ay / ax;
    const double t2 = t * t;
    double a = t * (0.99997726 + t2 * (-0.33262347 + t2 * (0.19354346 + t2 * (-0.11643287 + t2 * (0.05265332 + t2 * -0.01172120)))));
    if (steep) a = pi / 2 - a;
    if (dx < 0) a = pi - a;
    if (dy < 0) a = -a;
    // a lies in -pi..pi: a whole turn added makes it positive, so truncation
    // rounds, without the library's floor.
    return static_cast<Angle>(static_cast<int>(a * unitsPerRadian + 65536.5) & 0xFFFF);
}

Angle angleFromDegrees(double degrees) { return angleFromRadians(-degrees * pi / 180); }

double angleToRadians(Angle a) { return static_cast<int16_t>(a) / unitsPerRadian; }

const uint16_t* Template::neighboursOf(size_t i) const { return &neighbours[i * params::maxNeighbours]; }

Template makeTemplate(const qvm_minutiae& set, int maxMinutiae) {
    Template t;
    makeTemplate(set, maxMinutiae, t);
    return t;
}

namespace {

// Scratch of this thread: the quality order, and every point's edges while its
// neighbour list is made.
struct Scratch {
    std::vector<int> order;
    std::vector<uint16_t> byX;
    std::vector<uint32_t> start;
    struct Near {
        float length;
        uint16_t other;
        uint32_t edge;
        bool operator<(const Near& o) const { return length != o.length ? length < o.length : other < o.other; }
    };
    std::vector<Near> near;
    std::vector<uint8_t> keep;
};

// Not inlined, so that the thread's scratch is looked up once per call and not
// again after every call the caller makes.
__attribute__((noinline)) Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

}  // namespace

void makeTemplate(const qvm_minutiae& set, int maxMinutiae, Template& t) { makeTemplate(set, maxMinutiae, t, true); }

void makeTemplate(const qvm_minutiae& set, int maxMinutiae, Template& t, bool neighbours) {
    constexpr int K = params::maxNeighbours;
    Scratch& w = scratch();
    w.order.resize(static_cast<size_t>(set.count));
    std::iota(w.order.begin(), w.order.end(), 0);
    std::stable_sort(w.order.begin(), w.order.end(),
                     [&](int a, int b) { return set.list[a].quality > set.list[b].quality; });
    if (static_cast<int>(w.order.size()) > maxMinutiae) w.order.resize(static_cast<size_t>(maxMinutiae));

    t.points.clear();
    for (int i : w.order) {
        const qvm_minutia& m = set.list[i];
        t.points.push_back({static_cast<float>(m.x), static_cast<float>(m.y), angleFromDegrees(m.angle)});
    }
    const float minSq = static_cast<float>(params::minEdgeLength * params::minEdgeLength);
    const float maxSq = static_cast<float>(params::maxEdgeLength * params::maxEdgeLength);
    const size_t n = t.points.size();
    t.edges.clear();
    w.start.assign(n + 1, 0);
    // Pairs are found by a sweep across the points in column order, which meets
    // only those less than an edge's length apart in x.
    w.byX.resize(n);
    std::iota(w.byX.begin(), w.byX.end(), 0);
    std::sort(w.byX.begin(), w.byX.end(), [&](uint16_t a, uint16_t b) {
        return t.points[a].x != t.points[b].x ? t.points[a].x < t.points[b].x : a < b;
    });
    const float maxLength = static_cast<float>(params::maxEdgeLength);
    for (size_t i = 0; i < n; ++i) {
        const uint16_t u = w.byX[i];
        const Point& pu = t.points[u];
        for (size_t j = i + 1; j < n; ++j) {
            const uint16_t v = w.byX[j];
            const Point& pv = t.points[v];
            if (pv.x - pu.x > maxLength) break;
            const uint16_t a = std::min(u, v), b = std::max(u, v);
            const Point& pa = t.points[a];
            const Point& pb = t.points[b];
            const float dx = pb.x - pa.x, dy = pb.y - pa.y;
            const float sq = dx * dx + dy * dy;
            if (sq < minSq || sq > maxSq) continue;
            Edge e;
            e.length = std::sqrt(sq);
            e.angle = lineAngle(dx, dy);
            e.betaA = static_cast<Angle>(pa.direction - e.angle);
            e.betaB = static_cast<Angle>(pb.direction - e.angle);
            e.a = a;
            e.b = b;
            t.edges.push_back(e);
            ++w.start[a + 1];
            ++w.start[b + 1];
        }
    }
    // Each point's edges gathered, and its nearest K of them chosen (the lower
    // index first among equals).
    bool crowded = false;
    for (size_t i = 0; i < n; ++i) {
        crowded |= w.start[i + 1] > static_cast<uint32_t>(K);
        w.start[i + 1] += w.start[i];
    }
    if (!neighbours && !crowded) {
        t.neighbours.clear();
        t.neighbourCount.clear();
        return;
    }
    w.near.resize(w.start[n]);
    for (uint32_t k = 0; k < t.edges.size(); ++k) {
        const Edge& e = t.edges[k];
        w.near[w.start[e.a]++] = {e.length, e.b, k};
        w.near[w.start[e.b]++] = {e.length, e.a, k};
    }
    t.neighbours.resize(n * K);
    t.neighbourCount.resize(n);
    w.keep.assign(t.edges.size(), 0);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t begin = i == 0 ? 0 : w.start[i - 1], end = w.start[i];
        Scratch::Near* list = w.near.data() + begin;
        const size_t size = end - begin;
        const size_t kept = std::min<size_t>(size, K);
        if (size > kept) std::nth_element(list, list + kept - 1, list + size);
        if (neighbours) {
            // Nearest first, for the matcher's search of paired neighbours.
            for (size_t j = 1; j < kept; ++j) {
                const Scratch::Near v = list[j];
                size_t k = j;
                for (; k > 0 && v < list[k - 1]; --k) list[k] = list[k - 1];
                list[k] = v;
            }
        }
        t.neighbourCount[i] = static_cast<uint8_t>(kept);
        for (size_t j = 0; j < kept; ++j) {
            t.neighbours[i * K + j] = list[j].other;
            w.keep[list[j].edge] = 1;
        }
    }
    // Minutiae crowded together (noise, or a set made up by a host) would join
    // every pair of them: an edge stays only when it is among the nearest K of
    // at least one of its ends, so the work stays bounded; a dense print loses
    // its longest, least reliable edges.
    if (crowded) {
        size_t kept = 0;
        for (size_t k = 0; k < t.edges.size(); ++k)
            if (w.keep[k]) t.edges[kept++] = t.edges[k];
        t.edges.resize(kept);
    }
    if (!neighbours) {
        t.neighbours.clear();
        t.neighbourCount.clear();
    }
}

}  // namespace qvmatcher
