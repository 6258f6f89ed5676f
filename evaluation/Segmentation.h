#pragma once
// The segmentation library's call on a capture as a stage: the request's image
// and buffers in, through the library's port, and out what it found: for a
// slap each slot's finger (its record, box, centre, score and pattern marks)
// and whether the slap may be taken; for a single print or a palm its score
// and pattern findings. No window: what is drawn, rated with NFIQ and cut into
// segment images is the caller's.
#include <array>
#include <cstdint>

#include "objects/Geometry.h"
#include "platform/ports/SegmenterPort.h"

namespace qorv {

// One call of the library: the image (which its enhancement option may
// rewrite), where it writes, what it is told to expect, and its work buffer.
struct SegmentationCall {
    uint8_t* image = nullptr;
    int width = 0, height = 0;
    int objectId = 0;
    uint32_t options = 0;  // the library's option bits (segmenterOptions)
    SegmentRecord* records = nullptr;
    int recordCount = 0;   // records the caller holds
    int segmentWidth = 0, segmentHeight = 0;
    const ExpectedFinger* expected = nullptr;
    int expectedCount = 0;
    void* workBuffer = nullptr;
    int workBufferSize = 0;
};

// The session's limits of a finger's pattern and which findings are marked
// on its slot.
struct PatternRules {
    int32_t validityThreshold = 0;
    int32_t completenessThreshold = 0;
    int32_t inclinationThreshold = 0;
    bool markInvalid = false, markIncomplete = false, markInclination = false;
};

// What the pattern checks found, over the fingers of a slap or the one print.
struct PatternFindings {
    bool invalidPattern = false;
    bool incompletePattern = false;
    bool inclination = false;
};

// One slot's finger as the library found it.
struct FingerFinding {
    bool present = false;
    int record = -1;  // index of its record in the call's records
    ClipRect box;
    int32_t centerX = -1, centerY = -1;
    int32_t score = 0;
    bool patternError = false;  // an invalid or incomplete pattern is marked
    bool angleError = false;    // the inclination is marked (when no pattern mark is)
};

struct SlapSegmentation {
    int status = 0;  // the library's status; other than 0 it refused
    int found = 0;
    uint32_t verdict = 0;
    // The slots' fingers may be taken: the library succeeded without a
    // verdict, named every record, and found a finger (or was given the
    // operator's points).
    bool accepted = false;
    PatternFindings patterns;
    std::array<FingerFinding, 4> fingers;
};

// A slap: the records matched to the slots by finger and hand. `slots` are the
// expected fingers of the slots in use (slotCount of them); `manual` says the
// call carries the operator's points, with which no finger found is no refusal.
SlapSegmentation segmentSlapImage(SegmenterPort& port, const SegmentationCall& call,
                                  const std::array<ExpectedFinger, 4>& slots, int slotCount, bool manual,
                                  const PatternRules& rules);

// The index of the first of `found` records with that finger and hand, else -1.
int findSegmentRecord(const SegmentRecord* records, int found, int finger, int hand);

struct SingleSegmentation {
    int status = 0;
    int found = 0;
    uint32_t verdict = 0;
    // Exactly one print was found; only then do the values below count.
    bool taken = false;
    int32_t score = 0;
    // A palm rated by the library's score gets an NFIQ from it.
    bool nfiqFromScore = false;
    // A palm not rated by the library has no score.
    bool scoreDiscarded = false;
    PatternFindings patterns;
};

// A single print or a palm (`palm`), rated with the library's score when the
// options ask the palm quality; a writer's palm the library thinks is a mixed-up
// or ambiguous slap is not judged by its pattern validity.
SingleSegmentation segmentSingleImage(SegmenterPort& port, const SegmentationCall& call, bool palm,
                                      bool writersPalm, const PatternRules& rules);

}  // namespace qorv
