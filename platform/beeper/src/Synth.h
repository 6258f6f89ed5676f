#pragma once
// Sine tone samples: 16-bit mono with short fades so that a tone starts and
// ends without a click.
#include <cstdint>
#include <vector>

namespace beeper {

struct ToneShape {
    int sampleRate = 48000;
    double amplitude = 0.5;  // of full scale
    int fadeMs = 5;          // linear fade in and out, shortened for very short tones
};

// Samples of a tone of `frequencyHz` lasting `durationMs`: sampleRate x durationMs
// / 1000 samples (rounded down).
std::vector<int16_t> sineTone(int frequencyHz, int durationMs, const ToneShape& shape = {});

}  // namespace beeper
