#pragma once
// Which blocks hold fingerprint: 1 = foreground, 0 = background.
#include "BlockMap.h"
#include "Quality.h"

namespace qvnfiq {

BlockMap foregroundMask(const GreyImage& image, int cols, int rows);

}  // namespace qvnfiq
