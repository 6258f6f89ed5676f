#pragma once
// The operator's commands on a request: Stop, Accept, Repeat, Skip, Break
// sequence / Cancel, and the close box. They are called by the window's
// buttons and keys, the pedal, the panel and the automatic acceptance; what
// they need shown or asked goes through TCommandView.
#include <cstdint>
#include <functional>
#include <string>

#include "acquisition/DelayedCall.h"
#include "acquisition/Equipment.h"
#include "acquisition/Request.h"
#include "acquisition/RequestSession.h"

namespace qorv {

class TCommandView {
public:
    virtual ~TCommandView() = default;
    virtual void pump() = 0;
    virtual void showMessage(const std::u16string& text, MessageKind kind) = 0;
    // A Yes/No question; any answer but No confirms.
    virtual bool confirm(const std::u16string& question) = 0;
    virtual void warn(const std::u16string& text) = 0;
    // The unavailability dialog of a skip; true when the operator confirmed.
    virtual bool askUnavailability() = 0;
    // The start sequence again, for the same preparation.
    virtual void restart() = 0;
    // What an accepted slap hands over: its boxes, and the references of the
    // sequence check.
    virtual void finishSegmentBoxes() = 0;
    virtual void storeReferenceMinutiae() = 0;
};

class TCommands {
public:
    static constexpr int kReviewedAcceptPauseMs = 500;

    TCommands(TAcquisitionRequest& request, TEquipment& equipment, TRequestSession& session, TCommandView& view)
        : req_(request), equipment_(equipment), session_(session), view_(view) {}

    void stop();
    void accept();
    void repeat();
    void skip();
    void stopSequence();
    // The window's close box during a session: Skip in single mode, Break
    // sequence otherwise, each with its question; the window stays.
    void closeRequested();

    // The automatic acceptance a second after a clean verdict; `then` runs
    // after it either way (the listening for the operator's decision).
    static constexpr int kAutoAcceptDelayMs = 1000;
    void acceptAutomatically(std::function<void()> then);
    bool autoAcceptPending() const { return autoAccept_.pending(); }

    // A reviewed acceptance is pausing with the lights green.
    bool acceptPending() const { return acceptPause_.pending(); }
    // A new start or the end of the request calls the pending acceptances off.
    void cancelPending() {
        autoAccept_.cancel();
        acceptPause_.cancel();
    }

private:
    void finishAccept();
    void endScan();

    TAcquisitionRequest& req_;
    TEquipment& equipment_;
    TRequestSession& session_;
    TCommandView& view_;
    TDelayedCall autoAccept_;
    TDelayedCall acceptPause_;
};

}  // namespace qorv
