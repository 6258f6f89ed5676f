#pragma once
// The rules that check and correct what the host passes to the setters of the
// session settings record (objects/Settings.h).
#include <cstdint>

#include "objects/Settings.h"
#include "platform/toolkit/Types.h"

namespace qorv {

// 843 on a work area at least that tall, else 724 (and the compact layout).
int minWindowHeightFor(const tk::Rect& workArea);

struct WindowGeometry {
    int32_t left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};
// Width, height and position corrected to the work area.
WindowGeometry clampWindowGeometry(WindowGeometry requested, const tk::Rect& workArea, int minWindowHeight);

// Outcome of a threshold check: empty when the values may be stored, else the
// name of the parameter to report.
struct ParamCheck {
    const char* failed = nullptr;
    explicit operator bool() const { return failed == nullptr; }
};
ParamCheck checkContrastThresholds(int32_t threshold1, int32_t threshold2);
// qualityAlgorithm must already be 1 or 2.
ParamCheck checkQualityThresholds(int32_t algorithm, int32_t threshold1, int32_t threshold2);
ParamCheck checkPercentThreshold(int32_t threshold);      // 0..100
ParamCheck checkInclinationThreshold(int32_t threshold);  // -55..55

// A requested image dimension corrected to 200..maxSize (unsigned against the
// maximum, signed against 200). `corrected` tells whether it changed.
struct SizeCorrection {
    int32_t value;
    bool corrected;
};
SizeCorrection correctImageDimension(int32_t requested, int32_t maxSize);

}  // namespace qorv
