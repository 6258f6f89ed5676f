/*
 * Runs the segmentation library once per capture and reduces its records to findings. callLibrary
 * is the shared way to the port; it leaves the records in the caller's buffer, where the slap and
 * single variants then read them. Status, count and verdict are copied out before any refusal, so
 * the caller can tell why nothing was taken. Findings refer to records by index, so the buffer has
 * to outlive their use.
 */
#include "evaluation/Segmentation.h"

#include <algorithm>

#include "evaluation/SegmentRules.h"
#include "evaluation/VerdictRules.h"

namespace qorv {

namespace {

struct Call {
    int status = 0;
    int found = 0;
    uint32_t verdict = 0;
};

Call callLibrary(SegmenterPort& port, const SegmentationCall& c) {
    Call out;
    out.status = port.processImage(c.image, c.width, c.height, segmenterObjectCode(c.objectId), c.options, c.records,
                                   c.segmentWidth, c.segmentHeight, &out.found, &out.verdict, c.expected,
                                   c.expectedCount, c.workBuffer, c.workBufferSize);
    return out;
}

// Both limits are still in range: with a threshold of 15, -15 and 15 pass and 16 does not.
bool outOfRange(int32_t inclination, int32_t threshold) { return inclination < -threshold || inclination > threshold; }

}  // namespace

int findSegmentRecord(const SegmentRecord* records, int found, int finger, int hand) {
    for (int k = 0; k < found; ++k)
        if (records[k].finger == finger && records[k].hand == hand) return k;
    return -1;
}

SlapSegmentation segmentSlapImage(SegmenterPort& port, const SegmentationCall& call,
                                  const std::array<ExpectedFinger, 4>& slots, int slotCount, bool manual,
                                  const PatternRules& rules) {
    SlapSegmentation out;
    const Call c = callLibrary(port, call);
    out.status = c.status;
    out.found = c.found;
    out.verdict = c.verdict;
    if (c.status != 0) return out;

    // The library may report more segments than the caller holds records for.
    const int records = std::clamp(c.found, 0, call.recordCount);
    // One record without a hand or finger refuses the whole slap, because it could not be matched
    // to a slot.
    bool unnamed = false;
    for (int k = 0; k < records; ++k)
        if (call.records[k].hand == 0 || call.records[k].finger == 0) unnamed = true;
    // In manual mode an empty result is accepted, with no slot marked present.
    if (c.verdict != 0 || (!manual && c.found == 0) || unnamed) return out;
    out.accepted = true;

    for (int i = 0; i < std::min(slotCount, 4); ++i) {
        const ExpectedFinger& want = slots[static_cast<std::size_t>(i)];
        const int k = findSegmentRecord(call.records, records, want.finger, want.hand);
        // A slot whose finger was not found keeps its defaults, present false and record -1, and
        // does not undo the acceptance.
        if (k < 0) continue;
        const SegmentRecord& r = call.records[k];
        FingerFinding& f = out.fingers[static_cast<std::size_t>(i)];
        f.present = true;
        f.record = k;
        f.box = {r.left, r.top, r.right, r.bottom};
        f.centerX = r.centerX;
        f.centerY = r.centerY;
        f.score = r.score;
        // The comparison is unsigned, so the threshold must not be negative: -1 would turn into
        // the largest value and fail nearly every finger. A threshold of 0 fails none.
        if (r.patternValidity < static_cast<uint32_t>(rules.validityThreshold)) {
            out.patterns.invalidPattern = true;
            // The finding for the slap is set regardless of the rules, which decide only whether
            // this finger's slot is marked.
            if (rules.markInvalid) f.patternError = true;
        }
        if (r.patternCompleteness < static_cast<uint32_t>(rules.completenessThreshold)) {
            out.patterns.incompletePattern = true;
            if (rules.markIncomplete) f.patternError = true;
        }
        if (outOfRange(r.inclination, rules.inclinationThreshold)) {
            out.patterns.inclination = true;
            // One mark per finger: the pattern's comes first.
            if (rules.markInclination && !f.patternError) f.angleError = true;
        }
    }
    return out;
}

SingleSegmentation segmentSingleImage(SegmenterPort& port, const SegmentationCall& call, bool palm,
                                      bool writersPalm, const PatternRules& rules) {
    SingleSegmentation out;
    const Call c = callLibrary(port, call);
    out.status = c.status;
    out.found = c.found;
    out.verdict = c.verdict;
    // Unlike for a slap, a verdict does not stop a single print here; two prints, or none, do.
    if (c.status != 0 || c.found != 1 || call.records == nullptr) return out;
    out.taken = true;
    const SegmentRecord& r = call.records[0];
    out.score = r.score;
    const bool palmQuality = (call.options & kSegmenterPalmQuality) != 0;
    // For a palm exactly one of the two flags is set. The raw score stays in the result either
    // way, so the caller has to look at them before using it.
    if (palm) {
        out.nfiqFromScore = palmQuality;
        out.scoreDiscarded = !palmQuality;
    }
    // Either verdict bit is enough, but only for a writer's palm; other images with these bits are
    // still judged by validity.
    const bool writersPalmMixUp = writersPalm && (c.verdict & (verdictHandMixUp | verdictAmbiguousSlap)) != 0;
    // A palm without the quality option also skips the validity test. Completeness and inclination
    // below are tested for every print taken.
    if (!writersPalmMixUp && (!palm || palmQuality) &&
        r.patternValidity < static_cast<uint32_t>(rules.validityThreshold))
        out.patterns.invalidPattern = true;
    if (r.patternCompleteness < static_cast<uint32_t>(rules.completenessThreshold))
        out.patterns.incompletePattern = true;
    if (outOfRange(r.inclination, rules.inclinationThreshold)) out.patterns.inclination = true;
    return out;
}

}  // namespace qorv
