// Binary angles and the edges of a prepared set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

#include "Params.h"
#include "Template.h"

namespace qvmatcher {
namespace {

constexpr double pi = std::numbers::pi;

TEST(Angles, LineAngleAgreesWithAtan2AllRound) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-300, 300);
    for (int i = 0; i < 2000; ++i) {
        const double dx = u(rng), dy = u(rng);
        EXPECT_LE(angleDifference(lineAngle(dx, dy), angleFromRadians(std::atan2(dy, dx))), 2) << dx << "," << dy;
    }
    EXPECT_EQ(lineAngle(1, 0), 0);
    EXPECT_EQ(lineAngle(0, 1), 16384);
    EXPECT_EQ(lineAngle(-1, 0), 32768);
    EXPECT_EQ(lineAngle(0, -1), 49152);
}

TEST(Angles, DegreesOfTheSetTurnTheOtherWay) {
    // 90 degrees anticlockwise on screen is up: -y in image coordinates.
    EXPECT_EQ(angleFromDegrees(90), lineAngle(0, -1));
    EXPECT_EQ(angleFromDegrees(0), 0);
    EXPECT_EQ(angleFromDegrees(360), 0);
    EXPECT_EQ(angleDifference(angleFromDegrees(359), angleFromDegrees(1)), 364);  // 2 degrees
    EXPECT_NEAR(angleToRadians(angleFromRadians(-0.5)), -0.5, 1e-4);
}

qvm_minutiae setOf(std::vector<qvm_minutia>& list) { return {static_cast<int>(list.size()), list.data()}; }

TEST(MakeTemplate, EdgesJoinNearPairsOnly) {
    std::vector<qvm_minutia> list = {
        {100, 100, 0, 1, 50}, {100 + static_cast<int>(params::minEdgeLength) - 2, 100, 0, 1, 50},  // too near
        {100, 160, 90, 2, 50}, {400, 400, 180, 1, 50},  // the last too far from all
    };
    const qvm_minutiae set = setOf(list);
    const Template t = makeTemplate(set, 200);
    ASSERT_EQ(t.points.size(), 4u);
    std::vector<std::pair<int, int>> joined;
    for (const Edge& e : t.edges) {
        EXPECT_GE(e.length, params::minEdgeLength);
        EXPECT_LE(e.length, params::maxEdgeLength);
        EXPECT_LT(e.a, e.b);
        joined.emplace_back(e.a, e.b);
    }
    std::sort(joined.begin(), joined.end());
    EXPECT_EQ(joined, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
}

// Every point's neighbours within an edge's reach, nearest first (the lower
// index first among equals), and the edges among them, counted over all pairs
// of the template's points.
void expectNeighboursOfAllPairs(const Template& t, const std::string& what) {
    const size_t n = t.points.size();
    std::vector<std::vector<std::pair<int, int>>> reach(n);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b) {
            const int dx = static_cast<int>(t.points[b].x - t.points[a].x);
            const int dy = static_cast<int>(t.points[b].y - t.points[a].y);
            const double d = std::sqrt(dx * dx + dy * dy);
            if (a != b && d >= params::minEdgeLength && d <= params::maxEdgeLength)
                reach[a].push_back({dx * dx + dy * dy, static_cast<int>(b)});
        }
    for (auto& r : reach) std::sort(r.begin(), r.end());
    auto nearest = [&](size_t a, int b) {
        const size_t k = std::min<size_t>(reach[a].size(), params::maxNeighbours);
        return std::find_if(reach[a].begin(), reach[a].begin() + static_cast<long>(k),
                            [&](const auto& e) { return e.second == b; }) != reach[a].begin() + static_cast<long>(k);
    };
    std::vector<std::pair<int, int>> expectedEdges;
    for (size_t a = 0; a < n; ++a) {
        const size_t k = std::min<size_t>(reach[a].size(), params::maxNeighbours);
        ASSERT_EQ(t.neighbourCount[a], k) << what << " point " << a;
        for (size_t j = 0; j < k; ++j) EXPECT_EQ(t.neighboursOf(a)[j], reach[a][j].second) << what << " point " << a;
        for (const auto& [sq, b] : reach[a])
            if (static_cast<int>(a) < b && (nearest(a, b) || nearest(static_cast<size_t>(b), static_cast<int>(a))))
                expectedEdges.emplace_back(static_cast<int>(a), b);
    }
    std::vector<std::pair<int, int>> edges;
    for (const Edge& e : t.edges) edges.emplace_back(e.a, e.b);
    std::sort(edges.begin(), edges.end());
    std::sort(expectedEdges.begin(), expectedEdges.end());
    EXPECT_EQ(edges, expectedEdges) << what;
}

TEST(MakeTemplate, EachPointListsItsNearestAndCrowdedPointsKeepOnlyTheirEdges) {
    // Sparse as a print, and crowded as noise: every point within an edge's
    // reach of dozens of others.
    std::mt19937 rng(8);
    for (int side : {600, 150}) {
        std::uniform_int_distribution<int> pos(100, 100 + side), angle(0, 359);
        std::vector<qvm_minutia> list(70);
        for (qvm_minutia& m : list) m = {pos(rng), pos(rng), angle(rng), 1, 50};
        const qvm_minutiae set = setOf(list);
        const Template t = makeTemplate(set, 200);
        expectNeighboursOfAllPairs(t, "side " + std::to_string(side));
        if (side == 150) {
            EXPECT_LT(t.edges.size(), t.points.size() * (t.points.size() - 1) / 4);  // the crowded set lost most of its pairs
        }
    }
}

TEST(MakeTemplate, NeighboursAcrossRowsAtTheBordersAndAmongEqualLengths) {
    struct Layout {
        const char* what;
        int x0, y0, columns, rows, stepX, stepY;
    };
    // Lattices, whose points lie at many equal distances from each other, where
    // a point's nearest are decided by the order among equals; placed across
    // the bands of an edge's length in y, at the far corner of the largest
    // image, and with more than 256 points.
    const Layout layouts[] = {
        {"lattice across bands", 300, 60, 9, 9, 15, 15},
        {"edge-long steps in y", 200, 0, 3, 12, 30, 90},
        {"edge-long steps in x", 0, 178, 12, 3, 90, 1},
        {"far corner", 4095 - 8 * 13, 4095 - 8 * 13, 9, 9, 13, 13},
        {"over 256 points", 1000, 2000, 20, 16, 12, 17},
    };
    for (const Layout& l : layouts) {
        std::vector<qvm_minutia> list;
        for (int r = 0; r < l.rows; ++r)
            for (int c = 0; c < l.columns; ++c)
                list.push_back({l.x0 + c * l.stepX, l.y0 + r * l.stepY, (r * 37 + c * 11) % 360, 1, 50});
        const qvm_minutiae set = setOf(list);
        const Template t = makeTemplate(set, 1000);
        ASSERT_EQ(t.points.size(), list.size()) << l.what;
        expectNeighboursOfAllPairs(t, l.what);
    }
}

TEST(MakeTemplate, EdgeLengthsAndAnglesAreThoseOfTheirEnds) {
    // Edges in every direction, along the axes and the diagonals among them,
    // and sets whose edge count is not a multiple of the blocks they are
    // worked out in.
    std::mt19937 rng(13);
    std::vector<std::vector<qvm_minutia>> sets;
    for (int count : {2, 3, 5, 9, 40}) {
        std::uniform_int_distribution<int> pos(300, 420), angle(0, 359);
        std::vector<qvm_minutia> list(static_cast<size_t>(count));
        for (qvm_minutia& m : list) m = {pos(rng), pos(rng), angle(rng), 1, 50};
        sets.push_back(list);
    }
    std::vector<qvm_minutia> star = {{500, 500, 10, 1, 50}};
    for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{
             {40, 0}, {0, 40}, {-40, 0}, {0, -40}, {30, 30}, {-30, 30}, {30, -30}, {-30, -30}, {35, 12}, {-12, 35}})
        star.push_back({500 + dx, 500 + dy, 200, 2, 40});
    sets.push_back(star);
    for (auto& list : sets) {
        const qvm_minutiae set = setOf(list);
        const Template t = makeTemplate(set, 200);
        if (list.size() > 3) {
            EXPECT_FALSE(t.edges.empty()) << list.size();
        }
        for (const Edge& e : t.edges) {
            const Point& a = t.points[e.a];
            const Point& b = t.points[e.b];
            const float dx = b.x - a.x, dy = b.y - a.y;
            EXPECT_EQ(e.length, std::sqrt(dx * dx + dy * dy)) << list.size() << ": " << dx << "," << dy;
            EXPECT_EQ(e.angle, lineAngle(dx, dy)) << list.size() << ": " << dx << "," << dy;
            EXPECT_EQ(e.betaA, static_cast<Angle>(a.direction - e.angle));
            EXPECT_EQ(e.betaB, static_cast<Angle>(b.direction - e.angle));
        }
    }
}

TEST(MakeTemplate, KeepsTheBestMinutiaeFirstAmongEquals) {
    std::vector<qvm_minutia> list = {{10, 10, 0, 1, 20}, {20, 10, 0, 1, 90}, {30, 10, 0, 1, 20}, {40, 10, 0, 1, 60}};
    const qvm_minutiae set = setOf(list);
    const Template t = makeTemplate(set, 3);
    ASSERT_EQ(t.points.size(), 3u);
    EXPECT_EQ(t.points[0].x, 20);
    EXPECT_EQ(t.points[1].x, 40);
    EXPECT_EQ(t.points[2].x, 10);
}

TEST(MakeTemplate, EdgesDoNotChangeWhenTheSetMovesAndTurns) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pos(150, 350), ang(0, 359);
    std::vector<qvm_minutia> list(30), moved(30);
    const double turn = 37 * pi / 180;  // anticlockwise on screen
    for (size_t i = 0; i < list.size(); ++i) {
        list[i] = {pos(rng), pos(rng), ang(rng), 1, 50};
        const double x = list[i].x - 250.0, y = list[i].y - 250.0;
        // Anticlockwise on screen with y down.
        moved[i] = {static_cast<int>(std::lround(600 + x * std::cos(turn) + y * std::sin(turn))),
                    static_cast<int>(std::lround(500 - x * std::sin(turn) + y * std::cos(turn))),
                    (list[i].angle + 37) % 360, 1, 50};
    }
    const qvm_minutiae a = setOf(list), b = setOf(moved);
    const Template ta = makeTemplate(a, 200), tb = makeTemplate(b, 200);
    int found = 0;
    for (const Edge& e : ta.edges)
        for (const Edge& f : tb.edges)
            if (e.a == f.a && e.b == f.b) {
                ++found;
                EXPECT_NEAR(e.length, f.length, 1.5);
                // Positions are whole pixels: each end may move by 0.7 pixels.
                const int tolerance =
                    static_cast<int>((0.6 + std::atan(1.5 / e.length) * 180 / pi) * 65536 / 360);
                EXPECT_LE(angleDifference(e.betaA, f.betaA), tolerance);
                EXPECT_LE(angleDifference(e.betaB, f.betaB), tolerance);
                EXPECT_LE(angleDifference(static_cast<Angle>(f.angle - e.angle), angleFromDegrees(37)), tolerance);
            }
    EXPECT_GT(found, static_cast<int>(ta.edges.size()) * 9 / 10);
}

}  // namespace
}  // namespace qvmatcher
