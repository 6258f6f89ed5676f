/*
 * Checks the window's geometry and display rules as plain calculations, without a window or a
 * scanner: the tests pass numbers to a function and compare what it returns with fixed values.
 * Positions and sizes are in whole pixels, so much of what is pinned down here is the rounding,
 * which differs from rule to rule: some round half up, others truncate. Two rectangle types occur:
 * Rect holds left, top, width and height, while ClipRect holds the left, top, right and bottom
 * edges.
 */
#include <gtest/gtest.h>

#include <vector>

#include "windows/LayoutRules.h"
#include "texts/Commonstringsform.h"

namespace qorv {
namespace {

using tk::Rect;
using tk::SizingEdge;

TEST(ImageArea, BeforeTheFirstRequestTheImageFillsTheSpace) {
    // With the request flag false the frame size and aspect are ignored: the image takes the space
    // less 2 pixels each way and stays at the origin. Fitted by its aspect, the 800 x 750 frame
    // would have come out as 523 x 490.
    const auto l = layoutImageArea({653, 500, 4, false, 800, 750, 800.0 / 750});
    EXPECT_EQ(l.spaceWidth, 645);
    EXPECT_EQ(l.spaceHeight, 492);
    EXPECT_EQ(l.image, (Rect{0, 0, 643, 490}));
    EXPECT_FALSE(l.centred);
}

TEST(ImageArea, FitAndCentring) {
    struct Case {
        const char* name;
        int cw, ch;
        uint32_t fw, fh;
        double aspect;
        Rect image;
    };
    // Space = container - 8 wide, container - 2 * 4 high; W, H = space - 2.
    const Case cases[] = {
        // 300 x 200 fits into 643 x 490: one screen pixel per image pixel, centred
        // with truncated halves (645/2 - 300/2 = 322 - 150).
        {"frame fits", 653, 500, 300, 200, 1.5, {172, 146, 300, 200}},
        // Odd sizes: 645/2 = 322, 301/2 = 150; 492/2 = 246, 201/2 = 100.
        {"odd halves truncate", 653, 500, 301, 201, 301.0 / 201, {172, 146, 301, 201}},
        // Wider than high: width W, height round(643 / 1.6) = round(401.875) = 402.
        {"wide fits by width", 653, 500, 1600, 1000, 1.6, {1, 45, 643, 402}},
        // Wide, but round(643 / 1.2) = 536 exceeds H: height H, width round(490 * 1.2) = 588.
        {"wide limited by height", 653, 500, 1200, 1000, 1.2, {28, 1, 588, 490}},
        // High: height H, width round(490 * 0.8) = 392.
        {"high fits by height", 653, 500, 800, 1000, 0.8, {126, 1, 392, 490}},
        // Aspect 1 in a narrow space: the width from the height (490) exceeds W = 290,
        // so width W and height round(290 / 1).
        {"high limited by width", 300, 500, 1000, 1000, 1.0, {1, 101, 290, 290}},
        // Square frame larger than the space: aspect 1 is treated as high.
        {"square", 653, 500, 1000, 1000, 1.0, {77, 1, 490, 490}},
        // Rounding halves up: 490 * 0.5005 = 245.245 -> 245; 643 / 1.5 = 428.67 -> 429.
        {"round half up", 653, 500, 1500, 1000, 1.5, {1, 32, 643, 429}},
        // A frame exactly as large as W x H is not smaller: it is fitted.
        {"equal is not smaller", 653, 500, 643, 490, 643.0 / 490, {1, 1, 643, 490}},
    };
    // All cases have the request flag set, so all must be centred. An image that fills W still
    // starts at 1, because the space is 2 pixels wider than W: 645/2 - 643/2 = 322 - 321.
    for (const Case& c : cases) {
        const auto l = layoutImageArea({c.cw, c.ch, 4, true, c.fw, c.fh, c.aspect});
        EXPECT_EQ(l.image, c.image) << c.name;
        EXPECT_TRUE(l.centred) << c.name;
    }
}

TEST(ImageArea, CentredOffsetTruncatesEachHalfTowardZero) {
    EXPECT_EQ(centredOffset(645, 300), 172);
    EXPECT_EQ(centredOffset(645, 301), 172);
    // This pair tells the rule apart from halving the difference: 644/2 - 301/2 = 322 - 150 = 172,
    // whereas (644 - 301) / 2 would give 171.
    EXPECT_EQ(centredOffset(644, 301), 172);
    EXPECT_EQ(centredOffset(100, 101), 0);
    // An item larger than the space gets a negative offset, 50 - 51; the function does not clamp
    // it to 0.
    EXPECT_EQ(centredOffset(100, 103), -1);
}

TEST(Rectangles, ImageToScreenAndBack) {
    struct Case {
        ClipRect image;
        double s;
        Rect screen;
    };
    const Case cases[] = {
        {{0, 0, 500, 500}, 1.0, {0, 0, 500, 500}},
        {{150, 125, 650, 625}, 2.0, {75, 63, 250, 250}},  // 62.5 rounds up
        {{3, 5, 10, 12}, 2.0, {2, 3, 4, 4}},              // 1.5 -> 2, 2.5 -> 3, 3.5 -> 4
        {{100, 100, 400, 300}, 1.6, {63, 63, 188, 125}},
    };
    // The size is rounded from the image size, not taken between rounded edges: 3 to 10 at scale 2
    // is 7 / 2 = 3.5, so 4 wide, although the rounded edges 2 and 5 are only 3 apart.
    for (const Case& c : cases) EXPECT_EQ(imageToScreen(c.image, c.s), c.screen);
    // The reverse multiplies; width and height come from the screen size.
    EXPECT_EQ(screenToImage({75, 63, 250, 250}, 2.0), (ClipRect{150, 126, 650, 626}));
    // 2 * 1.25 = 2.5 rounds to 3 and 3 * 1.25 = 3.75 to 4; the size 4 * 1.25 = 5 is then added to
    // each. Because both directions round, a trip to the screen and back can move a rectangle by a
    // pixel, as 125 to 63 to 126 in the case above.
    EXPECT_EQ(screenToImage({2, 3, 4, 4}, 1.25), (ClipRect{3, 4, 8, 9}));
}

TEST(ClipRectangle, PreviewPositionsScaleByTruncation) {
    EXPECT_EQ(scalePreviewPosition(101, 2.0), 202);
    EXPECT_EQ(scalePreviewPosition(33, 1.5), 49);
    // Truncation goes toward zero: -4.5 becomes -4, where rounding down would give -5.
    EXPECT_EQ(scalePreviewPosition(-3, 1.5), -4);
}

TEST(ClipRectangle, InvalidFinalPositionIsCentred) {
    EXPECT_EQ(centredClipOrigin(800, 750, 500, 500), (tk::Point{150, 125}));
    // An odd remainder is truncated: (801 - 500) / 2 = 150.
    EXPECT_EQ(centredClipOrigin(801, 751, 500, 500), (tk::Point{150, 125}));
    // A region larger than the scan area must not wrap around as unsigned.
    EXPECT_EQ(centredClipOrigin(400, 300, 500, 300), (tk::Point{0, 0}));
}

TEST(ClipRectangle, FitsAroundTheVisibleBoxes) {
    struct Case {
        const char* name;
        std::vector<ClipRect> boxes;
        ClipRect expected;
    };
    // The region is 300 x 400 on a scan area of 800 x 750. Its top is the highest box top and its
    // left comes from centring on the boxes' outer edges; only then is it moved back inside. For
    // the pushed left case, 750 - 150 = 600 would end at 900, so left becomes 800 - 300 = 500.
    const Case cases[] = {
        // Centred on the boxes: (100 + 700) / 2 - 300 / 2 = 250.
        {"centred on boxes", {{100, 80, 300, 400}, {500, 60, 700, 380}}, {250, 60, 550, 460}},
        {"negative top and left become 0", {{-50, -10, 100, 300}}, {0, 0, 300, 400}},
        // Bottom beyond the scan height: pushed up.
        {"pushed up", {{300, 500, 500, 700}}, {250, 350, 550, 750}},
        // Right beyond the scan width: pushed left.
        {"pushed left", {{700, 0, 800, 200}}, {500, 0, 800, 400}},
        // No box: horizontally centred at the bottom.
        {"no box", {}, {250, 350, 550, 750}},
    };
    for (const Case& c : cases) EXPECT_EQ(fitClipToBoxes(c.boxes, 300, 400, 800, 750), c.expected) << c.name;
}

TEST(ClipRectangle, DragStaysInsideTheImage) {
    const Rect shape{100, 100, 200, 150};
    EXPECT_EQ(dragShape(shape, {30, -20}, 640, 480), (Rect{130, 80, 200, 150}));
    EXPECT_EQ(dragShape(shape, {-500, -500}, 640, 480), (Rect{0, 0, 200, 150}));
    // The largest position is the image size less the shape size: 640 - 200 = 440 and 480 - 150 =
    // 330. The size itself never changes while dragging.
    EXPECT_EQ(dragShape(shape, {900, 900}, 640, 480), (Rect{440, 330, 200, 150}));
    // A shape larger than the image stays at the origin.
    EXPECT_EQ(dragShape({0, 0, 700, 500}, {10, 10}, 640, 480), (Rect{0, 0, 700, 500}));
}

TEST(Bars, ColourByThresholds) {
    struct Case {
        int v, t1, t2;
        tk::Color colour;
    };
    // A value below the first threshold is red, below the second yellow, otherwise lime; a value
    // equal to a threshold already belongs to the better band. Silver, meaning no rating, needs
    // both thresholds at 0. One at 0 is not enough: 0 with thresholds 0 and 10 is yellow, and 5
    // with 10 and 0 is red.
    const Case cases[] = {
        {0, 0, 0, tk::colors::silver},   {200, 0, 0, tk::colors::silver}, {119, 120, 150, tk::colors::red},
        {120, 120, 150, tk::colors::yellow}, {149, 120, 150, tk::colors::yellow}, {150, 120, 150, tk::colors::lime},
        {0, 0, 10, tk::colors::yellow},  {10, 0, 10, tk::colors::lime},   {5, 10, 0, tk::colors::red},
    };
    for (const Case& c : cases) EXPECT_EQ(barColor(barBand(c.v, c.t1, c.t2)), c.colour) << c.v << " " << c.t1 << " " << c.t2;
}

TEST(Bars, LimitMarksAndLabels) {
    // The arguments are the bar's left, its width, the threshold and the full scale value. The
    // product is formed before the division, which truncates.
    EXPECT_EQ(limitMarkLeft(66, 186, 120, 255), 66 + 87);  // 22320 / 255 = 87
    // A threshold at full scale puts the mark at the bar's right end, 66 + 186.
    EXPECT_EQ(limitMarkLeft(66, 186, 255, 255), 252);
    EXPECT_EQ(limitMarkLeft(10, 186, 90, 100), 10 + 167);
    EXPECT_EQ(limitLabelLeft(153, 22), 142);
    // Half the label width is truncated, so widths 22 and 23 both move the label 11 to the left of
    // the mark.
    EXPECT_EQ(limitLabelLeft(153, 23), 142);
}

TEST(Bars, LimitLabelsNeverOverlap) {
    // Marks on the contrast bar (left 66, width 186) of panel 260 wide; labels 22 wide.
    struct Case {
        const char* name;
        int mark1, mark2;
        LimitLabelLefts expected;
    };
    // Labels stay centred on their marks while at least 4 pixels remain between them. Otherwise
    // the pair, 22 + 4 + 22 = 48 wide, is centred between the marks: 153 and 175 meet at 164,
    // giving 140 and 166. The pair then moves as a whole to stay within 0 to 260, so marks at 252
    // give 212 and 238 instead of 228 and 254.
    const Case cases[] = {
        {"far apart: centred", 66 + 72, 66 + 102, {127, 157}},
        {"just clear", 66 + 70, 66 + 96, {125, 151}},
        {"120 and 150 touch: spread evenly", 153, 175, {140, 166}},
        {"equal thresholds", 140, 140, {116, 142}},
        {"both at 0", 66, 66, {42, 68}},
        {"near the panel's left edge: held inside", 5, 5, {0, 26}},
        {"both at the end", 252, 252, {212, 238}},
        {"swapped marks keep each label by its mark", 175, 153, {166, 140}},
    };
    for (const Case& c : cases) {
        const LimitLabelLefts got = limitLabelLefts(c.mark1, 22, c.mark2, 22, 0, 260);
        EXPECT_EQ(got.first, c.expected.first) << c.name;
        EXPECT_EQ(got.second, c.expected.second) << c.name;
        // With swapped marks the first label is the right one, so the gap and the panel limits are
        // checked on the labels in order of position.
        const int a = std::min(got.first, got.second), b = std::max(got.first, got.second);
        EXPECT_GE(b - (a + 22), 4) << c.name;
        EXPECT_GE(a, 0) << c.name;
        EXPECT_LE(b + 22, 260) << c.name;
    }
    // Labels of different widths.
    const LimitLabelLefts wide = limitLabelLefts(100, 30, 104, 14, 0, 260);
    // The gap is measured from the first label's own width, 30. Centred on marks 100 and 104 the
    // two labels would lie on top of each other.
    EXPECT_GE(wide.second - (wide.first + 30), 4);
}

TEST(FrameRate, Text) {
    struct Case {
        double rate;
        char16_t sep;
        std::u16string text;
    };
    // The rate is rounded half up to one decimal, and a decimal of 0 is dropped together with its
    // separator: 24.96 becomes 25.0 and shows as 25, while 7.25 shows as 7.3.
    const Case cases[] = {
        {25.0, u'.', u"25"},  {24.96, u'.', u"25"}, {24.5, u'.', u"24.5"}, {7.25, u'.', u"7.3"},
        {0.0, u'.', u"0"},    {0.04, u'.', u"0"},   {0.5, u',', u"0,5"},   {12.34, u',', u"12,3"},
        {100.0, u'.', u"100"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatRate(c.rate, c.sep), c.text) << c.rate;
    // Only the measured rate goes through the rounding and the separator; the nominal rate follows
    // the slash as a whole number.
    EXPECT_EQ(frameRateText(19.96, 25, u','), u"20/25");
    EXPECT_EQ(frameRateText(12.5, 30, u'.'), u"12.5/30");
}

TEST(FrameRate, RedBelowFourFifthsOfNominal) {
    // Four fifths of 25 is exactly 20, and the limit itself is not yet low.
    EXPECT_FALSE(frameRateLow(20, 25));
    EXPECT_TRUE(frameRateLow(19.99, 25));
    EXPECT_FALSE(frameRateLow(30, 25));
}

TEST(WindowSize, TheDraggedEdgeStopsAtTheMinimum) {
    struct Case {
        const char* name;
        SizingEdge edge;
        Rect proposed;
        Rect expected;
    };
    // Window 100..1100 x 50..900; minimum 896 x 843.
    const Case cases[] = {
        {"left edge keeps the right", SizingEdge::Left, {300, 50, 800, 900}, {204, 50, 896, 900}},
        {"right edge keeps the left", SizingEdge::Right, {100, 50, 500, 900}, {100, 50, 896, 900}},
        {"top edge keeps the bottom", SizingEdge::Top, {100, 300, 1000, 650}, {100, 107, 1000, 843}},
        {"bottom edge keeps the top", SizingEdge::Bottom, {100, 50, 1000, 400}, {100, 50, 1000, 843}},
        {"top-left corner", SizingEdge::TopLeft, {400, 400, 700, 500}, {204, 57, 896, 843}},
        {"bottom-right corner", SizingEdge::BottomRight, {100, 50, 10, 10}, {100, 50, 896, 843}},
        {"top-right corner", SizingEdge::TopRight, {100, 600, 10, 300}, {100, 57, 896, 843}},
        {"bottom-left corner", SizingEdge::BottomLeft, {1000, 50, 100, 10}, {204, 50, 896, 843}},
        {"large enough is kept", SizingEdge::Left, {0, 0, 1200, 900}, {0, 0, 1200, 900}},
    };
    for (const Case& c : cases) EXPECT_EQ(applyMinimumSize(c.edge, c.proposed, 896, 843), c.expected) << c.name;
}

TEST(ScanOptions, WordFromOptionsAndScanner) {
    struct Case {
        const char* name;
        ScanOptionInput in;
        uint32_t word;
    };
    // The inputs are the request's options, the modes the scanner offers, whether the object is
    // flat, whether it is rolled, and whether flat fingers go on the roll area. The first three
    // mappings and 0x1000 work even when nothing is offered; the others need their bit in the
    // offer. When both are offered, 0x8000 wins over 0x800. A set 0x800 suppresses 0x1000 even if
    // the scanner does not offer 0x800.
    const Case cases[] = {
        {"none", {0, 0x7F, false, false, false}, 0},
        {"0x2 -> 0x1, 0x400 -> 0x10, 0x20000 -> 0x40", {0x2 | 0x400 | 0x20000, 0, false, false, false}, 0x51},
        {"flat on roll area offered", {0, 0x20, true, false, true}, 0x20},
        {"flat on roll area not offered", {0, 0x1F, true, false, true}, 0},
        {"flat on roll area off", {0, 0x20, true, false, false}, 0},
        {"rolled 0x8000 offered", {0x8000 | 0x800, 0x6, false, true, false}, 0x2},
        {"rolled 0x8000 not offered falls to 0x800", {0x8000 | 0x800, 0x4, false, true, false}, 0x4},
        {"rolled 0x800 not offered", {0x800 | 0x1000, 0x2, false, true, false}, 0},
        {"rolled 0x1000 without 0x800", {0x1000, 0, false, true, false}, 0x8},
        {"rolled options on a flat finger", {0x8000 | 0x800 | 0x1000, 0x7F, true, false, false}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(scanOptionWord(c.in), c.word) << c.name;
}

TEST(ScanOptions, ImageSizeAreaFlag) {
    // The flag is 0 for a rolled finger, and for a flat one on the roll area if the scanner offers
    // that mode (0x20). Without the offer, the flat finger falls back to 1.
    EXPECT_EQ(imageSizeAreaFlag({0, 0x7F, false, true, false}), 0);
    EXPECT_EQ(imageSizeAreaFlag({0, 0x20, true, false, true}), 0);
    EXPECT_EQ(imageSizeAreaFlag({0, 0x1F, true, false, true}), 1);
    EXPECT_EQ(imageSizeAreaFlag({0, 0x7F, false, false, true}), 1);
}

TEST(Captions, EveryObjectFromTheNameTexts) {
    // The texts are all different, so a caption built from the wrong field or with the wrong hand
    // shows up as a mismatch.
    texts::TextCache t;
    t.txtFlatThumb = u"Flat thumb";
    t.txtFlatIndex = u"Flat index";
    t.txtFlatMiddle = u"Flat middle";
    t.txtFlatRing = u"Flat ring";
    t.txtFlatLittle = u"Flat little";
    t.txtRolledThumb = u"Rolled thumb";
    t.txtRolledIndex = u"Rolled index";
    t.txtRolledMiddle = u"Rolled middle";
    t.txtRolledRing = u"Rolled ring";
    t.txtRolledLittle = u"Rolled little";
    t.txtRight = u"Right";
    t.txtLeft = u"Left";
    t.txtFlatTwoThumbs = u"Flat Two Thumbs";
    t.txtFlatFourFingers = u"Four";
    t.txtFlatTwoFingers = u"Two";
    t.txtFlatTwoIndexes = u"Indexes";
    t.txtUpperPalm = u"Upper";
    t.txtLowerPalm = u"Lower";
    t.txtWritersPalm = u"Writer's palm";
    const auto c = objectCaptions(t);
    const std::pair<int, std::u16string> expected[] = {
        {0, u""},
        {1, u"Flat thumb - Right"},
        {5, u"Flat little - Right"},
        {6, u"Flat thumb - Left"},
        {13, u"Rolled middle - Right"},
        {20, u"Rolled little - Left"},
        {21, u"Flat Two Thumbs"},
        {22, u"Four - Left"},
        {23, u"Four - Right"},
        {24, u"Two - Left"},
        {25, u"Two - Right"},
        {26, u"Upper - Left"},
        {29, u"Lower - Right"},
        {31, u"Writer's palm - Right"},
        {32, u""},
        {33, u"Indexes"},
    };
    // Ids 0 and 32 must have an empty caption, and objects that involve both hands, 21 and 33,
    // carry no hand suffix.
    for (const auto& [id, text] : expected) EXPECT_EQ(c[id], text) << id;
}

TEST(SegmentSize, LargestFlatFingerOfTheSlap) {
    std::vector<int32_t> w(36, 0), h(36, 0);
    // Widths rise and heights fall with the finger number, so the widest finger is never the
    // highest one. This proves that the two maxima are taken separately: object 21 covers fingers
    // 1 and 6 and gets width 106 from finger 6 but height 299 from finger 1.
    for (int f = 1; f <= 10; ++f) {
        w[f] = 100 + f;
        h[f] = 300 - f;
    }
    EXPECT_EQ(segmentImageSize(21, w, h), (SegmentSize{106, 299}));
    EXPECT_EQ(segmentImageSize(22, w, h), (SegmentSize{110, 293}));
    EXPECT_EQ(segmentImageSize(23, w, h), (SegmentSize{105, 298}));
    EXPECT_EQ(segmentImageSize(24, w, h), (SegmentSize{108, 293}));
    EXPECT_EQ(segmentImageSize(25, w, h), (SegmentSize{103, 298}));
    EXPECT_EQ(segmentImageSize(33, w, h), (SegmentSize{107, 298}));
    // A single finger and a palm have no segments, so their size is zero.
    EXPECT_EQ(segmentImageSize(1, w, h), (SegmentSize{0, 0}));
    EXPECT_EQ(segmentImageSize(27, w, h), (SegmentSize{0, 0}));
}

}  // namespace
}  // namespace qorv

namespace qorv {
namespace {

TEST(ArtefactBand, ColourByTheTwoThresholds) {
    struct Case {
        uint32_t area;
        int32_t a1, a2;
        tk::Color colour;
    };
    // An area up to A1 is lime, up to A2 yellow and above A2 red, both limits included in the
    // better band. A threshold of -1, whichever of the two it is, switches the rating off and
    // leaves the window colour, even for an area of 500.
    const Case cases[] = {
        {7, 7, 14, tk::colors::lime},   {8, 7, 14, tk::colors::yellow}, {14, 7, 14, tk::colors::yellow},
        {15, 7, 14, tk::colors::red},   {0, -1, 14, tk::colors::window}, {500, 7, -1, tk::colors::window},
        // Thresholds the wrong way round: above A2 is red even when at most A1.
        {8, 10, 5, tk::colors::red},    {3, 10, 5, tk::colors::lime},
    };
    for (const Case& c : cases) EXPECT_EQ(labelColor(artefactBand(c.area, c.a1, c.a2)), c.colour) << c.area;
}

}  // namespace
}  // namespace qorv
