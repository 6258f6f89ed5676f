/*
 * Places quality numbers in bands and turns bands into what the operator is shown or asked.
 * nfiqBand and scoreBand test in the same order, sentinel first, then unset thresholds, then the
 * limits, but run in opposite directions, as a low NFIQ and a high score are good.
 */
#include "evaluation/QualityRules.h"

#include <algorithm>

namespace qorv {
namespace {

bool isSentinel(int32_t v) { return v == kQualityNotEvaluated || v == kQualityFailed; }

}  // namespace

QualityBand nfiqBand(int32_t value, int32_t t1, int32_t t2) {
    if (isSentinel(value)) return QualityBand::Missing;
    // One zero threshold is enough to switch rating off, yet a sentinel stays Missing.
    if (t1 == 0 || t2 == 0) return QualityBand::Unrated;
    if (value <= t1) return QualityBand::Good;
    if (value <= t2) return QualityBand::Medium;
    return QualityBand::Bad;
}

QualityBand scoreBand(int32_t value, int32_t t1, int32_t t2) {
    if (isSentinel(value)) return QualityBand::Missing;
    if (t1 == 0 || t2 == 0) return QualityBand::Unrated;
    if (value <= t1) return QualityBand::Bad;
    if (value <= t2) return QualityBand::Medium;
    return QualityBand::Good;
}

bool bandNeedsReview(QualityBand band) {
    return band == QualityBand::Medium || band == QualityBand::Bad || band == QualityBand::Missing;
}

bool fingersNeedReview(const std::array<Band, 4>& bands, int count) {
    for (int i = 0; i < count && i < 4; ++i)
        if (isRedOrYellow(bands[static_cast<std::size_t>(i)])) return true;
    return false;
}

int32_t nfiqFromScore(int32_t score) {
    if (score == 100) return 1;
    // 85 gives 5 - 4 = 1 and 19 gives 5 - 0 = 5; -20 would give 6 and is held to 5.
    return std::clamp<int32_t>(5 - score / 20, 1, 5);
}

// An NFIQ is good up to t1 and a score only above t2, hence the different threshold in each scale.
LcdQualityScale nfiqLcdScale(int32_t t1) { return {static_cast<uint8_t>(t1), 3}; }
LcdQualityScale scoreLcdScale(int32_t t2) { return {static_cast<uint8_t>(t2), 2}; }

Band bandOfQuality(QualityBand band) {
    switch (band) {
    case QualityBand::Good: return Band::Good;
    case QualityBand::Medium: return Band::Medium;
    case QualityBand::Bad:
    case QualityBand::Missing: return Band::Bad;
    case QualityBand::Unrated: break;
    }
    return Band::Unrated;
}

}  // namespace qorv
