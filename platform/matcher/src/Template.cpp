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
    return angleFromRadians(a);
}

Angle angleFromDegrees(double degrees) { return angleFromRadians(-degrees * pi / 180); }

double angleToRadians(Angle a) { return static_cast<int16_t>(a) / unitsPerRadian; }

Template makeTemplate(const qvm_minutiae& set, int maxMinutiae) {
    std::vector<int> order(static_cast<size_t>(set.count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return set.list[a].quality > set.list[b].quality; });
    if (static_cast<int>(order.size()) > maxMinutiae) order.resize(static_cast<size_t>(maxMinutiae));

    Template t;
    t.points.reserve(order.size());
    for (int i : order) {
        const qvm_minutia& m = set.list[i];
        t.points.push_back({static_cast<float>(m.x), static_cast<float>(m.y), angleFromDegrees(m.angle)});
    }
    const float minSq = static_cast<float>(params::minEdgeLength * params::minEdgeLength);
    const float maxSq = static_cast<float>(params::maxEdgeLength * params::maxEdgeLength);
    const size_t n = t.points.size();
    t.edges.reserve(n * 8);
    std::vector<int> degree(n, 0);
    for (size_t a = 0; a < n; ++a) {
        const Point& pa = t.points[a];
        for (size_t b = a + 1; b < n; ++b) {
            const Point& pb = t.points[b];
            const float dx = pb.x - pa.x, dy = pb.y - pa.y;
            const float sq = dx * dx + dy * dy;
            if (sq < minSq || sq > maxSq) continue;
            Edge e;
            e.length = std::sqrt(sq);
            e.angle = lineAngle(dx, dy);
            e.betaA = static_cast<Angle>(pa.direction - e.angle);
            e.betaB = static_cast<Angle>(pb.direction - e.angle);
            e.a = static_cast<uint16_t>(a);
            e.b = static_cast<uint16_t>(b);
            t.edges.push_back(e);
            ++degree[a];
            ++degree[b];
        }
    }
    // Minutiae crowded together (noise, or a set made up by a host) would join
    // every pair of them: each keeps its shortest edges only, so the work stays
    // bounded. Minutiae of a print have far fewer neighbours than that.
    if (!degree.empty() && *std::max_element(degree.begin(), degree.end()) > params::maxNeighbours) {
        std::vector<std::vector<uint32_t>> incident(n);
        for (uint32_t k = 0; k < t.edges.size(); ++k) {
            incident[t.edges[k].a].push_back(k);
            incident[t.edges[k].b].push_back(k);
        }
        std::vector<uint8_t> keep(t.edges.size(), 0);
        const auto shorter = [&](uint32_t x, uint32_t y) {
            return t.edges[x].length < t.edges[y].length || (t.edges[x].length == t.edges[y].length && x < y);
        };
        for (auto& list : incident) {
            const size_t k = std::min<size_t>(list.size(), params::maxNeighbours);
            std::nth_element(list.begin(), list.begin() + static_cast<long>(k > 0 ? k - 1 : 0), list.end(), shorter);
            for (size_t i = 0; i < k; ++i) keep[list[i]] = 1;
        }
        size_t w = 0;
        for (size_t k = 0; k < t.edges.size(); ++k)
            if (keep[k]) t.edges[w++] = t.edges[k];
        t.edges.resize(w);
    }
    // Ties in length are ordered by their points, so one set has one order.
    std::sort(t.edges.begin(), t.edges.end(), [](const Edge& x, const Edge& y) {
        if (x.length != y.length) return x.length < y.length;
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    });
    return t;
}

}  // namespace qvmatcher
