// The worker's queue against a sink the test controls: nothing here waits on
// the clock, a gate holds the worker inside a write where a test needs it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Synth.h"
#include "TonePlayer.h"

namespace beeper {
namespace {

// Shared by the test and the sinks the factory makes.
struct SinkLog {
    // Guards the fields below: the sink's methods run on the player's worker while the test sets
    // and reads them from its own thread.
    std::mutex lock;
    std::condition_variable changed;
    bool deviceMissing = false;
    bool holdWrites = false;  // writes wait until released
    // Set by the first write and never cleared, so waitUntilWriting() can only wait for the first
    // write of a log.
    bool writing = false;
    int opens = 0, writes = 0, closes = 0, aborts = 0, factoryCalls = 0;
    std::vector<int16_t> samples;

    void release() {
        // Changing the flag under the lock keeps a worker that is just about to wait from missing
        // the notification.
        std::lock_guard<std::mutex> g(lock);
        holdWrites = false;
        changed.notify_all();
    }
    void waitUntilWriting() {
        std::unique_lock<std::mutex> g(lock);
        changed.wait(g, [this] { return writing; });
    }
};

// The player owns its sink and may destroy it, so everything a test checks lives in the log. Tests
// declare the log before the player, which makes it outlive the worker that uses it.
class TestSink final : public Sink {
public:
    explicit TestSink(SinkLog& log) : log_(log) {}
    bool open(int) override {
        std::lock_guard<std::mutex> g(log_.lock);
        // Counts attempts, including those that fail because the device is missing.
        ++log_.opens;
        return !log_.deviceMissing;
    }
    bool write(const int16_t* s, size_t frames) override {
        std::unique_lock<std::mutex> g(log_.lock);
        ++log_.writes;
        log_.writing = true;
        log_.changed.notify_all();
        // Waiting gives up the mutex, so the test can still inspect and release the log. The write
        // is already counted but its samples are added only afterwards: a held write shows writes
        // at 1 and no samples.
        log_.changed.wait(g, [this] { return !log_.holdWrites; });
        log_.samples.insert(log_.samples.end(), s, s + frames);
        return true;
    }
    void close() override {
        std::lock_guard<std::mutex> g(log_.lock);
        ++log_.closes;
    }
    void abort() override {
        std::lock_guard<std::mutex> g(log_.lock);
        // Counted apart from close(), so a test can tell a tone that was cut off from one that
        // ended normally.
        ++log_.aborts;
    }

private:
    SinkLog& log_;
};

TonePlayer::SinkFactory factoryFor(SinkLog& log) {
    return [&log]() -> std::unique_ptr<Sink> {
        std::lock_guard<std::mutex> g(log.lock);
        ++log.factoryCalls;
        return std::make_unique<TestSink>(log);
    };
}

TonePlayer::Config smallQueue(size_t maxQueued) {
    TonePlayer::Config c;
    c.maxQueued = maxQueued;
    return c;
}

TEST(TonePlayer, PlaysQueuedTonesInOrderThenReleasesTheDevice) {
    SinkLog log;
    // Needs no lock: the player starts its thread only with the first tone.
    log.holdWrites = true;
    TonePlayer player(factoryFor(log), {});
    ASSERT_EQ(player.enqueue(500, 100), TonePlayer::Queued::Yes);
    log.waitUntilWriting();  // the second tone arrives while the first plays
    ASSERT_EQ(player.enqueue(700, 200), TonePlayer::Queued::Yes);
    log.release();
    player.waitUntilIdle();

    std::vector<int16_t> expected = sineTone(500, 100);
    const auto second = sineTone(700, 200);
    expected.insert(expected.end(), second.begin(), second.end());
    std::lock_guard<std::mutex> g(log.lock);
    // Comparing the whole sequence shows the order and also that nothing is lost or inserted
    // between the two tones.
    EXPECT_EQ(log.samples, expected);
    EXPECT_EQ(log.opens, 1);  // one device session for the back-to-back tones
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(log.aborts, 0);
}

TEST(TonePlayer, CallersNeverWaitForTheToneBeingPlayed) {
    SinkLog log;
    log.holdWrites = true;
    TonePlayer player(factoryFor(log), smallQueue(4));
    ASSERT_EQ(player.enqueue(250, 1000), TonePlayer::Queued::Yes);
    log.waitUntilWriting();  // the worker is stuck inside the first write

    // A burst while the device is busy queues without waiting for it.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(player.enqueue(650, 200), TonePlayer::Queued::Yes) << i;
    EXPECT_EQ(player.pending(), 4u);
    // The tone being played takes no place in the queue: with a limit of 4, one plays, four wait
    // and the sixth call overall is refused.
    EXPECT_EQ(player.enqueue(650, 200), TonePlayer::Queued::Full);

    log.release();
    player.waitUntilIdle();
    std::lock_guard<std::mutex> g(log.lock);
    EXPECT_EQ(log.samples.size(), sineTone(250, 1000).size() + 4 * sineTone(650, 200).size());
}

TEST(TonePlayer, WithoutADeviceDropsTonesAndTriesAgainOnlyAfterAPause) {
    SinkLog log;
    log.deviceMissing = true;
    TonePlayer::Config config;
    // Far longer than the test runs, so five accepted tones must lead to a single attempt at the
    // device.
    config.retryAfterFailure = std::chrono::hours(1);
    TonePlayer player(factoryFor(log), config);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(player.enqueue(500, 100), TonePlayer::Queued::Yes);
    player.waitUntilIdle();
    std::lock_guard<std::mutex> g(log.lock);
    EXPECT_EQ(log.factoryCalls, 1);
    EXPECT_EQ(log.writes, 0);
}

TEST(TonePlayer, FindsADeviceThatAppearsAfterThePause) {
    SinkLog log;
    log.deviceMissing = true;
    TonePlayer::Config config;
    // With no pause the next tone may try again at once, so the test needs no sleep.
    config.retryAfterFailure = std::chrono::seconds(0);
    TonePlayer player(factoryFor(log), config);
    player.enqueue(500, 10);
    player.waitUntilIdle();
    {
        std::lock_guard<std::mutex> g(log.lock);
        log.deviceMissing = false;
    }
    player.enqueue(500, 10);
    player.waitUntilIdle();
    std::lock_guard<std::mutex> g(log.lock);
    EXPECT_EQ(log.factoryCalls, 2);
    // Only the second tone is heard; the one queued while the device was missing is dropped, not
    // kept for later.
    EXPECT_EQ(log.samples.size(), sineTone(500, 10).size());
}

TEST(TonePlayer, SilentOutputPlaysNothing) {
    SinkLog log;
    TonePlayer player(factoryFor(log), {});
    player.setSilent(true);
    player.enqueue(500, 100);
    player.waitUntilIdle();
    player.setSilent(false);
    player.enqueue(500, 10);
    player.waitUntilIdle();
    std::lock_guard<std::mutex> g(log.lock);
    // Just the 10 ms tone: the 100 ms one queued while silent isn't played later when the sound
    // returns.
    EXPECT_EQ(log.samples.size(), sineTone(500, 10).size());
}

TEST(TonePlayer, GoingSilentDropsTheQueueAtOnce) {
    SinkLog log;
    log.holdWrites = true;
    TonePlayer player(factoryFor(log), smallQueue(4));
    player.enqueue(250, 1000);
    log.waitUntilWriting();
    for (int i = 0; i < 4; ++i) player.enqueue(650, 200);
    player.setSilent(true);
    // The worker is still held inside its write, so it can't have emptied the queue; setSilent()
    // did that itself.
    EXPECT_EQ(player.pending(), 0u);
    log.release();
    player.waitUntilIdle();
    std::lock_guard<std::mutex> g(log.lock);
    EXPECT_EQ(log.writes, 1);  // the tone being written stopped after its chunk
}

TEST(TonePlayer, StoppingCutsTheCurrentToneShortAndDropsTheRest) {
    SinkLog log;
    log.holdWrites = true;
    TonePlayer::Config config;
    // At 480 frames a chunk the 10000 ms tone takes many writes, so stopping after one shows that
    // it was cut short.
    config.chunkFrames = 480;
    auto player = std::make_unique<TonePlayer>(factoryFor(log), config);
    player->enqueue(250, 10000);
    log.waitUntilWriting();
    for (int i = 0; i < 3; ++i) player->enqueue(650, 200);

    player->requestStop();
    EXPECT_EQ(player->pending(), 0u);
    // Refused as NoWorker and not as Full, since the queue has just been emptied.
    EXPECT_EQ(player->enqueue(650, 200), TonePlayer::Queued::NoWorker);
    // Has to come before the reset: joining a worker that is still held in its write would never
    // return.
    log.release();
    player.reset();  // joins the worker

    // The worker has been joined, so the log can be read without its lock.
    EXPECT_EQ(log.writes, 1);  // only the chunk that was being written
    EXPECT_EQ(log.samples.size(), 480u);
    EXPECT_EQ(log.aborts, 1);
    EXPECT_EQ(log.closes, 0);
}

TEST(TonePlayer, StartsNoThreadBeforeTheFirstTone) {
    SinkLog log;
    {
        TonePlayer player(factoryFor(log), {});
        player.waitUntilIdle();  // returns at once: nothing to wait for
    }
    // Checked after the player is gone, so destroying one that never played is covered too.
    EXPECT_EQ(log.factoryCalls, 0);
}

}  // namespace
}  // namespace beeper
