// Measurements on generated images shared by the generator's tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/fingerprints/Fingerprints.h"

namespace qorv::fp::test {

// Bounds are inclusive, so x0 = 3 and x1 = 5 is 3 wide. The start values are inverted: the first
// pixel added replaces all four, and a box that never received one has width and height 0.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int width() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
    int height() const { return y1 < y0 ? 0 : y1 - y0 + 1; }
};

// Pixels clearly darker than the background belong to a ridge.
constexpr int kDark = 160;

// A negative x1 or y1 means the last column or row, and the window is clipped to the image, so
// callers may pass bounds that reach past it.
inline Box darkBox(const GreyImage& g, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = g.width - 1;
    if (y1 < 0) y1 = g.height - 1;
    Box b;
    for (int y = std::max(0, y0); y <= std::min(y1, g.height - 1); ++y)
        for (int x = std::max(0, x0); x <= std::min(x1, g.width - 1); ++x)
            if (g.at(x, y) < kDark) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

inline double darkShare(const GreyImage& g) {
    return static_cast<double>(std::count_if(g.pixels.begin(), g.pixels.end(), [](uint8_t v) { return v < kDark; })) /
           g.pixels.size();
}

// n is the number of dark pixels averaged. When it is 0 the position stays at (0, 0), which is not
// a measured place, so check n first.
struct Point {
    double x = 0, y = 0;
    long n = 0;
};

inline Point darkCentroid(const GreyImage& g, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = g.width - 1;
    if (y1 < 0) y1 = g.height - 1;
    Point p;
    for (int y = std::max(0, y0); y <= std::min(y1, g.height - 1); ++y)
        for (int x = std::max(0, x0); x <= std::min(x1, g.width - 1); ++x)
            if (g.at(x, y) < kDark) p.x += x, p.y += y, ++p.n;
    if (p.n) p.x /= p.n, p.y /= p.n;
    return p;
}

// Normalised correlation of a's window (ax, ay, size) with b's window shifted by (sx, sy).
inline double ncc(const GreyImage& a, int ax, int ay, const GreyImage& b, int bx, int by, int size) {
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    const double n = static_cast<double>(size) * size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double va = a.at(ax + x, ay + y), vb = b.at(bx + x, by + y);
            sa += va, sb += vb, saa += va * va, sbb += vb * vb, sab += va * vb;
        }
    // Covariance and variances, each scaled by n, come from the running sums, so one pass over the
    // pixels is enough.
    const double cov = sab - sa * sb / n, da = saa - sa * sa / n, db = sbb - sb * sb / n;
    // An evenly grey window has no variance and counts as uncorrelated instead of dividing by
    // zero.
    return (da <= 0 || db <= 0) ? 0.0 : cov / std::sqrt(da * db);
}

// Best correlation of a window of `a` centred at (cx, cy) with `b` over shifts of
// up to `range` pixels around (bcx, bcy): translation-only alignment.
inline double alignedCorrelation(const GreyImage& a, int cx, int cy, const GreyImage& b, int bcx, int bcy,
                                 int size, int range) {
    const int ax = cx - size / 2, ay = cy - size / 2;
    // The lowest possible correlation, also the answer when no shift keeps the window inside b.
    double best = -1;
    int bestX = 0, bestY = 0;
    // The coarse pass tries every second shift: a range of 24 makes 25 x 25 = 625 windows instead
    // of 2401.
    for (int sy = -range; sy <= range; sy += 2)
        for (int sx = -range; sx <= range; sx += 2) {
            const int bx = bcx - size / 2 + sx, by = bcy - size / 2 + sy;
            if (bx < 0 || by < 0 || bx + size > b.width || by + size > b.height) continue;
            const double c = ncc(a, ax, ay, b, bx, by, size);
            if (c > best) best = c, bestX = sx, bestY = sy;
        }
    // The fine pass checks the best coarse shift and its eight neighbours, which brings in the odd
    // shifts skipped above. It can go one pixel beyond the range.
    for (int sy = bestY - 1; sy <= bestY + 1; ++sy)
        for (int sx = bestX - 1; sx <= bestX + 1; ++sx) {
            const int bx = bcx - size / 2 + sx, by = bcy - size / 2 + sy;
            if (bx < 0 || by < 0 || bx + size > b.width || by + size > b.height) continue;
            best = std::max(best, ncc(a, ax, ay, b, bx, by, size));
        }
    return best;
}

}  // namespace qorv::fp::test
