#pragma once
// Which message lines and panel details the pipeline's verdicts produce. Message
// numbers are keys of the acquisition table; 0 means "no detail".
#include <cstdint>
#include <optional>
#include <vector>

namespace qorv {

inline constexpr uint32_t verdictHandMixUp = 0x1;
inline constexpr uint32_t verdictIncompleteSlap = 0x2;
inline constexpr uint32_t verdictAmbiguousSlap = 0x4;

// Panel screens and failure details of the evaluation.
namespace lcd {
inline constexpr int screenSuccess = 19;
inline constexpr int screenAutoAcceptRefused = 20;
inline constexpr int screenEvaluationBegins = 21;
inline constexpr int screenInclination = 23;
inline constexpr int screenIncompletePattern = 24;
inline constexpr int screenInvalidPattern = 25;
inline constexpr int screenNoFingerprint = 26;
inline constexpr int screenReleasePedal = 27;
inline constexpr int screenRollNotCompleted = 28;
inline constexpr int screenSlapRefused = 29;
inline constexpr int screenBoxes = 30;
inline constexpr int screenSequence = 31;
inline constexpr int screenProcessing = 65;
inline constexpr int screenEvaluate = 68;
inline constexpr int screenRepeating = 69;
inline constexpr int screenAccepting = 70;

inline constexpr int detailHandMixUp = 66;
inline constexpr int detailPossibleHandMixUp = 67;
inline constexpr int detailAmbiguousSlap = 71;
inline constexpr int detailIncompleteSlap = 72;
inline constexpr int detailPossibleIncompleteSlap = 73;
}  // namespace lcd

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
