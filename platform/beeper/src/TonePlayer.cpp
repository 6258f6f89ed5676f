/*
 * Hands tones from calling threads to one worker, which synthesizes each and writes it to a sink
 * it opens on demand. The lock guards the queue and the playing, stopping and silent flags; the
 * sink and the retry time belong to the worker alone and are used without it. Stopping is final:
 * once requested, no further tone is accepted.
 */
#include "TonePlayer.h"

#include <algorithm>
#include <system_error>

namespace beeper {

TonePlayer::TonePlayer(SinkFactory makeSink, Config config)
    : makeSink_(std::move(makeSink)), config_(config) {}

TonePlayer::~TonePlayer() {
    requestStop();
    if (worker_.joinable()) worker_.join();
}

void TonePlayer::requestStop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    idle_.notify_all();
}

TonePlayer::Queued TonePlayer::enqueue(int frequencyHz, int durationMs) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_) return Queued::NoWorker;
        // The tone being played has already left the queue, so it does not count towards the
        // limit.
        if (queue_.size() >= config_.maxQueued) return Queued::Full;
        if (!worker_.joinable()) {
            try {
                // Started under the lock, so the new thread cannot look at the queue until the
                // tone below is in it. If the start fails, nothing is queued and the next call
                // tries again.
                worker_ = std::thread(&TonePlayer::run, this);
            } catch (const std::system_error&) {
                return Queued::NoWorker;
            }
        }
        queue_.push_back({frequencyHz, durationMs});
    }
    wake_.notify_one();
    return Queued::Yes;
}

void TonePlayer::setSilent(bool silent) {
    std::lock_guard<std::mutex> guard(lock_);
    silent_ = silent;
    if (silent) queue_.clear();
}

bool TonePlayer::silent() const {
    std::lock_guard<std::mutex> guard(lock_);
    return silent_;
}

void TonePlayer::waitUntilIdle() {
    std::unique_lock<std::mutex> guard(lock_);
    idle_.wait(guard, [this] {
        // A player whose worker never started, or one that is stopping, counts as idle, so the
        // wait cannot hang on it.
        return (queue_.empty() && !playing_) || !worker_.joinable() || stopping_;
    });
}

size_t TonePlayer::pending() const {
    std::lock_guard<std::mutex> guard(lock_);
    return queue_.size();
}

bool TonePlayer::deviceReady() {
    if (sink_ != nullptr) return true;
    const Clock::time_point now = Clock::now();
    if (now < nextOpenAttempt_) return false;
    std::unique_ptr<Sink> sink = makeSink_ ? makeSink_() : nullptr;
    if (sink != nullptr && sink->open(config_.shape.sampleRate)) {
        sink_ = std::move(sink);
        return true;
    }
    nextOpenAttempt_ = now + config_.retryAfterFailure;
    return false;
}

bool TonePlayer::play(const Tone& tone, Sink& sink) {
    const std::vector<int16_t> samples = sineTone(tone.frequencyHz, tone.durationMs, config_.shape);
    // With chunks of 480, 1200 samples go out as 480, 480 and 240, and a stop or silence takes
    // effect between them.
    for (size_t at = 0; at < samples.size(); at += config_.chunkFrames) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_ || silent_) return false;
        }
        const size_t frames = std::min(config_.chunkFrames, samples.size() - at);
        if (!sink.write(samples.data() + at, frames)) return false;
    }
    return true;
}

void TonePlayer::run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        const Tone tone = queue_.front();
        queue_.pop_front();
        const bool silent = silent_;
        // Set before unlocking; otherwise a waiter could see an empty queue and return while this
        // tone sounds.
        playing_ = true;
        guard.unlock();

        if (!silent && deviceReady() && !play(tone, *sink_)) {
            // A failed or interrupted sink is discarded, so the next tone opens a new one without
            // the retry delay.
            sink_->abort();
            sink_.reset();
        }

        guard.lock();
        // Nothing more to play: let the device go so that others can use it.
        if (queue_.empty() && sink_ != nullptr && !stopping_) {
            // Closing may block while the device plays out, so callers must not be held up by the
            // lock. A tone queued meanwhile is found when the loop comes round.
            guard.unlock();
            sink_->close();
            sink_.reset();
            guard.lock();
        }
        playing_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    guard.unlock();
    if (sink_ != nullptr) {
        sink_->abort();
        sink_.reset();
    }
    idle_.notify_all();
}

}  // namespace beeper
