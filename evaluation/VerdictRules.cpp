/*
 * Turns verdict bits and pattern findings into message numbers plus a panel detail or screen. The
 * two bit-driven functions test the bits in a fixed order and collect their lines through one
 * helper, so that order decides which detail is kept and which message comes last.
 */
#include "evaluation/VerdictRules.h"

namespace qorv {
namespace {

// Appends each message but keeps the first non-zero detail: a refused slap with bits 0x1 and 0x4
// and no segments gives messages 63, 67 and detail 66.
void add(VerdictLines& v, int message, int detail) {
    v.messages.push_back(message);
    if (v.detail == 0) v.detail = detail;
}

}  // namespace

VerdictLines slapRefusalVerdict(uint32_t verdict, int32_t segmentsFound) {
    VerdictLines v;
    const bool someFound = segmentsFound > 0;
    if (verdict & verdictHandMixUp)
        add(v, someFound ? 62 : 63, someFound ? lcd::detailPossibleHandMixUp : lcd::detailHandMixUp);
    if (verdict & verdictIncompleteSlap)
        add(v, someFound ? 64 : 65,
            someFound ? lcd::detailPossibleIncompleteSlap : lcd::detailIncompleteSlap);
    if (verdict & verdictAmbiguousSlap) add(v, 67, lcd::detailAmbiguousSlap);
    if (v.messages.empty()) v.messages.push_back(11);
    return v;
}

VerdictLines singleImageVerdict(uint32_t verdict, bool palm) {
    VerdictLines v;
    if (verdict & verdictHandMixUp) add(v, 80, lcd::detailHandMixUp);
    if (verdict & verdictAmbiguousSlap) {
        if (palm)
            add(v, 81, lcd::detailPossibleHandMixUp);
        else
            add(v, 67, lcd::detailAmbiguousSlap);
    }
    return v;
}

// Ranks invalid over incomplete over inclination. A finding whose show flag is off is passed over
// and does not hide a lower-ranked one.
std::optional<PatternVerdict> patternVerdict(bool showInvalid, bool invalidFound,
                                             bool showIncomplete, bool incompleteFound,
                                             bool showInclination, bool inclinationFound) {
    if (showInvalid && invalidFound) return PatternVerdict{lcd::screenInvalidPattern, 57};
    if (showIncomplete && incompleteFound) return PatternVerdict{lcd::screenIncompletePattern, 58};
    if (showInclination && inclinationFound) return PatternVerdict{lcd::screenInclination, 66};
    return std::nullopt;
}

}  // namespace qorv
