#pragma once
// The grey profile across the ridges of each foreground block: how much of the
// block's variation the ridge-valley pattern explains, how strong it is, and the
// ridge period it shows.
#include "BlockMap.h"
#include "Orientation.h"
#include "Quality.h"

namespace qvnfiq {

struct RidgeProfiles {
    BlockMap clarity;   // 0..1: share of the window's variance explained by the profile
    BlockMap contrast;  // 0..1: profile strength against params::fullContrast
    BlockMap period;    // pixels; 0 = no believable period
    BlockMap darkShare; // 0..1: share of the profile taken by ridges
};

RidgeProfiles ridgeProfiles(const GreyImage& image, const OrientationField& orientation,
                            const BlockMap& foreground);

// Share of a profile darker than the middle of its range: the ridges' part of
// the ridge-valley cycle. It grows as wet ridges run together and shrinks as dry
// ridges break up; 0 for a flat profile.
double profileDarkShare(const double* profile, int length);

// Ridge period of a profile from its zero crossings about its mean; 0 when it
// has fewer than params::minZeroCrossings crossings or the period is outside the
// believable range. Exposed for tests.
double profilePeriod(const double* profile, int length);

}  // namespace qvnfiq
