// A slap whose ring finger prints too light for the automatic segmentation,
// corrected by the operator through the C API against the scanner simulator
// and our segmentation library: the finger's find button, a click on the faint
// finger in the image, and the slap comes back with four fingers, the placed
// one around its true fingertip.
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/SlapTruth.h"
#include "tests/e2e/evaluation_fixture.h"

namespace qorv::testing {
namespace {

struct Case {
    int objectId;
    int slot;                 // the light finger's slot in the window
    std::array<int, 4> host;  // finger numbers by the result getter's index
};

class LightFingerE2e : public SimulatorTest, public ::testing::WithParamInterface<Case> {
public:
    // The simulator's light-finger scenario, run fast.
    static std::string scenario() {
        std::ifstream in(std::filesystem::path(QORVSIM_SCENARIO_DIR) / "slap-light-finger.json");
        std::ostringstream text;
        text << in.rdbuf();
        nlohmann::json j = nlohmann::json::parse(text.str());
        j["timeScale"] = 0.02;
        return j.dump();
    }

    static const fp::FingertipBox* tipOf(const std::vector<fp::FingertipBox>& tips, int finger) {
        for (const fp::FingertipBox& t : tips)
            if (t.finger == finger) return &t;
        return nullptr;
    }
};

TEST_P(LightFingerE2e, TheOperatorPlacesTheFaintFingerAndTheSlapHasFourFingers) {
    const Case c = GetParam();
    const std::string json = scenario();
    loadScenario(json);
    openSession();
    const auto tips = slapTruth(json, c.objectId);
    ASSERT_EQ(tips.size(), 4u);
    // The window's slots run left to right in the image, as the fingertips do.
    const fp::FingertipBox& light = tips[static_cast<std::size_t>(c.slot)];
    bool missedAutomatically = false, foundByPlacing = false;
    operatorActs([](TfrmAcquisition& w) { return w.request().phase == Phase::Evaluating; },
                 [&](TfrmAcquisition& w) {
                     const auto& segments = w.request().segments;
                     missedAutomatically = !segments[static_cast<std::size_t>(c.slot)].present;
                     for (int i = 0; i < 4; ++i)
                         if (i != c.slot) missedAutomatically &= segments[static_cast<std::size_t>(i)].present;
                     // Find mode for the missing finger, then a click where it shows, faintly.
                     w.segmentSlot(c.slot).findButton->click();
                     const int x = static_cast<int>(light.cx), y = static_cast<int>(light.cy);
                     const tk::Rect at = w.imageToScreenRect({x, y, x, y});
                     w.get<tk::Image>("imgImage").mouseDown(tk::MouseButton::Left, {at.left, at.top});
                     foundByPlacing = true;
                     for (const SegmentState& s : segments) foundByPlacing &= s.present;
                     w.get<tk::ImageButton>("cmdNext").click();
                 });
    const auto r = acquire(c.objectId, aoSegmentation);
    ASSERT_TRUE(operatorActed());
    EXPECT_TRUE(missedAutomatically) << "the automatic segmentation found the light finger";
    EXPECT_TRUE(foundByPlacing);
    ASSERT_EQ(r.code, 0) << QORVGUI_GetLastError();
    int placedIndex = -1;
    for (int index = 0; index < 4; ++index) {
        const HostFinger f = hostFinger(index);
        const int finger = c.host[static_cast<std::size_t>(index)];
        const fp::FingertipBox* t = tipOf(tips, finger);
        ASSERT_NE(t, nullptr) << finger;
        if (t == &light) placedIndex = index;
        EXPECT_EQ(f.rc, 0) << index;
        EXPECT_EQ(f.present, 1) << index;
        EXPECT_EQ(f.reason, -1) << index;
        EXPECT_GT(overlapWithTip(f, *t), 0.7) << index;
    }
    ASSERT_GE(placedIndex, 0);
    const HostFinger placed = hostFinger(placedIndex);
    EXPECT_LE(placed.left, light.cx);
    EXPECT_GE(placed.right, light.cx);
    EXPECT_LE(placed.top, light.cy);
    EXPECT_GE(placed.bottom, light.cy);
}

// Right four: the ring finger in slot 2; left four (little, ring, middle,
// index on the window, index first for the host): the ring finger in slot 1.
INSTANTIATE_TEST_SUITE_P(Slaps, LightFingerE2e,
                         ::testing::Values(Case{23, 2, {2, 3, 4, 5}}, Case{22, 1, {7, 8, 9, 10}}),
                         [](const auto& info) { return "object" + std::to_string(info.param.objectId); });

}  // namespace
}  // namespace qorv::testing
