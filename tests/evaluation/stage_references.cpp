// The references an accepted slap leaves for the sequence check, taken through
// the detector's port: which segment each slot's reference comes from, the
// finger number and quality number kept with it, the detector's failures, and
// who releases the sets. No window.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "evaluation/SequenceCheck.h"
#include "objects/Codes.h"
#include "tests/fakes/FakeMinutiae.h"

namespace qorv {
namespace {

using fakes::FakeMinutiae;

// These are the hand codes of both the records and the slots; a finger number alone is ambiguous,
// as it counts 1 to 5 within each hand.
constexpr int kLeft = 1, kRight = 2;
constexpr int kSegW = 6, kSegH = 4;

// Holds a ready call for the right four; each test fills the records through found() and then
// changes what it needs. The call keeps pointers into the fixture's arrays, so later changes to a
// record are seen by the extraction.
class ReferenceStage : public ::testing::Test {
protected:
    ReferenceStage() {
        // Record k's image is filled with 10 + k, so the detector's calls show
        // which segment it was given.
        for (std::size_t k = 0; k < 4; ++k) images[k].assign(kSegW * kSegH, static_cast<uint8_t>(10 + k));
        call.objectId = 23;  // the right four
        call.records = records.data();
        call.segmentWidth = kSegW;
        call.segmentHeight = kSegH;
        call.qualityAlgorithm = kQualityNfiq;
        // A slot is a point, a hand and a finger. Slot i expects finger i + 2, so the slots run
        // from finger 2 to finger 5.
        for (int i = 0; i < 4; ++i) call.slots[std::size_t(i)] = {0, 0, kRight, i + 2};
        call.slotCount = 4;
    }
    // The library's records, in its order: (hand, finger) each.
    void found(const std::vector<std::pair<int, int>>& fingers) {
        // Takes at most four entries, the size of the records and images arrays. Record k always
        // points to image k, which is what lets detectedRecords() tell the records apart.
        for (std::size_t k = 0; k < fingers.size(); ++k) {
            records[k].hand = fingers[k].first;
            records[k].finger = fingers[k].second;
            records[k].image = images[k].data();
        }
        call.found = static_cast<int>(fingers.size());
    }
    // The image value each detector call was given, in order.
    std::vector<int> detectedRecords() const {
        std::vector<int> out;
        // Undoes the fill value: a detector call that saw 12 was given record 2. An empty image is
        // reported as -1 and cannot be mistaken for a record.
        for (const auto& c : detector.calls()) out.push_back(c.image.empty() ? -1 : c.image[0] - 10);
        return out;
    }
    std::vector<int> fingers(const SlapReferences& r) const {
        std::vector<int> out;
        for (const auto& ref : r.references) out.push_back(ref.finger);
        return out;
    }

    // References release their sets to this detector, so it has to outlive them; the outcomes are
    // locals of the test bodies and are destroyed before the fixture's members.
    FakeMinutiae detector;
    std::array<std::vector<uint8_t>, 4> images;
    std::array<SegmentRecord, 4> records{};
    SlapReferenceCall call;
};

TEST_F(ReferenceStage, EachSlotTakesTheSegmentOfItsFingerAtTheSegmentSize) {
    // The library's order differs from the slots'.
    found({{kRight, 4}, {kRight, 2}, {kRight, 5}, {kRight, 3}});
    const SlapReferences out = extractSlapReferences(detector, call);
    // Slot 0 expects finger 2, which is record 1; finger 3 is record 3, finger 4 record 0 and
    // finger 5 record 2. The calls follow the slots' order, not the library's.
    EXPECT_EQ(detectedRecords(), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(fingers(out), (std::vector<int>{2, 3, 4, 5}));
    for (const auto& c : detector.calls()) {
        EXPECT_EQ(c.width, kSegW);
        EXPECT_EQ(c.height, kSegH);
        EXPECT_EQ(c.depth, 8);
        EXPECT_DOUBLE_EQ(c.pixelsPerMm, kSequencePixelsPerMm);
    }
    ASSERT_EQ(out.references.size(), 4u);
    // The reference owns the very set the detector returned, not a copy, so releasing it later
    // hands back the right pointer.
    EXPECT_EQ(out.references[0].set.get(), detector.calls()[0].result);
    EXPECT_EQ(out.detectorFailures, 0);
}

// The count the library reports is kept apart from the number of records actually filled, so the
// two can disagree in either direction.
struct MatchCase {
    const char* name;
    int objectId;
    std::vector<std::pair<int, int>> found;  // (hand, finger) per record
    int foundCount;                          // what the library says it found
    std::vector<int> slotFingers;            // expected finger per slot in use
    int slotHand;
    int noImage;                             // record without an image, -1 none
    std::vector<int> detected;               // records handed to the detector
    std::vector<int> numbers;                // finger numbers kept
};

// ReferenceStage already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ReferenceMatch : public ReferenceStage, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(ReferenceMatch, RecordsAndFingerNumbers) {
    const MatchCase& c = GetParam();
    found(c.found);
    // Must follow found(), which sets the count to the number of records it filled.
    call.found = c.foundCount;
    call.objectId = c.objectId;
    call.slotCount = static_cast<int>(c.slotFingers.size());
    for (std::size_t i = 0; i < c.slotFingers.size(); ++i) call.slots[i] = {0, 0, c.slotHand, c.slotFingers[i]};
    // Also after found(), which would otherwise set the image pointer again.
    if (c.noImage >= 0) records[std::size_t(c.noImage)].image = nullptr;
    const SlapReferences out = extractSlapReferences(detector, call);
    EXPECT_EQ(detectedRecords(), c.detected);
    EXPECT_EQ(fingers(out), c.numbers);
}

// Fingers of hand 1 are kept with 5 added, so its finger 2 becomes 7 and its thumb 6. For object
// 33 the records name thumbs, yet the number kept is 2. A found count of 9 is held to the four
// records and -1 reads none, so the count never leads past the array.
const MatchCase kMatches[] = {
    {"leftFourNumberedAfterTheRightHand", 22, {{kLeft, 2}, {kLeft, 3}, {kLeft, 4}, {kLeft, 5}}, 4, {2, 3, 4, 5}, kLeft,
     -1, {0, 1, 2, 3}, {7, 8, 9, 10}},
    {"aSlotWhoseFingerWasNotFoundLeavesNone", 23, {{kRight, 2}, {kRight, 4}}, 2, {2, 3, 4, 5}, kRight, -1, {0, 1},
     {2, 4}},
    {"theOtherHandsFingerIsNotTaken", 23, {{kLeft, 2}, {kRight, 3}}, 2, {2, 3}, kRight, -1, {1}, {3}},
    {"theFirstOfTwoRecordsOfAFingerIsTaken", 23, {{kRight, 2}, {kRight, 2}}, 2, {2}, kRight, -1, {0}, {2}},
    {"aRecordWithoutAnImageGivesWayToTheNext", 23, {{kRight, 2}, {kRight, 2}}, 2, {2}, kRight, 0, {1}, {2}},
    {"recordsBeyondTheFoundCountAreNotRead", 23, {{kRight, 2}, {kRight, 3}}, 1, {2, 3}, kRight, -1, {0}, {2}},
    {"aFoundCountBeyondTheRecordsIsHeldToThem", 23, {{kRight, 2}, {kRight, 3}, {kRight, 4}, {kRight, 5}}, 9,
     {2, 3, 4, 5}, kRight, -1, {0, 1, 2, 3}, {2, 3, 4, 5}},
    {"aNegativeFoundCountFindsNothing", 23, {{kRight, 2}}, -1, {2}, kRight, -1, {}, {}},
    {"noFingerFoundLeavesNone", 23, {}, 0, {2, 3, 4, 5}, kRight, -1, {}, {}},
    {"twoIndexSlapsThumbsAreTheIndexFingers", 33, {{kLeft, 1}, {kRight, 1}}, 2, {1}, kRight, -1, {1}, {2}},
    {"twoThumbsSlapsLeftThumb", 21, {{kLeft, 1}, {kRight, 1}}, 2, {1}, kLeft, -1, {0}, {6}},
};

INSTANTIATE_TEST_SUITE_P(Matches, ReferenceMatch, ::testing::ValuesIn(kMatches),
                         [](const auto& info) { return std::string(info.param.name); });

// Both numbers are supplied in every row, so taking the wrong one for the algorithm shows in the
// result.
struct QualityCase {
    const char* name;
    int32_t algorithm;
    int32_t nfiq, score;
    int32_t kept;
};

class ReferenceQualityNumber : public ReferenceStage, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(ReferenceQualityNumber, IsTheNumberTheSlotShows) {
    const QualityCase& c = GetParam();
    found({{kRight, 2}, {kRight, 3}});
    call.slotCount = 2;
    call.qualityAlgorithm = c.algorithm;
    // Only the second slot holds the case's value. The 9 and 99 around it would show up if the
    // number were read from another slot.
    call.nfiq = {9, c.nfiq, 9, 9};
    call.score = {99, c.score, 99, 99};
    const SlapReferences out = extractSlapReferences(detector, call);
    ASSERT_EQ(out.references.size(), 2u);
    EXPECT_EQ(out.references[1].quality, c.kept);
}

// A score of 0 is a real value and is kept, whereas an NFIQ that failed, was not evaluated or is
// -1 becomes unknown. Without an algorithm neither number is used, even if both are there.
const QualityCase kQualities[] = {
    {"nfiq", kQualityNfiq, 3, 71, 3},
    {"score", kQualityScore, 3, 71, 71},
    {"scoreOfZero", kQualityScore, 3, 0, 0},
    {"scoreOfAHundred", kQualityScore, 3, 100, 100},
    {"noAlgorithm", 0, 3, 71, kReferenceQualityUnknown},
    {"nfiqFailed", kQualityNfiq, kQualityFailed, 71, kReferenceQualityUnknown},
    {"nfiqNotEvaluated", kQualityNfiq, kQualityNotEvaluated, 71, kReferenceQualityUnknown},
    {"nfiqNeverComputed", kQualityNfiq, -1, 71, kReferenceQualityUnknown},
};

INSTANTIATE_TEST_SUITE_P(Qualities, ReferenceQualityNumber, ::testing::ValuesIn(kQualities),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReferenceStage, AFailedExtractionIsCountedAndTheOthersAreKept) {
    found({{kRight, 2}, {kRight, 3}, {kRight, 4}});
    call.slotCount = 3;
    // The answers are used up in call order, each a status and a minutiae count. The middle call,
    // for finger 3, fails.
    detector.push({0, 5});
    detector.push({-1, 0});
    detector.push({0, 7});
    const SlapReferences out = extractSlapReferences(detector, call);
    EXPECT_EQ(out.detectorFailures, 1);
    EXPECT_EQ(fingers(out), (std::vector<int>{2, 4}));
    ASSERT_EQ(out.references.size(), 2u);
    // The count of 7 belongs to the third answer, so finger 4 kept its own set and did not slip
    // into the failed one's place.
    EXPECT_EQ(out.references[1].set->count, 7);
    EXPECT_EQ(detector.live(), 2);
}

TEST_F(ReferenceStage, SetsNotHandedOnGoBackToTheDetectorOnce) {
    found({{kRight, 2}, {kRight, 3}});
    call.slotCount = 2;
    // Declared outside the block because the set has to be looked at after the outcome that held
    // it is gone.
    MinutiaeSet* handedOn = nullptr;
    {
        SlapReferences out = extractSlapReferences(detector, call);
        ASSERT_EQ(out.references.size(), 2u);
        // release() gives up ownership without freeing, so both sets are still live here and the
        // caller now has to free this one.
        handedOn = out.references[0].set.release();
        EXPECT_EQ(detector.live(), 2);
    }
    EXPECT_EQ(detector.live(), 1) << "the one not handed on is released with the outcome";
    EXPECT_FALSE(detector.released(handedOn));
    // The set handed on is freed by hand, once. A second release by the destroyed outcome would
    // have been counted as a bad one.
    detector.freeMinutiae(handedOn);
    EXPECT_EQ(detector.badReleases(), 0);
}

}  // namespace
}  // namespace qorv
