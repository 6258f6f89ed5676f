#pragma once
// The whole comparison: one call per stage.
#include "Template.h"

namespace qvmatcher {

// Score of a probe against a reference (0 when either has fewer than 3 points).
int matchScore(const Template& probe, const Template& reference);

}  // namespace qvmatcher
