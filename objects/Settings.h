#pragma once
// The session settings record: what the host tunes through the setters and the
// request and its window read while they work (through a reference, so a change
// is seen at the next read). Plain values; the session's setters check them.
#include <array>
#include <cstdint>

#include "objects/ObjectCatalogue.h"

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

}  // namespace qorv
