// Where the fingertips of a slap lie: what a segmentation of the slap should
// find, for measuring one against the truth.
#pragma once

#include <span>
#include <vector>

#include "platform/fingerprints/Fingerprints.h"

namespace qorv::fp {

// The distal pad of one finger as slapImpression() draws it, in full-image
// pixels: the axis-aligned box around its contact outline, its centre, and the
// finger's tilt (degrees, clockwise; 0 = pointing straight up).
struct FingertipBox {
    int finger = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    double cx = 0, cy = 0;
    double angleDeg = 0;
};

// One box per finger that slapImpression(fingers, pose, canvas) draws (empty
// slots give none), in the slots' order. The box may reach past the canvas when
// the finger does. Throws like slapImpression() for fingers it would refuse.
std::vector<FingertipBox> slapFingertips(std::span<const SlapFinger> fingers, const HandPose& pose,
                                         const Canvas& canvas);

}  // namespace qorv::fp
