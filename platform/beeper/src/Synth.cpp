/*
 * Computes a whole tone in one pass as a sine scaled by a peak level and by a gain that ramps
 * linearly at both ends.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace beeper {

std::vector<int16_t> sineTone(int frequencyHz, int durationMs, const ToneShape& shape) {
    // A negative duration counts as 0 and gives an empty result; 100 ms at 48000 Hz gives 4800
    // samples.
    const int64_t count = int64_t{shape.sampleRate} * std::max(durationMs, 0) / 1000;
    std::vector<int16_t> samples(static_cast<size_t>(count));
    // A fade may take at most a quarter of the tone on each side.
    const int64_t fade = std::min<int64_t>(int64_t{shape.sampleRate} * shape.fadeMs / 1000, count / 4);
    const double step = 2.0 * std::numbers::pi * frequencyHz / shape.sampleRate;
    const double peak = 32767.0 * std::clamp(shape.amplitude, 0.0, 1.0);
    for (int64_t i = 0; i < count; ++i) {
        double gain = 1.0;
        if (fade > 0) {
            // With 4800 samples and a fade of 240, samples 0 and 4799 get gain 0 and sample 4560
            // gets 239/240.
            if (i < fade) gain = static_cast<double>(i) / fade;
            else if (i >= count - fade) gain = static_cast<double>(count - 1 - i) / fade;
        }
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(peak * gain * std::sin(step * static_cast<double>(i))));
    }
    return samples;
}

}  // namespace beeper
