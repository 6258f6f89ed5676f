#pragma once
// Rules of slap segmentation that take values and return values: what the
// segmentation library is asked, how boxes are judged against the image and
// each other, how they are finished for the host, how a segment image is cut
// to its finger's size.
#include <array>
#include <cstdint>

#include "objects/Codes.h"
#include "objects/Geometry.h"

namespace qorv {

// The segmentation library's object code: 1 left four, 2 right four, 3 two
// thumbs (and two indexes), 5 left two, 6 right two; single images 7..10 for
// objects 28..31 and 4 for any other.
int segmenterObjectCode(int objectId);

// The library's option of a palm rated by its score.
inline constexpr uint32_t kSegmenterPalmQuality = 0x8;

// The option bits sent to the library for an image of this kind.
uint32_t segmenterOptions(uint32_t acquisitionOptions, bool slap, bool palm, int qualityAlgorithm,
                          bool device1000Dpi);

// Finger position 1..10 of the library's finger (1 thumb .. 5 little) and hand
// (1 left, 2 right); 0 when either is none.
int fingerPositionOf(int finger, int hand);

// Two neighbouring boxes overlap by more than 15 % of the smaller one.
bool boxesOverlapSignificantly(const ClipRect& a, const ClipRect& b);

// How far a box lies outside its bounds: not at all, by at most 10 % of its
// own size on every side, or more.
enum class BoxExcess { None, Slight, Significant };
BoxExcess boxExcess(const ClipRect& box, const ClipRect& bounds);

// A slap's boxes as its checks see them: the slots in use, which of them hold
// a finger and where, and the part of the image that is accepted.
struct SlapBoxes {
    int slotCount = 0;
    std::array<bool, 4> present{};
    std::array<ClipRect, 4> boxes{};
    ClipRect bounds;
};

// What a box check shows: a panel screen and a line when it finds a fault.
struct BoxCheck {
    bool passed = true;
    int32_t screen = 0;  // 0 = none
    int message = 0;     // key of the acquisition table, 0 = the line stays
    MessageKind kind = MessageKind::Normal;
    // The boxes lie clearly outside: Repeat gets the focus rather than Accept.
    bool repeatFocused = false;
};

// The fingers' boxes against the bounds: the worst of them decides. A box
// only a little outside is told in a normal line, one clearly outside as an
// error; either fails the check.
BoxCheck boxesInsideCheck(const SlapBoxes& b);
// Each finger's box against the next finger's, absent fingers skipped.
BoxCheck boxesApartCheck(const SlapBoxes& b);

// The box handed to the host after acceptance: cut to the bounds when it meets
// them, else (-1, -1, -1, -1). With `clipped` false the bounds are the whole
// scan area (0, 0, width, height).
ClipRect finishBox(const ClipRect& box, const ClipRect& bounds, bool clipped);

// The part of a segment image of maxWidth x maxHeight that a finger configured
// as width x height keeps: centred across, from the top, and never past the
// image.
ClipRect segmentCut(int maxWidth, int maxHeight, int width, int height);

}  // namespace qorv
