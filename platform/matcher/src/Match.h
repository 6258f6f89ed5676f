#pragma once
// The whole comparison: one call per stage.
#include "Template.h"

namespace qvmatcher {

// Score of a probe against a reference (0 when either has fewer than 3 points).
int matchScore(const Template& probe, const Template& reference);

// Score of two validated sets, each cut to its `maxMinutiae` best minutiae. The
// prepared sets and the working lists are kept per thread, so a thread that
// compares again allocates nothing once they have grown.
int matchSets(const qvm_minutiae& probe, const qvm_minutiae& reference, int maxMinutiae);

}  // namespace qvmatcher
