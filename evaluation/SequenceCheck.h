#pragma once
// The sequence check as values: which reference a slap's finger or a rolled
// finger belongs to, the quality kept with a reference, and the comparison of a
// rolled image with its reference through the detector and matcher ports.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ports/MatcherPort.h"
#include "platform/ports/MinutiaePort.h"
#include "platform/ports/SegmenterPort.h"

namespace qorv {

// Every image is handed to the detector at 500 ppi, whatever the scanner's
// resolution; the matcher always takes the 200 best minutiae of each set.
inline constexpr double kSequencePixelsPerMm = 19.68;
inline constexpr int kSequenceMaxMinutiae = 200;
// Below this score the rolled finger does not look like its slap's finger.
inline constexpr int kSequenceLowScore = 24;
// Kept with a reference whose segment showed no quality number.
inline constexpr int32_t kReferenceQualityUnknown = 5;

// Finger number 1..10 (right thumb .. left little) a segment record of a slap
// stands for, from the record's finger (1 thumb .. 5 little) and hand (1 left,
// 2 right); 0 for anything else. The two-index slap (object 33) is segmented as
// two thumbs: its thumbs are the index fingers of their hands.
int referenceFingerOf(int objectId, int32_t finger, int32_t hand);

// Finger number of a rolled object (11..20), 0 for other objects.
int rolledFingerOf(int objectId);

// The quality kept with a reference: the number the segment's quality label
// shows (NFIQ 1..5 or a score 0..100), else kReferenceQualityUnknown.
int32_t referenceQuality(int32_t shownValue);

struct SequenceCheckResult {
    enum class Outcome {
        Passed,          // score at or above the line
        LowScore,        // score below the line: the wrong finger may have been rolled
        NoReference,     // nothing to compare with: passes
        DetectorFailed,  // get_minutiae failed on the rolled image: passes
        MatcherFailed,   // boz_direct_call failed: passes
    };
    Outcome outcome = Outcome::NoReference;
    int score = -1;  // the matcher's answer, -1 when it was not asked
    bool passed() const { return outcome != Outcome::LowScore; }
};

// What a check's outcome shows: a library failure its fixed error box (and the
// check passes), a roll unlike its slap the panel's sequence screen and an
// error line.
struct SequenceVerdict {
    bool passed = true;
    const char16_t* box = nullptr;  // fixed text of an error box, none when null
    int32_t screen = 0;             // panel screen, 0 = none
    int message = 0;                // key of the acquisition table, 0 = none
};
SequenceVerdict sequenceVerdict(SequenceCheckResult::Outcome outcome);

// Extracts the rolled image's minutiae, compares them with `reference` and
// releases them again in every case. A missing reference is only known after
// the extraction, as the detector's failure is reported first.
SequenceCheckResult checkRolledFinger(MinutiaePort& detector, MatcherPort& matcher, const uint8_t* image,
                                      int width, int height, const MinutiaeSet* reference);

// Gives a detector's set back to it.
struct MinutiaeRelease {
    MinutiaePort* detector = nullptr;
    void operator()(MinutiaeSet* set) const {
        if (detector != nullptr) detector->freeMinutiae(set);
    }
};
using OwnedMinutiae = std::unique_ptr<MinutiaeSet, MinutiaeRelease>;

// An accepted slap's segments as the references are taken from them.
struct SlapReferenceCall {
    int objectId = 0;
    // The segmentation's records (their images at segmentWidth x segmentHeight)
    // and how many it found.
    const SegmentRecord* records = nullptr;
    int found = 0;
    int segmentWidth = 0, segmentHeight = 0;
    // The slots in use, each with the finger it expects and the numbers its
    // quality label may show.
    std::array<ExpectedFinger, 4> slots{};
    int slotCount = 0;
    int32_t qualityAlgorithm = 0;
    std::array<int32_t, 4> nfiq{}, score{};
};

struct SlapReference {
    int finger = 0;  // 1..10, 0 for a record that stands for none
    int32_t quality = kReferenceQualityUnknown;
    OwnedMinutiae set;
};

struct SlapReferences {
    // In slot order; a set not handed on goes back to the detector with this.
    std::vector<SlapReference> references;
    // Segments whose extraction failed: each is told to the operator.
    int detectorFailures = 0;
};

// One reference per slot whose finger the segmentation found (the first record
// with its finger and hand and an image); a slap without any leaves none.
SlapReferences extractSlapReferences(MinutiaePort& detector, const SlapReferenceCall& call);

}  // namespace qorv
