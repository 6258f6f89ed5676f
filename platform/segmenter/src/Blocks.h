#pragma once
// The image seen block by block at 500 ppi: ridge texture, ridge flow, which
// blocks are skin in contact, and the blobs they form.
#include <cstdint>

#include "Arena.h"

namespace qvfinimg {

// An 8-bit grey image, row-major, `width` bytes per row.
struct Grey {
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
};

struct Blob {
    int area = 0;  // blocks
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // block bounds, inclusive
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    bool finger = false;  // big enough to be a finger
    // Tilt of the blob's long axis against the vertical, degrees, clockwise.
    double tiltDeg() const;
    // Length of the blob's ellipse of inertia (blocks).
    double length() const;
};

struct Blocks {
    int cols = 0, rows = 0;  // grid size
    int side = 0;            // block side in pixels of the analysed image
    float* texture = nullptr;    // grey deviation of the block
    float* smooth = nullptr;     // the same over 3 x 3 blocks
    float* coherence = nullptr;  // ridge-flow coherence over 3 x 3 blocks, 0..1
    uint8_t* skin = nullptr;     // textured with flowing ridges (before cleaning)
    uint8_t* mask = nullptr;     // skin after cleaning and hole filling
    int32_t* label = nullptr;    // blob number + 1, 0 = background
    Blob* blobs = nullptr;
    int blobCount = 0;
    double strongTexture = 0;    // deviation at the strong end of the image

    int index(int x, int y) const { return y * cols + x; }
};

// Bytes of work buffer a grid for a width x height image needs.
size_t blocksNeed(int width, int height);

// Fills `b` from the image; false when the arena ran out.
bool analyse(const Grey& image, Arena& arena, Blocks& b, double minFingerBlocks);

// Skin too faint for analyse(), looked for in `image` (the one `b` was made
// from) around block (cx, cy) with a lower threshold: pale ridges that still
// flow, seen through the pixel noise, outside the skin `b` holds and a margin
// around it. `view` shares b's grids and gets skin, mask, labels and
// blobs of its own: the faint part at the point and the finger-sized ones
// around it. Returns the blob of the part at the point; -1 when there is none
// (the empty platen, noise or a smooth blot lie there), -2 when the arena ran
// out.
int analyseFaint(const Grey& image, const Blocks& b, int cx, int cy, Arena& arena, Blocks& view,
                 double minFingerBlocks);

// Bytes of work buffer analyseFaint() needs on a grid for a width x height image.
size_t faintNeed(int width, int height);

// Writes the 2 x 2 box mean of `source` (1000 ppi) into `target`, which holds
// (width / 2) x (height / 2) pixels.
void halve(const Grey& source, uint8_t* target);

}  // namespace qvfinimg
