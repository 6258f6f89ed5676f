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

// 1 while ridges take a normal share of the cycle, falling linearly to 0 as the
// share leaves the normal range towards wet or dry.
double balanceTerm(double darkShare) {
    if (darkShare > params::wetShareFull)
        return std::clamp((params::wetShareZero - darkShare) / (params::wetShareZero - params::wetShareFull), 0.0, 1.0);
    if (darkShare < params::dryShareFull)
        return std::clamp((darkShare - params::dryShareZero) / (params::dryShareFull - params::dryShareZero), 0.0, 1.0);
    return 1.0;
}

BlockMap blockQuality(const BlockMap& foreground, const OrientationField& orientation,
                      const RidgeProfiles& ridges, const BlockMap& consistency) {
    BlockMap q(foreground.cols, foreground.rows);
    for (size_t i = 0; i < q.values.size(); ++i) {
        if (foreground.values[i] == 0.f) continue;
        const double certainty = std::pow(orientation.certainty.values[i], params::certaintyExponent);
        const double period = consistency.values[i] != 0.f ? 1.0 : params::inconsistentPeriodWeight;
        const double balance = balanceTerm(ridges.darkShare.values[i]);
        q.values[i] = static_cast<float>(certainty * ridges.clarity.values[i] *
                                         ridges.contrast.values[i] * period * balance);
    }
    return q;
}

double imageScore(const BlockMap& foreground, const BlockMap& quality, int* foregroundBlocks) {
    double sum = 0;
    int n = 0;
    for (size_t i = 0; i < quality.values.size(); ++i)
        if (foreground.values[i] != 0.f) {
            sum += quality.values[i];
            ++n;
        }
    *foregroundBlocks = n;
    if (n < params::minAreaBlocks) return 0.0;
    const double area = std::min(1.0, static_cast<double>(n) / params::fullAreaBlocks);
    return sum / n * area;
}

}  // namespace

int nfiqClass(double score) {
    for (int i = 0; i < 4; ++i)
        if (score >= params::classLimits[i]) return i + 1;
    return 5;
}

QualityResult rateImage(const GreyImage& image, DebugSink* sink) {
    QualityResult result;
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

    result.score = imageScore(foreground, quality, &result.foregroundBlocks);
    result.nfiq = nfiqClass(result.score);
    return result;
}

}  // namespace qvnfiq
