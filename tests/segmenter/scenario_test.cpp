// The simulator's slap scenarios give what their description promises once the
// slap is segmented: each verdict, boxes that overlap, boxes past the clipping
// rectangle, absent fingers that leave the others their names, a light finger
// only the operator's point finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/scanner/src/Imaging.h"
#include "platform/scanner/src/Scenario.h"
#include "platform/scanner/src/Scene.h"
#include "tests/segmenter/Slaps.h"

namespace qvfinimg::test {
namespace {

using namespace qorv::sim;

Scenario scenarioFile(const std::string& name) {
    std::ifstream in(std::filesystem::path(QORVSIM_SCENARIO_DIR) / name);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto s = parseScenario(text.str(), error);
    EXPECT_TRUE(s.has_value()) << name << ": " << error;
    return s ? *s : defaultScenario();
}

struct Shown {
    qorv::fp::GreyImage image;
    double cx = 0, cy = 0;  // where the scanner centres its clipping rectangle
};

// The final image of an object as the simulator captures it (500 ppi slaps of
// 1600 x 1500).
Shown capture(const Scenario& sc, int objectId) {
    const Scene scene = sceneFor(sc, objectId, sc.presentation(objectId), 1);
    Image img = render(scene, 1600, 1500, 1600, 1500, 1.0, 0);
    Shown s{{img.width, img.height, std::move(img.pixels)}};
    contentCentre(scene, 1600, 1500, s.cx, s.cy);
    return s;
}

int objectCodeOf(int objectId) {
    switch (objectId) {
        case 21: case 33: return QVFINIMG_TWO_THUMBS;
        case 22: return QVFINIMG_LEFT_FOUR;
        case 23: return QVFINIMG_RIGHT_FOUR;
        case 24: return QVFINIMG_LEFT_TWO;
        default: return QVFINIMG_RIGHT_TWO;
    }
}

// The window's rule for two neighbouring boxes.
bool overlapSignificantly(const QVFINIMG_SegmentRecord& a, const QVFINIMG_SegmentRecord& b) {
    const long gx = a.left > b.left ? a.left - b.right : b.left - a.right;
    const long gy = a.top > b.top ? a.top - b.bottom : b.top - a.bottom;
    if (gx > 0 || gy > 0) return false;
    const long areaA = long(a.right - a.left) * (a.bottom - a.top), areaB = long(b.right - b.left) * (b.bottom - b.top);
    return gx * gy > std::min(areaA, areaB) * 15 / 100;
}

struct VerdictRow {
    const char* file;
    int objectId;
    uint32_t verdict;
};

TEST(SlapScenarios, EachVerdictHasItsScenario) {
    const VerdictRow rows[] = {
        {"slap-hand-mixup.json", 23, QVFINIMG_VERDICT_HAND_MIXUP},
        {"slap-hand-mixup.json", 21, QVFINIMG_VERDICT_HAND_MIXUP},
        {"slap-hand-mixup.json", 24, QVFINIMG_VERDICT_HAND_MIXUP},
        {"slap-incomplete.json", 23, QVFINIMG_VERDICT_INCOMPLETE},
        {"slap-incomplete.json", 22, QVFINIMG_VERDICT_INCOMPLETE},
        {"slap-ambiguous.json", 22, QVFINIMG_VERDICT_AMBIGUOUS},
        {"slap-ambiguous.json", 25, QVFINIMG_VERDICT_AMBIGUOUS},
        // The other objects of these scenarios stay clean.
        {"slap-incomplete.json", 25, 0},
        {"slap-ambiguous.json", 23, 0},
    };
    for (const VerdictRow& r : rows) {
        Shown s = capture(scenarioFile(r.file), r.objectId);
        Call run;
        ASSERT_EQ(run(s.image, objectCodeOf(r.objectId)), QVFINIMG_OK);
        EXPECT_EQ(run.verdict, r.verdict) << r.file << " object " << r.objectId;
        EXPECT_GT(run.found, 0) << r.file << " object " << r.objectId;
    }
}

TEST(SlapScenarios, FingersPressedTogetherGiveOverlappingBoxes) {
    Shown s = capture(scenarioFile("slap-boxes-overlap.json"), 23);
    Call run;
    ASSERT_EQ(run(s.image, QVFINIMG_RIGHT_FOUR), QVFINIMG_OK);
    EXPECT_EQ(run.verdict, 0u);
    ASSERT_EQ(run.found, 4);
    int overlapping = 0;
    for (int i = 0; i + 1 < 4; ++i) overlapping += overlapSignificantly(run.records[i], run.records[i + 1]);
    EXPECT_GE(overlapping, 1);
    Shown plain = capture(defaultScenario(), 23);
    ASSERT_EQ(run(plain.image, QVFINIMG_RIGHT_FOUR), QVFINIMG_OK);
    for (int i = 0; i + 1 < run.found; ++i) EXPECT_FALSE(overlapSignificantly(run.records[i], run.records[i + 1]));
}

TEST(SlapScenarios, SpreadFingersReachPastASmallerClippingRectangle) {
    // The host asks for 1300 x 1300 of object 23; the scanner centres it on the hand.
    const int clipWidth = 1300;
    Shown s = capture(scenarioFile("slap-boxes-outside.json"), 23);
    const double clipLeft = std::clamp(s.cx - clipWidth / 2.0, 0.0, 1600.0 - clipWidth);
    Call run;
    ASSERT_EQ(run(s.image, QVFINIMG_RIGHT_FOUR), QVFINIMG_OK);
    EXPECT_EQ(run.verdict, 0u);
    ASSERT_EQ(run.found, 4);
    EXPECT_LT(run.records[0].left, clipLeft);
    EXPECT_GT(run.records[3].right, clipLeft + clipWidth);
}

TEST(SlapScenarios, AbsentFingersLeaveTheOthersTheirNames) {
    const Scenario sc = scenarioFile("slap-missing-finger.json");
    Shown right = capture(sc, 23), left = capture(sc, 22);
    Call run;
    ASSERT_EQ(run(right.image, QVFINIMG_RIGHT_FOUR), QVFINIMG_OK);
    EXPECT_EQ(run.verdict, 0u);
    ASSERT_EQ(run.found, 3);  // the ring finger is missing
    EXPECT_NE(run.named(2), nullptr);
    EXPECT_NE(run.named(3), nullptr);
    EXPECT_NE(run.named(5), nullptr);
    ASSERT_EQ(run(left.image, QVFINIMG_LEFT_FOUR), QVFINIMG_OK);
    EXPECT_EQ(run.verdict, 0u);
    ASSERT_EQ(run.found, 3);  // the ring finger is bandaged
    EXPECT_NE(run.named(10), nullptr);
    EXPECT_NE(run.named(8), nullptr);
    EXPECT_NE(run.named(7), nullptr);
}

// A very light finger is not found by the automatic pass; placed by the
// operator at its fingertip it is, on both hands.
TEST(SlapScenarios, ALightFingerIsFoundWhereTheOperatorPlacesIt) {
    const Scenario sc = scenarioFile("slap-light-finger.json");
    struct Row {
        int objectId, light;
    };
    for (const Row r : {Row{23, 4}, Row{22, 9}}) {
        const Scene scene = sceneFor(sc, r.objectId, sc.presentation(r.objectId), 1);
        const auto tips = slapFingertips(scene, 1600, 1500);
        ASSERT_EQ(tips.size(), 4u) << r.objectId;
        Shown s = capture(sc, r.objectId);
        Call run;
        ASSERT_EQ(run(s.image, objectCodeOf(r.objectId)), QVFINIMG_OK);
        EXPECT_EQ(run.verdict, 0u) << r.objectId;
        EXPECT_EQ(run.found, 3) << r.objectId;
        EXPECT_EQ(run.named(r.light), nullptr) << r.objectId;
        std::vector<QVFINIMG_ExpectedFinger> expected;
        for (const auto& t : tips)
            expected.push_back({static_cast<int>(t.cx), static_cast<int>(t.cy),
                                t.finger > 5 ? QVFINIMG_HAND_LEFT : QVFINIMG_HAND_RIGHT,
                                t.finger > 5 ? t.finger - 5 : t.finger});
        ASSERT_EQ(run(s.image, objectCodeOf(r.objectId), 0, expected), QVFINIMG_OK);
        ASSERT_EQ(run.found, 4) << r.objectId;
        for (size_t i = 0; i < tips.size(); ++i) EXPECT_GT(overlap(tips[i], run.records[i]), 0.75) << tips[i].finger;
    }
}

}  // namespace
}  // namespace qvfinimg::test
