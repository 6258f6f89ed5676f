/*
 * Computes the block-wise description of a print that the later stages are steered by: where the
 * print is, which way its ridges run, how far apart they lie and how deep inside the print a block
 * is. The functions fill one BlockFields object in turn. computeForeground comes first because it
 * sizes the grid and sets the mask. computePeriod also needs the result of computeOrientation,
 * while computeBorderDistance needs the mask alone. Most values are gathered per block and then
 * pooled over neighbouring blocks to steady them.
 */
#include "Fields.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Params.h"

namespace qvminutiae {

namespace {

constexpr double pi = std::numbers::pi;
constexpr int B = params::blockSize;

// Flood fill over the block grid from (x, y) through 4-neighbours of the same
// value; returns the blocks reached and whether the region touches the grid edge.
std::vector<int> region(const ByteMap& mask, int x0, int y0, Map<uint8_t>& seen, bool& touchesEdge) {
    // The seed's own value decides what is followed, so the same fill serves print and background.
    const uint8_t value = mask.at(x0, y0);
    std::vector<int> out, stack{y0 * mask.width + x0};
    // Blocks are marked when they are pushed, not when popped, so none is stacked twice. The
    // caller keeps the map across calls, which makes each block part of exactly one region.
    seen.at(x0, y0) = 1;
    touchesEdge = false;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        out.push_back(i);
        const int x = i % mask.width, y = i / mask.width;
        if (x == 0 || y == 0 || x == mask.width - 1 || y == mask.height - 1) touchesEdge = true;
        const int nx[4] = {x + 1, x - 1, x, x}, ny[4] = {y, y, y + 1, y - 1};
        for (int k = 0; k < 4; ++k) {
            if (!mask.inside(nx[k], ny[k]) || seen.at(nx[k], ny[k]) || mask.at(nx[k], ny[k]) != value) continue;
            seen.at(nx[k], ny[k]) = 1;
            stack.push_back(ny[k] * mask.width + nx[k]);
        }
    }
    return out;
}

}  // namespace

void computeForeground(const GreyView& image, BlockFields& f) {
    // Rounded up so that a partial block at the right or bottom still counts: with blocks of 8, a
    // width of 20 gives 3 columns, the last 4 pixels wide.
    f.cols = (image.width + B - 1) / B;
    f.rows = (image.height + B - 1) / B;
    Map<double> sum(f.cols, f.rows), sumSq(f.cols, f.rows), count(f.cols, f.rows);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels + static_cast<size_t>(y) * image.width;
        const int by = y / B;
        for (int bx = 0; bx < f.cols; ++bx) {
            const int x0 = bx * B, x1 = std::min(image.width, x0 + B);
            // Integer sums are exact here: 8 pixels of 255 squared add up to 520200, far below the
            // 32-bit limit.
            uint32_t s = 0, s2 = 0;
            for (int x = x0; x < x1; ++x) {
                s += row[x];
                s2 += static_cast<uint32_t>(row[x]) * row[x];
            }
            sum.at(bx, by) += s;
            sumSq.at(bx, by) += s2;
            // Pixels are counted because edge blocks may be narrower or shorter than the others.
            count.at(bx, by) += x1 - x0;
        }
    }
    f.mean = FloatMap(f.cols, f.rows);
    f.stdDev = FloatMap(f.cols, f.rows);
    f.foreground = ByteMap(f.cols, f.rows);
    for (int by = 0; by < f.rows; ++by)
        for (int bx = 0; bx < f.cols; ++bx) {
            // The statistics cover the block and its neighbours, 3 by 3 blocks where the grid
            // allows. The pixel count n is at least that of the block itself, so the division is
            // sound.
            double s = 0, s2 = 0, n = 0;
            for (int y = std::max(0, by - 1); y <= std::min(f.rows - 1, by + 1); ++y)
                for (int x = std::max(0, bx - 1); x <= std::min(f.cols - 1, bx + 1); ++x) {
                    s += sum.at(x, y);
                    s2 += sumSq.at(x, y);
                    n += count.at(x, y);
                }
            const double mean = s / n;
            // Rounding can push the variance of a flat area slightly below zero, and the root
            // would then be NaN.
            const double sd = std::sqrt(std::max(0.0, s2 / n - mean * mean));
            f.mean.at(bx, by) = static_cast<float>(mean);
            f.stdDev.at(bx, by) = static_cast<float>(sd);
            // Print must have enough contrast and also be dark enough on average, so both plain
            // paper and a bright textured area fail.
            f.foreground.at(bx, by) =
                sd >= params::foregroundMinStdDev && mean <= params::foregroundMaxMean ? 1 : 0;
        }

    // Majority cleaning: lone blocks of either kind take their surroundings' state.
    for (int pass = 0; pass < params::foregroundCleanPasses; ++pass) {
        // Changes go into a copy, so every block in a pass is judged by the state before that pass
        // and the scan order has no influence.
        ByteMap next = f.foreground;
        for (int by = 0; by < f.rows; ++by)
            for (int bx = 0; bx < f.cols; ++bx) {
                int differ = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const int x = bx + dx, y = by + dy;
                        // Outside the grid counts as background. A print block in a corner of a
                        // larger grid therefore starts with 5 differing neighbours.
                        const uint8_t v = f.foreground.inside(x, y) ? f.foreground.at(x, y) : 0;
                        if (v != f.foreground.at(bx, by)) ++differ;
                    }
                if (differ >= params::foregroundFlipNeighbours) next.at(bx, by) ^= 1;
            }
        f.foreground = std::move(next);
    }

    // Small islands of print are dirt; background enclosed by print is print.
    Map<uint8_t> seen(f.cols, f.rows);
    for (int by = 0; by < f.rows; ++by)
        for (int bx = 0; bx < f.cols; ++bx) {
            if (seen.at(bx, by)) continue;
            bool edge = false;
            const std::vector<int> blocks = region(f.foreground, bx, by, seen, edge);
            const bool print = f.foreground.at(bx, by) != 0;
            // Print is dropped by size, background by being enclosed: a background region that
            // reaches the grid edge is left alone.
            const bool drop = print ? static_cast<int>(blocks.size()) < params::foregroundMinIslandBlocks : !edge;
            if (drop)
                for (int i : blocks) f.foreground.values[static_cast<size_t>(i)] = print ? 0 : 1;
        }
}

void computeOrientation(const GreyView& image, BlockFields& f) {
    // Gradient tensor per block (Sobel gradients).
    FloatMap gxx(f.cols, f.rows), gyy(f.cols, f.rows), gxy(f.cols, f.rows);
    const int w = image.width;
    // The Sobel window needs a pixel on each side, so the outermost rows are skipped here and the
    // outermost columns by the bounds of x below.
    for (int y = 1; y < image.height - 1; ++y) {
        const uint8_t* up = image.pixels + static_cast<size_t>(y - 1) * w;
        const uint8_t* mid = up + w;
        const uint8_t* down = mid + w;
        const int by = y / B;
        for (int bx = 0; bx < f.cols; ++bx) {
            const int x0 = std::max(1, bx * B), x1 = std::min(w - 1, bx * B + B);
            float sxx = 0, syy = 0, sxy = 0;
            for (int x = x0; x < x1; ++x) {
                // Right column minus left column, then below lower row minus upper row, with the
                // middle pixel weighted twice.
                const float gx = static_cast<float>((up[x + 1] + 2 * mid[x + 1] + down[x + 1]) -
                                                    (up[x - 1] + 2 * mid[x - 1] + down[x - 1]));
                const float gy = static_cast<float>((down[x - 1] + 2 * down[x] + down[x + 1]) -
                                                    (up[x - 1] + 2 * up[x] + up[x + 1]));
                sxx += gx * gx;
                syy += gy * gy;
                sxy += gx * gy;
            }
            gxx.at(bx, by) += sxx;
            gyy.at(bx, by) += syy;
            gxy.at(bx, by) += sxy;
        }
    }

    // Doubled-angle vectors over the tensor window, and the coherence there.
    FloatMap va(f.cols, f.rows), vb(f.cols, f.rows);
    f.coherence = FloatMap(f.cols, f.rows);
    const int r = params::tensorRadiusBlocks;
    for (int by = 0; by < f.rows; ++by)
        for (int bx = 0; bx < f.cols; ++bx) {
            double a = 0, b = 0, c = 0;
            for (int y = std::max(0, by - r); y <= std::min(f.rows - 1, by + r); ++y)
                for (int x = std::max(0, bx - r); x <= std::min(f.cols - 1, bx + r); ++x) {
                    // Doubling the angle makes opposite gradients agree. The two flanks of a ridge
                    // with gradients (3, 0) and (-3, 0) both add 9 to a and 0 to b, where the
                    // plain vectors would cancel.
                    a += gxx.at(x, y) - gyy.at(x, y);
                    b += 2 * gxy.at(x, y);
                    c += gxx.at(x, y) + gyy.at(x, y);
                }
            va.at(bx, by) = static_cast<float>(a);
            vb.at(bx, by) = static_cast<float>(b);
            // Length of the summed vector over the total gradient energy: 1 when the gradients
            // share one axis, near 0 when they point evenly all round. A window without gradients
            // has c = 0 and gets 0.
            f.coherence.at(bx, by) = c > 0 ? static_cast<float>(std::hypot(a, b) / c) : 0.f;
        }

    // Smoothed over the print only, so the background does not bend the flow at
    // the edge; the ridge direction is normal to the mean gradient.
    f.orientation = FloatMap(f.cols, f.rows);
    const int s = params::smoothRadiusBlocks;
    for (int by = 0; by < f.rows; ++by)
        for (int bx = 0; bx < f.cols; ++bx) {
            double a = 0, b = 0;
            for (int y = std::max(0, by - s); y <= std::min(f.rows - 1, by + s); ++y)
                for (int x = std::max(0, bx - s); x <= std::min(f.cols - 1, bx + s); ++x) {
                    // The block itself is counted even in the background, so it has an orientation
                    // of its own when no print is near.
                    if (!f.foreground.at(x, y) && !(x == bx && y == by)) continue;
                    a += va.at(x, y);
                    b += vb.at(x, y);
                }
            // Halving undoes the doubled angle, and the quarter turn goes from the gradient to the
            // ridge. For a purely horizontal gradient atan2 gives 0 and theta is pi / 2, a
            // vertical ridge.
            double theta = 0.5 * std::atan2(b, a) + pi / 2;
            // The two ends of the range mean the same ridge direction, so pi is folded to 0.
            if (theta >= pi) theta -= pi;
            if (theta < 0) theta += pi;
            f.orientation.at(bx, by) = static_cast<float>(theta);
        }
}

// Estimates the ridge period from where the grey profile crosses its own mean. A return of 0 means
// that no usable period was found. The length must be positive, as the mean is divided by it.
double signaturePeriod(const float* sig, int length) {
    double mean = 0;
    for (int i = 0; i < length; ++i) mean += sig[i];
    mean /= length;
    double first = -1, last = -1;
    int crossings = 0;
    for (int i = 1; i < length; ++i) {
        const double a = sig[i - 1] - mean, b = sig[i] - mean;
        // A value equal to the mean counts as the upper side, so touching the mean from above is
        // no crossing.
        if ((a < 0) == (b < 0) || a == b) continue;
        // Linear interpolation between the two samples: at i = 5 with a = -1 and b = 3 the
        // crossing lies at 4.25.
        const double at = (i - 1) + a / (a - b);
        if (first < 0) first = at;
        last = at;
        ++crossings;
    }
    // Three crossings span one full period, the least that can be measured.
    if (crossings < 3) return 0;
    // Each period has two crossings. Five crossings from 4 to 20 make four gaps of 4 pixels, hence
    // a period of 8.
    const double period = 2 * (last - first) / (crossings - 1);
    return period >= params::minPeriod && period <= params::maxPeriod ? period : 0;
}

void computePeriod(const GreyView& image, BlockFields& f) {
    // Stays 0 where nothing was measured, which the averaging below tests for.
    FloatMap measured(f.cols, f.rows);
    const int L = params::periodWindowLength, W = params::periodWindowWidth;
    std::vector<float> sig(static_cast<size_t>(L));
    std::vector<float> valid;
    // Every second block in each direction is measured; the averaging below
    // spreads the measures to the others.
    for (int by = 0; by < f.rows; by += 2)
        for (int bx = 0; bx < f.cols; bx += 2) {
            if (!f.foreground.at(bx, by)) continue;
            const double theta = f.orientation.at(bx, by);
            const double tx = std::cos(theta), ty = std::sin(theta);  // along the ridges
            const double nx = -ty, ny = tx;                           // across them
            const double cx = bx * B + B / 2.0, cy = by * B + B / 2.0;
            bool complete = true;
            for (int i = 0; i < L && complete; ++i) {
                // Position across the ridges in pixels, starting half a window before the block
                // centre.
                const double u = i - L / 2.0;
                float s = 0;
                int n = 0;
                // Averaging along the ridge direction evens out pores and noise but keeps the
                // change from ridge to valley. Every second pixel is sampled.
                for (int j = -W / 2; j <= W / 2; j += 2) {
                    const int x = static_cast<int>(std::lround(cx + u * nx + j * tx));
                    const int y = static_cast<int>(std::lround(cy + u * ny + j * ty));
                    // A window that leaves the image gives a broken profile, so the block is
                    // skipped and later takes its period from its surroundings.
                    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
                        complete = false;
                        break;
                    }
                    s += image.at(x, y);
                    ++n;
                }
                if (n > 0) sig[static_cast<size_t>(i)] = s / n;
            }
            if (!complete) continue;
            const double p = signaturePeriod(sig.data(), L);
            if (p > 0) {
                measured.at(bx, by) = static_cast<float>(p);
                valid.push_back(static_cast<float>(p));
            }
        }
    float median = static_cast<float>(params::defaultPeriod);
    if (!valid.empty()) {
        // Partial sorting is enough to place the middle element. With an even count this is the
        // upper of the two middle values.
        std::nth_element(valid.begin(), valid.begin() + static_cast<long>(valid.size() / 2), valid.end());
        median = valid[valid.size() / 2];
    }
    // The median is the fallback for background blocks and for print with no measurement within
    // reach.
    f.period = FloatMap(f.cols, f.rows, median);
    const int r = params::periodSmoothRadiusBlocks;
    for (int by = 0; by < f.rows; ++by)
        for (int bx = 0; bx < f.cols; ++bx) {
            if (!f.foreground.at(bx, by)) continue;
            double s = 0;
            int n = 0;
            // The mean reads the raw measurements and not the period map being written, so results
            // do not depend on scan order. The radius must be at least 1 for the unmeasured blocks
            // to reach a measured one.
            for (int y = std::max(0, by - r); y <= std::min(f.rows - 1, by + r); ++y)
                for (int x = std::max(0, bx - r); x <= std::min(f.cols - 1, bx + r); ++x)
                    if (measured.at(x, y) > 0) {
                        s += measured.at(x, y);
                        ++n;
                    }
            if (n > 0) f.period.at(bx, by) = static_cast<float>(s / n);
        }
}

// Distance in blocks to the nearest background: 0 in the background itself, 1 for print beside it
// or at the grid edge, and rising inwards. The mask must be final before this runs.
void computeBorderDistance(BlockFields& f) {
    const int far = f.cols + f.rows;
    f.borderDistance = Map<int>(f.cols, f.rows, far);
    for (int by = 0; by < f.rows; ++by)
        for (int bx = 0; bx < f.cols; ++bx) {
            if (!f.foreground.at(bx, by)) {
                f.borderDistance.at(bx, by) = 0;
                continue;
            }
            // Outside the grid is background: the image edge is the print's edge.
            const int edge = 1 + std::min(std::min(bx, by), std::min(f.cols - 1 - bx, f.rows - 1 - by));
            // This is the upper bound set by the grid edge alone. In a fully printed grid 5 by 5
            // blocks large the centre gets 1 + 2 = 3, and the passes below can only lower it.
            f.borderDistance.at(bx, by) = edge;
        }
    // Two chamfer passes of the chessboard distance.
    auto relax = [&](int bx, int by, int x, int y) {
        // Neighbours outside the grid are skipped, since the starting value already accounts for
        // the edge.
        if (f.borderDistance.inside(x, y))
            f.borderDistance.at(bx, by) = std::min(f.borderDistance.at(bx, by), f.borderDistance.at(x, y) + 1);
    };
    // Top left to bottom right, reading neighbours this pass has already updated, so a distance
    // travels across the whole grid in one go.
    for (int by = 0; by < f.rows; ++by)
        for (int bx = 0; bx < f.cols; ++bx) {
            relax(bx, by, bx - 1, by);
            relax(bx, by, bx - 1, by - 1);
            relax(bx, by, bx, by - 1);
            relax(bx, by, bx + 1, by - 1);
        }
    // The reverse order brings in the distances from the right and from below. Both loops must run
    // backwards for the same reason.
    for (int by = f.rows - 1; by >= 0; --by)
        for (int bx = f.cols - 1; bx >= 0; --bx) {
            relax(bx, by, bx + 1, by);
            relax(bx, by, bx + 1, by + 1);
            relax(bx, by, bx, by + 1);
            relax(bx, by, bx - 1, by + 1);
        }
}

}  // namespace qvminutiae
