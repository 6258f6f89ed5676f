// Binary ridge maps, thinning, minutiae on a skeleton and the removal of false
// minutiae, on small drawn maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <array>
#include <random>

#include "Detect.h"
#include "Filter.h"
#include "Images.h"
#include "Params.h"
#include "Skeleton.h"

namespace qvminutiae {
namespace {

// Tests the way from a ridge map to minutiae on maps small enough to work out by hand. Thinning is
// judged by what must survive it, with regions() counting pieces and holes and hasFullSquare()
// finding places still two pixels thick. The detection tests skip thinning: lines() draws the
// skeleton, detect() lists its candidates and filterFalseMinutiae() then marks the false ones as
// dropped without removing them. Uniform block fields stand behind these maps, so a result depends
// on the drawn shape or on the few blocks a test changes.
constexpr double pi = std::numbers::pi;

// Takes the shorter way round the circle, so the result lies between 0 and pi: 0.1 and 2 * pi -
// 0.1 are 0.2 apart.
double angleDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 2 * pi);
    return std::min(d, 2 * pi - d);
}

// Connected regions of `value`, through 8 neighbours or 4.
int regions(const ByteMap& m, uint8_t value, bool eight) {
    ByteMap seen(m.width, m.height);
    int count = 0;
    for (int y0 = 0; y0 < m.height; ++y0)
        for (int x0 = 0; x0 < m.width; ++x0) {
            if (seen.at(x0, y0) || m.at(x0, y0) != value) continue;
            ++count;
            std::vector<std::pair<int, int>> stack{{x0, y0}};
            // Marked when pushed, not when popped, so that a pixel with several neighbours in the
            // region enters the stack only once.
            seen.at(x0, y0) = 1;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Without `eight`, diagonal steps are skipped: two pixels touching at a
                        // corner are then two regions instead of one.
                        if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
                        const int nx = x + dx, ny = y + dy;
                        if (!m.inside(nx, ny) || seen.at(nx, ny) || m.at(nx, ny) != value) continue;
                        seen.at(nx, ny) = 1;
                        stack.push_back({nx, ny});
                    }
            }
        }
    return count;
}

bool hasFullSquare(const ByteMap& m) {
    for (int y = 0; y + 1 < m.height; ++y)
        for (int x = 0; x + 1 < m.width; ++x)
            if (m.at(x, y) && m.at(x + 1, y) && m.at(x, y + 1) && m.at(x + 1, y + 1)) return true;
    return false;
}

TEST(CrossingNumber, CountsTheLinesAroundAPixel) {
    struct Case {
        const char* name;
        int ring;  // bits: E NE N NW W SW S SE
        int expected;
    };
    // The expected number is the count of separate runs of set bits around the ring. 0b00000011 is
    // one run and so still a line end; 0b00101001 has three runs and is a fork.
    const Case cases[] = {
        {"isolated", 0, 0},
        {"line end", 0b00000001, 1},
        {"line end with a diagonal beside", 0b00000011, 1},
        {"straight line", 0b00010001, 2},
        {"bend", 0b00100001, 2},
        {"fork", 0b00101001, 3},
        {"crossing", 0b01010101, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(crossingNumber(c.ring), c.expected) << c.name;
}

TEST(Thin, ThickBarsBecomeOnePixelLines) {
    ByteMap m(60, 30);
    for (int y = 10; y < 16; ++y)
        for (int x = 5; x < 55; ++x) m.at(x, y) = 1;
    thin(m);
    EXPECT_FALSE(hasFullSquare(m));
    EXPECT_EQ(regions(m, 1, true), 1);
    // One pixel per column along the middle of the bar, which keeps most of its length.
    int columns = 0;
    // Columns near the ends may be empty, as thinning may shorten the 50 pixel bar by up to 10. A
    // gap in the middle would already have failed the single region check.
    for (int x = 0; x < 60; ++x) {
        int n = 0;
        for (int y = 0; y < 30; ++y) n += m.at(x, y);
        EXPECT_LE(n, 1) << x;
        columns += n;
    }
    EXPECT_GE(columns, 40);
}

TEST(Thin, KeepsEveryConnectionAndHole) {
    // Random blobs: thinning changes neither the pieces nor the holes.
    std::mt19937 rng(21);
    for (int round = 0; round < 20; ++round) {
        ByteMap m(48, 48);
        // Centres from 4 to 43 with radii up to 4 keep every disc within 0 to 47.
        std::uniform_int_distribution<int> pos(4, 43), size(1, 4);
        for (int k = 0; k < 12; ++k) {
            const int cx = pos(rng), cy = pos(rng), r = size(rng);
            for (int y = cy - r; y <= cy + r; ++y)
                for (int x = cx - r; x <= cx + r; ++x)
                    if (m.inside(x, y) && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) m.at(x, y) = 1;
        }
        // Rings make holes.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const int d = (x - 24) * (x - 24) + (y - 24) * (y - 24);
                if (round % 2 && d >= 36 && d <= 90) m.at(x, y) = 1;
            }
        // Ridges are joined through 8 neighbours and background through 4, so a diagonal ridge
        // line still separates its two sides. The background count includes the area outside the
        // blobs. Both are taken first because thin() changes the map in place.
        const int pieces = regions(m, 1, true), holes = regions(m, 0, false);
        thin(m);
        EXPECT_EQ(regions(m, 1, true), pieces) << round;
        EXPECT_EQ(regions(m, 0, false), holes) << round;
        EXPECT_FALSE(hasFullSquare(m)) << round;
        // A skeleton is a fixed point of thinning.
        ByteMap again = m;
        thin(again);
        EXPECT_EQ(again.values, m.values) << round;
    }
}

TEST(Binarize, FillsPoresAndDropsSpecks) {
    const int w = 64, h = 64;
    FloatMap e(w, h, -1.f);
    for (int y = 20; y < 30; ++y)
        for (int x = 4; x < 60; ++x) e.at(x, y) = 1.f;
    for (int y = 24; y < 26; ++y)
        for (int x = 30; x < 33; ++x) e.at(x, y) = -1.f;  // a pore of 6 pixels
    for (int y = 45; y < 48; ++y)
        for (int x = 10; x < 13; ++x) e.at(x, y) = 1.f;  // a speck of 9 pixels
    const BlockFields f = test::uniformFields(w, h, 0, params::blockSize);
    const ByteMap r = binarize(e, f);
    // The first two points lie in the filled pore and the dropped speck. The other two, in the
    // solid bar and the open background, keep an all-ones or all-zeros map from passing.
    EXPECT_EQ(r.at(31, 24), 1);
    EXPECT_EQ(r.at(11, 46), 0);
    EXPECT_EQ(r.at(40, 22), 1);
    EXPECT_EQ(r.at(40, 35), 0);
}

std::vector<Candidate> kept(const ByteMap& skeleton, double orientation = 0) {
    const BlockFields f = test::uniformFields(skeleton.width, skeleton.height, orientation, params::blockSize);
    std::vector<Candidate> cs = detect(skeleton, f);
    filterFalseMinutiae(cs, skeleton, f);
    std::vector<Candidate> out;
    for (const Candidate& c : cs)
        if (!c.dropped) out.push_back(c);
    return out;
}

// Takes one step per pixel along the longer axis and rounds the other offset towards zero, which
// gives a connected line one pixel wide. The end points of a segment must differ, or the division
// is by zero.
ByteMap lines(int w, int h, const std::vector<std::array<int, 4>>& segments) {
    ByteMap m(w, h);
    for (const auto& [x0, y0, x1, y1] : segments) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) m.at(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n) = 1;
    }
    return m;
}

TEST(Detect, EndingsPointIntoTheirRidgeAndForksAlongTheBranches) {
    // A stem from the left forks into two branches going right, 18 degrees up
    // and down.
    const ByteMap m = lines(100, 70, {{15, 35, 50, 35}, {50, 35, 80, 25}, {50, 35, 80, 45}});
    const BlockFields f = test::uniformFields(100, 70, 0, params::blockSize);
    const std::vector<Candidate> cs = detect(m, f);
    int endings = 0, forks = 0;
    for (const Candidate& c : cs) {
        const Minutia& mm = c.minutia;
        if (mm.type == MinutiaType::Bifurcation) {
            ++forks;
            // The branches leave the drawn fork slowly: their row offset is 10 * i / 30, which
            // stays 0 for i = 1 and 2. They part at x = 53, so the skeleton forks at x = 52, just
            // within the tolerance.
            EXPECT_NEAR(mm.x, 50, 2);
            EXPECT_NEAR(mm.y, 35, 2);
            EXPECT_LT(angleDistance(mm.angle, 0), 5 * pi / 180) << mm.angle;
        } else {
            ++endings;
            if (mm.x < 30) { EXPECT_LT(angleDistance(mm.angle, 0), 5 * pi / 180) << "stem end"; }
            // Branch ends point back along their branch, towards the fork (the
            // ridge flow of the block, pi, within the branch's slope).
            if (mm.x > 70) { EXPECT_LT(angleDistance(mm.angle, pi), 20 * pi / 180); }
        }
    }
    // The counts catch what the position checks above let through, such as an extra ending between
    // x = 30 and 70.
    EXPECT_EQ(endings, 3);
    EXPECT_EQ(forks, 1);
}

TEST(FilterFalseMinutiae, RemovesTheStructuresOfNoiseAndKeepsRealOnes) {
    struct Case {
        const char* name;
        std::vector<std::array<int, 4>> segments;
        int detected;        // endings and forks on the skeleton
        int endings, forks;  // kept
    };
    const Case cases[] = {
        {"long ridge: both ends are real", {{15, 30, 85, 30}}, 2, 2, 0},
        {"short ridge: a dot between ridges", {{40, 30, 50, 30}}, 2, 0, 0},
        {"spur off a ridge", {{15, 30, 85, 30}, {50, 30, 56, 24}}, 4, 2, 0},
        {"broken ridge: a gap of 6 pixels", {{15, 30, 47, 30}, {53, 30, 85, 30}}, 4, 2, 0},
        {"bridge between two ridges", {{15, 25, 85, 25}, {15, 35, 85, 35}, {50, 25, 50, 35}}, 6, 4, 0},
        {"hole in a ridge",
         {{15, 30, 45, 30}, {45, 30, 51, 25}, {51, 25, 57, 30}, {45, 30, 51, 35}, {51, 35, 57, 30}, {57, 30, 85, 30}},
         4, 2, 0},
        {"real fork", {{15, 30, 50, 30}, {50, 30, 85, 12}, {50, 30, 85, 48}}, 4, 3, 1},
    };
    for (const Case& c : cases) {
        const ByteMap m = lines(100, 60, c.segments);
        const BlockFields f = test::uniformFields(100, 60, 0, params::blockSize);
        // Checking the candidates before filtering shows that the false structures were really
        // detected. The bridge, for example, gives four ridge ends and two forks, of which only
        // the ends may stay.
        EXPECT_EQ(static_cast<int>(detect(m, f).size()), c.detected) << c.name;
        int endings = 0, forks = 0;
        for (const Candidate& k : kept(m)) (k.minutia.type == MinutiaType::Ending ? endings : forks)++;
        EXPECT_EQ(endings, c.endings) << c.name;
        EXPECT_EQ(forks, c.forks) << c.name;
    }
}

TEST(FilterFalseMinutiae, DropsMinutiaeAtThePrintsEdgeAndInUnclearFlow) {
    const ByteMap m = lines(100, 60, {{15, 30, 85, 30}});
    BlockFields f = test::uniformFields(100, 60, 0, params::blockSize);
    // The left end lies next to the background; the right end in a smudge.
    f.borderDistance.at(15 / params::blockSize, 30 / params::blockSize) = 1;
    f.coherence.at(85 / params::blockSize, 30 / params::blockSize) = 0.05f;
    std::vector<Candidate> cs = detect(m, f);
    ASSERT_EQ(cs.size(), 2u);
    filterFalseMinutiae(cs, m, f);
    // Each end is spoiled in its own way, so both rules must work, and the order of the two
    // candidates does not matter.
    EXPECT_TRUE(cs[0].dropped);
    EXPECT_TRUE(cs[1].dropped);
}

TEST(FilterFalseMinutiae, QualityFollowsFlowAndContrast) {
    const ByteMap m = lines(100, 60, {{15, 20, 85, 20}, {15, 42, 85, 42}});
    BlockFields f = test::uniformFields(100, 60, 0, params::blockSize);
    for (int bx = 0; bx < f.cols; ++bx) f.stdDev.at(bx, 42 / params::blockSize) = 15.f;  // faint lower ridge
    std::vector<Candidate> cs = detect(m, f);
    filterFalseMinutiae(cs, m, f);
    for (const Candidate& c : cs) {
        ASSERT_FALSE(c.dropped);
        // The ridges are horizontal, so the row tells which one an ending belongs to. Only the
        // contrast of their blocks differs, 70 against 15, and that alone must lower the quality.
        if (c.minutia.y == 20) { EXPECT_EQ(c.minutia.quality, 99); }
        else EXPECT_LT(c.minutia.quality, 40);
    }
}

}  // namespace
}  // namespace qvminutiae
