#pragma once
// Rules of slap segmentation that take values and return values: what the
// segmentation library is asked, how boxes are judged against the image and
// each other, how they are finished for the host, how a segment image is cut
// to its finger's size.
#include <cstdint>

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

// The box handed to the host after acceptance: cut to the bounds when it meets
// them, else (-1, -1, -1, -1). With `clipped` false the bounds are the whole
// scan area (0, 0, width, height).
ClipRect finishBox(const ClipRect& box, const ClipRect& bounds, bool clipped);

// The part of a segment image of maxWidth x maxHeight that a finger configured
// as width x height keeps: centred across, from the top, and never past the
// image.
ClipRect segmentCut(int maxWidth, int maxHeight, int width, int height);

}  // namespace qorv
