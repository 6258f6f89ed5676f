// The acquisition thread: plays one acquisition's phases against the clock and
// raises its events in the order a device gives them.
#pragma once

#include <memory>

#include "platform/scanner/src/Simulator.h"

namespace qorv::sim {

class Run {
public:
    Run(Simulator& sim, std::shared_ptr<Acquisition> acquisition) : sim_(sim), a_(std::move(acquisition)) {}
    void run();

private:
    void body();
    // Calls the handler; false once the acquisition has been abandoned.
    bool emit(int32_t kind, int32_t errorCode, uint32_t flags, const uint8_t* data, int32_t width, int32_t height,
              uint32_t diagnostics);
    // Renders a live frame into the acquisition's buffer and publishes its contrast,
    // completeness and clipping position.
    void liveFrame(double contact, double rollFraction);
    void finalImage(double rollFraction);
    void publishMeasures(double contact, bool fullPixels);
    void buildComposite(double rollFraction);
    uint32_t diagnosticsOf(int frame) const;
    void anchor(size_t which);
    // Sleeps until `until` or an interruption (abandon, stop, roll stop, block change).
    void waitUntil(std::chrono::steady_clock::time_point until);
    double elapsedMs(std::chrono::steady_clock::time_point since) const;
    bool captureBlocked();

    Simulator& sim_;
    std::shared_ptr<Acquisition> a_;
    int frame_ = 0;
};

}  // namespace qorv::sim
