#pragma once
// Fingers of a slap found on the block grid: each finger is a column of skin
// below its tip, seen along the hand's axis; its fingertip runs from the tip to
// the crease below it (or to the end of the contact).
#include "Blocks.h"

namespace qvfinimg {

constexpr int kMaxCandidates = 12;

struct Finger {
    int blob = 0;
    int bin0 = 0, bin1 = 0;  // the finger's columns (hand frame, blocks) within its blob
    int binBase = 0;
    double tipU = 0, tipV = 0;  // the tip in the hand frame, blocks
    double width = 0;           // blocks, across the hand's axis
    double length = 0;          // blocks, tip to the end of the fingertip
    bool crease = false;
    bool tooWide = false;
    // The fingertip on the grid.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // block bounds, inclusive
    int area = 0;    // fingertip blocks
    int skin = 0;    // of them, ridge texture in contact before cleaning
    int valid = 0;   // of them, a valid ridge pattern
    double clarity = 0;
    double tiltDeg = 0;
    double cx = 0, cy = 0;      // the fingertip's centre, blocks
    // The finger's lean (degrees, clockwise), for telling hands apart: from its
    // lower joint up to the fingertip when the joint is found (a long and steady
    // baseline), else the fingertip's own long axis, which a partial or smudged
    // contact can turn.
    double leanDeg = 0;
    bool leanFromJoint = false;
    bool atEdge = false;        // the fingertip meets the image border
    int edgeChord = 0;          // fingertip blocks on the border
    bool lowerPart = false;     // the part below another finger's tip
};

struct HandFrame {
    double angleDeg = 0;  // the hand's axis against the vertical, clockwise
    double c = 1, s = 0;
    double u(double x, double y) const { return x * c + y * s; }
    double v(double x, double y) const { return -x * s + y * c; }
};

// The hand's axis from the finger-sized blobs; `oneHand` when they are all of
// one hand.
HandFrame handFrameOf(const Blocks& b, bool oneHand);

// Fingers of every finger-sized blob, the parts below another finger's tip
// left out. Returns how many there are (only the first kMaxCandidates are
// written to `out`), or -1 when the arena ran out. `thumbs` allows the width
// of a thumb.
int findFingers(const Blocks& b, const HandFrame& frame, Arena& arena, bool thumbs, Finger* out);

// Marks, for every block, which finger's columns it lies in (index + 1).
void markOwners(const Blocks& b, const HandFrame& frame, const Finger* fingers, int count, uint8_t* owner);

// Blocks per millimetre on the analysed image.
inline double blocksPerMm() { return 500.0 / 25.4 / 8.0; }

}  // namespace qvfinimg
