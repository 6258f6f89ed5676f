// The fingertip boxes a slap reports against the pads its image shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fingerprints/Fingertips.h"
#include "tests/fingerprints/Measure.h"

namespace qorv::fp {
namespace {

double overlap(const FingertipBox& t, const test::Box& d) {
    const double ix = std::min(t.right, d.x1 + 1.0) - std::max(t.left, double(d.x0));
    const double iy = std::min(t.bottom, d.y1 + 1.0) - std::max(t.top, double(d.y0));
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = ix * iy;
    return inter / ((t.right - t.left) * (t.bottom - t.top) + double(d.width()) * d.height() - inter);
}

struct TipCase {
    const char* name;
    std::vector<int> fingers;  // left to right in the image
    int emptySlot;             // -1 = none; an empty slot keeps its finger's place
    HandPose pose;
    double pressure;
};

class SlapFingertips : public testing::TestWithParam<TipCase> {};

// Each finger drawn alone shows its pad where its box says.
TEST_P(SlapFingertips, BoxesHoldTheDrawnPads) {
    const TipCase& c = GetParam();
    const Canvas canvas{1600, 1500};
    std::vector<SlapFinger> slots;
    for (size_t i = 0; i < c.fingers.size(); ++i) {
        const bool empty = static_cast<int>(i) == c.emptySlot;
        SlapFinger f{c.fingers[i], empty ? nullptr : cachedMaster(31, c.fingers[i], 500), {}};
        f.params.pressure = c.pressure;
        f.params.seed = i;
        slots.push_back(f);
    }
    const std::vector<FingertipBox> boxes = slapFingertips(slots, c.pose, canvas);
    ASSERT_EQ(boxes.size(), c.fingers.size() - (c.emptySlot >= 0 ? 1 : 0));
    size_t k = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].master) continue;
        std::vector<SlapFinger> alone(slots.size());
        for (size_t j = 0; j < slots.size(); ++j) alone[j] = {slots[j].finger, nullptr, {}};
        alone[i] = slots[i];
        const GreyImage img = slapImpression(alone, c.pose, canvas);
        EXPECT_EQ(boxes[k].finger, c.fingers[i]);
        EXPECT_GT(overlap(boxes[k], test::darkBox(img)), 0.8) << c.name << " finger " << c.fingers[i];
        ++k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slaps, SlapFingertips,
    testing::Values(TipCase{"upright", {2, 3, 4, 5}, -1, {}, 1.0},
                    TipCase{"turnedAndPressed", {10, 9, 8, 7}, -1, {40, -30, 18}, 1.4},
                    TipCase{"missingRing", {2, 3, 4, 5}, 2, {0, 0, -12}, 0.7},
                    TipCase{"thumbs", {6, 1}, -1, {}, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlapFingertips, AnEmptySlapHasNoFingertips) {
    const std::vector<SlapFinger> slots{{2, nullptr, {}}, {3, nullptr, {}}};
    EXPECT_TRUE(slapFingertips(slots, {}, {800, 750}).empty());
}

}  // namespace
}  // namespace qorv::fp
