#include "acquisition/ControlsRules.h"

#include <algorithm>

#include "objects/ObjectCatalogue.h"

namespace qorv {

PedalState startPedalState(int32_t mode, uint8_t pedalNow, uint32_t now) {
    PedalState s;
    s.pedalPressed = pedalNow;
    s.stateSinceTick = now;
    s.pedalMode = mode;
    return s;
}

PedalAction stepPedal(PedalState& s, uint8_t pedalNow, uint32_t now, bool acceptEnabled) {
    const bool previous = s.pedalPressed != 0;
    s.pedalPressed = pedalNow;
    const bool pressed = pedalNow != 0;

    if (s.pedalMode == pedalWaitForRelease && !pressed) return PedalAction::Released;

    if (pressed == previous) {
        const auto held = static_cast<int32_t>(now - s.stateSinceTick);
        if (pressed)
            s.pressedMs = held;
        else
            s.releasedMs = held;
        if (s.pedalMode == pedalWaitForRelease && s.pressedMs >= pedalHoldMs)
            return PedalAction::ReleaseWarning;
        if (s.pedalMode == pedalDecision && pressed && s.pressedMs >= pedalHoldMs)
            return PedalAction::Repeat;
        return PedalAction::Keep;
    }

    // The press is measured at the poll before the release, so a tap shorter than
    // one poll period never accepts.
    if (s.pedalMode == pedalDecision && !pressed && s.pressedMs >= pedalTapMs && acceptEnabled)
        return PedalAction::Accept;
    s.stateSinceTick = now;
    s.pressedMs = 0;
    s.releasedMs = 0;
    return PedalAction::Keep;
}

int32_t slapFingerOfSegment(int32_t objectId, int32_t index) {
    if (!isMultiFinger(objectId)) return 0;
    return fingerOfSegment(objectId, index);
}

LedMasks segmentLedMasks(int32_t objectId, std::span<const Band> qualityTones) {
    LedMasks m;
    const auto slots = std::min<std::size_t>(static_cast<std::size_t>(fingerIndexCount(objectId)),
                                             qualityTones.size());
    for (std::size_t i = 0; i < slots; ++i) {
        const int32_t finger = slapFingerOfSegment(objectId, static_cast<int32_t>(i));
        if (finger == 0) continue;
        const uint32_t bit = 1u << (finger - 1);
        switch (qualityTones[i]) {
        case Band::Bad:
        case Band::Medium: m.red |= bit; break;
        case Band::Good:
        case Band::Unrated: m.green |= bit; break;
        case Band::Blank:
        case Band::Start: break;
        }
    }
    return m;
}

std::array<uint8_t, 4> segmentPanelStatus(int32_t objectId,
                                          std::span<const SegmentPanelInput> slots) {
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(fingerIndexCount(objectId)),
                                             slots.size());
    std::array<uint8_t, 4> status{2, 2, 2, 2};
    for (std::size_t i = 0; i < count; ++i) {
        const auto& s = slots[i];
        if (s.found) {
            const bool goodQuality = !s.qualityShown || s.quality == Band::Good || s.quality == Band::Unrated;
            if (goodQuality && !s.patternError && !s.angleError) status[i] = 1;
        } else if (s.reasonChosen) {
            status[i] = 3;
        }
    }
    if (isTwoFinger(objectId)) return {0, status[0], status[1], 0};
    return status;
}

}  // namespace qorv
