#include "platform/fingerprints/Fingertips.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/fingerprints/Geometry.h"

namespace qorv::fp {

std::vector<FingertipBox> slapFingertips(std::span<const SlapFinger> fingers, const HandPose& pose,
                                         const Canvas& canvas) {
    if (fingers.empty()) throw std::invalid_argument("a slap needs at least one finger");
    std::vector<int> numbers;
    int ppi = 0;
    uint64_t person = 0;
    for (const SlapFinger& f : fingers) {
        numbers.push_back(f.finger);
        if (f.master) ppi = f.master->ppi, person = f.master->personSeed;
    }
    std::vector<FingertipBox> out;
    if (!ppi) return out;
    const std::vector<FingerPlacement> places =
        slapLayout(numbers, pose, canvas.width, canvas.height, ppi, person);
    for (size_t i = 0; i < fingers.size(); ++i) {
        const SlapFinger& sf = fingers[i];
        if (!sf.master) continue;
        const FingerPlacement& p = places[i];
        const double scale = contactAxisScale(sf.params);
        const double a = (p.angleDeg + sf.params.rotationDeg) * std::numbers::pi / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        // The contact may run further down the finger than its distal pad; the
        // pad takes its upper end, from the tip down one pad length.
        // The print fades out before the outline where the pressure falls off,
        // most towards the joint, where the finger rises off the platen.
        const double halfWidth = p.halfWidth * scale * 0.95, halfLength = p.halfLength * scale;
        const double padHalf = std::min(halfLength, sf.master->padLength / 2.0 * scale) * 0.965;
        const double along = halfLength - padHalf;  // from the contact's centre up to the pad's
        const double cx = p.cx + sf.params.dx + along * s, cy = p.cy + sf.params.dy - along * c;
        const double ex = std::sqrt(halfWidth * halfWidth * c * c + padHalf * padHalf * s * s);
        const double ey = std::sqrt(halfWidth * halfWidth * s * s + padHalf * padHalf * c * c);
        FingertipBox b;
        b.finger = sf.finger;
        b.cx = cx;
        b.cy = cy;
        b.left = cx - ex;
        b.right = cx + ex;
        b.top = cy - ey;
        b.bottom = cy + ey;
        b.angleDeg = p.angleDeg + sf.params.rotationDeg;
        out.push_back(b);
    }
    return out;
}

}  // namespace qorv::fp
