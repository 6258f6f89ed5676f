#pragma once
// Which message lines and panel details the pipeline's verdicts produce. Message
// numbers are keys of the acquisition table; 0 means "no detail".
#include <cstdint>
#include <optional>
#include <vector>

#include "objects/Codes.h"

namespace qorv {

inline constexpr uint32_t verdictHandMixUp = 0x1;
inline constexpr uint32_t verdictIncompleteSlap = 0x2;
inline constexpr uint32_t verdictAmbiguousSlap = 0x4;

struct VerdictLines {
    std::vector<int> messages;  // shown one after the other; the last one stays
    int detail = 0;             // the first that applies
};

// A slap the segmentation library refused. With no verdict bit (library error,
// nothing found, a segment without hand or finger) the operator is sent to
// manual segmentation.
VerdictLines slapRefusalVerdict(uint32_t verdict, int32_t segmentsFound);

// The segmentation library's verdict on a single-finger or palm image; an
// incomplete-slap bit alone adds no line.
VerdictLines singleImageVerdict(uint32_t verdict, bool palm);

struct PatternVerdict {
    int screen;
    int message;
};

// First of the pattern and inclination verdicts the request asked to show.
std::optional<PatternVerdict> patternVerdict(bool showInvalid, bool invalidFound,
                                             bool showIncomplete, bool incompleteFound,
                                             bool showInclination, bool inclinationFound);

}  // namespace qorv
