#pragma once
// Removal of false minutiae and the quality of those that remain.
#include <vector>

#include "Detect.h"

namespace qvminutiae {

// Marks as dropped: short ridges (both endings), spurs (the ending and its
// bifurcation), bridges and holes (both bifurcations), broken ridges (two
// endings facing each other across a small gap), minutiae at the edge of the
// print or in blocks without a clear ridge flow, and clusters in noise.
// Survivors get their quality.
void filterFalseMinutiae(std::vector<Candidate>& candidates, const ByteMap& skeleton, const BlockFields& fields);

// The kept minutiae, in image order.
std::vector<Minutia> survivors(const std::vector<Candidate>& candidates);

}  // namespace qvminutiae
