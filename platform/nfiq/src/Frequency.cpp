/*
 * Compares each foreground block's ridge period with the median of the positive periods in its 3x3
 * neighbourhood and marks it 1 when the two are close.
 */
#include "Frequency.h"

#include <algorithm>
#include <cmath>

#include "Params.h"

namespace qvnfiq {

BlockMap periodConsistency(const BlockMap& period, const BlockMap& foreground) {
    BlockMap out(period.cols, period.rows);
    float around[9];
    for (int r = 0; r < period.rows; ++r)
        for (int c = 0; c < period.cols; ++c) {
            const float own = period.at(c, r);
            if (foreground.at(c, r) == 0.f || own <= 0.f) continue;
            int n = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int nc = c + dc, nr = r + dr;
                    if (nc >= 0 && nr >= 0 && nc < period.cols && nr < period.rows && period.at(nc, nr) > 0.f)
                        around[n++] = period.at(nc, nr);
                }
            // The block's own period is in the list, so n is at least 1. For an even n this picks
            // the upper middle value: 8 and 12 give 12, and 8 then fails because 4 exceeds 0.25 *
            // 12.
            std::nth_element(around, around + n / 2, around + n);
            const float median = around[n / 2];
            out.at(c, r) = std::abs(own - median) <= params::periodTolerance * median ? 1.f : 0.f;
        }
    return out;
}

}  // namespace qvnfiq
