// The measure on the simulator's impressions: clean ones rate 1 or 2, and the
// degradations that make a print hard to match (our matcher scores it lower
// against a rolled print of its finger) rate no better as they grow and worse
// at their extreme.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fingerprints/Fingerprints.h"
#include "qvmatcher.h"
#include "qvminutiae.h"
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
    std::vector<double> levels;  // from none to extreme
    int extremeAtLeast;          // the class the extreme rates at least
};

// Dry skin breaks the ridges, partial contact leaves little skin, faint ridges
// leave nothing to trace: each costs the matcher most of the score.
const Degradation degradations[] = {
    {"dry", [](ImpressionParams& p, double v) { p.moisture = -v; }, {0.0, 0.5, 0.75, 1.0}, 3},
    {"partial", [](ImpressionParams& p, double v) { p.partial = v; }, {0.0, 0.5, 0.75, 1.0}, 2},
    {"faint", [](ImpressionParams& p, double v) { p.contrast = 1.0 - v; }, {0.0, 0.5, 0.7, 0.95}, 4},
};

struct Minutiae {
    qvm_minutiae* set = nullptr;
    explicit Minutiae(const qorv::fp::GreyImage& g) {
        EXPECT_EQ(get_minutiae(&set, g.pixels.data(), g.width, g.height, 8, 19.68), 0);
    }
    ~Minutiae() { free_minutiae(set); }
    Minutiae(const Minutiae&) = delete;
    Minutiae& operator=(const Minutiae&) = delete;
};

TEST(ImpressionQuality, RisesWithTheDegradationsThatMakePrintsHardToMatch) {
    for (const Subject& s : subjects) {
        if (s.finger == 1) continue;  // a thumb overfills the 500 x 500 image
        ImpressionParams reference = cleanParams(s);
        reference.seed += 1000;
        const auto master = qorv::fp::cachedMaster(s.person, s.finger, 500);
        const Minutiae rolled(qorv::fp::rolledImpression(*master, reference, {800, 750, 0, 0}));
        for (const Degradation& d : degradations) {
            const std::string where = d.name + " " + std::to_string(s.person) + "/" + std::to_string(s.finger);
            std::vector<int> classes, scores;
            for (double level : d.levels) {
                ImpressionParams p = cleanParams(s);
                d.apply(p, level);
                const qorv::fp::GreyImage flat = impression(s, p);
                classes.push_back(rate(flat));
                const Minutiae probe(flat);
                scores.push_back(boz_direct_call(200, probe.set, rolled.set));
            }
            // The degradation is one that matters: the matcher loses most of the score.
            EXPECT_LT(scores.back(), scores.front() / 2) << where;
            for (size_t i = 1; i < classes.size(); ++i)
                EXPECT_GE(classes[i], classes[i - 1]) << where << " level " << d.levels[i];
            EXPECT_GT(classes.back(), classes.front()) << where;
            EXPECT_GE(classes.back(), d.extremeAtLeast) << where;
        }
    }
}

// Clear ridges keep their class however wide they print: wet skin that still
// shows its ridge flow matches, and rates like the normal print.
TEST(ImpressionQuality, ClearWetOrDryRidgesAreNotPunished) {
    for (const Subject& s : subjects) {
        ImpressionParams p = cleanParams(s);
        const int normal = rate(impression(s, p));
        p.moisture = 0.5;
        EXPECT_LE(rate(impression(s, p)), normal + 1) << s.person << "/" << s.finger << " wet";
        p.moisture = -0.4;
        EXPECT_LE(rate(impression(s, p)), normal + 1) << s.person << "/" << s.finger << " dry";
    }
}

}  // namespace
