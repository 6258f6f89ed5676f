// What a person's fingers are like: sizes, outline, pattern class and ridge
// period, drawn once per (person, finger) from the population's spread.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Geometry.h"
#include "platform/fingerprints/Random.h"

namespace qorv::fp {
namespace {

PatternClass choosePattern(Rng& rng, int finger, double whorlShift) {
    const int k = fingerKind(finger);
    const double whorl = std::clamp(param::kWhorlPct[k] / 100.0 + whorlShift, 0.0, 0.9);
    // A whorl-rich hand takes its extra whorls from the loops.
    double u = rng.uniform();
    if ((u -= param::kArchPct[k] / 100.0) < 0) return PatternClass::Arch;
    if ((u -= param::kTentedPct[k] / 100.0) < 0) return PatternClass::TentedArch;
    if ((u -= whorl) < 0)
        return rng.uniform() < param::kDoubleLoopShareOfWhorls ? PatternClass::DoubleLoop : PatternClass::Whorl;
    // In the print a right hand's little finger lies to the right: ulnar loops
    // open that way, radial loops towards the thumb.
    const bool radial = (u -= param::kRadialLoopPct[k] / 100.0) < 0;
    return (radial != isRightHand(finger)) ? PatternClass::RightLoop : PatternClass::LeftLoop;
}

}  // namespace

FingerTraits fingerTraits(uint64_t personSeed, int finger) {
    if (finger < 1 || finger > 10) throw std::invalid_argument("finger number must be 1..10");
    Rng person(hashOf(personSeed, 0x5EB1EC7));
    const double handScale =
        std::clamp(1.0 + param::kHandScaleDeviation * person.normal(), param::kMinHandScale, param::kMaxHandScale);
    const double slender = 0.03 * person.normal();  // some hands have longer, narrower fingers
    const double basePeriod =
        param::kMinRidgePeriodMm + (param::kMaxRidgePeriodMm - param::kMinRidgePeriodMm) *
                                       std::clamp(0.5 + 0.22 * person.normal(), 0.05, 0.95);
    const double whorlShift = param::kPersonWhorlDeviation * person.normal();
    const double roundness = person.uniform(param::kMinRoundness, param::kMaxRoundness);

    Rng rng(hashOf(personSeed, static_cast<uint64_t>(finger)));
    FingerTraits t;
    t.pattern = choosePattern(rng, finger, whorlShift);
    const int k = fingerKind(finger);
    const double own = 1.0 + param::kFingerScaleDeviation * rng.normal();
    t.padWidthMm = param::kPadWidthMm[k] * handScale * own * (1.0 - slender);
    t.padLengthMm = param::kPadLengthMm[k] * handScale * own * (1.0 + slender) * (1.0 + 0.03 * rng.normal());
    t.roundness = std::clamp(roundness + 0.15 * rng.normal(), param::kMinRoundness, param::kMaxRoundness);
    t.egg = rng.uniform(0.0, param::kMaxEgg);
    // Thumbs carry slightly coarser ridges than the other fingers.
    const double thumb = k == 0 ? 1.03 : 1.0;
    t.ridgePeriodMm = std::clamp(basePeriod * thumb * (1.0 + param::kFingerPeriodDeviation * rng.normal()),
                                 param::kMinRidgePeriodMm, param::kMaxRidgePeriodMm);
    return t;
}

PatternClass patternOf(uint64_t personSeed, int finger) { return fingerTraits(personSeed, finger).pattern; }

}  // namespace qorv::fp
