// The C calls as the product makes them. CI machines have no sound device, so
// these also show that a missing device is no error.
#include <gtest/gtest.h>

#include "beeper.h"

namespace {

struct Args {
    const char* name;
    int a, b;
    int status;
};

TEST(BeeperInit, AcceptsTheTwoOutputsOnly) {
    const Args cases[] = {
        {"session start", 2, 0, BEEPER_OK},
        {"silent", 0, 0, BEEPER_OK},
        {"unknown output", 1, 0, BEEPER_ERR_ARGUMENT},
        {"negative output", -2, 0, BEEPER_ERR_ARGUMENT},
        {"flags", 2, 1, BEEPER_ERR_ARGUMENT},
    };
    for (const Args& c : cases) EXPECT_EQ(BEEPER_Init(c.a, c.b), c.status) << c.name;
    BEEPER_Init(BEEPER_OUTPUT_SOUND, 0);
}

TEST(BeeperBeep, ChecksFrequencyAndDuration) {
    // Silent, so that no earlier tone can fill the queue: arguments are checked first.
    ASSERT_EQ(BEEPER_Init(BEEPER_OUTPUT_SILENT, 0), BEEPER_OK);
    const Args cases[] = {
        {"lowest", BEEPER_MIN_FREQUENCY_HZ, 10, BEEPER_OK},
        {"highest", BEEPER_MAX_FREQUENCY_HZ, 10, BEEPER_OK},
        {"zero duration queues nothing", 500, 0, BEEPER_OK},
        {"too low", BEEPER_MIN_FREQUENCY_HZ - 1, 10, BEEPER_ERR_ARGUMENT},
        {"too high", BEEPER_MAX_FREQUENCY_HZ + 1, 10, BEEPER_ERR_ARGUMENT},
        {"negative duration", 500, -1, BEEPER_ERR_ARGUMENT},
        {"too long", 500, BEEPER_MAX_DURATION_MS + 1, BEEPER_ERR_ARGUMENT},
    };
    for (const Args& c : cases) EXPECT_EQ(BEEPER_Beep(c.a, c.b), c.status) << c.name;
    BEEPER_Init(BEEPER_OUTPUT_SOUND, 0);
}

TEST(BeeperBeep, TheWorkflowsSignalsAreAcceptedWithOrWithoutADevice) {
    BEEPER_Init(BEEPER_OUTPUT_SILENT, 0);  // drops what earlier tests left queued
    ASSERT_EQ(BEEPER_Init(2, 0), BEEPER_OK);
    // stop, roll start, diagnostic, error message, repeat
    const Args signals[] = {{"stop", 500, 100, 0}, {"roll", 700, 200, 0},
                            {"diagnostic", 250, 1000, 0}, {"error", 250, 1000, 0},
                            {"repeat", 650, 200, 0}};
    for (const Args& s : signals) EXPECT_EQ(BEEPER_Beep(s.a, s.b), BEEPER_OK) << s.name;
}

TEST(BeeperBeep, SilentOutputAcceptsAnyBurst) {
    ASSERT_EQ(BEEPER_Init(BEEPER_OUTPUT_SILENT, 0), BEEPER_OK);
    for (int i = 0; i < 4 * BEEPER_MAX_QUEUED; ++i) EXPECT_EQ(BEEPER_Beep(650, 200), BEEPER_OK) << i;
    BEEPER_Init(BEEPER_OUTPUT_SOUND, 0);
}

// Long tones in a burst: the calls return (the worker plays or drops them), and
// the only refusal is a full queue, never a device problem.
TEST(BeeperBeep, ABurstOfLongTonesIsQueuedOrRefusedAsFull) {
    ASSERT_EQ(BEEPER_Init(BEEPER_OUTPUT_SOUND, 0), BEEPER_OK);
    int queued = 0;
    for (int i = 0; i < 2 * BEEPER_MAX_QUEUED; ++i) {
        const int status = BEEPER_Beep(250, BEEPER_MAX_DURATION_MS);
        EXPECT_TRUE(status == BEEPER_OK || status == BEEPER_ERR_QUEUE_FULL) << status;
        queued += status == BEEPER_OK;
    }
    EXPECT_GE(queued, 1);
    // Leave no long tones behind for a machine that has a speaker.
    BEEPER_Init(BEEPER_OUTPUT_SILENT, 0);
}

}  // namespace
