// The conditions a live-scan station meets: a mix of normal impressions and the
// ways real ones go wrong, each at its own strength.
#include <algorithm>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Random.h"

namespace qorv::fp {

ImpressionParams populationConditions(uint64_t seed, ImpressionKind kind) {
    Rng rng(hashOf(seed, 0x909));
    ImpressionParams p;
    p.seed = rng.next();
    p.noise = rng.uniform(0.03, 0.15);
    // Every impression is distorted a little; rolling and slapping press harder.
    p.distortion = std::clamp(rng.uniform(0.15, 0.6) + (kind == ImpressionKind::Flat ? 0.0 : 0.15), 0.0, 1.0);
    p.pressure = std::clamp(1.0 + 0.18 * rng.normal(), 0.55, 1.6);
    // About a quarter of people have noticeably dry or wet skin at the station.
    const double skin = rng.uniform();
    if (skin < 0.16)
        p.moisture = -rng.uniform(0.35, 1.0);
    else if (skin < 0.26)
        p.moisture = rng.uniform(0.35, 1.0);
    else
        p.moisture = std::clamp(0.12 * rng.normal(), -0.25, 0.25);  // normal skin
    // Partial contact is common in slaps (fingers lifted) and flats, rarer in rolls.
    if (rng.uniform() < (kind == ImpressionKind::Rolled ? 0.08 : 0.18)) p.partial = rng.uniform(0.15, 0.6);
    if (rng.uniform() < 0.3) p.unevenPressure = rng.uniform(0.2, 0.8);
    if (rng.uniform() < 0.15) p.smudge = rng.uniform(0.2, 0.8);
    if (rng.uniform() < 0.1) p.contrast = rng.uniform(0.5, 0.85);
    if (rng.uniform() < 0.1) p.distortion = std::min(1.0, p.distortion + rng.uniform(0.3, 0.5));
    return p;
}

}  // namespace qorv::fp
