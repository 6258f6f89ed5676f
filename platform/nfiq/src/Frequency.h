#pragma once
// Whether each block's ridge period agrees with its neighbourhood: 1 = agrees,
// 0 = differs or has no period.
#include "BlockMap.h"

namespace qvnfiq {

BlockMap periodConsistency(const BlockMap& period, const BlockMap& foreground);

}  // namespace qvnfiq
