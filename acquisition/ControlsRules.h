#pragma once
// Rules of the equipment attached to the scanner: the foot pedal's gestures, the
// finger lights and the panel's per-finger status. Pure functions; the window
// applies their results.
#include <array>
#include <cstdint>
#include <span>

#include "evaluation/Bands.h"
#include "objects/Codes.h"

namespace qorv {

// Panel buttons that act.
inline constexpr uint8_t panelButtonAccept = 24;
inline constexpr uint8_t panelButtonRepeat = 32;

// --- pedal ----------------------------------------------------------------------

inline constexpr int32_t pedalWaitForRelease = 1;  // before a start
inline constexpr int32_t pedalDecision = 2;        // while the operator evaluates
inline constexpr int32_t pedalHoldMs = 2000;
inline constexpr int32_t pedalTapMs = 100;

struct PedalState {
    uint8_t pedalPressed = 0;
    int32_t pressedMs = 0;
    int32_t releasedMs = 0;
    uint32_t stateSinceTick = 0;
    int32_t pedalMode = 0;
};

enum class PedalAction {
    Keep,             // go on polling
    ReleaseWarning,   // mode 1, held 2 s: complain, go on polling
    Released,         // mode 1, released: clear the message line, stop polling
    Accept,           // mode 2: press and release with Accept enabled
    Repeat,           // mode 2: held 2 s
};

// True when the listener should go on polling after this action.
constexpr bool keepsPolling(PedalAction a) {
    return a == PedalAction::Keep || a == PedalAction::ReleaseWarning;
}

// State the pedal listening starts from.
PedalState startPedalState(int32_t mode, uint8_t pedalNow, uint32_t now);

// One poll: the pedal value just read, the tick now, and whether Accept is enabled.
// The tick may wrap around; durations are taken modulo 2^32.
PedalAction stepPedal(PedalState& s, uint8_t pedalNow, uint32_t now, bool acceptEnabled);

// --- finger lights and panel status -------------------------------------------

enum class LedState : int32_t { Off = 0, Green = 1, Red = 2 };

// Finger at a position of a slap's segment order; 0 for a position outside it
// and for objects that are not slaps.
int32_t slapFingerOfSegment(int32_t objectId, int32_t index);

struct LedMasks {
    uint32_t green = 0;
    uint32_t red = 0;
};

// Lights per segment from its quality band: medium and bad red; good and
// unrated green; a slot without rating (blank, or at its start value) unlit.
LedMasks segmentLedMasks(int32_t objectId, std::span<const Band> qualityBands);

struct SegmentPanelInput {
    bool found = false;
    bool qualityShown = false;  // a quality algorithm is selected
    Band quality = Band::Start;
    bool patternError = false;
    bool angleError = false;
    bool reasonChosen = false;
};

// Status bytes for the panel: 1 good, 2 bad or missing, 3 declared unavailable.
// Four-finger slaps send (s0, s1, s2, s3), two-finger slaps (0, s0, s1, 0).
std::array<uint8_t, 4> segmentPanelStatus(int32_t objectId,
                                          std::span<const SegmentPanelInput> slots);

}  // namespace qorv
