// What the platen shows: the fingers a scene holds for a subject, and that the
// rendered impressions of one finger resemble each other far more than those of
// two different fingers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/scanner/src/Imaging.h"
#include "platform/scanner/src/Scenario.h"
#include "platform/scanner/src/Scene.h"

using namespace qorv::sim;

namespace {

Scenario parsed(const std::string& json) {
    std::string error;
    auto s = parseScenario(json, error);
    EXPECT_TRUE(s.has_value()) << error;
    return s ? *s : defaultScenario();
}

TEST(SimScene, FingersShownPerSubject) {
    struct Row {
        const char* scenario;
        int object;
        std::vector<int> fingers;
        std::vector<bool> bandaged;
    };
    const Row rows[] = {
        {"{}", 22, {10, 9, 8, 7}, {false, false, false, false}},
        {"{}", 21, {6, 1}, {false, false}},
        {"{}", 14, {4}, {false}},
        {R"({"subject": {"missingFingers": [3, 9]}})", 23, {2, 0, 4, 5}, {false, false, false, false}},
        {R"({"subject": {"bandagedFingers": [8]}})", 24, {8, 7}, {true, false}},
        // Swapped hands: the other hand lies where this one should.
        {R"({"subject": {"swappedHands": true}})", 22, {2, 3, 4, 5}, {false, false, false, false}},
        {R"({"subject": {"swappedHands": true}})", 21, {1, 6}, {false, false}},
        {R"({"subject": {"swappedHands": true}})", 33, {2, 7}, {false, false}},
        {R"({"subject": {"swappedHands": true}})", 12, {7}, {false}},
        // The wrong finger rolled.
        {R"({"objects": {"13": {"fingers": [4]}}})", 13, {4}, {false}},
        // A list that does not fit the object keeps its slots.
        {R"({"objects": {"23": {"fingers": [2, 3]}}})", 23, {2, 3, 0, 0}, {false, false, false, false}},
    };
    for (const auto& r : rows) {
        Scenario sc = parsed(r.scenario);
        Scene s = sceneFor(sc, r.object, sc.presentation(r.object), 1);
        EXPECT_EQ(s.fingers, r.fingers) << r.scenario << " object " << r.object;
        EXPECT_EQ(s.bandaged, r.bandaged) << r.scenario << " object " << r.object;
    }
}

// A light finger keeps its place and its ridges, only paler: the grey swing
// inside its fingertip is a small share of its neighbours' and well above a
// bandage's, which has no ridges.
TEST(SimScene, ALightFingerPrintsPaleRidges) {
    Scenario plain = parsed("{}");
    const auto tips = slapFingertips(sceneFor(plain, 23, plain.presentation(23), 1), 1600, 1500);
    ASSERT_EQ(tips.size(), 4u);
    // Grey deviation in the middle of slot i's fingertip.
    auto swing = [&](const std::string& json, size_t i) {
        Scenario sc = parsed(json);
        const Image img = render(sceneFor(sc, 23, sc.presentation(23), 1), 1600, 1500, 1600, 1500, 1.0, 0);
        double sum = 0, sq = 0;
        int n = 0;
        for (int y = static_cast<int>(tips[i].cy) - 60; y < static_cast<int>(tips[i].cy) + 60; ++y)
            for (int x = static_cast<int>(tips[i].cx) - 60; x < static_cast<int>(tips[i].cx) + 60; ++x, ++n) {
                const double v = img.pixels[static_cast<size_t>(y) * img.width + x];
                sum += v, sq += v * v;
            }
        return std::sqrt(sq / n - (sum / n) * (sum / n));
    };
    const std::string lightRing = R"({"subject": {"lightFingers": [4]}})";
    const double normal = swing("{}", 2), light = swing(lightRing, 2);
    EXPECT_NEAR(swing(lightRing, 1), swing("{}", 1), 0.05 * swing("{}", 1));
    EXPECT_LT(light, 0.25 * normal);
    EXPECT_GT(light, 1.5 * swing(R"({"subject": {"bandagedFingers": [4]}})", 2));
    // The light finger is still where a fingertip is expected.
    Scenario sc = parsed(lightRing);
    const Scene scene = sceneFor(sc, 23, sc.presentation(23), 1);
    EXPECT_EQ(scene.light, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(slapFingertips(scene, 1600, 1500).size(), 4u);
}

// The clipping rectangle is centred on what the platen shows: the box around the
// dark pixels of the rendered slap, whichever hand lies there and whichever
// finger is missing.
TEST(SimScene, ClippingCentreFollowsTheRenderedFingers) {
    struct Row {
        const char* scenario;
        int object;
    };
    const Row rows[] = {
        {"{}", 23},
        {R"({"subject": {"swappedHands": true}})", 23},
        {R"({"subject": {"swappedHands": true}})", 22},
        {R"({"subject": {"swappedHands": true, "missingFingers": [10]}})", 23},
        {R"({"subject": {"swappedHands": true, "missingFingers": [2]}})", 22},
        {R"({"subject": {"swappedHands": true, "missingFingers": [8]}})", 25},
        {R"({"subject": {"swappedHands": true}})", 21},
    };
    for (const auto& r : rows) {
        Scenario sc = parsed(r.scenario);
        const Scene s = sceneFor(sc, r.object, sc.presentation(r.object), 1);
        const int w = r.object == 24 || r.object == 25 ? 800 : 1600, h = r.object == 24 || r.object == 25 ? 800 : 1500;
        const Image img = render(s, w, h, w, h, 1.0, 0);
        int left = w, right = -1, top = h, bottom = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (img.pixels[static_cast<size_t>(y) * w + x] < 160) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left) << r.scenario;
        double cx, cy;
        contentCentre(s, w, h, cx, cy);
        EXPECT_NEAR(cx, (left + right) / 2.0, 40) << r.scenario << " object " << r.object;
        EXPECT_NEAR(cy, (top + bottom) / 2.0, 40) << r.scenario << " object " << r.object;
    }
}

TEST(SimScene, PalmHandAndSwap) {
    Scenario sc = defaultScenario();
    EXPECT_FALSE(sceneFor(sc, 26, sc.subject, 1).rightPalm);
    EXPECT_TRUE(sceneFor(sc, 27, sc.subject, 1).rightPalm);
    sc.swappedHands = true;
    EXPECT_TRUE(sceneFor(sc, 26, sc.subject, 1).rightPalm);
}

TEST(SimScene, EachImpressionLandsDifferentlyButReproducibly) {
    Scenario sc = defaultScenario();
    Scene a = sceneFor(sc, 2, sc.subject, 1), again = sceneFor(sc, 2, sc.subject, 1), b = sceneFor(sc, 2, sc.subject, 2);
    EXPECT_EQ(a.dx, again.dx);
    EXPECT_EQ(a.rotation, again.rotation);
    EXPECT_NE(a.impressionSeed, b.impressionSeed);
    EXPECT_TRUE(a.dx != b.dx || a.dy != b.dy);
    EXPECT_LE(std::abs(a.dx), 8.0);
    EXPECT_LE(std::abs(a.rotation), 3.0);
}

// The ridge texture alone: each pixel minus the mean of its neighbourhood, so
// the finger's outline and shading do not count as likeness.
Image ridges(const Image& img, int radius) {
    Image out = img;
    const int w = img.width, h = img.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0, n = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
                    sum += img.pixels[static_cast<size_t>(yy) * w + xx];
                    ++n;
                }
            out.pixels[static_cast<size_t>(y) * w + x] =
                static_cast<uint8_t>(std::clamp(128 + img.pixels[static_cast<size_t>(y) * w + x] - sum / n, 0, 255));
        }
    return out;
}

// Normalised correlation of the centres of two images, the best over shifts of
// up to `range` pixels.
double bestCorrelation(const Image& a, const Image& b, int range) {
    const int w = a.width, h = a.height;
    const int x0 = 3 * w / 8, x1 = 5 * w / 8, y0 = 3 * h / 8, y1 = 5 * h / 8;
    double best = -1;
    for (int sy = -range; sy <= range; ++sy)
        for (int sx = -range; sx <= range; ++sx) {
            double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const double va = a.pixels[static_cast<size_t>(y) * w + x];
                    const double vb = b.pixels[static_cast<size_t>(y + sy) * w + x + sx];
                    sa += va, sb += vb, saa += va * va, sbb += vb * vb, sab += va * vb;
                    ++n;
                }
            const double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
            if (va > 0 && vb > 0) best = std::max(best, cov / std::sqrt(va * vb));
        }
    return best;
}

TEST(SimScene, ImpressionsOfOneFingerMatchAndOfTwoFingersDoNot) {
    Scenario sc = defaultScenario();
    sc.personSeed = 4242;
    auto impression = [&](int object, int index) {
        Scene s = sceneFor(sc, object, sc.subject, index);
        // Half resolution keeps the ridges and makes the search cheap.
        return ridges(render(s, 800, 750, 400, 375, 1.0, 0), 4);
    };
    const Image first = impression(3, 1), second = impression(3, 2), other = impression(4, 1);
    const double same = bestCorrelation(first, second, 8);
    const double different = bestCorrelation(first, other, 8);
    EXPECT_GT(same, 0.5) << "two impressions of the right middle finger";
    EXPECT_LT(different, 0.35) << "right middle against right ring";
    EXPECT_GT(same, different + 0.25);
}

}  // namespace

namespace {

// The subject keys of a scenario reach the impression they describe.
TEST(SimScene, SubjectConditionsReachTheScene) {
    Scenario sc = parsed(R"({"subject": {"moisture": -0.8, "unevenPressure": 0.5, "pressure": 1.4},
                             "objects": {"2": {"moisture": 0.7, "smudge": 0.6}, "3": {"partialContact": 0.5},
                                         "23": {"population": true}}})");
    const Scene flat = sceneFor(sc, 1, sc.presentation(1), 1);
    EXPECT_DOUBLE_EQ(flat.moisture, -0.8);
    EXPECT_DOUBLE_EQ(flat.unevenPressure, 0.5);
    EXPECT_DOUBLE_EQ(flat.pressure, 1.4);
    EXPECT_FALSE(flat.population);
    const Scene wet = sceneFor(sc, 2, sc.presentation(2), 1);
    EXPECT_DOUBLE_EQ(wet.moisture, 0.7);
    EXPECT_DOUBLE_EQ(wet.smudge, 0.6);
    EXPECT_DOUBLE_EQ(sceneFor(sc, 3, sc.presentation(3), 1).partialContact, 0.5);
    EXPECT_TRUE(sceneFor(sc, 23, sc.presentation(23), 1).population);

    // Dry skin prints less ridge than wet skin on the same finger.
    auto darkShare = [&](const Scene& s) {
        const Image img = render(s, 800, 750, 800, 750, 1.0, 0);
        return std::count_if(img.pixels.begin(), img.pixels.end(), [](uint8_t v) { return v < 128; });
    };
    Scene dry = wet;
    dry.moisture = -0.8;
    EXPECT_GT(darkShare(wet), 1.5 * darkShare(dry));

    std::string error;
    EXPECT_FALSE(parseScenario(R"({"subject": {"moisture": 2}})", error));
    EXPECT_NE(error.find("moisture"), std::string::npos) << error;
    EXPECT_FALSE(parseScenario(R"({"objects": {"2": {"partialContact": -0.1}}})", error));
}

// Under the population of conditions every acquisition goes its own way, and
// the same acquisition the same way again.
TEST(SimScene, PopulationVariesFromOneAcquisitionToTheNext) {
    Scenario sc = parsed(R"({"subject": {"population": true}})");
    std::vector<std::vector<uint8_t>> images;
    for (int index = 1; index <= 3; ++index)
        images.push_back(render(sceneFor(sc, 2, sc.subject, index), 800, 750, 400, 375, 1.0, 0).pixels);
    EXPECT_EQ(images[0], render(sceneFor(sc, 2, sc.subject, 1), 800, 750, 400, 375, 1.0, 0).pixels);
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
}

}  // namespace
