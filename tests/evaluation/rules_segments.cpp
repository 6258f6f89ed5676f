// The segmentation rules: library codes and options, box overlap, boxes
// outside their bounds, boxes finished for the host, segment cuts.
#include <gtest/gtest.h>

#include <functional>

#include "evaluation/SegmentRules.h"
#include "qorvgui.h"

namespace qorv {
namespace {

// The mapping is many to one, so an object cannot be recovered from its code: 21 and 33 share code
// 3, while 1, 14, 26 and 27 share code 4.
TEST(SegmenterObjectCode, FollowsTheObject) {
    const std::pair<int, int> cases[] = {{22, 1}, {23, 2}, {21, 3}, {33, 3}, {24, 5}, {25, 6}, {28, 7},
                                         {29, 8}, {30, 9}, {31, 10}, {1, 4},  {14, 4}, {26, 4}, {27, 4}};
    // The object streamed after the check names the failing row, since the codes alone would not
    // tell 21 from 33.
    for (auto [object, code] : cases) EXPECT_EQ(segmenterObjectCode(object), code) << object;
}

// Each option bit depends on the request's flags and also on the kind of image, so a row gives
// both. Three rows expect 0x0 although something was asked for or nothing at all, which keeps a
// bit from being set unconditionally.
TEST(SegmenterOptions, SayWhatTheRequestAsks) {
    struct Case {
        uint32_t ao;
        bool slap, palm;
        int algorithm;
        bool dpi1000;
        uint32_t options;
    };
    // The last row traces the sum for a palm: option 1 gives 0x1, not being a slap adds 0x4, palm
    // quality with an algorithm adds 0x8 and 1000 ppi adds 0x10, together 0x1D. Option 2 adds
    // nothing there because it counts for slaps only.
    const Case cases[] = {
        {0, true, false, 1, false, 0x0},
        {aoSegmenterOption1, true, false, 1, false, 0x1},
        {aoSegmenterOption1, false, false, 1, false, 0x5},  // single images add 0x4
        {aoSegmenterOption2, true, false, 1, false, 0x2},
        {aoSegmenterOption2, false, false, 1, false, 0x0},  // slaps only
        {aoPalmQuality, false, true, 2, false, 0x8},
        {aoPalmQuality, false, true, 0, false, 0x0},  // no quality algorithm
        {aoPalmQuality, false, false, 2, false, 0x0},  // not a palm
        {0, true, false, 1, true, 0x10},
        {aoSegmenterOption1 | aoSegmenterOption2 | aoPalmQuality, false, true, 1, true, 0x1D},
    };
    for (const Case& c : cases)
        EXPECT_EQ(segmenterOptions(c.ao, c.slap, c.palm, c.algorithm, c.dpi1000), c.options)
            << std::hex << c.ao << " slap " << c.slap << " palm " << c.palm;
}

// The first argument is the finger within its hand, 1 to 5, the second the hand. Hand 2 keeps the
// number and hand 1 adds 5, so finger 2 of hand 1 becomes 7. Any finger or hand outside its range
// gives 0, which is no position.
TEST(FingerPosition, NumbersRightThenLeft) {
    EXPECT_EQ(fingerPositionOf(1, 2), 1);
    EXPECT_EQ(fingerPositionOf(5, 2), 5);
    EXPECT_EQ(fingerPositionOf(1, 1), 6);
    EXPECT_EQ(fingerPositionOf(2, 1), 7);
    // The range must be checked before the 5 is added: 0 + 5 would otherwise come out as 5, the
    // number of another hand's finger.
    EXPECT_EQ(fingerPositionOf(0, 1), 0);
    EXPECT_EQ(fingerPositionOf(3, 0), 0);
    // Without the upper limit this would return 6, which belongs to finger 1 of hand 1.
    EXPECT_EQ(fingerPositionOf(6, 2), 0);
}

// The shared area is compared with 15 % of the smaller box's area, and it has to be greater, not
// equal. For a 100 x 100 box the limit is 1500. The pairs given in both orders keep the result
// independent of which box comes first.
TEST(BoxOverlap, CountsFifteenPercentOfTheSmallerBox) {
    struct Case {
        ClipRect a, b;
        bool significant;
    };
    // The nested pair shows why the smaller box is the measure: the 20 x 20 box shares its whole
    // 400 with the other, far above its own limit of 60 but below the 1500 of the large box.
    const Case cases[] = {
        {{0, 0, 100, 100}, {90, 0, 200, 100}, false},   // 10 x 100 = 1000 <= 1500
        {{0, 0, 100, 100}, {80, 0, 200, 100}, true},    // 2000 > 1500
        {{90, 0, 200, 100}, {0, 0, 100, 100}, false},   // either order
        {{80, 0, 200, 100}, {0, 0, 100, 100}, true},
        {{0, 0, 100, 100}, {100, 0, 200, 100}, false},  // touching edges
        {{0, 0, 100, 100}, {150, 0, 250, 100}, false},  // apart
        {{0, 0, 100, 100}, {0, 150, 100, 250}, false},  // apart vertically
        {{0, 0, 100, 100}, {50, 50, 70, 70}, true},     // one inside the other
        {{0, 0, 100, 100}, {84, 0, 184, 100}, true},    // 16 x 100 = 1600 > 1500
        {{0, 0, 100, 100}, {85, 0, 185, 100}, false},   // 1500 is not more
    };
    for (const Case& c : cases)
        EXPECT_EQ(boxesOverlapSignificantly(c.a, c.b), c.significant)
            << c.a.left << "," << c.a.right << " / " << c.b.left << "," << c.b.right;
}

// Left and right excess are measured against the box's own width, top and bottom excess against
// its height. The limit is width or height x 10 / 100 in whole numbers, and an excess equal to the
// limit is still slight.
TEST(BoxExcess, JudgesEachSideAgainstTenPercentOfTheBox) {
    const ClipRect bounds{100, 50, 700, 650};
    struct Case {
        ClipRect box;
        BoxExcess excess;
    };
    // Moving a right edge outwards also widens the box, so the limit moves with it. At 711 the box
    // is 111 wide, the limit is 11 and the excess 11: slight. At 712 it is 112 wide, the limit is
    // still 11 after truncation and the excess 12: significant.
    const Case cases[] = {
        {{100, 50, 200, 150}, BoxExcess::None},
        {{89, 100, 189, 200}, BoxExcess::Significant},  // 11 left of a 100 wide box
        {{90, 100, 190, 200}, BoxExcess::Slight},       // 10 is only slight
        {{600, 100, 711, 200}, BoxExcess::Slight},      // 11 right of a 111 wide box
        {{600, 100, 712, 200}, BoxExcess::Significant},  // 12 > 112 x 10 / 100
        {{600, 100, 722, 200}, BoxExcess::Significant},
        {{300, 40, 400, 140}, BoxExcess::Slight},       // 10 above a 100 tall box
        {{300, 39, 400, 139}, BoxExcess::Significant},
        {{300, 560, 400, 661}, BoxExcess::Significant}, // 11 below a 101 tall box
        {{80, 40, 300, 600}, BoxExcess::Slight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boxExcess(c.box, bounds), c.excess) << c.box.left << "," << c.box.top << "," << c.box.right << ","
                                                      << c.box.bottom;
}

// Four boxes side by side inside a 700 x 600 area; a case moves or drops some.
SlapBoxes fourInside() {
    SlapBoxes b;
    b.slotCount = 4;
    b.bounds = {100, 50, 700, 650};
    // The boxes come out as 120 to 240, 260 to 380, 400 to 520 and 540 to 660, each 120 wide and
    // 200 tall with gaps of 20. The edges set by the cases below are chosen against these numbers,
    // so changing the spacing changes what those cases test.
    for (std::size_t i = 0; i < 4; ++i) {
        b.present[i] = true;
        b.boxes[i] = {120 + int(i) * 140, 100, 240 + int(i) * 140, 300};
    }
    return b;
}

// A slight excess gives message 59 as a normal line, a significant one message 47 as an error with
// the focused repeat. One significant box is enough, whatever the other boxes do.
TEST(BoxChecks, TheWorstBoxAgainstTheBoundsDecidesItsLine) {
    struct Case {
        const char* name;
        std::function<void(SlapBoxes&)> change;
        bool passed;
        int message;
        MessageKind kind;
        bool repeatFocused;
    };
    const Case cases[] = {
        {"all inside", [](SlapBoxes&) {}, true, 0, MessageKind::Normal, false},
        {"one a little outside", [](SlapBoxes& b) { b.boxes[3].right = 710; }, false, 59, MessageKind::Normal, false},
        {"one clearly outside beats one a little outside",
         [](SlapBoxes& b) {
             // Box 3 now runs from 540 to 710, so it is 170 wide with a limit of 17; 10 past the
             // bound at 700 is slight.
             b.boxes[3].right = 710;
             // Box 1 now runs from 20 to 300, so it is 280 tall with a limit of 28; 30 above the
             // bound at 50 is significant and outranks box 3.
             b.boxes[1].top = 20;
         },
         false, 47, MessageKind::Error, true},
        {"an absent finger's box does not count",
         [](SlapBoxes& b) {
             // 50 above the bound against a limit of 30 would be significant, so the case passes
             // only if the presence flag is honoured.
             b.boxes[2].top = 0;
             b.present[2] = false;
         },
         true, 0, MessageKind::Normal, false},
        {"a slot the object does not use does not count",
         [](SlapBoxes& b) {
             b.boxes[3].top = 0;
             // The fourth box keeps its presence flag here; the slot count alone must exclude it.
             b.slotCount = 3;
         },
         true, 0, MessageKind::Normal, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a new set of boxes, so a change cannot carry over into the next.
        SlapBoxes b = fourInside();
        c.change(b);
        const BoxCheck check = boxesInsideCheck(b);
        EXPECT_EQ(check.passed, c.passed) << c.name;
        EXPECT_EQ(check.screen, c.passed ? 0 : lcd::screenBoxes) << c.name;
        EXPECT_EQ(check.message, c.message) << c.name;
        EXPECT_EQ(check.kind, c.kind) << c.name;
        EXPECT_EQ(check.repeatFocused, c.repeatFocused) << c.name;
    }
}

// Each present box is compared with the next present one among the slots in use, by the same 15 %
// rule as boxesOverlapSignificantly.
TEST(BoxChecks, NeighbouringFingersMustNotOverlapAbsentOnesSkipped) {
    struct Case {
        const char* name;
        std::function<void(SlapBoxes&)> change;
        bool passed;
    };
    // At 505 the fourth box shares 15 x 200 = 3000 with the third, whose 15 % is 3600, so it
    // passes. At 360 it covers the third box completely and fails.
    const Case cases[] = {
        {"apart", [](SlapBoxes&) {}, true},
        {"the last two overlap", [](SlapBoxes& b) { b.boxes[3].left = 360; }, false},
        {"an overlap of less than 15 % is allowed", [](SlapBoxes& b) { b.boxes[3].left = 505; }, true},
        // With the third finger absent the second and fourth are neighbours.
        {"across an absent finger",
         [](SlapBoxes& b) {
             b.present[2] = false;
             // The fourth box now covers the second one, 260 to 380. Comparing adjacent slots
             // alone would not find this, because slot 2 between them is empty.
             b.boxes[3].left = 260;
         },
         false},
        {"only one finger", [](SlapBoxes& b) { b.present = {false, true, false, false}; }, true},
        {"a slot the object does not use",
         [](SlapBoxes& b) {
             b.boxes[3].left = 360;
             b.slotCount = 3;
         },
         true},
    };
    for (const Case& c : cases) {
        SlapBoxes b = fourInside();
        c.change(b);
        const BoxCheck check = boxesApartCheck(b);
        EXPECT_EQ(check.passed, c.passed) << c.name;
        EXPECT_EQ(check.message, c.passed ? 0 : 60) << c.name;
        EXPECT_EQ(check.screen, c.passed ? 0 : lcd::screenBoxes) << c.name;
        // The kind is checked for refusals only, where a line is actually shown.
        if (!c.passed) {
            EXPECT_EQ(check.kind, MessageKind::Error) << c.name;
        }
    }
}

// The result is the intersection of box and bounds. If that has no width or no height the box
// becomes -1 on all four sides, the mark for no box, rather than an empty rectangle. The rows try
// both values of the clipped flag.
TEST(FinishBox, CutsToTheBoundsOrDropsTheBox) {
    struct Case {
        ClipRect box, bounds;
        bool clipped;
        ClipRect finished;
    };
    // Touching counts as outside: a box starting at 700 against a right bound of 700, or ending at
    // 0 against a left bound of 0, would be cut to zero width and is dropped.
    const Case cases[] = {
        {{80, 40, 300, 600}, {100, 50, 700, 650}, true, {100, 50, 300, 600}},
        {{10, 10, 60, 60}, {100, 50, 700, 650}, true, {-1, -1, -1, -1}},   // wholly outside the clip
        {{700, 100, 800, 200}, {100, 50, 700, 650}, true, {-1, -1, -1, -1}},  // only touching
        {{-20, -10, 50, 60}, {0, 0, 400, 300}, false, {0, 0, 50, 60}},     // past the left and top edges: cut
        {{350, 250, 420, 320}, {0, 0, 400, 300}, false, {350, 250, 400, 300}},
        {{-50, 10, 0, 60}, {0, 0, 400, 300}, false, {-1, -1, -1, -1}},
        {{100, 300, 200, 360}, {0, 0, 400, 300}, false, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        const ClipRect f = finishBox(c.box, c.bounds, c.clipped);
        EXPECT_EQ(f, c.finished) << c.box.left << "," << c.box.top << " -> " << f.left << "," << f.top << ","
                                 << f.right << "," << f.bottom;
    }
}

// The arguments are the image's width and height, then the configured width and height. Half of
// the surplus width is cut on the left, while surplus height is taken from the bottom only.
TEST(SegmentCut, CentresAcrossAndKeepsTheTop) {
    EXPECT_EQ(segmentCut(400, 500, 300, 400), (ClipRect{50, 0, 350, 400}));
    EXPECT_EQ(segmentCut(400, 500, 400, 500), (ClipRect{0, 0, 400, 500}));  // nothing to cut
    // The surplus of 101 is halved to 50, and the right edge is 50 + 300 = 350, so the cut keeps
    // the configured width and the odd column is lost on the right.
    EXPECT_EQ(segmentCut(401, 500, 300, 500), (ClipRect{50, 0, 350, 500}));  // halves truncated
    EXPECT_EQ(segmentCut(400, 500, 400, 300), (ClipRect{0, 0, 400, 300}));   // only taller
    // A smaller image is never widened: without this limit the surplus would be -100 and the cut
    // would start at -50.
    EXPECT_EQ(segmentCut(300, 500, 400, 300), (ClipRect{0, 0, 300, 300}));   // narrower than configured
}

}  // namespace
}  // namespace qorv
