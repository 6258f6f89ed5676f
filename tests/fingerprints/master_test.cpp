// Master prints: determinism, pattern classes and their singular points, ridge
// spacing, resolution, argument checks and the cache.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <numbers>
#include <thread>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Parameters.h"

namespace qorv::fp {
namespace {

// Checks the master generator through its observable results: finished ridge images, pattern
// classes, finger traits and the intermediate images handed to a stage callback. Statistical tests
// call fingerTraits and patternOf over hundreds of people and grow masters just for a chosen few.
// People are plain integer seeds, so the bounds are met or missed the same way on each run as long
// as generation stays deterministic. Helpers measure pixels directly, such as ridge crossings
// along a column or the turning of the orientation field. The cache tests share one cache and
// clear it before they start.
TEST(MasterPrint, SameSeedAndFingerGiveTheSameRidges) {
    const MasterPrint a = makeMaster(42, 3, 500), b = makeMaster(42, 3, 500);
    // Fatal on mismatch, because the loop below indexes b.levels with a's level count.
    ASSERT_EQ(a.levels.size(), b.levels.size());
    for (size_t i = 0; i < a.levels.size(); ++i) EXPECT_EQ(a.levels[i].ridge, b.levels[i].ridge) << "level " << i;
    EXPECT_EQ(a.pattern, b.pattern);
}

TEST(MasterPrint, OtherPersonOrOtherFingerGivesOtherRidges) {
    const MasterPrint base = makeMaster(42, 2, 500);
    const MasterPrint otherPerson = makeMaster(43, 2, 500);
    const MasterPrint otherFinger = makeMaster(42, 7, 500);
    EXPECT_NE(base.levels[0].ridge, otherPerson.levels[0].ridge);
    EXPECT_NE(base.levels[0].ridge, otherFinger.levels[0].ridge);
}

// People differ: the same finger of different people has its own pad size,
// ridge period (within the natural range) and core position.
TEST(Subjects, SameFingerDiffersBetweenPeople) {
    std::vector<double> widths, periods, coreX;
    for (uint64_t person = 0; person < 300; ++person) {
        const FingerTraits t = fingerTraits(person, 2);
        widths.push_back(t.padWidthMm);
        periods.push_back(t.ridgePeriodMm);
        EXPECT_GE(t.ridgePeriodMm, 0.40);
        EXPECT_LE(t.ridgePeriodMm, 0.55);
        EXPECT_GT(t.padLengthMm, t.padWidthMm);
    }
    // Standard deviation divided by the mean, so the result has no unit: widths of 9 and 11 give a
    // mean of 10, a deviation of 1 and a spread of 0.1.
    auto spread = [](const std::vector<double>& v) {
        double m = 0, s = 0;
        for (double x : v) m += x / v.size();
        for (double x : v) s += (x - m) * (x - m) / v.size();
        return std::sqrt(s) / m;
    };
    EXPECT_GT(spread(widths), 0.04);
    EXPECT_LT(spread(widths), 0.15);
    // The range check above would also pass if everyone had the same period; these two extremes
    // prove that the range is really used.
    EXPECT_LT(*std::min_element(periods.begin(), periods.end()), 0.44);
    EXPECT_GT(*std::max_element(periods.begin(), periods.end()), 0.50);
    // Where the core of a loop sits, relative to the surface, across people.
    for (uint64_t person = 0; coreX.size() < 12 && person < 200; ++person) {
        // The class is asked for first, so no master is grown for a person who gets skipped. Loops
        // have one core, so each grown master should add one value.
        const PatternClass pc = patternOf(person, 3);
        if (pc != PatternClass::LeftLoop && pc != PatternClass::RightLoop) continue;
        const MasterPrint m = makeMaster(person, 3, param::kGrowthPpi);
        for (const SingularPoint& p : m.singularPoints)
            if (p.core) coreX.push_back(p.y / m.height());
    }
    // Must hold before the iterators from minmax_element are dereferenced; it fails if 200 people
    // yield too few loops.
    ASSERT_EQ(coreX.size(), 12u);
    const auto [lo, hi] = std::minmax_element(coreX.begin(), coreX.end());
    EXPECT_GT(*hi - *lo, 0.12);
    // One person's fingers agree in ridge period more than people do.
    EXPECT_NEAR(fingerTraits(7, 2).ridgePeriodMm, fingerTraits(7, 4).ridgePeriodMm, 0.06);
}

// Grown ridges are bimodal: most of the surface is clearly ridge or clearly
// valley, with no large undecided areas.
TEST(MasterPrint, RidgesAreGrownToFullContrast) {
    // Filled from the callback by copy, so it can be examined after makeMaster returns. It stays
    // empty if no stage named "ridges" is reported.
    FloatImage grown;
    makeMaster(5, 1, 500, [&](std::string_view stage, const FloatImage& f) {
        if (stage == "ridges") grown = f;
    });
    const auto& r = grown.values;
    ASSERT_FALSE(r.empty());
    // Values are signed, with ridges at 0 and above and valleys below. Anything within 0.35 of
    // zero counts as undecided.
    const auto undecided = std::count_if(r.begin(), r.end(), [](float v) { return std::abs(v) < 0.35f; });
    EXPECT_LT(static_cast<double>(undecided) / r.size(), 0.2);
    const auto ridge = std::count_if(r.begin(), r.end(), [](float v) { return v >= 0; });
    EXPECT_NEAR(static_cast<double>(ridge) / r.size(), 0.5, 0.12);
}

TEST(MasterPrint, PatternClassesOccurInNaturalProportions) {
    std::map<PatternClass, int> count;
    int ulnarLoops = 0, loops = 0, radialOnIndex = 0, radial = 0;
    for (uint64_t person = 0; person < 300; ++person)
        for (int finger = 1; finger <= 10; ++finger) {
            const PatternClass pc = patternOf(person, finger);
            ++count[pc];
            if (pc == PatternClass::LeftLoop || pc == PatternClass::RightLoop) {
                // Fingers 1 to 5 count as the right hand. A LeftLoop on finger 8 gives false ==
                // false and is ulnar; on finger 2 it gives false == true and is radial.
                ++loops;
                // Ulnar loops open towards the little finger: right in a right hand's print.
                const bool ulnar = (pc == PatternClass::RightLoop) == (finger <= 5);
                ulnarLoops += ulnar;
                radial += !ulnar;
                radialOnIndex += !ulnar && (finger == 2 || finger == 7);
            }
        }
    // 300 people times 10 fingers. Being a double, it keeps the integer counts below from being
    // divided as integers.
    const double n = 3000;
    // The tolerance accepts roughly 60 to 180 arches among the 3000 fingers.
    EXPECT_NEAR(count[PatternClass::Arch] / n, 0.04, 0.02);
    EXPECT_NEAR(count[PatternClass::TentedArch] / n, 0.02, 0.015);
    EXPECT_GT(count[PatternClass::TentedArch], 0);
    EXPECT_NEAR(loops / n, 0.63, 0.05);
    const int whorls = count[PatternClass::Whorl] + count[PatternClass::DoubleLoop];
    EXPECT_NEAR(whorls / n, 0.31, 0.05);
    // Measured as a share of the whorl group, not of all fingers.
    EXPECT_NEAR(static_cast<double>(count[PatternClass::DoubleLoop]) / whorls, 0.25, 0.07);
    EXPECT_GT(ulnarLoops, 0.85 * loops);
    // Integer division still demands a strict majority: with 7 radial loops the limit is 3, so at
    // least 4 must be on index fingers.
    EXPECT_GT(radialOnIndex, radial / 2);  // radial loops are mostly on index fingers
    EXPECT_THROW(patternOf(1, 0), std::invalid_argument);
}

// One master per class, found through patternOf (growing is the costly part).
std::map<PatternClass, MasterPrint> oneMasterPerClass() {
    std::map<PatternClass, MasterPrint> out;
    // Stops after the person who completes the six classes; the upper bound ends the search if a
    // class does not turn up.
    for (uint64_t person = 1000; out.size() < 6 && person < 1500; ++person)
        for (int finger : {2, 8})
            if (const PatternClass pc = patternOf(person, finger); !out.count(pc)) {
                out.emplace(pc, makeMaster(person, finger, param::kGrowthPpi));
                // Ties the two functions together: the grown master must carry the class that
                // patternOf announced. A fatal ASSERT could not be used here, as it needs a
                // function returning void.
                EXPECT_EQ(out.at(pc).pattern, pc);
            }
    return out;
}

TEST(MasterPrint, EachPatternClassHasItsSingularPoints) {
    const auto byClass = oneMasterPerClass();
    struct Row {
        PatternClass pattern;
        int cores, deltas;
    };
    const Row rows[] = {{PatternClass::Arch, 0, 0},     {PatternClass::TentedArch, 1, 1},
                        {PatternClass::LeftLoop, 1, 1}, {PatternClass::RightLoop, 1, 1},
                        {PatternClass::Whorl, 2, 2},     {PatternClass::DoubleLoop, 2, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(patternName(row.pattern));
        // Checked first because at() throws for a missing key, which would hide which class was
        // not found.
        ASSERT_TRUE(byClass.count(row.pattern));
        const MasterPrint& m = byClass.at(row.pattern);
        const auto cores = std::count_if(m.singularPoints.begin(), m.singularPoints.end(),
                                         [](const SingularPoint& p) { return p.core; });
        EXPECT_EQ(cores, row.cores);
        // Points that are not cores are deltas. The cast to a signed type keeps the subtraction
        // from wrapping around.
        EXPECT_EQ(static_cast<long>(m.singularPoints.size()) - cores, row.deltas);
        for (const SingularPoint& p : m.singularPoints) {
            EXPECT_GT(p.x, 0);
            EXPECT_LT(p.x, m.width());
            EXPECT_GT(p.y, 0);
            EXPECT_LT(p.y, m.height());
        }
        if (row.pattern == PatternClass::LeftLoop || row.pattern == PatternClass::RightLoop) {
            // The list may hold core and delta in either order.
            const SingularPoint& core = m.singularPoints[0].core ? m.singularPoints[0] : m.singularPoints[1];
            const SingularPoint& delta = m.singularPoints[0].core ? m.singularPoints[1] : m.singularPoints[0];
            // A right loop's ridges enter and leave on the right, so its delta is left.
            EXPECT_EQ(delta.x < core.x, row.pattern == PatternClass::RightLoop);
            // Rows are counted from the top, so a larger y puts the delta below the core.
            EXPECT_GT(delta.y, core.y);
        }
    }
}

// Turning of the orientation field along a small circle: +-pi around a
// singular point, 0 elsewhere; cores and deltas turn opposite ways.
double turning(const FloatImage& o, double cx, double cy, double radius) {
    double total = 0;
    constexpr int kSteps = 48;
    // Samples the nearest pixel without a bounds check, so the whole circle must lie inside the
    // image.
    auto at = [&](int k) {
        const double a = 2 * std::numbers::pi * k / kSteps;
        const int x = static_cast<int>(std::lround(cx + radius * std::cos(a)));
        const int y = static_cast<int>(std::lround(cy + radius * std::sin(a)));
        return o.values[static_cast<size_t>(y) * o.width + x];
    };
    for (int k = 0; k < kSteps; ++k) {
        // Orientations are lines without a head, equal modulo pi, so each step is wrapped to the
        // short way round. From 3.0 to 0.1 the raw step is -2.9, which becomes about 0.24.
        double d = at(k + 1) - at(k);
        while (d > std::numbers::pi / 2) d -= std::numbers::pi;
        while (d <= -std::numbers::pi / 2) d += std::numbers::pi;
        total += d;
    }
    // The last sample is the first one again, so the raw steps cancel and a whole multiple of pi
    // remains. That is why callers can use a tight tolerance.
    return total;
}

TEST(MasterPrint, OrientationFieldTurnsAroundCoresAndDeltas) {
    for (uint64_t person = 1; person < 12; ++person) {
        FloatImage orientation;
        const MasterPrint m = makeMaster(person, 2, param::kGrowthPpi,
                                         [&](std::string_view stage, const FloatImage& f) {
                                             if (stage == "orientation") orientation = f;
                                         });
        ASSERT_FALSE(orientation.values.empty());
        double coreTurn = 0;
        for (const SingularPoint& p : m.singularPoints) {
            // Singular points are given in print coordinates, while the stage image has a margin
            // around the print. Growing at kGrowthPpi means an offset is enough and no scaling is
            // needed.
            const double t = turning(orientation, p.x + param::kGrowthMargin, p.y + param::kGrowthMargin, 5);
            EXPECT_NEAR(std::abs(t), std::numbers::pi, 1e-3) << patternName(m.pattern);
            // Kept so that deltas later in the list can be compared with it; zero means no core
            // has been seen yet.
            if (p.core) coreTurn = t;
            if (!p.core && coreTurn != 0) {
                EXPECT_NEAR(t, -coreTurn, 1e-3);
            }
        }
        // Away from the singular points the field is smooth.
        EXPECT_NEAR(turning(orientation, orientation.width / 2.0, orientation.height - 12, 5), 0.0, 1e-3);
    }
}

// Ridge period from crossings along a column through the lower part of the
// surface, where ridges run across the finger.
double periodAlongColumn(const MasterPrint& m) {
    const auto& l = m.levels[0];
    // Stopping two rows short keeps the y + 1 lookup inside the image. A height of 800 gives rows
    // 600 to 798.
    const int x = l.width / 2, y0 = l.height * 3 / 4, y1 = l.height - 2;
    int crossings = 0;
    for (int y = y0; y < y1; ++y)
        if ((l.ridge[static_cast<size_t>(y) * l.width + x] >= 128) !=
            (l.ridge[static_cast<size_t>(y + 1) * l.width + x] >= 128))
            ++crossings;
    // One period has two crossings, into the ridge and out of it: 198 rows with 44 crossings give
    // 9 pixels. Without crossings the result is 0, which fails the caller's check.
    return crossings ? 2.0 * (y1 - y0) / crossings : 0;
}

TEST(MasterPrint, RidgeSpacingAndSizeFollowTheResolution) {
    for (int ppi : {500, 1000}) {
        for (int finger : {1, 3, 10}) {
            SCOPED_TRACE(testing::Message() << "ppi " << ppi << " finger " << finger);
            const MasterPrint m = makeMaster(77, finger, ppi);
            const double expected = param::kRidgePeriodMm * ppi / param::kMmPerInch;
            // The wide tolerance leaves room for the finger's own period and for ridges that cross
            // the column at a slant.
            EXPECT_NEAR(periodAlongColumn(m), expected, expected * 0.3);
            EXPECT_GT(m.padWidth, 0);
            EXPECT_GT(m.width(), m.padWidth);  // nail to nail is wider than a flat contact
        }
    }
    const MasterPrint low = makeMaster(77, 2, 500), high = makeMaster(77, 2, 1000);
    // One pixel of slack covers rounding to whole pixels at the two resolutions.
    EXPECT_NEAR(high.width(), 2 * low.width(), 1);
    EXPECT_NEAR(high.height(), 2 * low.height(), 1);
    EXPECT_EQ(low.pattern, high.pattern);
    // Each level halves the previous one.
    for (size_t i = 1; i < low.levels.size(); ++i) EXPECT_EQ(low.levels[i].width, low.levels[i - 1].width / 2);
}

TEST(MasterPrint, RefusesFingerOrResolutionOutOfRange) {
    struct Row {
        int finger, ppi;
    };
    // Each row breaks one argument and keeps the other valid, so a throw can be traced to that
    // argument.
    for (const Row& r : {Row{0, 500}, Row{11, 500}, Row{-1, 500}, Row{1, 100}, Row{1, 2000}, Row{1, 0}}) {
        EXPECT_THROW(makeMaster(1, r.finger, r.ppi), std::invalid_argument) << r.finger << " " << r.ppi;
        EXPECT_THROW(cachedMaster(1, r.finger, r.ppi), std::invalid_argument) << r.finger << " " << r.ppi;
    }
}

TEST(MasterCache, ReturnsTheSameMasterForTheSameKey) {
    clearMasterCache();
    const auto a = cachedMaster(9, 4, 500), b = cachedMaster(9, 4, 500);
    // Compares addresses, not contents: the second request must return the stored object.
    EXPECT_EQ(a.get(), b.get());
    // While a holds its master, that address cannot be reused, so a different pointer really means
    // a different object.
    EXPECT_NE(a.get(), cachedMaster(9, 4, 1000).get());
    EXPECT_NE(a.get(), cachedMaster(10, 4, 500).get());
    EXPECT_EQ(a->levels[0].ridge, makeMaster(9, 4, 500).levels[0].ridge);
    clearMasterCache();
    const auto c = cachedMaster(9, 4, 500);
    // The shared pointer a keeps its master alive after the clear, so contents can be compared
    // with the newly requested one.
    EXPECT_EQ(c->levels[0].ridge, a->levels[0].ridge);  // the old one stays valid for its holders
}

TEST(MasterCache, ConcurrentRequestsAgree) {
    clearMasterCache();
    // Sized up front so that each thread writes its own element, with no reallocation and no lock.
    std::vector<std::shared_ptr<const MasterPrint>> got(8);
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it. Even threads ask for finger 1
    // and odd ones for finger 2, so four threads compete for each key.
    for (int t = 0; t < 8; ++t) threads.emplace_back([&got, t] { got[t] = cachedMaster(3, 1 + t % 2, 250); });
    for (auto& t : threads) t.join();
    // Ridges are compared rather than pointers, so threads may receive separate but identical
    // masters. Thread 5, for example, is checked against thread 1.
    for (int t = 2; t < 8; ++t) EXPECT_EQ(got[t]->levels[0].ridge, got[t % 2]->levels[0].ridge);
    EXPECT_NE(got[0]->levels[0].ridge, got[1]->levels[0].ridge);
}

}  // namespace
}  // namespace qorv::fp
