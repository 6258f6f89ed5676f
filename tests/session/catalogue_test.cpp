// The object catalogue: kinds, fingers and masks, the mirroring of finger
// indexes, the acquisition-order rule, names and scan areas.
#include <vector>

#include "objects/ObjectCatalogue.h"
#include "tests/session/SessionFixture.h"
#include "texts/Commonstringsform.h"

namespace qorv::testing {
namespace {

// Valid ids are 1 to 31 and 33, with a gap at 32. The loop runs from -2 to 40 to cover both ends
// and the gap.
TEST(ObjectKinds, EveryIdFallsIntoExactlyTheRightKinds) {
    for (int id = -2; id <= 40; ++id) {
        const bool valid = (id >= 1 && id <= 31) || id == 33;
        EXPECT_EQ(isValidObject(id), valid) << id;
        // The four predicates add up as 0 or 1 each, so a sum of 1 proves that a valid id has
        // exactly one kind, and 0 that an invalid id has none.
        const int kinds = isFlatSingleFinger(id) + isRolledFinger(id) + isMultiFinger(id) + isPalmObject(id);
        EXPECT_EQ(kinds, valid ? 1 : 0) << id;
        // For two bools, not equal means exactly one is true: a multi-finger object has either two
        // or four fingers.
        if (isMultiFinger(id)) EXPECT_NE(isTwoFinger(id), isFourFinger(id)) << id;
        else EXPECT_FALSE(isTwoFinger(id) || isFourFinger(id)) << id;
    }
    EXPECT_TRUE(isTwoFinger(33));
    EXPECT_TRUE(isFourFinger(22));
    EXPECT_TRUE(isPalmObject(31));
    EXPECT_TRUE(isRolledFinger(20));
}

// The fingers are listed in segment order, which the vector comparison checks as well. In the
// mask, finger n is bit n - 1.
struct FingerRow {
    int id;
    std::vector<int> fingers;
    uint32_t mask;
};

// Object 22 holds fingers 10, 9, 8 and 7, so its mask is 0x200 + 0x100 + 0x80 + 0x40 = 0x3C0.
// Rolled object 14 maps to finger 4, mask 0x8. Object 26 is valid but has no fingers, and the
// invalid 32 gives the same empty answer.
TEST(ObjectFingers, SegmentOrderAndMasks) {
    const FingerRow rows[] = {
        {1, {1}, 0x1},          {10, {10}, 0x200},        {14, {4}, 0x8},           {16, {6}, 0x20},
        {21, {6, 1}, 0x21},     {22, {10, 9, 8, 7}, 0x3C0}, {23, {2, 3, 4, 5}, 0x1E}, {24, {8, 7}, 0xC0},
        {25, {2, 3}, 0x6},      {33, {7, 2}, 0x42},       {26, {}, 0},              {32, {}, 0},
    };
    for (const auto& r : rows) {
        const auto f = fingersOf(r.id);
        EXPECT_EQ(std::vector<int>(f.begin(), f.end()), r.fingers) << r.id;
        EXPECT_EQ(fingerMaskOf(r.id), r.mask) << r.id;
    }
}

// For 22 the segment is 3 minus the index and for 24 it is 1 minus the index; the other objects
// listed keep the index as it is.
TEST(ObjectFingers, HostIndexIsMirroredForTheLeftHandSlaps) {
    struct Row { int id, index, segment; };
    const Row rows[] = {{22, 0, 3}, {22, 3, 0}, {22, 1, 2}, {24, 1, 0}, {24, 0, 1},
                        {23, 0, 0}, {23, 3, 3}, {21, 1, 1}, {25, 0, 0}, {33, 1, 1}};
    for (const auto& r : rows) EXPECT_EQ(segmentOf(r.id, r.index), r.segment) << r.id << "/" << r.index;
    // Index 0 of the left four is the left index finger; of 21, the left thumb.
    EXPECT_EQ(fingerOfSegment(22, segmentOf(22, 0)), 7);
    EXPECT_EQ(fingerOfSegment(21, segmentOf(21, 0)), 6);
    // A two-finger object has segments 0 and 1 only; a segment past the end yields 0, which is no
    // finger number.
    EXPECT_EQ(fingerOfSegment(21, 2), 0);
}

// A rolled finger is allowed once a slap holding the same finger was acquired. Rolled 14 is finger
// 4: object 25 has only fingers 2 and 3, so it is refused, while 23 has 2 to 5 and allows it.
TEST(AcquisitionOrder, RolledFingersNeedTheirSlap) {
    struct Row { int rolled; int slap; bool allowed; };
    const Row rows[] = {
        {14, 25, false}, {14, 23, true}, {13, 25, true}, {12, 33, true}, {13, 33, false}, {11, 21, true},
        {16, 21, true},  {16, 22, false}, {17, 24, true}, {18, 24, true}, {19, 24, false}, {20, 22, true},
        {15, 22, false}, {12, 24, false},
    };
    for (const auto& r : rows) {
        // New marks for each row, since marks left by an earlier slap could allow a finger that
        // this row expects to be refused.
        SlapMarks marks;
        marks.markAcquired(r.slap);
        EXPECT_EQ(marks.allows(r.rolled), r.allowed) << r.rolled << " after " << r.slap;
    }
    // With nothing acquired, the ten rolled fingers are refused, while a flat finger and a slap
    // need no predecessor. Marking flat finger 5 must leave the marks equal to empty ones, as it
    // is not a slap.
    SlapMarks none;
    for (int id = 11; id <= 20; ++id) EXPECT_FALSE(none.allows(id)) << id;
    EXPECT_TRUE(none.allows(1));
    EXPECT_TRUE(none.allows(23));
    none.markAcquired(5);
    EXPECT_EQ(none, SlapMarks{});
}

TEST(ScannerModels, NamesAndUnknownNumbers) {
    EXPECT_EQ(modelName(1), u"ScannerModelB");
    EXPECT_EQ(modelName(6), u"ScannerModelA");
    EXPECT_EQ(modelName(10), u"ScannerModelK");
    // Numbers just outside 1 to 10 give an empty name rather than an error.
    EXPECT_TRUE(modelName(0).empty());
    EXPECT_TRUE(modelName(11).empty());
}

// A name is the object's text, followed by " - " and the side. Objects 21 and 33 carry no side,
// because they take one finger from each hand.
TEST_F(SessionTest, DisplayNamesFromTheTextCache) {
    const auto& t = texts::textCache();
    EXPECT_EQ(displayName(1), t.txtFlatThumb + u" - " + t.txtRight);
    EXPECT_EQ(displayName(10), t.txtFlatLittle + u" - " + t.txtLeft);
    EXPECT_EQ(displayName(14), t.txtRolledRing + u" - " + t.txtRight);
    EXPECT_EQ(displayName(21), t.txtFlatTwoThumbs);
    EXPECT_EQ(displayName(22), t.txtFlatFourFingers + u" - " + t.txtLeft);
    EXPECT_EQ(displayName(25), t.txtFlatTwoFingers + u" - " + t.txtRight);
    EXPECT_EQ(displayName(30), t.txtWritersPalm + u" - " + t.txtLeft);
    EXPECT_EQ(displayName(33), t.txtFlatTwoIndexes);
    EXPECT_TRUE(displayName(32).empty());
    // The literal is needed because the comparisons above read both sides from the same cache and
    // would also hold if its texts were blank.
    EXPECT_EQ(displayName(1), u"Flat thumb - Right");
}

TEST_F(SessionTest, ScanAreaPredicatesAskTheScannerEachTime) {
    EXPECT_TRUE(isArea32(27));
    EXPECT_TRUE(isPalmArea(30));
    EXPECT_TRUE(isArea128(30));
    EXPECT_FALSE(isPalmArea(22));
    scanner.clearCalls();
    // Changes the area the fake scanner reports for object 27 in the middle of the test; a
    // predicate that had kept the earlier answer would still say 32.
    scanner.objectAreas[27] = 64;
    EXPECT_FALSE(isArea32(27));
    EXPECT_TRUE(isArea64(27));
    EXPECT_TRUE(isPalmArea(27));
    // Three predicates, three scanner queries. The count is taken before the last predicate call
    // so that this one cannot alter it.
    EXPECT_EQ(scanner.count("QORVAPI_GetObjectScanArea"), 3);
    EXPECT_FALSE(isPalmArea(32));
}

}  // namespace
}  // namespace qorv::testing
