#pragma once
// The start of an acquisition (the first, or a Repeat): the last capture's
// results go, the displays return to their start look, a pressed pedal is
// waited for, then the scan options are read and the scanner is started. What
// is drawn or listened to goes through TStartView.
#include "acquisition/Commands.h"
#include "acquisition/Request.h"
#include "acquisition/RequestSession.h"
#include "platform/ports/ScannerPort.h"

namespace qorv {

struct TSessionSettings;

class TStartView {
public:
    virtual ~TStartView() = default;
    virtual void pump() = 0;
    // The start look: no picture, empty bars and ratings, an empty message
    // line, no clipping rectangle; it lets pending input through at its end.
    virtual void showStart() = 0;
    // The segment slots as the request reset them, their find buttons off and
    // the clipping rectangle fixed for the live phase; `cancelledFindModes`
    // are the slots (bits) that were waiting for a click on the image.
    virtual void showSegmentSlots(unsigned cancelledFindModes) = 0;
    // The pedal is polled until it is released; then the view calls proceed().
    virtual void listenForPedalRelease() = 0;
    virtual void stopListening() = 0;
    // Where the scanner's events go, and the context it hands back with them.
    virtual ScannerEventHandler scannerEventHandler() = 0;
    virtual void* scannerContext() = 0;
};

class TStartSequence {
public:
    TStartSequence(TAcquisitionRequest& request, TCommands& commands, TRequestSession& session,
                   const TSessionSettings& settings, TStartView& view)
        : req_(request), commands_(commands), session_(session), settings_(settings), view_(view) {}

    // Resets and, unless a pressed pedal has to come up first, proceed().
    void start();
    // After the pedal's wait (or at once): the scanner's start and its failures.
    void proceed();

private:
    TAcquisitionRequest& req_;
    TCommands& commands_;
    TRequestSession& session_;
    const TSessionSettings& settings_;
    TStartView& view_;
};

}  // namespace qorv
