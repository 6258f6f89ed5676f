#pragma once
// The whole extractor: one call per stage.
#include <vector>

#include "Maps.h"

namespace qvminutiae {

// Minutiae of a grey image at the working resolution (19.68 pixels per mm).
std::vector<Minutia> extract(const GreyView& image, DebugSink* sink = nullptr);

// Minutiae of an image at `ppmm` pixels per millimetre: the image is resampled
// to the working resolution and the positions are given back in its own pixels.
std::vector<Minutia> extractAt(const GreyView& image, double ppmm, DebugSink* sink = nullptr);

}  // namespace qvminutiae
