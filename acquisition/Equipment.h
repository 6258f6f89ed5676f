#pragma once
// The equipment attached to the scanner as a request drives it: the foot pedal
// and the panel buttons read by the listener, the finger lights, the panel's
// screens and per-finger status, and the five sounds. Every call is made only
// when the scanner has that piece of equipment.
#include <cstdint>

#include "acquisition/ControlsRules.h"
#include "acquisition/Request.h"
#include "acquisition/RequestSession.h"
#include "acquisition/SignalsRules.h"
#include "objects/Settings.h"

namespace qorv {

// The panel's buttons that act.
enum class PanelCommand : uint8_t { None, Accept, Repeat };

// What one read of the pedal or the panel found. A failed read is reported,
// fails the request and ends the listening.
struct PedalPoll {
    PedalAction action = PedalAction::Keep;
    bool failed = false;
    bool keepPolling() const { return !failed && keepsPolling(action); }
};
struct PanelPoll {
    PanelCommand command = PanelCommand::None;
    bool failed = false;
    bool keepPolling() const { return !failed && command == PanelCommand::None; }
};

class TEquipment {
public:
    TEquipment(TAcquisitionRequest& request, TRequestSession& session, const TSessionSettings& settings)
        : req_(request), session_(session), settings_(settings) {}

    // --- pedal and panel: one listener, polled every 50 ms ---
    static constexpr int kListenerPeriodMs = 50;
    // The pedal's state when listening starts in a mode (wait for release, or decide).
    void startPedalListening(int32_t mode, uint32_t now);
    // One tick reads the pedal, then (while listening goes on) the panel.
    PedalPoll pollPedal(uint32_t now);
    PanelPoll pollPanel();

    // --- finger lights ---
    void objectLeds(bool ok);
    void allLedsOff();
    // Per finger of a slap, from its quality band.
    void segmentLeds();

    // --- panel ---
    void lcdScreen(int32_t screen, int32_t detail = 0);
    void segmentStatusOnLcd();

    // --- sounds ---
    void sound(SoundSignal signal);

private:
    void failed(const char* operation, int status);

    TAcquisitionRequest& req_;
    TRequestSession& session_;
    const TSessionSettings& settings_;
};

}  // namespace qorv
