#pragma once
// The sequence check as values: which reference a slap's finger or a rolled
// finger belongs to, the quality kept with a reference, and the comparison of a
// rolled image with its reference through the detector and matcher ports.
#include <cstdint>

#include "platform/ports/MatcherPort.h"
#include "platform/ports/MinutiaePort.h"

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

}  // namespace qorv
