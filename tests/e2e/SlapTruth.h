#pragma once
// Where the simulator's scene puts a slap's fingertips, and how a box the host
// reads compares with them (tests that link the simulator's scene).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scanner/src/Imaging.h"
#include "platform/scanner/src/Scenario.h"
#include "platform/scanner/src/Scene.h"

namespace qorv::testing {

// The fingertips of the scenario's first acquisition of `objectId`.
inline std::vector<fp::FingertipBox> slapTruth(const std::string& json, int objectId) {
    std::string error;
    const auto sc = sim::parseScenario(json, error);
    EXPECT_TRUE(sc.has_value()) << error;
    if (!sc) return {};
    const sim::Scene scene = sim::sceneFor(*sc, objectId, sc->presentation(objectId), 1);
    return sim::slapFingertips(scene, 1600, 1500);
}

// Intersection over union of a box (left, top, right, bottom) and a fingertip.
template <typename Box>
double overlapWithTip(const Box& f, const fp::FingertipBox& t) {
    const double ix = std::min<double>(f.right, t.right) - std::max<double>(f.left, t.left);
    const double iy = std::min<double>(f.bottom, t.bottom) - std::max<double>(f.top, t.top);
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = ix * iy;
    return inter / (double(f.right - f.left) * (f.bottom - f.top) + (t.right - t.left) * (t.bottom - t.top) - inter);
}

}  // namespace qorv::testing
