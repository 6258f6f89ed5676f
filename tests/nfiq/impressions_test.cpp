// The measure on the simulator's impressions: clean ones rate 1 or 2, and each
// degradation rates no better as it grows and clearly worse at its extreme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fingerprints/Fingerprints.h"
#include "qvnfiq.h"

namespace {

using qorv::fp::ImpressionParams;

int rate(const qorv::fp::GreyImage& g) {
    int quality = 0;
    EXPECT_EQ(QVNFIQ_GetImageQuality(g.pixels.data(), g.width, g.height, &quality, 0), QVNFIQ_OK);
    return quality;
}

struct Subject {
    uint64_t person;
    int finger;
};

const Subject subjects[] = {{11, 1}, {42, 2}, {7, 7}, {93, 9}};

qorv::fp::GreyImage impression(const Subject& s, const ImpressionParams& p) {
    const auto master = qorv::fp::cachedMaster(s.person, s.finger, 500);
    return qorv::fp::flatImpression(*master, p, {500, 500, 0, 0});
}

ImpressionParams cleanParams(const Subject& s) {
    ImpressionParams p;
    p.seed = s.person * 31 + s.finger;
    return p;
}

TEST(ImpressionQuality, CleanImpressionsRateOneOrTwo) {
    for (const Subject& s : subjects) {
        const int q = rate(impression(s, cleanParams(s)));
        EXPECT_GE(q, 1) << s.person << "/" << s.finger;
        EXPECT_LE(q, 2) << s.person << "/" << s.finger;
    }
}

TEST(ImpressionQuality, CleanRolledImpressionsRateOneOrTwo) {
    for (const Subject& s : subjects) {
        const auto master = qorv::fp::cachedMaster(s.person, s.finger, 500);
        const int q = rate(qorv::fp::rolledImpression(*master, cleanParams(s), {800, 750, 0, 0}));
        EXPECT_LE(q, 2) << s.person << "/" << s.finger;
    }
}

struct Degradation {
    std::string name;
    void (*apply)(ImpressionParams&, double);
    std::vector<double> levels;  // from mild to extreme
    int extremeAtLeast;          // the extreme rates at least this
};

const Degradation degradations[] = {
    {"wet", [](ImpressionParams& p, double v) { p.moisture = v; }, {0.0, 0.5, 0.75, 1.0}, 3},
    {"noise", [](ImpressionParams& p, double v) { p.noise = v; }, {0.0, 0.5, 0.75, 1.0}, 3},
    {"contrast", [](ImpressionParams& p, double v) { p.contrast = v; },
     {1.0, 0.5, 0.3, 0.15, 0.05}, 5},
};

TEST(ImpressionQuality, RisesWithEveryDegradation) {
    for (const Degradation& d : degradations)
        for (const Subject& s : subjects) {
            std::vector<int> values;
            for (double level : d.levels) {
                ImpressionParams p = cleanParams(s);
                d.apply(p, level);
                values.push_back(rate(impression(s, p)));
            }
            const std::string where = d.name + " " + std::to_string(s.person) + "/" +
                                      std::to_string(s.finger);
            for (size_t i = 1; i < values.size(); ++i)
                EXPECT_GE(values[i], values[i - 1]) << where << " level " << d.levels[i];
            EXPECT_GE(values.back(), d.extremeAtLeast) << where;
            EXPECT_GT(values.back(), values.front()) << where;
        }
}

}  // namespace
