#pragma once
// A queue of tones played one after the other by a worker thread of its own.
// Callers never wait for a tone; the worker starts with the first tone.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Sink.h"
#include "Synth.h"

namespace beeper {

class TonePlayer {
public:
    using SinkFactory = std::function<std::unique_ptr<Sink>()>;
    using Clock = std::chrono::steady_clock;

    struct Config {
        ToneShape shape;
        size_t maxQueued = 32;
        // After the device failed to open, tones are dropped without trying
        // again for this long: a machine without sound stays quiet and cheap.
        Clock::duration retryAfterFailure = std::chrono::seconds(5);
        size_t chunkFrames = 480;  // samples written between checks for a stop
    };

    TonePlayer(SinkFactory makeSink, Config config);
    ~TonePlayer();  // drops pending tones, cuts the current one short, joins the worker

    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    enum class Queued { Yes, Full, NoWorker };
    Queued enqueue(int frequencyHz, int durationMs);

    // Going silent drops the queued tones and cuts the one playing short.
    void setSilent(bool silent);
    bool silent() const;

    // Drops pending tones and has the worker stop after the chunk it is
    // writing; returns at once. The destructor starts with it.
    void requestStop();

    // Blocks until every queued tone has been played or dropped.
    void waitUntilIdle();

    size_t pending() const;

private:
    struct Tone {
        int frequencyHz;
        int durationMs;
    };

    void run();
    bool play(const Tone& tone, Sink& sink);
    bool deviceReady();

    SinkFactory makeSink_;
    Config config_;
    mutable std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::deque<Tone> queue_;
    bool playing_ = false;
    bool stopping_ = false;
    bool silent_ = false;
    std::thread worker_;
    // Worker-only state.
    std::unique_ptr<Sink> sink_;
    Clock::time_point nextOpenAttempt_{};
};

}  // namespace beeper
