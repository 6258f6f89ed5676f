#include "session/SessionSettings.h"

#include <algorithm>
#include <cstdint>

#include "objects/Codes.h"

namespace qorv {

int minWindowHeightFor(const tk::Rect& workArea) {
    return workArea.height >= kTallMinWindowHeight ? kTallMinWindowHeight : kCompactMinWindowHeight;
}

WindowGeometry clampWindowGeometry(WindowGeometry g, const tk::Rect& wa, int minHeight) {
    // In 64 bits: a host's extreme width or position must not wrap around.
    const int64_t L = wa.left, T = wa.top, R = int64_t(wa.left) + wa.width, B = int64_t(wa.top) + wa.height,
                  H = wa.height;
    int64_t left = g.left, top = g.top, width = g.width, height = g.height;
    // A window wider than the screen would be placed off it and asks for a
    // bitmap of any size; the window's own minimum is the floor.
    const int64_t W = wa.width;
    width = std::min(std::max(width, std::min(int64_t(kDefaultWindowWidth), W)), W);
    height = std::min(std::max(height, int64_t(minHeight)), H);
    left = std::max(left, L);
    if (left > R - width) left = R - width;
    top = std::max(top, T);
    if (top > B - height) top = B - height;
    height = std::max(std::min(height, H - (top - T)), int64_t(minHeight));
    g.left = static_cast<int32_t>(left);
    g.width = static_cast<int32_t>(width);
    g.top = static_cast<int32_t>(top);
    g.height = static_cast<int32_t>(height);
    return g;
}

ParamCheck checkContrastThresholds(int32_t t1, int32_t t2) {
    if (t1 < 0 || t1 > 255) return {"Threshold1"};
    if (t2 < 0 || t2 > 255) return {"Threshold2"};
    if (t2 < t1) return {"Threshold2"};
    return {};
}

ParamCheck checkQualityThresholds(int32_t algorithm, int32_t t1, int32_t t2) {
    // A 0 switches the verdict off, whatever the other value is.
    if (t1 == 0 || t2 == 0) return {};
    const int bound = algorithm == kQualityNfiq ? 5 : 100;
    if (t1 < 1 || t1 > bound) return {"Threshold1"};
    if (t2 < 1 || t2 > bound) return {"Threshold2"};
    if (t2 < t1) return {"Threshold2"};
    return {};
}

ParamCheck checkPercentThreshold(int32_t t) {
    if (t < 0 || t > 100) return {"Threshold"};
    return {};
}

ParamCheck checkInclinationThreshold(int32_t t) {
    if (t < -55 || t > 55) return {"Threshold"};
    return {};
}

SizeCorrection correctImageDimension(int32_t requested, int32_t maxSize) {
    const auto asUnsigned = [](int32_t v) { return static_cast<uint32_t>(v); };
    if (asUnsigned(requested) <= asUnsigned(maxSize) && requested >= 200) return {requested, false};
    // A negative request compares as huge, so it is cut to the maximum.
    int32_t v = asUnsigned(requested) < asUnsigned(maxSize) ? requested : maxSize;
    if (v < 200) v = 200;
    return {v, true};
}

}  // namespace qorv
