#include "Foreground.h"

#include <algorithm>
#include <cmath>

#include "Params.h"

namespace qvnfiq {

namespace {

bool holdsPrint(const GreyImage& image, int col, int row) {
    const int x0 = col * params::blockSize, y0 = row * params::blockSize;
    double sum = 0, sumSq = 0;
    for (int y = y0; y < y0 + params::blockSize; ++y) {
        const uint8_t* line = image.pixels + static_cast<size_t>(y) * image.width + x0;
        for (int x = 0; x < params::blockSize; ++x) {
            sum += line[x];
            sumSq += static_cast<double>(line[x]) * line[x];
        }
    }
    const double n = params::blockSize * params::blockSize;
    const double mean = sum / n;
    const double stdDev = std::sqrt(std::max(0.0, sumSq / n - mean * mean));
    // A dark even block is print too: ridges run together there under pressure
    // or in a smudge, and it must count against the quality, not vanish from it.
    return (stdDev >= params::foregroundMinStdDev && mean <= params::foregroundMaxMean) ||
           mean <= params::foregroundDarkMean;
}

// Drops blocks with too few foreground neighbours: isolated dots and the
// print's ragged border, whose ridges are cut off.
BlockMap keepSurrounded(const BlockMap& raw) {
    BlockMap kept(raw.cols, raw.rows);
    for (int r = 0; r < raw.rows; ++r)
        for (int c = 0; c < raw.cols; ++c) {
            if (raw.at(c, r) == 0.f) continue;
            int neighbours = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const int nc = c + dc, nr = r + dr;
                    if (nc >= 0 && nr >= 0 && nc < raw.cols && nr < raw.rows && raw.at(nc, nr) != 0.f)
                        ++neighbours;
                }
            if (neighbours >= params::foregroundMinNeighbours) kept.at(c, r) = 1.f;
        }
    return kept;
}

}  // namespace

BlockMap foregroundMask(const GreyImage& image, int cols, int rows) {
    BlockMap raw(cols, rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) raw.at(c, r) = holdsPrint(image, c, r) ? 1.f : 0.f;
    return keepSurrounded(raw);
}

}  // namespace qvnfiq
