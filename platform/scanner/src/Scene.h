// The scene an object presents in one acquisition: the subject's fingers (after
// missing, bandaged, light and swapped hands) with this impression's own placement.
#pragma once

#include "platform/scanner/src/Imaging.h"
#include "platform/scanner/src/Scenario.h"

namespace qorv::sim {

Scene sceneFor(const Scenario& scenario, int objectId, const Presentation& pres, int acquisitionIndex);

}  // namespace qorv::sim
