#pragma once
// Quality values and their bands: NFIQ (algorithm 1, 1 best .. 5 worst) and the
// segmentation library's score (algorithm 2, 0 .. 100 best), each against the
// two per-object thresholds T1 <= T2.
#include <array>
#include <cstdint>

#include "evaluation/Bands.h"
#include "objects/Codes.h"

namespace qorv {

// Good is lime, Medium yellow, Bad red, Unrated the window colour; Missing is a
// value that was not computed or failed, shown as "--" in red.
enum class QualityBand { Good, Medium, Bad, Unrated, Missing };

QualityBand nfiqBand(int32_t value, int32_t t1, int32_t t2);
QualityBand scoreBand(int32_t value, int32_t t1, int32_t t2);

// Bands the operator must look at before accepting.
bool bandNeedsReview(QualityBand band);

// The first `count` fingers of a slap need the operator's look: one of them is
// rated medium or bad (a finger not found is blank and needs none).
bool fingersNeedReview(const std::array<Band, 4>& bands, int count);

// The band a quality value is drawn and judged by: a value that could not be
// computed counts as bad.
Band bandOfQuality(QualityBand band);

// NFIQ-like value of a palm score: 100 and 80..99 -> 1, ... 0..19 -> 5. A score
// outside 0..100 from a misbehaving library is held to the NFIQ range.
int32_t nfiqFromScore(int32_t score);

// The panel's quality display takes a good-band limit and a scale code.
struct LcdQualityScale {
    uint8_t limit;
    uint8_t scaleCode;
};
LcdQualityScale nfiqLcdScale(int32_t t1);
LcdQualityScale scoreLcdScale(int32_t t2);

}  // namespace qorv
