/*
 * Takes a grey image through the stages that lead to a list of minutiae. In extract, block
 * statistics steer the enhancement, the enhanced image is reduced to a skeleton, and candidates
 * found on it are filtered. The stages share one BlockFields object and depend on their order, as
 * each reads fields that earlier ones filled. extractAt wraps this for other resolutions by
 * resampling first and mapping the positions back.
 */
#include "Extract.h"

#include <algorithm>
#include <cmath>

#include "Detect.h"
#include "Enhance.h"
#include "Fields.h"
#include "Filter.h"
#include "Params.h"
#include "Skeleton.h"

namespace qvminutiae {

namespace {

void show(DebugSink* sink, std::string_view name, const FloatMap& m) {
    if (sink != nullptr) sink->floatMap(name, m);
}
void show(DebugSink* sink, std::string_view name, const ByteMap& m) {
    if (sink != nullptr) sink->byteMap(name, m);
}

// Bilinear resampling to width x height.
std::vector<uint8_t> resample(const GreyView& image, int width, int height) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height);
    // Source pixels per output pixel, separately for each axis because the rounded sizes may
    // differ slightly in ratio.
    const double sx = static_cast<double>(image.width) / width, sy = static_cast<double>(image.height) / height;
    for (int y = 0; y < height; ++y) {
        // Maps pixel centres onto pixel centres. Halving the height gives sy = 2, so row 0 reads
        // at 0.5, midway between source rows 0 and 1. When enlarging, the first rows would fall
        // below 0, hence the clamp.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, image.height - 1.0);
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, image.height - 1);
        const double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, image.width - 1.0);
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, image.width - 1);
            const double wx = fx - x0;
            const double top = image.at(x0, y0) * (1 - wx) + image.at(x1, y0) * wx;
            const double bottom = image.at(x0, y1) * (1 - wx) + image.at(x1, y1) * wx;
            out[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::lround(top * (1 - wy) + bottom * wy));
        }
    }
    return out;
}

}  // namespace

std::vector<Minutia> extract(const GreyView& image, DebugSink* sink) {
    BlockFields fields;
    // Must run first: it sets the grid size and the foreground mask that the following stages
    // read.
    computeForeground(image, fields);
    show(sink, "foreground", fields.foreground);
    computeOrientation(image, fields);
    show(sink, "orientation", fields.orientation);
    show(sink, "coherence", fields.coherence);
    // Needs the orientation, since the period is measured across the ridges.
    computePeriod(image, fields);
    show(sink, "period", fields.period);
    computeBorderDistance(fields);

    const FloatMap enhanced = enhance(image, fields);
    show(sink, "enhanced", enhanced);
    ByteMap ridges = binarize(enhanced, fields);
    show(sink, "ridges", ridges);
    // Works in place, so from here on the map named ridges holds the skeleton.
    thin(ridges);
    show(sink, "skeleton", ridges);

    std::vector<Candidate> candidates = detect(ridges, fields);
    filterFalseMinutiae(candidates, ridges, fields);
    return survivors(candidates);
}

std::vector<Minutia> extractAt(const GreyView& image, double ppmm, DebugSink* sink) {
    // Working pixels per image pixel: an image at twice the working resolution gives 0.5.
    const double scale = params::workingPpmm / ppmm;
    // Within one percent the image is used as it is, which avoids the blur of resampling.
    if (std::abs(scale - 1) < 0.01) return extract(image, sink);
    // A tiny image could round to zero pixels, so each side is kept at 1 or more.
    const int w = std::max(1, static_cast<int>(std::lround(image.width * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(image.height * scale)));
    // The view passed to extract points into this buffer, which has to outlive the call.
    const std::vector<uint8_t> pixels = resample(image, w, h);
    std::vector<Minutia> found = extract({pixels.data(), w, h}, sink);
    for (Minutia& m : found) {
        // Inverse of the mapping in resample: at scale 0.5, column 10 returns to 20.5 and rounds
        // to 21. The clamp catches rounding past the image edge. Angles stay as they are, because
        // both axes share nearly the same scale.
        m.x = std::clamp(static_cast<int>(std::lround((m.x + 0.5) / scale - 0.5)), 0, image.width - 1);
        m.y = std::clamp(static_cast<int>(std::lround((m.y + 0.5) / scale - 0.5)), 0, image.height - 1);
    }
    // Rows of the working image can merge into one of the image's own: the set
    // is in row, then column order of the image.
    std::stable_sort(found.begin(), found.end(),
                     [](const Minutia& a, const Minutia& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return found;
}

}  // namespace qvminutiae
