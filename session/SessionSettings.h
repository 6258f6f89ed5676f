#pragma once
// The session settings record: what the host tunes through the setters and the
// acquisition window reads while it works (through a reference, so a change is
// seen at the next read). Plain values; the rules that check and correct them
// are the pure functions below.
#include <array>
#include <cstdint>

#include "platform/toolkit/Types.h"
#include "session/ObjectCatalogue.h"

namespace qorv {

inline constexpr int kDefaultWindowWidth = 896;
inline constexpr int kTallMinWindowHeight = 843;
inline constexpr int kCompactMinWindowHeight = 724;

struct TSessionSettings {
    template <class T>
    using PerObject = std::array<T, kObjectSlots>;
    static constexpr PerObject<int32_t> filled(int32_t v) {
        PerObject<int32_t> a{};
        a.fill(v);
        return a;
    }

    int32_t windowLeft = 0;
    int32_t windowTop = 0;
    int32_t windowWidth = kDefaultWindowWidth;
    int32_t windowHeight = kTallMinWindowHeight;  // minWindowHeight, set at load
    PerObject<int32_t> imageWidth{};
    PerObject<int32_t> imageHeight{};
    PerObject<int32_t> contrastThreshold1 = filled(120);
    PerObject<int32_t> contrastThreshold2 = filled(150);
    PerObject<int32_t> qualityThreshold1{};
    PerObject<int32_t> qualityThreshold2{};
    int32_t artefactsThreshold1 = 7;
    int32_t artefactsThreshold2 = 14;
    int32_t qualityAlgorithm = 0;
    int32_t patternValidityThreshold = 75;
    int32_t patternCompletenessThreshold = 85;
    uint32_t blockAutoCaptureMask = 0x1E9;
    int32_t inclinationThreshold = 35;
    int32_t lowerPalmCompletenessThreshold1 = 80;
    int32_t lowerPalmCompletenessThreshold2 = 90;
    uint32_t ignoreDiagnosticMask = 0;
    bool flatFingerOnRollArea = false;
};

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
