/*
 * Turns a grey image into a quality class by running the block stages in sequence, multiplying
 * their maps into one quality per block and pooling those into a few features. A weighted sum of
 * the features gives the score, which is cut into classes. The maps share one grid, so the same
 * index means the same block in each of them. A result starts out as class 5, and the early
 * returns rely on that default.
 */
#include "Quality.h"

#include <algorithm>
#include <cmath>

#include "BlockMap.h"
#include "Foreground.h"
#include "Frequency.h"
#include "Orientation.h"
#include "Params.h"
#include "RidgeProfile.h"

namespace qvnfiq {

namespace {

// Clarity of the ridge flow, whatever the ridges' width: dry or wet ridges that
// stay clear keep their quality; faint or confused ones lose it.
BlockMap blockQuality(const BlockMap& foreground, const OrientationField& orientation,
                      const RidgeProfiles& ridges, const BlockMap& consistency) {
    BlockMap q(foreground.cols, foreground.rows);
    for (size_t i = 0; i < q.values.size(); ++i) {
        if (foreground.values[i] == 0.f) continue;
        const double certainty = std::pow(orientation.certainty.values[i], params::certaintyExponent);
        // A missing period is tested first, because such a block also has consistency 0 and would
        // otherwise get the milder weight. Certainty 0.8, clarity 0.9 and full contrast with an
        // inconsistent period give 0.36, below the high-quality limit.
        const double period = ridges.period.values[i] <= 0.f        ? params::noPeriodWeight
                              : consistency.values[i] != 0.f ? 1.0
                                                             : params::inconsistentPeriodWeight;
        const double contrast = ridges.contrast.values[i];
        q.values[i] = static_cast<float>(certainty * ridges.clarity.values[i] * contrast * period);
    }
    return q;
}

QualityFeatures featuresOf(const BlockMap& foreground, const BlockMap& quality, int* foregroundBlocks) {
    QualityFeatures f;
    int n = 0, high = 0;
    for (size_t i = 0; i < quality.values.size(); ++i)
        if (foreground.values[i] != 0.f) {
            f.usableArea += quality.values[i];
            high += quality.values[i] >= params::highBlockQuality;
            ++n;
        }
    *foregroundBlocks = n;
    // Without foreground the averages keep their zero defaults instead of dividing by zero.
    if (n > 0) {
        f.meanQuality = f.usableArea / n;
        f.highShare = static_cast<double>(high) / n;
    }
    return f;
}

}  // namespace

// log1p keeps an area of 0 finite and makes extra area count less and less. An area of 100 with a
// high share of 0.8 gives about 2.683 + 1.287 + 0.262 = 4.232, which is class 3.
double utilityOf(const QualityFeatures& f) {
    return params::utilityWeights[0] + params::utilityWeights[1] * std::log1p(f.usableArea) +
           params::utilityWeights[2] * f.meanQuality + params::utilityWeights[3] * f.highShare;
}

// The limits must stay in descending order, since the first one reached decides the class.
int nfiqClass(double score) {
    for (int i = 0; i < 4; ++i)
        if (score >= params::classLimits[i]) return i + 1;
    return 5;
}

QualityResult rateImage(const GreyImage& image, DebugSink* sink) {
    QualityResult result;
    // Integer division drops partial blocks: a width of 500 gives 31 columns, and the last 4
    // pixels belong to no block.
    const int cols = image.width / params::blockSize, rows = image.height / params::blockSize;
    result.totalBlocks = cols * rows;
    if (cols < params::minBlocksPerSide || rows < params::minBlocksPerSide) return result;

    const BlockMap foreground = foregroundMask(image, cols, rows);
    report(sink, "foreground", foreground);
    const OrientationField orientation = orientationField(image, cols, rows);
    report(sink, "orientation", orientation.normalAngle);
    report(sink, "certainty", orientation.certainty);
    const RidgeProfiles ridges = ridgeProfiles(image, orientation, foreground);
    report(sink, "clarity", ridges.clarity);
    report(sink, "contrast", ridges.contrast);
    report(sink, "period", ridges.period);
    report(sink, "darkShare", ridges.darkShare);
    const BlockMap consistency = periodConsistency(ridges.period, foreground);
    report(sink, "consistency", consistency);
    const BlockMap quality = blockQuality(foreground, orientation, ridges, consistency);
    report(sink, "blockQuality", quality);

    result.features = featuresOf(foreground, quality, &result.foregroundBlocks);
    // Too little print, or too little of it clear, to hold a usable set of
    // minutiae: it will not match.
    if (result.foregroundBlocks < params::minAreaBlocks || result.features.usableArea < params::minUsableBlocks)
        return result;
    result.score = utilityOf(result.features);
    result.nfiq = nfiqClass(result.score);
    return result;
}

}  // namespace qvnfiq
