/*
 * Ties rolled fingers to the slap taken before them. extractSlapReferences turns a slap's segments
 * into owned minutiae sets with finger number and quality; checkRolledFinger later extracts a
 * probe from a roll and scores it against one such set; sequenceVerdict translates the outcome for
 * display. Sets belong to the detector that made them and return to it, so the detector must
 * outlive the references.
 */
#include "evaluation/SequenceCheck.h"

#include <algorithm>

#include "objects/Codes.h"

namespace qorv {

int referenceFingerOf(int objectId, int32_t finger, int32_t hand) {
    if (finger < 1 || finger > 5 || (hand != 1 && hand != 2)) return 0;
    // The replacement comes before the hand offset: for object 33 a left thumb becomes finger 2
    // and then 2 + 5 = 7.
    if (objectId == 33 && finger == 1) finger = 2;
    // Hand 2 is the right hand, whose fingers are numbered first.
    return hand == 2 ? finger : finger + 5;
}

// Object 11 gives finger 1 and object 20 gives finger 10.
int rolledFingerOf(int objectId) { return objectId >= 11 && objectId <= 20 ? objectId - 10 : 0; }

int32_t referenceQuality(int32_t shownValue) {
    // The sentinels of "not evaluated" and "failed" show no number.
    return shownValue >= 0 && shownValue <= 100 ? shownValue : kReferenceQualityUnknown;
}

SlapReferences extractSlapReferences(MinutiaePort& detector, const SlapReferenceCall& call) {
    SlapReferences out;
    // A missing record array counts as no records, so the slot loop finds nothing and the result
    // stays empty.
    const int records = call.records != nullptr ? std::clamp(call.found, 0, 4) : 0;
    for (int i = 0; i < std::clamp(call.slotCount, 0, 4); ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        const ExpectedFinger& want = call.slots[slot];
        const SegmentRecord* record = nullptr;
        for (int k = 0; k < records && record == nullptr; ++k) {
            const SegmentRecord& r = call.records[k];
            // A matching record without an image is passed over, so a later one for the same
            // finger can still serve.
            if (r.hand == want.hand && r.finger == want.finger && r.image != nullptr) record = &r;
        }
        if (record == nullptr) continue;
        MinutiaeSet* found = nullptr;
        const int status = detector.getMinutiae(&found, record->image, call.segmentWidth, call.segmentHeight, 8,
                                                kSequencePixelsPerMm);
        // Ownership is taken before the status is looked at, so a set returned along with an error
        // is released when the loop moves on. A null pointer is never passed to the release.
        OwnedMinutiae set(found, MinutiaeRelease{&detector});
        if (status < 0) {
            // A failing detector hands back no set; one that does anyway is not kept.
            ++out.detectorFailures;
            continue;
        }
        // The number the slot's quality label shows.
        const int32_t shown = call.qualityAlgorithm == kQualityNfiq    ? call.nfiq[slot]
                              : call.qualityAlgorithm == kQualityScore ? call.score[slot]
                                                                       : kQualityNotEvaluated;
        // The set moves into the list, which now releases it. A quality algorithm that is neither
        // NFIQ nor score ends up as kReferenceQualityUnknown.
        out.references.push_back({referenceFingerOf(call.objectId, record->finger, record->hand),
                                  referenceQuality(shown), std::move(set)});
    }
    return out;
}

SequenceCheckResult checkRolledFinger(MinutiaePort& detector, MatcherPort& matcher, const uint8_t* image,
                                      int width, int height, const MinutiaeSet* reference) {
    SequenceCheckResult r;
    MinutiaeSet* probe = nullptr;
    // Only a negative status is a failure; zero and positive values go on to the comparison.
    if (detector.getMinutiae(&probe, image, width, height, 8, kSequencePixelsPerMm) < 0) {
        // A failing detector hands back no set; one that does anyway is not kept.
        if (probe != nullptr) detector.freeMinutiae(probe);
        r.outcome = SequenceCheckResult::Outcome::DetectorFailed;
        return r;
    }
    if (reference == nullptr) {
        // The probe is a raw pointer here, so each way out of the function has to free it itself.
        detector.freeMinutiae(probe);
        r.outcome = SequenceCheckResult::Outcome::NoReference;
        return r;
    }
    r.score = matcher.bozDirectCall(kSequenceMaxMinutiae, probe, reference);
    // The matcher reads the probe, so it can be freed only after the call; the reference stays
    // with the caller.
    detector.freeMinutiae(probe);
    // A negative score is an error and must be sorted out first, or it would count as a low score
    // and fail the check. Of the real scores, 24 passes and 23 does not.
    if (r.score < 0)
        r.outcome = SequenceCheckResult::Outcome::MatcherFailed;
    else
        r.outcome = r.score >= kSequenceLowScore ? SequenceCheckResult::Outcome::Passed
                                                 : SequenceCheckResult::Outcome::LowScore;
    return r;
}

SequenceVerdict sequenceVerdict(SequenceCheckResult::Outcome outcome) {
    // Failures of the libraries never hold the operator up: the check passes.
    switch (outcome) {
    case SequenceCheckResult::Outcome::DetectorFailed: return {true, u"get_minutiae error!", 0, 0};
    case SequenceCheckResult::Outcome::MatcherFailed: return {true, u"boz_direct_call error!", 0, 0};
    case SequenceCheckResult::Outcome::LowScore: return {false, nullptr, lcd::screenSequence, 27};
    case SequenceCheckResult::Outcome::Passed:
    case SequenceCheckResult::Outcome::NoReference: break;
    }
    // The default verdict passes and shows nothing, which suits both a good match and a roll
    // without a reference.
    return {};
}

}  // namespace qorv
