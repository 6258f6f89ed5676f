// The segmentation stage on its own: the call it makes through the library's
// port, the records matched to the slots, when a slap may be taken, the
// pattern checks and marks, single prints and palms. No window.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "evaluation/Segmentation.h"
#include "evaluation/VerdictRules.h"
#include "tests/fakes/FakeSegmenter.h"

namespace qorv {
namespace {

using fakes::FakeSegmenter;

constexpr int kLeft = 1, kRight = 2;

// The right four fingers (index .. little), 90 pixels apart.
FakeSegmenter::Result rightFour() {
    FakeSegmenter::Result r;
    // Finger f gets a box 80 wide and 120 tall starting at 10 + (f - 2) * 90, so finger 3 lies
    // from 100 to 180. Segment f - 2 is finger f, which the tests use when they change a segment
    // by its index.
    for (int f = 2; f <= 5; ++f) r.segments.push_back(FakeSegmenter::segment(kRight, f, 10 + (f - 2) * 90, 20, 90 + (f - 2) * 90, 140));
    return r;
}

// Prepares a call that is accepted as it stands when answered with rightFour(), so a test changes
// just the one thing it is about. Each run overwrites the same records.
class SlapStage : public ::testing::Test {
protected:
    SlapStage() {
        for (int i = 0; i < 4; ++i) slots[std::size_t(i)] = {0, 0, kRight, i + 2};
        call.image = image.data();
        call.width = 400;
        call.height = 300;
        call.objectId = 23;
        call.options = 0x1;
        call.records = records.data();
        // The number of records the buffer can hold, which limits reading even when the library
        // reports more.
        call.recordCount = 4;
        call.segmentWidth = 32;
        call.segmentHeight = 40;
        call.expectedCount = 4;
        call.workBuffer = work.data();
        call.workBufferSize = int(work.size());
        // The numbers are the lower limits for validity and completeness and the largest
        // inclination to either side; the three flags say which findings are marked on the finger.
        rules = {75, 85, 35, true, true, true};
    }
    // The manual flag says that the operator placed the expected points, which changes when an
    // empty result is acceptable.
    SlapSegmentation run(bool manual = false, int slotCount = 4) {
        return segmentSlapImage(segmenter, call, slots, slotCount, manual, rules);
    }

    FakeSegmenter segmenter;
    std::vector<uint8_t> image = std::vector<uint8_t>(400 * 300, 100);
    std::vector<uint8_t> work = std::vector<uint8_t>(64);
    std::array<SegmentRecord, 4> records{};
    std::array<ExpectedFinger, 4> slots{};
    SegmentationCall call;
    PatternRules rules;
};

TEST_F(SlapStage, TheLibraryIsCalledWithTheRequestsImageBuffersAndObjectCode) {
    // Two points, unlike the default count of 4, so the count seen by the library must come from
    // the call and not from the slots.
    ExpectedFinger points[2] = {{50, 80, kRight, 2}, {140, 80, kRight, 3}};
    call.expected = points;
    call.expectedCount = 2;
    segmenter.push(rightFour());
    run(true);
    ASSERT_EQ(segmenter.calls().size(), 1u);
    const FakeSegmenter::Call& c = segmenter.calls()[0];
    EXPECT_EQ(c.image, image.data());
    EXPECT_EQ(c.width, 400);
    EXPECT_EQ(c.height, 300);
    // The library gets its own code for object 23, not the object number.
    EXPECT_EQ(c.objectCode, 2) << "right four";
    EXPECT_EQ(c.options, 0x1u);
    EXPECT_EQ(c.records, records.data());
    EXPECT_EQ(c.segmentWidth, 32);
    EXPECT_EQ(c.segmentHeight, 40);
    // The found count and the verdict are output parameters, and the library must be given
    // somewhere to write both.
    EXPECT_FALSE(c.foundNull || c.verdictNull);
    ASSERT_EQ(c.expected.size(), 2u);
    EXPECT_EQ(c.expected[1].x, 140);
    EXPECT_EQ(c.workBuffer, work.data());
    EXPECT_EQ(c.workBufferSize, 64);
}

TEST_F(SlapStage, RecordsGoToTheSlotOfTheirFingerWhateverTheirOrder) {
    FakeSegmenter::Result r = rightFour();
    // After the swap the records name fingers 5, 3, 4 and 2; erasing the second leaves 5, 4 and 2.
    std::swap(r.segments[0], r.segments[3]);
    r.segments.erase(r.segments.begin() + 1);  // the middle finger is missing
    segmenter.push(r);
    const SlapSegmentation out = run();
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(out.found, 3);
    // Slot 0 expects finger 2, now record 2; finger 3 has no record, finger 4 is record 1 and
    // finger 5 record 0. A slot without a record reports -1.
    const int expectedRecord[4] = {2, -1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        const FingerFinding& f = out.fingers[std::size_t(i)];
        EXPECT_EQ(f.record, expectedRecord[i]) << i;
        EXPECT_EQ(f.present, expectedRecord[i] >= 0) << i;
        if (!f.present) continue;
        EXPECT_EQ(f.box, (ClipRect{10 + i * 90, 20, 90 + i * 90, 140})) << i;
        // The centre is the middle of the box: (10 + 90) / 2 = 50 for slot 0, and 90 more for each
        // slot after it.
        EXPECT_EQ(f.centerX, 50 + i * 90) << i;
        EXPECT_EQ(f.centerY, 80) << i;
        EXPECT_EQ(f.score, 80) << i;
    }
    // Slots the object does not use take nothing.
    segmenter.push(rightFour());
    // All four fingers are found again, but with two slots in use the records of fingers 4 and 5
    // have nowhere to go.
    const SlapSegmentation two = run(false, 2);
    EXPECT_TRUE(two.fingers[1].present);
    EXPECT_FALSE(two.fingers[2].present);
    EXPECT_FALSE(two.fingers[3].present);
}

// Status, verdict, an empty result and an unnamed record each refuse the slap independently. The
// one exception is an empty result at points the operator placed, which is accepted.
TEST_F(SlapStage, ASlapIsTakenOnlyWhenTheLibraryNamedEveryFingerWithoutAVerdict) {
    struct Case {
        const char* name;
        int status;
        uint32_t verdict;
        bool empty, unnamed, manual;
        bool accepted;
    };
    const Case cases[] = {
        {"clean", 0, 0, false, false, false, true},
        {"a status", 3, 0, false, false, false, false},
        {"a hand mix-up", 0, verdictHandMixUp, false, false, false, false},
        {"nothing found", 0, 0, true, false, false, false},
        {"nothing found at the operator's points", 0, 0, true, false, true, true},
        {"a record without its finger", 0, 0, false, true, false, false},
    };
    for (const Case& c : cases) {
        FakeSegmenter::Result r = rightFour();
        r.status = c.status;
        r.verdict = c.verdict;
        if (c.empty) r.segments.clear();
        // One record without a finger refuses the whole slap, although the other three could be
        // matched.
        if (c.unnamed) r.segments[2].record.finger = 0;
        segmenter.push(r);
        const SlapSegmentation out = run(c.manual);
        // Status and verdict are reported for refused slaps as well, since the caller needs them
        // to choose the message.
        EXPECT_EQ(out.status, c.status) << c.name;
        EXPECT_EQ(out.verdict, c.verdict) << c.name;
        EXPECT_EQ(out.accepted, c.accepted) << c.name;
        if (!out.accepted) {
            // A refused slap must not leave half-matched fingers behind that could be drawn or
            // stored.
            for (const FingerFinding& f : out.fingers) EXPECT_FALSE(f.present) << c.name;
        }
    }
}

// A finding and a mark are separate: the finding is recorded whether or not its mark is asked for.
// A finger carries one mark at most, and the pattern's goes before the angle's.
TEST_F(SlapStage, PatternsAreCheckedPerFingerAndMarkedAsTheOptionsAsk) {
    struct Case {
        const char* name;
        uint32_t validity, completeness;
        int32_t inclination;
        bool markInvalid, markIncomplete, markInclination;
        PatternFindings findings;
        bool patternMark, angleMark;
    };
    // The limits themselves still pass: validity 75 and inclination 35 are clean, 74 and -36 are
    // not. With validity 74 and inclination 40 both findings are set and the pattern is marked;
    // once that mark is switched off, the angle is marked instead.
    const Case cases[] = {
        {"clean", 100, 100, 0, true, true, true, {}, false, false},
        {"invalid, marked", 74, 100, 0, true, true, true, {true, false, false}, true, false},
        {"invalid, not marked", 74, 100, 0, false, true, true, {true, false, false}, false, false},
        {"at the validity limit", 75, 100, 0, true, true, true, {}, false, false},
        {"incomplete, marked", 100, 84, 0, true, true, true, {false, true, false}, true, false},
        {"inclined to the left", 100, 100, -36, true, true, true, {false, false, true}, false, true},
        {"inclined at the limit", 100, 100, 35, true, true, true, {}, false, false},
        {"inclined but its pattern is marked first", 74, 100, 40, true, true, true, {true, false, true}, true, false},
        {"inclined, pattern found but unmarked", 74, 100, 40, false, true, true, {true, false, true}, false, true},
    };
    for (const Case& c : cases) {
        FakeSegmenter::Result r = rightFour();
        // Segment 1 is finger 3 and lands in slot 1, so the marks are expected there and slot 0
        // has to stay clean.
        r.segments[1].record.patternValidity = c.validity;
        r.segments[1].record.patternCompleteness = c.completeness;
        r.segments[1].record.inclination = c.inclination;
        segmenter.push(r);
        // The rules belong to the fixture and last through the loop, so each pass sets all three
        // flags again.
        rules.markInvalid = c.markInvalid;
        rules.markIncomplete = c.markIncomplete;
        rules.markInclination = c.markInclination;
        const SlapSegmentation out = run();
        ASSERT_TRUE(out.accepted) << c.name;
        EXPECT_EQ(out.patterns.invalidPattern, c.findings.invalidPattern) << c.name;
        EXPECT_EQ(out.patterns.incompletePattern, c.findings.incompletePattern) << c.name;
        EXPECT_EQ(out.patterns.inclination, c.findings.inclination) << c.name;
        EXPECT_EQ(out.fingers[1].patternError, c.patternMark) << c.name;
        EXPECT_EQ(out.fingers[1].angleError, c.angleMark) << c.name;
        EXPECT_FALSE(out.fingers[0].patternError || out.fingers[0].angleError) << "the others are clean: " << c.name;
    }
}

TEST_F(SlapStage, MoreSegmentsThanRecordsAreNotRead) {
    FakeSegmenter::Result r = rightFour();
    // Trusting this count would read five records past the end of the array.
    r.found = 9;  // the library counts more than the four records it wrote
    segmenter.push(r);
    const SlapSegmentation out = run();
    // The library's own count is reported unchanged; only the reading is limited.
    EXPECT_EQ(out.found, 9);
    EXPECT_TRUE(out.accepted);
    EXPECT_TRUE(out.fingers[3].present);
}

// Runs images that hold one print or one palm. There is a single record and there are no slots, so
// the result is about the image as a whole.
class SingleStage : public ::testing::Test {
protected:
    SingleSegmentation run(uint32_t options, bool palm, bool writersPalm = false) {
        SegmentationCall call;
        call.image = image.data();
        call.width = 100;
        call.height = 100;
        // Object 28 is sent to the library with code 7 and object 1 with code 4.
        call.objectId = palm ? 28 : 1;
        call.options = options;
        call.records = &record;
        call.recordCount = 1;
        // The same limits as in the slap tests, with every mark on.
        return segmentSingleImage(segmenter, call, palm, writersPalm, {75, 85, 35, true, true, true});
    }
    // With only a score given the print is clean, so a test names just the values it wants to
    // fail.
    static FakeSegmenter::Result print(int score, uint32_t validity = 100, uint32_t completeness = 100,
                                       int32_t inclination = 0, uint32_t verdict = 0) {
        FakeSegmenter::Result r;
        r.segments.push_back(FakeSegmenter::segment(kRight, 1, 0, 0, 100, 100, score));
        r.segments[0].record.patternValidity = validity;
        r.segments[0].record.patternCompleteness = completeness;
        r.segments[0].record.inclination = inclination;
        r.verdict = verdict;
        return r;
    }
    FakeSegmenter segmenter;
    std::vector<uint8_t> image = std::vector<uint8_t>(100 * 100, 100);
    SegmentRecord record{};
};

// All three patterns fail at once: 50 is below 75, 80 is below 85 and 40 is beyond 35. They are
// findings only; the print is still taken.
TEST_F(SingleStage, OnePrintIsTakenWithItsScoreAndPatternFindings) {
    segmenter.push(print(66, 50, 80, 40));
    const SingleSegmentation out = run(0, false);
    EXPECT_EQ(segmenter.calls().at(0).objectCode, 4);
    ASSERT_TRUE(out.taken);
    EXPECT_EQ(out.score, 66);
    // A fingerprint's score does not stand in for the NFIQ value; that is for rated palms.
    EXPECT_FALSE(out.nfiqFromScore);
    EXPECT_FALSE(out.scoreDiscarded);
    EXPECT_TRUE(out.patterns.invalidPattern);
    EXPECT_TRUE(out.patterns.incompletePattern);
    EXPECT_TRUE(out.patterns.inclination);
}

// Exactly one print is required. The record that comes with the count of two or with the failed
// status is good in itself, so it must be passed over because of the count or the status.
TEST_F(SingleStage, NoPrintOrTwoOrAStatusIsNotTaken) {
    FakeSegmenter::Result none;
    FakeSegmenter::Result two = print(60);
    two.found = 2;  // the library counts two prints (it writes one record here)
    FakeSegmenter::Result failed = print(60);
    failed.status = 2;
    for (const auto& [name, r] : {std::pair{"none", none}, std::pair{"two", two}, std::pair{"status", failed}}) {
        segmenter.push(r);
        const SingleSegmentation out = run(0, false);
        EXPECT_FALSE(out.taken) << name;
        // An image that is not taken must not report findings from a record that was never
        // accepted.
        EXPECT_FALSE(out.patterns.invalidPattern || out.patterns.incompletePattern || out.patterns.inclination) << name;
    }
}

// Option 0x8 decides whether a palm's score is used for the NFIQ value or thrown away, and the
// validity check goes with it. For a writer's palm, a mix-up or ambiguous verdict also drops the
// validity finding while the score still counts.
TEST_F(SingleStage, APalmIsRatedByTheScoreOnlyWithThePalmQualityOption) {
    struct Case {
        const char* name;
        uint32_t options;
        bool writersPalm;
        uint32_t verdict;
        bool nfiqFromScore, scoreDiscarded, invalid;
    };
    const Case cases[] = {
        {"rated palm", 0x8, false, 0, true, false, true},
        {"unrated palm: no score, no validity check", 0, false, 0, false, true, false},
        {"writer's palm taken for a mixed-up slap", 0x8, true, verdictHandMixUp, true, false, false},
        {"writer's palm taken for an ambiguous slap", 0x8, true, verdictAmbiguousSlap, true, false, false},
        {"writer's palm, an incomplete slap still counts", 0x8, true, verdictIncompleteSlap, true, false, true},
    };
    for (const Case& c : cases) {
        // A validity of 10 is far below the limit of 75, so the finding shows directly whether the
        // check was applied in that row.
        segmenter.push(print(70, 10, 100, 0, c.verdict));
        const SingleSegmentation out = run(c.options, true, c.writersPalm);
        // The verdict does not stop a single image from being taken, unlike a slap, where a hand
        // mix-up refuses it.
        ASSERT_TRUE(out.taken) << c.name;
        EXPECT_EQ(out.verdict, c.verdict) << c.name;
        EXPECT_EQ(out.nfiqFromScore, c.nfiqFromScore) << c.name;
        EXPECT_EQ(out.scoreDiscarded, c.scoreDiscarded) << c.name;
        EXPECT_EQ(out.patterns.invalidPattern, c.invalid) << c.name;
    }
}

}  // namespace
}  // namespace qorv
