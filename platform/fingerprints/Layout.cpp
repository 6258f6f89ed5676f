// Hand geometry of slaps: fingers side by side in their image order, the middle
// finger reaching highest and the little finger lowest, one hand's fingers fanned.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Geometry.h"

namespace qorv::fp {

std::vector<FingerPlacement> slapLayout(std::span<const int> fingers, const HandPose& pose, int width, int height,
                                        int ppi) {
    if (fingers.empty()) throw std::invalid_argument("a slap needs at least one finger");
    for (int f : fingers)
        if (f < 1 || f > 10) throw std::invalid_argument("finger number must be 1..10");
    if (width <= 0 || height <= 0) throw std::invalid_argument("image size must be positive");
    if (ppi < param::kMinPpi || ppi > param::kMaxPpi) throw std::invalid_argument("ppi must be 250..1500");
    if (!std::isfinite(pose.dx) || !std::isfinite(pose.dy) || !std::isfinite(pose.rotationDeg))
        throw std::invalid_argument("hand pose must be finite numbers");

    const double gap = mmToPixels(param::kSlapGapMm, ppi);
    double total = -gap;
    for (int f : fingers) total += mmToPixels(padWidthMm(f), ppi) + gap;
    const bool twoHands = std::any_of(fingers.begin(), fingers.end(), isRightHand) &&
                          !std::all_of(fingers.begin(), fingers.end(), isRightHand);

    std::vector<FingerPlacement> out;
    double x = (width - total) / 2.0;
    double top = 1e300, bottom = -1e300;
    for (size_t i = 0; i < fingers.size(); ++i) {
        const int f = fingers[i];
        FingerPlacement p;
        p.finger = f;
        p.halfWidth = mmToPixels(padWidthMm(f), ppi) / 2.0;
        p.halfLength = mmToPixels(padLengthMm(f), ppi) * param::kSlapLengthPerPad / 2.0;
        p.cx = x + p.halfWidth;
        p.cy = mmToPixels(param::kSlapTopMm + param::kSlapDropMm[fingerKind(f)], ppi) + p.halfLength;
        const double offset = total > 0 ? (p.cx - width / 2.0) / (total / 2.0) : 0.0;  // -1 .. 1 across the hand
        // Fingers of two hands lean with their hand, the left hand's to the
        // right and the right hand's to the left, whichever side they are on:
        // crossed hands lean apart.
        if (twoHands)
            p.angleDeg = (isRightHand(f) ? -1.0 : 1.0) * param::kTwoHandTiltDeg;
        else
            p.angleDeg = 0.5 * param::kSlapFanDeg * offset;
        top = std::min(top, p.cy - p.halfLength);
        bottom = std::max(bottom, p.cy + p.halfLength);
        out.push_back(p);
        x += 2 * p.halfWidth + gap;
    }

    // The fingertips take the upper part of the platen; the rest of the fingers
    // would follow below.
    const double shift = std::max(0.0, (height - (bottom - top)) * 0.35) - top;
    const double a = pose.rotationDeg * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    for (FingerPlacement& p : out) {
        const double rx = p.cx - width / 2.0, ry = p.cy + shift - height / 2.0;
        p.cx = width / 2.0 + rx * c - ry * s + pose.dx;
        p.cy = height / 2.0 + rx * s + ry * c + pose.dy;
        p.angleDeg += pose.rotationDeg;
    }
    return out;
}

}  // namespace qorv::fp
