// Every tuned number of the simulator, in one place.
#pragma once

#include <cstdint>

namespace qorv::sim::param {

// Built-in device: a 500 ppi ten-print scanner with palms.
constexpr int kDefaultModel = 6;
constexpr const char* kDefaultName = "QorvSim TP-500";
constexpr const char* kDefault1000Name = "QorvSim TP-1000";
constexpr uint32_t kDefaultAreas = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x80;
constexpr uint32_t kDefaultScanOptions = 0x7F;
constexpr uint32_t kDefaultEquipment = 0xF;
constexpr uint32_t kDefaultFeatures = 0x2;
constexpr double kDefaultFrameRate = 20.0;

// Full and preview sizes per area at 500 ppi (1000 ppi doubles the full size and
// keeps the preview's share of it).
struct AreaGeometry {
    uint32_t area;
    int fullWidth, fullHeight, previewWidth, previewHeight;
};
constexpr AreaGeometry kAreas500[] = {
    {0x1, 800, 750, 400, 375},    {0x2, 800, 750, 400, 375},    {0x4, 1600, 1500, 400, 375},
    {0x8, 800, 800, 400, 400},    {0x10, 1600, 1500, 400, 375}, {0x20, 2000, 2000, 400, 400},
    {0x40, 2000, 2500, 400, 500}, {0x80, 900, 2000, 225, 500},
};

// Subject pace (ms of the scenario's clock; the time scale multiplies them).
constexpr double kPlaceMs = 300;     // finger reaches the platen
constexpr double kPreviewMs = 1000;  // still on the platen before the capture
constexpr double kCaptureMs = 150;   // acquisition-started to acquisition-ended
constexpr double kRollMs = 1500;
// At least this many frames of each phase, however fast the clock runs.
constexpr int kMinPhaseFrames = 2;

// Subject defaults: clear ridges, nothing wrong.
constexpr int kContrast = 200;
constexpr int kPalmCompleteness = 95;
constexpr double kArtefactAreaMm2 = 2;  // under the default thresholds of 7 and 14
constexpr double kPressure = 1.0;
constexpr double kNoise = 0.1;
constexpr double kDistortion = 0.2;
constexpr uint64_t kPersonSeed = 1;
// A very light finger prints its ridges at this share of the subject's
// contrast: still ridges that flow, but paler than the automatic slap
// segmentation counts as skin (a bandage, 0.04, leaves none at all).
constexpr double kLightFingerContrast = 0.12;

// An artefact blob of the map when the scenario gives none: this wide (mm), as
// tall as needed for the area.
constexpr double kArtefactBlobWidthMm = 1.5;
constexpr uint8_t kArtefactBit = 0x20;

// Contact grows over the placing time; a frame below this contact shows nothing.
constexpr double kMinVisibleContact = 0.05;

// Waiting for the acquisition thread at release or unload, before giving up on it.
constexpr int kJoinTimeoutMs = 2000;

}  // namespace qorv::sim::param
