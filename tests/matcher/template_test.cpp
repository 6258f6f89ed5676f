// Binary angles and the edges of a prepared set.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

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

TEST(MakeTemplate, EdgesJoinNearPairsOnlyAndComeByLength) {
    std::vector<qvm_minutia> list = {
        {100, 100, 0, 1, 50}, {100 + static_cast<int>(params::minEdgeLength) - 2, 100, 0, 1, 50},  // too near
        {100, 160, 90, 2, 50}, {400, 400, 180, 1, 50},  // the last too far from all
    };
    const qvm_minutiae set = setOf(list);
    const Template t = makeTemplate(set, 200);
    ASSERT_EQ(t.points.size(), 4u);
    for (const Edge& e : t.edges) {
        EXPECT_GE(e.length, params::minEdgeLength);
        EXPECT_LE(e.length, params::maxEdgeLength);
        EXPECT_LT(e.a, e.b);
    }
    ASSERT_EQ(t.edges.size(), 2u);  // 0-2 (60) and 1-2 (about 61)
    EXPECT_LE(t.edges[0].length, t.edges[1].length);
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
