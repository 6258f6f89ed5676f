// What the platen shows: the scene of one acquisition (which fingers or palm,
// how they are pressed) and its rendering into preview frames and final images.
// This is the one place the simulator reaches the fingerprint generator.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fingerprints/Fingertips.h"

namespace qorv::sim {

enum class ObjectKind { Flat, Rolled, Slap, Palm };

ObjectKind kindOf(int objectId);

struct Scene {
    ObjectKind kind = ObjectKind::Flat;
    int objectId = 0;
    int ppi = 500;
    uint64_t personSeed = 0;
    uint64_t impressionSeed = 0;
    // Finger numbers left to right in the image (one for flat and rolled); 0 = empty.
    std::vector<int> fingers;
    // The finger each slot is placed as in the hand, empty slots included (the
    // hand actually presented, before missing fingers are taken out). Empty:
    // the object's own fingers.
    std::vector<int> layout;
    std::vector<bool> bandaged;  // per slot of `fingers`
    std::vector<bool> light;     // per slot of `fingers`: a very light print
    bool rightPalm = false;      // palm objects
    double dx = 0, dy = 0, rotation = 0;
    double pressure = 1, noise = 0, distortion = 0;
    double fingerGapMm = 0;  // slaps: added between neighbouring fingers
    double moisture = 0, partialContact = 0, unevenPressure = 0, smudge = 0;
    bool population = false;
    double contrast = 1;  // 0..1
    int rollDirection = 1;
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

// Renders the scene as a `fullWidth` x `fullHeight` image scaled to `outWidth` x
// `outHeight`. `contact` 0..1 is how far the finger is placed (0: an empty
// platen); `rollFraction` how much of a roll is composed (rolled objects only; 0
// shows the finger resting flat before the roll).
Image render(const Scene& scene, int fullWidth, int fullHeight, int outWidth, int outHeight, double contact,
             double rollFraction);

// Where the fingertips of a slap's final image lie (full-image pixels), those
// of bandaged fingers left out; empty for other objects.
std::vector<qorv::fp::FingertipBox> slapFingertips(const Scene& scene, int fullWidth, int fullHeight);

// Centre of what lies on the platen (a slap's fingertips and middle joints), in
// full-image pixels.
void contentCentre(const Scene& scene, int fullWidth, int fullHeight, double& cx, double& cy);

// The finger each slot of a slap is laid out as: what rendering and the clipping
// position both place.
std::vector<int> slotLayout(const Scene& scene);

// The fingers an object presents (catalogue order, left to right in the image).
std::vector<int> objectFingers(int objectId);

}  // namespace qorv::sim
