#pragma once
// Where the worker sends samples: the sound device, or a test's recorder.
#include <cstddef>
#include <cstdint>

namespace beeper {

class Sink {
public:
    virtual ~Sink() = default;
    // Prepares mono 16-bit output at `sampleRate`; false when there is no device.
    virtual bool open(int sampleRate) = 0;
    // Plays `frames` samples, blocking while the device buffer is full; false on
    // a failure the device did not recover from.
    virtual bool write(const int16_t* samples, size_t frames) = 0;
    // Lets what was written finish playing, then releases the device.
    virtual void close() = 0;
    // Releases the device at once, dropping what is still buffered.
    virtual void abort() = 0;
};

}  // namespace beeper
