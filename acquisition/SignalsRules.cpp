/*
 * Keeps each signal's option and sound values in one constant table, read by both the option query
 * and the choice of device, so the two agree on what switches a signal on.
 */
#include "acquisition/SignalsRules.h"

#include <array>

#include "objects/Codes.h"

namespace qorv {
namespace {

struct SignalRow {
    SoundSignal signal;
    uint32_t option;
    bool scannerForm;
    std::array<int32_t, 3> scanner;
    int32_t frequencyHz;
    int32_t durationMs;
};

constexpr std::array<SignalRow, 5> kSignals{{
    {SoundSignal::AcquisitionEnd, aoSound, true, {12, 2, 1}, 500, 100},
    {SoundSignal::RollStart, aoRollStartSound, true, {12, 1, 1}, 700, 200},
    {SoundSignal::Diagnostic, aoSound, true, {12, 1, 4}, 250, 1000},
    {SoundSignal::ErrorMessage, aoSound, false, {0, 0, 0}, 250, 1000},
    {SoundSignal::Repeat, aoSound, false, {0, 0, 0}, 650, 200},
}};

const SignalRow& rowOf(SoundSignal s) {
    for (const auto& r : kSignals)
        if (r.signal == s) return r;
    // A signal without a row falls back to the first, so a new one left out of the table sounds as
    // AcquisitionEnd.
    return kSignals[0];
}

}  // namespace

uint32_t signalOption(SoundSignal s) { return rowOf(s).option; }

SoundCall soundFor(SoundSignal s, uint32_t acquisitionOptions, bool hasScannerSound) {
    const auto& r = rowOf(s);
    if ((acquisitionOptions & r.option) == 0) return {};
    // RollStart, switched on, gives scanner values 12, 1, 1 here, otherwise 700 Hz for 200 ms
    // below.
    if (hasScannerSound && r.scannerForm)
        return {SoundDevice::Scanner, r.scanner[0], r.scanner[1], r.scanner[2]};
    return {SoundDevice::Beeper, r.frequencyHz, r.durationMs, 0};
}

}  // namespace qorv
