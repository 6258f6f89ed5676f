// Hand geometry of slaps: fingers side by side in their image order, the middle
// finger reaching highest and the little finger lowest, the fingers of one hand
// pointing towards the palm, with each person's own sizes, gaps and tilts.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Geometry.h"
#include "platform/fingerprints/Random.h"

namespace qorv::fp {

std::vector<FingerPlacement> slapLayout(std::span<const int> fingers, const HandPose& pose, int width, int height,
                                        int ppi, uint64_t personSeed) {
    if (fingers.empty()) throw std::invalid_argument("a slap needs at least one finger");
    for (int f : fingers)
        if (f < 1 || f > 10) throw std::invalid_argument("finger number must be 1..10");
    if (width <= 0 || height <= 0) throw std::invalid_argument("image size must be positive");
    if (ppi < param::kMinPpi || ppi > param::kMaxPpi) throw std::invalid_argument("ppi must be 250..1500");
    if (!std::isfinite(pose.dx) || !std::isfinite(pose.dy) || !std::isfinite(pose.rotationDeg))
        throw std::invalid_argument("hand pose must be finite numbers");

    // How this person spreads a hand on the platen.
    Rng hand(hashOf(personSeed, 0x4A9D));
    const double gap = mmToPixels(hand.uniform(param::kSlapMinGapMm, param::kSlapMaxGapMm), ppi);
    const double fan = hand.uniform(param::kSlapFanMinLengths, param::kSlapFanMaxLengths);
    const bool twoHands = std::any_of(fingers.begin(), fingers.end(), isRightHand) &&
                          !std::all_of(fingers.begin(), fingers.end(), isRightHand);

    std::vector<FingerPlacement> out;
    std::vector<double> gaps;
    double total = 0;
    for (size_t i = 0; i < fingers.size(); ++i) {
        const FingerTraits t = fingerTraits(personSeed, fingers[i]);
        FingerPlacement p;
        p.finger = fingers[i];
        p.halfWidth = mmToPixels(t.padWidthMm, ppi) / 2.0;
        p.halfLength = mmToPixels(t.padLengthMm, ppi) * param::kSlapLengthPerPad / 2.0;
        Rng own(hashOf(personSeed, 0x4AA0 + static_cast<uint64_t>(fingers[i])));
        const double drop = param::kSlapDropMm[fingerKind(p.finger)] + param::kSlapDropJitterMm * own.normal();
        p.cy = mmToPixels(param::kSlapTopMm + std::max(0.0, drop), ppi) + p.halfLength;
        p.angleDeg = param::kSlapAngleJitterDeg * own.normal();
        gaps.push_back(i == 0 ? 0.0 : gap * own.uniform(0.7, 1.3));
        total += gaps.back() + 2 * p.halfWidth;
        out.push_back(p);
    }
    double x = (width - total) / 2.0;
    for (size_t i = 0; i < out.size(); ++i) {
        x += gaps[i];
        out[i].cx = x + out[i].halfWidth;
        x += 2 * out[i].halfWidth;
    }

    // The fingers of one hand point at a spot in the palm below them; thumbs
    // and indexes of two hands lean towards each other.
    double meanLength = 0;
    for (const FingerPlacement& p : out) meanLength += 2 * p.halfLength / out.size();
    double top = 1e300, bottom = -1e300;
    for (FingerPlacement& p : out) {
        if (twoHands) {
            // Fingers of two hands lean with their hand, the left hand's to the
            // right and the right hand's to the left, whichever side they are
            // on: crossed hands lean apart.
            p.angleDeg += (isRightHand(p.finger) ? -1.0 : 1.0) * param::kTwoHandTiltDeg *
                          (fingerKind(p.finger) == 0 ? 1.6 : 1.0);
        } else {
            const double palmY = p.cy + fan * meanLength;
            p.angleDeg += std::atan2(p.cx - width / 2.0, palmY - p.cy) * 180.0 / std::numbers::pi;
        }
        top = std::min(top, p.cy - p.halfLength);
        bottom = std::max(bottom, p.cy + p.halfLength);
    }

    // The fingertips take the upper part of the platen; the middle joints follow
    // below them, as far as the platen reaches.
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

FingerPlacement phalanxPlacement(const FingerPlacement& tip) {
    FingerPlacement p = tip;
    p.halfWidth = tip.halfWidth * param::kPhalanxWidthPerPad;
    p.halfLength = tip.halfLength * param::kPhalanxLengthPerPad;
    // Along the finger's axis, below the tip and the crease between them.
    const double along = tip.halfLength * (1.0 + 2 * param::kCreaseGapPerLength) + p.halfLength;
    const double a = tip.angleDeg * std::numbers::pi / 180.0;
    p.cx = tip.cx - along * std::sin(a);
    p.cy = tip.cy + along * std::cos(a);
    return p;
}

}  // namespace qorv::fp
