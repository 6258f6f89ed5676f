#include "acquisition/ControlsRules.h"

#include <algorithm>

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

namespace {

struct SlapFingers {
    int32_t objectId;
    uint32_t mask;
    std::array<int32_t, 4> order;  // segment order, 0 past the last slot
};

constexpr std::array<SlapFingers, 6> kSlaps{{
    {21, 0x21, {6, 1, 0, 0}},
    {22, 0x3C0, {10, 9, 8, 7}},
    {23, 0x1E, {2, 3, 4, 5}},
    {24, 0xC0, {8, 7, 0, 0}},
    {25, 0x6, {2, 3, 0, 0}},
    {33, 0x42, {7, 2, 0, 0}},
}};

const SlapFingers* slapOf(int32_t objectId) {
    for (const auto& s : kSlaps)
        if (s.objectId == objectId) return &s;
    return nullptr;
}

}  // namespace

uint32_t fingerMaskOfObject(int32_t objectId) {
    if (objectId >= 1 && objectId <= 10) return 1u << (objectId - 1);
    if (objectId >= 11 && objectId <= 20) return 1u << (objectId - 11);
    if (const auto* s = slapOf(objectId)) return s->mask;
    return 0;
}

int32_t fingerOfSegmentOf(int32_t objectId, int32_t index) {
    const auto* s = slapOf(objectId);
    if (!s || index < 0 || index >= 4) return 0;
    return s->order[static_cast<std::size_t>(index)];
}

int32_t segmentSlotsOf(int32_t objectId) {
    if (objectId == 22 || objectId == 23) return 4;
    return slapOf(objectId) ? 2 : 0;
}

LedMasks segmentLedMasks(int32_t objectId, std::span<const LabelTone> qualityTones) {
    LedMasks m;
    const auto slots = std::min<std::size_t>(static_cast<std::size_t>(segmentSlotsOf(objectId)),
                                             qualityTones.size());
    for (std::size_t i = 0; i < slots; ++i) {
        const int32_t finger = fingerOfSegmentOf(objectId, static_cast<int32_t>(i));
        if (finger == 0) continue;
        const uint32_t bit = 1u << (finger - 1);
        switch (qualityTones[i]) {
        case LabelTone::Red:
        case LabelTone::Yellow: m.red |= bit; break;
        case LabelTone::Lime:
        case LabelTone::Window: m.green |= bit; break;
        case LabelTone::Other: break;
        }
    }
    return m;
}

std::array<uint8_t, 4> segmentPanelStatus(int32_t objectId,
                                          std::span<const SegmentPanelInput> slots) {
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(segmentSlotsOf(objectId)),
                                             slots.size());
    std::array<uint8_t, 4> status{2, 2, 2, 2};
    for (std::size_t i = 0; i < count; ++i) {
        const auto& s = slots[i];
        if (s.found) {
            const bool goodQuality = !s.qualityLabelVisible || s.qualityTone == LabelTone::Lime ||
                                     s.qualityTone == LabelTone::Window;
            if (goodQuality && !s.patternMarkVisible && !s.angleMarkVisible) status[i] = 1;
        } else if (s.reasonChosen) {
            status[i] = 3;
        }
    }
    if (segmentSlotsOf(objectId) == 2) return {0, status[0], status[1], 0};
    return status;
}

}  // namespace qorv
