// The fingertip boxes a slap reports against the pads its image shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/fingerprints/Fingertips.h"
#include "platform/fingerprints/Geometry.h"
#include "tests/fingerprints/Measure.h"

namespace qorv::fp {
namespace {

// Intersection over union: 1 for identical boxes, 0 for disjoint ones. The test box has inclusive
// pixel bounds, so its far edges get + 1; a tip box from 0 to 10 then matches pixels 0 to 9
// exactly, 100 / (100 + 100 - 100) = 1.
double overlap(const FingertipBox& t, const test::Box& d) {
    const double ix = std::min(t.right, d.x1 + 1.0) - std::max(t.left, double(d.x0));
    const double iy = std::min(t.bottom, d.y1 + 1.0) - std::max(t.top, double(d.y0));
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = ix * iy;
    return inter / ((t.right - t.left) * (t.bottom - t.top) + double(d.width()) * d.height() - inter);
}

// The dark box of a slap finger drawn alone, leaving out its middle joint below
// the crease.
test::Box padBox(const GreyImage& img, const FingerPlacement& joint) {
    const double a = joint.angleDeg * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
    test::Box b;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (img.at(x, y) >= test::kDark) continue;
            // The pixel is turned into the joint's own axes, u across the finger and v along it,
            // and scaled so that the joint's ellipse enlarged by a tenth becomes the unit circle.
            const double qx = x - joint.cx, qy = y - joint.cy;
            const double u = (qx * c + qy * s) / (joint.halfWidth * 1.1), v = (-qx * s + qy * c) / (joint.halfLength * 1.1);
            // Drops what lies inside that ellipse and everything past its centre line, so only the
            // pad on the negative v side widens the box.
            if (u * u + v * v < 1 || v > 0) continue;
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        }
    return b;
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
    // The boxes leave out empty slots while the layout keeps a place for each finger, so the loop
    // below needs two indices: i for slots and places, k for boxes.
    const std::vector<FingertipBox> boxes = slapFingertips(slots, c.pose, canvas);
    const std::vector<FingerPlacement> places = slapLayout(c.fingers, c.pose, canvas.width, canvas.height, 500, 31);
    ASSERT_EQ(boxes.size(), c.fingers.size() - (c.emptySlot >= 0 ? 1 : 0));
    size_t k = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i].master) continue;
        std::vector<SlapFinger> alone(slots.size());
        // The other slots keep their finger number but lose their master, so the finger drawn
        // alone stays where it stands in the full slap.
        for (size_t j = 0; j < slots.size(); ++j) alone[j] = {slots[j].finger, nullptr, {}};
        alone[i] = slots[i];
        const GreyImage img = slapImpression(alone, c.pose, canvas);
        EXPECT_EQ(boxes[k].finger, c.fingers[i]);
        // The joint must follow the same displacement and pressure spread as the drawn finger, or
        // the mask would cut into the pad or let part of the joint through.
        FingerPlacement joint = phalanxPlacement(places[i]);
        joint.cx += slots[i].params.dx, joint.cy += slots[i].params.dy;
        const double spread = contactAxisScale(slots[i].params);  // pressing harder spreads it
        joint.halfWidth *= spread, joint.halfLength *= spread;
        EXPECT_GT(overlap(boxes[k], padBox(img, joint)), 0.8) << c.name << " finger " << c.fingers[i];
        ++k;
    }
}

// The cases cover both hands, a changed pose with raised pressure, a gap in the row at index 2,
// and two thumbs side by side.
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
