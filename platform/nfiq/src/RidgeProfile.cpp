/*
 * Samples a window around each foreground block along the ridge normal and averages the grey
 * values into a profile with one bin per pixel of distance across the ridges. Comparing variation
 * between bins with variation inside them gives clarity and contrast, and the averaged profile
 * gives the period and the dark share. Blocks that are skipped keep 0 in all four maps.
 */
#include "RidgeProfile.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Params.h"

namespace qvnfiq {

namespace {

constexpr int bins = params::profileLength;

// The squares are kept beside the sums so that the variation inside a bin can be computed without
// a second pass over the pixels.
struct Profile {
    std::array<double, bins> sum{}, sumSq{};
    std::array<int, bins> count{};
};

Profile sampleAcross(const GreyImage& image, int cx, int cy, double angle) {
    Profile p;
    const double cs = std::cos(angle), sn = std::sin(angle);
    const double halfLength = bins / 2.0, halfWidth = params::profileWidth / 2.0;
    const int reach = bins / 2;
    // The square is clipped to the image and does not grow for slanted angles, so outer bins can
    // receive fewer pixels or none.
    const int x0 = std::max(0, cx - reach), x1 = std::min(image.width, cx + reach);
    const int y0 = std::max(0, cy - reach), y1 = std::min(image.height, cy + reach);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* line = image.pixels + static_cast<size_t>(y) * image.width;
        // The half pixel measures from pixel centres, which makes the window symmetric about the
        // block centre, a point between two pixels.
        const double ry = y - cy + 0.5;
        for (int x = x0; x < x1; ++x) {
            const double rx = x - cx + 0.5;
            const double along = -rx * sn + ry * cs;
            if (std::abs(along) >= halfWidth) continue;
            // Distances -16..16 across the ridges map to bins 0..31. The floor matters just below
            // zero: -0.3 becomes -1 and is rejected, where a plain cast would put it in bin 0.
            const int bin = static_cast<int>(std::floor(rx * cs + ry * sn + halfLength));
            if (bin < 0 || bin >= bins) continue;
            const double v = line[x];
            p.sum[bin] += v;
            p.sumSq[bin] += v * v;
            ++p.count[bin];
        }
    }
    return p;
}

}  // namespace

double profileDarkShare(const double* profile, int length) {
    if (length < 1) return 0.0;
    const auto [lo, hi] = std::minmax_element(profile, profile + length);
    if (*hi - *lo <= 0) return 0.0;
    // The middle of the range is used rather than the mean, which would itself shift with the
    // share of dark bins.
    const double mid = (*lo + *hi) / 2;
    int dark = 0;
    for (int i = 0; i < length; ++i)
        if (profile[i] < mid) ++dark;
    return static_cast<double>(dark) / length;
}

double profilePeriod(const double* profile, int length) {
    if (length < 3) return 0.0;
    std::vector<double> smooth(static_cast<size_t>(length));
    double mean = 0;
    for (int i = 0; i < length; ++i) {
        const double left = profile[std::max(0, i - 1)], right = profile[std::min(length - 1, i + 1)];
        // The 1-2-1 weights damp single-bin noise that would add false crossings; at the ends the
        // outermost value stands in for its absent neighbour.
        smooth[i] = (left + 2 * profile[i] + right) / 4;
        mean += smooth[i];
    }
    mean /= length;
    int crossings = 0;
    double first = 0, last = 0;
    for (int i = 0; i + 1 < length; ++i) {
        const double a = smooth[i] - mean, b = smooth[i + 1] - mean;
        if ((a < 0) == (b < 0) || a == b) continue;
        // Interpolates the crossing between two bins: a = -3 and b = 1 at i = 5 give 5.75.
        const double at = i + a / (a - b);
        if (crossings == 0) first = at;
        last = at;
        ++crossings;
    }
    if (crossings < params::minZeroCrossings) return 0.0;
    // Two neighbouring crossings are half a period apart. Five crossings from 3 to 19 give 2 * 16
    // / 4 = 8 pixels. The minimum count above also keeps the divisor from being zero.
    const double period = 2 * (last - first) / (crossings - 1);
    return period >= params::minPeriod && period <= params::maxPeriod ? period : 0.0;
}

RidgeProfiles ridgeProfiles(const GreyImage& image, const OrientationField& orientation,
                            const BlockMap& foreground) {
    const int cols = foreground.cols, rows = foreground.rows;
    RidgeProfiles out{BlockMap(cols, rows), BlockMap(cols, rows), BlockMap(cols, rows),
                      BlockMap(cols, rows)};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (foreground.at(c, r) == 0.f) continue;
            const int cx = c * params::blockSize + params::blockSize / 2;
            const int cy = r * params::blockSize + params::blockSize / 2;
            const Profile p = sampleAcross(image, cx, cy, orientation.normalAngle.at(c, r));
            double sum = 0, sumSq = 0, residual = 0;
            int n = 0, filled = 0;
            std::array<double, bins> means{};
            for (int b = 0; b < bins; ++b) {
                if (p.count[b] == 0) continue;
                sum += p.sum[b];
                sumSq += p.sumSq[b];
                n += p.count[b];
                // Adds the squared deviations from the bin's own mean, the part of the variation
                // the profile cannot explain.
                residual += p.sumSq[b] - p.sum[b] * p.sum[b] / p.count[b];
                means[b] = p.sum[b] / p.count[b];
                ++filled;
            }
            // One empty bin is enough to reject the window. The block still counts as foreground,
            // but its clarity of 0 makes its quality 0.
            if (n == 0 || filled < bins) continue;  // window cut by the image edge
            const double total = sumSq - sum * sum / n;
            // A perfectly even window, possible in dark foreground blocks, would otherwise divide
            // by zero below.
            if (total <= 0) continue;
            const double explained = std::max(0.0, total - residual);
            out.clarity.at(c, r) = static_cast<float>(explained / total);
            // The root is the standard deviation of the profile itself, so 15 grey levels against
            // a full contrast of 30 give 0.5.
            out.contrast.at(c, r) =
                static_cast<float>(std::min(1.0, std::sqrt(explained / n) / params::fullContrast));
            out.period.at(c, r) = static_cast<float>(profilePeriod(means.data(), bins));
            out.darkShare.at(c, r) = static_cast<float>(profileDarkShare(means.data(), bins));
        }
    return out;
}

}  // namespace qvnfiq
