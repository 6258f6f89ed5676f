/*
 * Pure functions on either side of a segmentation call. Object ids and option bits are translated
 * into the library's codes beforehand; afterwards its finger boxes are judged and cut.
 * boxesInsideCheck and boxesApartCheck build on the two geometric tests above them and return what
 * the panel shows. No state is kept between calls, so the checks can run in any order.
 */
#include "evaluation/SegmentRules.h"

#include <algorithm>
#include <cstdint>

#include "objects/Codes.h"
#include "qorvgui.h"

namespace qorv {

namespace {
constexpr uint32_t kEnhance = 0x1, kSlapExtra = 0x2, kSingle = 0x4, kPalmQuality = kSegmenterPalmQuality, k1000Dpi = 0x10;
}

int segmenterObjectCode(int objectId) {
    switch (objectId) {
        case 22: return 1;
        case 23: return 2;
        case 21:
        case 33: return 3;
        case 24: return 5;
        case 25: return 6;
        case 28: return 7;
        case 29: return 8;
        case 30: return 9;
        case 31: return 10;
        default: return 4;
    }
}

uint32_t segmenterOptions(uint32_t ao, bool slap, bool palm, int qualityAlgorithm, bool device1000Dpi) {
    uint32_t o = 0;
    // The conditional covers the whole right side: a slap gets kEnhance alone, any other image
    // kEnhance and kSingle together.
    if (ao & aoSegmenterOption1) o |= slap ? kEnhance : kEnhance | kSingle;
    if (slap && (ao & aoSegmenterOption2)) o |= kSlapExtra;
    if (palm && qualityAlgorithm != kQualityNone && (ao & aoPalmQuality)) o |= kPalmQuality;
    if (device1000Dpi) o |= k1000Dpi;
    return o;
}

int fingerPositionOf(int finger, int hand) {
    if (finger < 1 || finger > 5) return 0;
    if (hand == 2) return finger;
    if (hand == 1) return finger + 5;
    return 0;
}

bool boxesOverlapSignificantly(const ClipRect& a, const ClipRect& b) {
    // A gap is the distance from the end of the box that starts first to the start of the other;
    // negative means they share that much. The 64-bit operands keep the differences and the
    // product below from overflowing.
    const int64_t gapX = a.left > b.left ? int64_t{a.left} - b.right : int64_t{b.left} - a.right;
    const int64_t gapY = a.top > b.top ? int64_t{a.top} - b.bottom : int64_t{b.top} - a.bottom;
    if (gapX > 0 || gapY > 0) return false;
    // Both gaps are zero or negative here, so the product is not negative. Two 100 x 100 boxes
    // shifted 10 sideways give -10 * -100 = 1000, under the limit of 1500; shifted 20 they give
    // 2000 and count as overlapping.
    const int64_t overlap = gapX * gapY;
    const int64_t areaA = int64_t{a.width()} * a.height(), areaB = int64_t{b.width()} * b.height();
    return overlap > std::min(areaA, areaB) * 15 / 100;
}

BoxExcess boxExcess(const ClipRect& box, const ClipRect& bounds) {
    // Integer division rounds the allowance down: a box 95 wide may stick out by 9, and one under
    // 10 wide by nothing before it is Significant.
    const int64_t limitX = int64_t{box.width()} * 10 / 100, limitY = int64_t{box.height()} * 10 / 100;
    const int64_t excess[4] = {int64_t{bounds.left} - box.left, int64_t{bounds.top} - box.top,
                               int64_t{box.right} - bounds.right, int64_t{box.bottom} - bounds.bottom};
    const int64_t limits[4] = {limitX, limitY, limitX, limitY};
    BoxExcess out = BoxExcess::None;
    for (int i = 0; i < 4; ++i) {
        if (excess[i] <= 0) continue;
        if (excess[i] > limits[i]) return BoxExcess::Significant;
        // A slight excess must not end the loop, since a later side may still be significant.
        out = BoxExcess::Slight;
    }
    return out;
}

BoxCheck boxesInsideCheck(const SlapBoxes& b) {
    BoxExcess worst = BoxExcess::None;
    // std::max works here because BoxExcess is declared in rising order of severity; reordering
    // the enum would change the verdict.
    for (int i = 0; i < std::min(b.slotCount, 4); ++i)
        if (b.present[static_cast<std::size_t>(i)])
            worst = std::max(worst, boxExcess(b.boxes[static_cast<std::size_t>(i)], b.bounds));
    BoxCheck c;
    c.passed = worst == BoxExcess::None;
    if (c.passed) return c;
    c.screen = lcd::screenBoxes;
    c.repeatFocused = worst == BoxExcess::Significant;
    c.message = c.repeatFocused ? 47 : 59;
    c.kind = c.repeatFocused ? MessageKind::Error : MessageKind::Normal;
    return c;
}

BoxCheck boxesApartCheck(const SlapBoxes& b) {
    const int slots = std::min(b.slotCount, 4);
    for (int i = 0; i < slots - 1; ++i) {
        if (!b.present[static_cast<std::size_t>(i)]) continue;
        // With slots 0 and 2 filled and 1 empty, 0 is compared with 2. Running out of slots means
        // that i was the last finger, so there is no pair left.
        int j = i + 1;
        while (j < slots && !b.present[static_cast<std::size_t>(j)]) ++j;
        if (j >= slots) break;
        if (boxesOverlapSignificantly(b.boxes[static_cast<std::size_t>(j)], b.boxes[static_cast<std::size_t>(i)]))
            return {false, lcd::screenBoxes, 60, MessageKind::Error, false};
    }
    return {};
}

ClipRect finishBox(const ClipRect& box, const ClipRect& bounds, bool clipped) {
    // The comparisons are strict: a box that only touches an edge would be cut to zero width or
    // height, so it counts as not meeting the bounds.
    const bool meets = clipped ? box.left < bounds.right && bounds.left < box.right && box.top < bounds.bottom &&
                                     bounds.top < box.bottom
                               : box.left < bounds.right && box.right > 0 && box.top < bounds.bottom && box.bottom > 0;
    if (!meets) return {-1, -1, -1, -1};
    return {std::max(box.left, bounds.left), std::max(box.top, bounds.top), std::min(box.right, bounds.right),
            std::min(box.bottom, bounds.bottom)};
}

ClipRect segmentCut(int maxWidth, int maxHeight, int width, int height) {
    if (maxWidth <= width && maxHeight <= height) return {0, 0, maxWidth, maxHeight};
    // A finger configured wider (or taller) than the image keeps what there is
    // in that direction rather than reaching past it.
    const int x = maxWidth / 2 - width / 2;
    // An image 500 wide and a finger of 300 give x = 100 and a cut from 100 to 400. For a finger
    // of 600, x is -50 and the cut is held to 0..500.
    return {std::max(0, x), 0, std::min(maxWidth, x + width), std::min(maxHeight, height)};
}

}  // namespace qorv
