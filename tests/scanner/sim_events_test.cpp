// Acquisitions of the simulator through the C functions: the events per object
// kind, stops (also from inside the handler), injected faults, capture blocking,
// frame buffers and the reports read after the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/scanner/SimSupport.h"

using namespace qorv::simtest;

namespace {

// Runs whole acquisitions on the simulated scanner and checks which events reach the handler, in
// what order and with what data. A test usually loads a scenario, starts an object with an
// EventLog as the handler's context, waits for the end and then reads the log. Events arrive on
// the library's thread while the test thread waits, so state that both sides touch has to be
// atomic or locked. The device is shared by the whole process, and reports such as contrast,
// clipping position and roll composite describe its current or latest acquisition. The short names
// keep the expected sequences readable.
constexpr int32_t P = QORVAPI_EVENT_PREVIEW_STARTED, F = QORVAPI_EVENT_FRAME, S = QORVAPI_EVENT_ACQUISITION_STARTED,
                  E = QORVAPI_EVENT_ACQUISITION_ENDED, X = QORVAPI_EVENT_ERROR;

class SimEvents : public ::testing::Test {
protected:
    // Also runs after a failed ASSERT, so an acquisition that a test left going does not carry on
    // into the next one.
    void TearDown() override { QORVAPI_Release(); }
};

TEST_F(SimEvents, EachObjectKindRaisesItsEventsInDeviceOrder) {
    struct Row {
        int object;
        // A run of equal events counts as one entry: two frames in a row still appear as a single
        // F.
        std::vector<int32_t> shape;
        int frameW, frameH, finalW, finalH;
        uint32_t endFlags;
    };
    // Frames have the preview size of the area and the end event the full size. Object 2 goes from
    // 400 to 800 wide, object 23 from 400 to 1600 and object 28 from 400 to 2000, so a host cannot
    // assume one fixed ratio.
    const Row rows[] = {
        {2, {P, F, S, E}, 400, 375, 800, 750, QORVAPI_FRAME_FULL_PIXELS},
        {23, {P, F, S, E}, 400, 375, 1600, 1500, QORVAPI_FRAME_FULL_PIXELS},
        {21, {P, F, S, E}, 400, 375, 1600, 1500, QORVAPI_FRAME_FULL_PIXELS},
        {28, {P, F, S, E}, 400, 400, 2000, 2000, QORVAPI_FRAME_FULL_PIXELS},
        // Rolled: frames of the resting finger, the start of rolling, frames of the roll.
        {12, {P, F, S, F, E}, 400, 375, 800, 750, QORVAPI_FRAME_FULL_PIXELS | QORVAPI_FRAME_ROLL_COMPLETE},
    };
    for (const auto& r : rows) {
        load(fast());
        EventLog log;
        ASSERT_EQ(start(log, r.object), QORVAPI_OK);
        ASSERT_TRUE(log.waitForEnd()) << "object " << r.object;
        EXPECT_EQ(log.shape(), r.shape) << "object " << r.object;
        for (const auto& f : log.ofKind(F)) {
            EXPECT_EQ(f.width, r.frameW) << "object " << r.object;
            EXPECT_EQ(f.height, r.frameH) << "object " << r.object;
            EXPECT_NE(f.data, nullptr);
            // Both rates are those of the device; the sped-up scenario does not alter them.
            EXPECT_DOUBLE_EQ(f.nominal, 20.0);
            EXPECT_DOUBLE_EQ(f.rate, 20.0);
            // Preview frames lack this flag and the final frame has it, which tells a host the
            // scale of the pixels it received.
            EXPECT_EQ(f.flags & QORVAPI_FRAME_FULL_PIXELS, 0u);
            EXPECT_EQ(f.context, &log);
        }
        auto end = log.ofKind(E).at(0);
        EXPECT_EQ(end.flags, r.endFlags) << "object " << r.object;
        EXPECT_EQ(end.width, r.finalW);
        EXPECT_EQ(end.height, r.finalH);
        ASSERT_NE(end.data, nullptr);
        EXPECT_EQ(end.diagnostics, 0u) << "the cooperative subject raises no diagnostics";
        EXPECT_NE(end.thread, std::this_thread::get_id()) << "events come from the library's own thread";
    }
}

TEST_F(SimEvents, FramesOfARollCarryTheRollPrompt) {
    for (const char* dir : {"left", "right"}) {
        load(fast(std::string(R"("subject": {"rollDirection": ")") + dir + "\"}"));
        EventLog log;
        ASSERT_EQ(start(log, 17), QORVAPI_OK);
        ASSERT_TRUE(log.waitForEnd());
        const uint32_t want = std::string(dir) == "left" ? QORVAPI_DIAG_ROLL_TO_LEFT : QORVAPI_DIAG_ROLL_TO_RIGHT;
        auto frames = log.ofKind(F);
        ASSERT_FALSE(frames.empty());
        // The mask keeps the top two bits, where the two prompts lie, so this also fails if both
        // directions are set. It holds for frames before the roll starts as well as during it.
        for (const auto& f : frames) EXPECT_EQ(f.diagnostics & 0xC0000000u, want) << dir;
        EXPECT_EQ(log.ofKind(E).at(0).diagnostics, 0u) << "the final frame carries no prompt";
    }
}

TEST_F(SimEvents, FullPreviewOptionGivesFullSizeFramesInFullPixels) {
    load(fast());
    EventLog log;
    // With this option the frames have the 800 x 750 of the final image in place of 400 x 375, and
    // carry the flag to match.
    ASSERT_EQ(start(log, 2, QORVAPI_SCAN_FULL_PREVIEW), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    auto frames = log.ofKind(F);
    ASSERT_FALSE(frames.empty());
    for (const auto& f : frames) {
        EXPECT_EQ(f.width, 800);
        EXPECT_EQ(f.height, 750);
        EXPECT_EQ(f.flags & QORVAPI_FRAME_FULL_PIXELS, QORVAPI_FRAME_FULL_PIXELS);
    }
}

TEST_F(SimEvents, IncompleteRollEndsWithoutTheCompleteFlag) {
    // The value belongs to object 13 alone, which the second acquisition under the same scenario
    // relies on.
    load(fast(R"("objects": {"13": {"rollCompletion": 0.6}})"));
    EventLog log;
    ASSERT_EQ(start(log, 13), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(log.ofKind(E).at(0).flags & QORVAPI_FRAME_ROLL_COMPLETE, 0u);
    // Other objects keep the subject's complete roll.
    EventLog other;
    ASSERT_EQ(start(other, 12), QORVAPI_OK);
    ASSERT_TRUE(other.waitForEnd());
    EXPECT_EQ(other.ofKind(E).at(0).flags & QORVAPI_FRAME_ROLL_COMPLETE, QORVAPI_FRAME_ROLL_COMPLETE);
}

TEST_F(SimEvents, StopFromInsideTheHandlerEndsTheAcquisition) {
    // A long preview, so only the stop can end it in time.
    load(R"({"subject": {"previewMs": 600000}})");
    struct Row {
        int object;
        std::vector<int32_t> shape;
        uint32_t endFlags;
    };
    const Row rows[] = {
        // A flat finger is captured as it lies.
        {2, {P, F, S, E}, QORVAPI_FRAME_FULL_PIXELS},
        // Nothing was rolled yet: no final frame.
        {12, {P, F, E}, QORVAPI_FRAME_NO_FINAL},
    };
    for (const auto& r : rows) {
        EventLog log;
        // The counter is atomic because the handler runs on another thread; its old value lets the
        // first frame alone issue the stop.
        std::atomic<int> stops{0};
        log.onEvent = [&](const Event& e) {
            // The stop is issued on the thread that delivers the events. If StopAcquisition waited
            // for that thread to finish, it would wait for itself and hang here.
            if (e.kind == F && stops++ == 0) { EXPECT_EQ(QORVAPI_StopAcquisition(), QORVAPI_OK); }
            return 1;
        };
        ASSERT_EQ(start(log, r.object), QORVAPI_OK);
        ASSERT_TRUE(log.waitForEnd()) << "object " << r.object;
        EXPECT_EQ(log.shape(), r.shape) << "object " << r.object;
        EXPECT_EQ(log.ofKind(E).at(0).flags, r.endFlags) << "object " << r.object;
    }
}

TEST_F(SimEvents, StopFromTheCallerDuringARollKeepsWhatWasRolled) {
    // The roll lasts 600000 x 0.05 = 30 s of real time, so it cannot complete before the stop.
    load(R"({"timeScale": 0.05, "subject": {"rollMs": 600000}})");
    EventLog log;
    std::atomic<bool> rolling{false};
    log.onEvent = [&](const Event& e) {
        if (e.kind == S) rolling = true;
        return 1;
    };
    ASSERT_EQ(start(log, 11), QORVAPI_OK);
    ASSERT_TRUE(log.waitFor(S));
    // Lets a little of the roll happen: 30 ms is 600 ms of scenario time, a thousandth of the
    // whole roll.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(QORVAPI_StopAcquisition(), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    auto end = log.ofKind(E).at(0);
    // The flags are compared as a whole, so neither the complete flag nor the no-final flag may be
    // set.
    EXPECT_EQ(end.flags, QORVAPI_FRAME_FULL_PIXELS) << "a final frame, but the roll is not complete";
    EXPECT_NE(end.data, nullptr);
    uint32_t area = 0;
    const uint8_t* map = nullptr;
    uint8_t contrast = 0;
    // The composite report must be available for a roll that was cut short, too.
    EXPECT_EQ(QORVAPI_ROLL_GetCompositeImageInfo(&area, &map, nullptr, nullptr, &contrast, nullptr), QORVAPI_OK);
}

TEST_F(SimEvents, OperatorEndsTheRollPreviewWhenAskedFor) {
    // Two frames a second at 1/10 pace: a frame every 50 ms, a roll of 150 ms.
    load(R"({"timeScale": 0.1, "device": {"frameRate": 2}})");
    EventLog log;
    ASSERT_EQ(start(log, 14, QORVAPI_SCAN_ROLL_OPERATOR_STOP), QORVAPI_OK);
    ASSERT_TRUE(log.waitFor(F));
    // Far past the subject's preview time, the roll has still not begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Without the operator option the roll would have begun by now; with it the preview goes on
    // until it is told to stop.
    EXPECT_TRUE(log.ofKind(S).empty());
    EXPECT_EQ(QORVAPI_ROLL_StopPreview(), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(log.shape(), (std::vector<int32_t>{P, F, S, F, E}));
    EXPECT_EQ(QORVAPI_ROLL_StopPreview(), QORVAPI_ERR_METHOD_NOT_SUPPORTED) << "after the end";
    // The roll keeps the frame rate once the preview has ended.
    auto events = log.events();
    // Counting starts at the acquisition start event, so the frames of the preview are left out.
    auto rollStart = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.kind == S; });
    const auto rollFrames = std::count_if(rollStart, events.end(), [](const Event& e) { return e.kind == F; });
    // At 50 ms a frame, a roll of 150 ms gives about three. The bounds leave room for a loaded
    // machine, yet still catch a roll that skips its frames or sends them without pause.
    EXPECT_GE(rollFrames, 2);
    EXPECT_LE(rollFrames, 6);
}

TEST_F(SimEvents, RollPreviewStopIsNotForOtherAcquisitions) {
    // The preview lasts ten minutes, so both acquisitions are still in it when the call is
    // refused. The refusal comes from the kind of acquisition and not from a preview that is
    // already over.
    load(R"({"subject": {"previewMs": 600000}})");
    for (int object : {2, 12}) {  // a flat finger; a roll without the operator option
        EventLog log;
        ASSERT_EQ(start(log, object), QORVAPI_OK);
        ASSERT_TRUE(log.waitFor(F));
        EXPECT_EQ(QORVAPI_ROLL_StopPreview(), QORVAPI_ERR_METHOD_NOT_SUPPORTED) << "object " << object;
        EXPECT_EQ(QORVAPI_StopAcquisition(), QORVAPI_OK);
        ASSERT_TRUE(log.waitForEnd());
    }
}

TEST_F(SimEvents, DiagnosticsFollowTheScenarioFrameByFrame) {
    // A preview the fourth frame's stop ends, however fast the frames come.
    load(fast(R"("subject": {"diagnostics": [{"from": 0, "to": 1, "bits": "0x20"}, {"from": 1, "bits": "0x100"}],
                           "finalDiagnostics": 8, "previewMs": 600000})"));
    EventLog log;
    std::atomic<int> frameCount{0};
    log.onEvent = [&](const Event& e) {
        // The count is raised before the comparison, so this fires on the fourth frame and on no
        // other.
        if (e.kind == F && ++frameCount == 4) { EXPECT_EQ(QORVAPI_StopAcquisition(), QORVAPI_OK); }
        return 1;
    };
    ASSERT_EQ(start(log, 7), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    auto frames = log.ofKind(F);
    ASSERT_GE(frames.size(), 3u);
    // Ranges count frames from 0 and include both ends, and overlapping ranges are combined. Frame
    // 0 has 0x20, frame 1 has 0x20 | 0x100 = 0x120, and frame 2 keeps 0x100 alone, from the range
    // that has no "to".
    EXPECT_EQ(frames[0].diagnostics, 0x20u);
    EXPECT_EQ(frames[1].diagnostics, 0x120u);
    EXPECT_EQ(frames[2].diagnostics, 0x100u);
    // The final frame has its own value. The open range, still active at 0x100, does not show in
    // it.
    EXPECT_EQ(log.ofKind(E).at(0).diagnostics, 8u);
}

TEST_F(SimEvents, ErrorEventEndsTheAcquisitionAfterItsFrames) {
    load(fast(R"("subject": {"errorAfterFrames": 2, "errorCode": 7})"));
    EventLog log;
    ASSERT_EQ(start(log, 22), QORVAPI_OK);
    // An error counts as the end for this wait, since no ended event will come.
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(log.shape(), (std::vector<int32_t>{P, F, X}));
    EXPECT_EQ(log.ofKind(F).size(), 2u);
    EXPECT_EQ(log.ofKind(X).at(0).errorCode, 7);
    // Gives a late event time to arrive; checked at once, the log would be free of it either way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(log.ofKind(E).empty()) << "nothing follows an error";
}

// A host that takes its time over each frame still gets the error after its
// frames: the preview does not settle into a capture first.
TEST_F(SimEvents, AScheduledErrorComesAfterItsFramesWhateverTheHostsPace) {
    load(fast(R"("subject": {"errorAfterFrames": 6, "errorCode": 7})"));
    EventLog log;
    log.onEvent = [](const Event& e) {
        // Six frames at 40 ms hold up the delivery for about 240 ms, well past the sped-up preview
        // time, so a preview timed by the clock alone would reach its capture before the error.
        if (e.kind == F) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        return 1;
    };
    ASSERT_EQ(start(log, 2), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(log.ofKind(F).size(), 6u);
    ASSERT_EQ(log.ofKind(X).size(), 1u);
    EXPECT_EQ(log.ofKind(X).at(0).errorCode, 7);
    EXPECT_TRUE(log.ofKind(E).empty()) << "no capture came first";
}

TEST_F(SimEvents, NoFinalFrameScenario) {
    load(fast(R"("subject": {"noFinalFrame": true})"));
    EventLog log;
    ASSERT_EQ(start(log, 23), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    auto end = log.ofKind(E).at(0);
    EXPECT_EQ(end.flags & QORVAPI_FRAME_NO_FINAL, QORVAPI_FRAME_NO_FINAL);
    EXPECT_EQ(end.data, nullptr);
    // The fetch takes no buffer size, so the caller must provide room for the full 1600 x 1500
    // image. With that given, the refusal can only mean that there is no image.
    std::vector<uint8_t> buffer(1600 * 1500);
    EXPECT_EQ(QORVAPI_GetFinalImage(buffer.data()), QORVAPI_ERR_INTERNAL);
}

TEST_F(SimEvents, BlockedAutoCaptureHoldsThePreviewUntilReleased) {
    load(fast());
    EventLog log;
    std::atomic<bool> blockedOnce{false};
    log.onEvent = [&](const Event& e) {
        // The exchange makes the first frame alone set the block. If later frames set it again,
        // they could undo the release made by the test below.
        if (e.kind == F && !blockedOnce.exchange(true)) { EXPECT_EQ(QORVAPI_BlockAutoCapture(1), QORVAPI_OK); }
        return 1;
    };
    ASSERT_EQ(start(log, 23, QORVAPI_SCAN_CAPTURE_CONTROL), QORVAPI_OK);
    ASSERT_TRUE(log.waitForCount(F, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // past the subject's preview time
    EXPECT_TRUE(log.ofKind(S).empty()) << "blocked, the device keeps previewing";
    EXPECT_EQ(QORVAPI_BlockAutoCapture(0), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(log.shape(), (std::vector<int32_t>{P, F, S, E}));
}

TEST_F(SimEvents, BlockingNeedsTheCaptureControlOptionAndTheFeature) {
    load(fast());
    // Blocking is accepted even before an acquisition exists; whether it has any effect is decided
    // by the options of the start.
    EXPECT_EQ(QORVAPI_BlockAutoCapture(1), QORVAPI_OK);
    EventLog log;
    ASSERT_EQ(start(log, 23), QORVAPI_OK);  // without the option the block does not apply
    EXPECT_EQ(QORVAPI_BlockAutoCapture(1), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(log.shape(), (std::vector<int32_t>{P, F, S, E}));

    // Without its feature bits the device refuses the call itself, whereas without the option it
    // accepted the call and ignored the block.
    load(fast(R"("device": {"features": 0})"));
    EXPECT_EQ(QORVAPI_BlockAutoCapture(1), QORVAPI_ERR_FEATURE_NOT_SUPPORTED);
}

TEST_F(SimEvents, CaptureWaitsForTheContrastThreshold) {
    load(fast(R"("subject": {"contrast": 90})"));
    EventLog log;
    // The fourth argument is the contrast threshold. The subject's 90 stays below 150, so the
    // preview goes on until the stop.
    ASSERT_EQ(start(log, 3, 0, 150), QORVAPI_OK);
    ASSERT_TRUE(log.waitForCount(F, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(log.ofKind(S).empty()) << "a faint finger under the threshold is not captured";
    uint8_t contrast = 0;
    // The contrast can be read while the preview is running, not just after the end.
    ASSERT_EQ(QORVAPI_GetFrameContrast(&contrast), QORVAPI_OK);
    EXPECT_EQ(contrast, 90);
    EXPECT_EQ(QORVAPI_StopAcquisition(), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
}

TEST_F(SimEvents, MissingFingersGiveNoContrast) {
    // With these four fingers gone object 23 has nothing to show, so the contrast is 0, yet the
    // acquisition still runs to its end.
    load(fast(R"("subject": {"missingFingers": [2, 3, 4, 5]})"));
    EventLog log;
    ASSERT_EQ(start(log, 23), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    uint8_t contrast = 99;
    ASSERT_EQ(QORVAPI_GetFrameContrast(&contrast), QORVAPI_OK);
    EXPECT_EQ(contrast, 0);
}

TEST_F(SimEvents, PalmCompletenessOnTheHalfPalmArea) {
    load(fast(R"("objects": {"28": {"palmCompleteness": 70}})"));
    EventLog log;
    // The start value -1 is no completeness, so the 70 checked below proves that a query from the
    // handler succeeded.
    std::atomic<int> lastCompleteness{-1};
    log.onEvent = [&](const Event& e) {
        uint8_t c = 0;
        if (e.kind == F && QORVAPI_GetPalmCompleteness(&c) == QORVAPI_OK) lastCompleteness = c;
        return 1;
    };
    // The last argument is the palm threshold; 70 reaches 60, so the palm is captured.
    ASSERT_EQ(start(log, 28, 0, 0, 60), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(lastCompleteness, 70);
    // Not a palm acquisition: not available.
    EventLog flat;
    ASSERT_EQ(start(flat, 2), QORVAPI_OK);
    uint8_t c = 0;
    EXPECT_EQ(QORVAPI_GetPalmCompleteness(&c), QORVAPI_ERR_FEATURE_NOT_SUPPORTED);
    ASSERT_TRUE(flat.waitForEnd());
}

TEST_F(SimEvents, PalmBelowItsThresholdIsNotCaptured) {
    load(fast(R"("objects": {"28": {"palmCompleteness": 70}})"));
    EventLog log;
    // The palm's 70 stays below 90, so the preview is held.
    ASSERT_EQ(start(log, 28, 0, 0, 90), QORVAPI_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(log.ofKind(S).empty());
    // The new threshold applies to the acquisition in progress: 70 now reaches 60 and the capture
    // follows without a restart.
    EXPECT_EQ(QORVAPI_SetPalmThreshold(60), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    EXPECT_EQ(log.shape(), (std::vector<int32_t>{P, F, S, E}));
}

TEST_F(SimEvents, ClippingPositionFollowsTheFingersInFramePixels) {
    load(fast(R"("subject": {"dx": 200, "dy": 0})"));
    // The size is set before the start and in full-resolution pixels, as the final 500 x 500
    // shows.
    ASSERT_EQ(QORVAPI_SetClippingRegionSize(500, 500), QORVAPI_OK);
    EventLog log;
    std::vector<std::array<int32_t, 5>> positions;  // x, y, w, h, full pixels
    std::mutex m;
    log.onEvent = [&](const Event& e) {
        // The position is asked for only at events that bring an image, since it is given in the
        // pixels of that image.
        if (e.kind != F && e.kind != E) return 1;
        int32_t x, y, w, h;
        EXPECT_EQ(QORVAPI_GetClippingRegionPosition(&x, &y, &w, &h), QORVAPI_OK);
        // The library's thread fills the list and the test thread reads it later, so the write is
        // locked.
        std::lock_guard lock(m);
        positions.push_back({x, y, w, h, static_cast<int32_t>(e.flags & QORVAPI_FRAME_FULL_PIXELS)});
        return 1;
    };
    ASSERT_EQ(start(log, 2), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    // At least two entries are needed, or the first and the last would be the same one and there
    // would be no preview to compare with.
    ASSERT_GE(positions.size(), 2u);
    const auto& live = positions.front();
    const auto& final = positions.back();
    EXPECT_EQ(final[4], 1);
    EXPECT_EQ(final[2], 500);
    EXPECT_EQ(final[3], 500);
    // The finger sits right of centre (800 wide area, clipped at 300), with a few
    // pixels of the impression's own jitter.
    EXPECT_NEAR(final[0], 300, 1) << "clamped to the right border";
    // Centred in height, a box of 500 in 750 rows starts at (750 - 500) / 2 = 125; the wider
    // tolerance covers the jitter.
    EXPECT_NEAR(final[1], 125, 10);
    EXPECT_EQ(live[4], 0);
    EXPECT_NEAR(live[0], final[0] / 2, 1) << "preview pixels are half the full ones";
}

TEST_F(SimEvents, InvalidClipScenarioReportsANegativePosition) {
    load(fast(R"("subject": {"invalidClip": true})"));
    EventLog log;
    ASSERT_EQ(start(log, 25), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    int32_t x, y, w, h;
    // The call succeeds even though the position is invalid. The negative coordinates are the only
    // sign, so a host has to check them as well as the status.
    ASSERT_EQ(QORVAPI_GetClippingRegionPosition(&x, &y, &w, &h), QORVAPI_OK);
    EXPECT_LT(x, 0);
    EXPECT_LT(y, 0);
}

TEST_F(SimEvents, FinalImageFetchAndFrameBufferLifetime) {
    load(fast());
    EventLog log;
    // The log then copies the pixels during each event, which gives the test something to hold the
    // library's buffers against after the end.
    log.keepPixels = true;
    ASSERT_EQ(start(log, 2), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    auto end = log.ofKind(E).at(0);
    auto lastFrame = log.ofKind(F).back();
    // Both buffers still hold what they delivered.
    EXPECT_TRUE(std::equal(end.pixels.begin(), end.pixels.end(), end.data));
    // The last preview frame has a buffer of its own; the final image must not have overwritten
    // it.
    EXPECT_TRUE(std::equal(lastFrame.pixels.begin(), lastFrame.pixels.end(), lastFrame.data));

    std::vector<uint8_t> copy(800 * 750, 0);
    ASSERT_EQ(QORVAPI_GetFinalImage(copy.data()), QORVAPI_OK);
    EXPECT_EQ(copy, end.pixels);
    // The end event's pointer leads to the library's own final buffer, and fetching the image into
    // it is allowed.
    EXPECT_EQ(QORVAPI_GetFinalImage(const_cast<uint8_t*>(end.data)), QORVAPI_OK) << "its own buffer";
    EXPECT_EQ(QORVAPI_GetFinalImage(const_cast<uint8_t*>(lastFrame.data)), QORVAPI_ERR_PARAMETER)
        << "the preview buffer is too small for the final image";
    EXPECT_EQ(QORVAPI_GetFinalImage(nullptr), QORVAPI_ERR_PARAMETER);
    // A real image: ridges and valleys, not a flat fill.
    auto [lo, hi] = std::minmax_element(end.pixels.begin(), end.pixels.end());
    // Dark ridges must fall below 80 and the background must reach 255, which a uniform buffer
    // could not satisfy.
    EXPECT_LT(*lo, 80);
    EXPECT_EQ(*hi, 255);
}

TEST_F(SimEvents, CompositeReportOfARoll) {
    load(fast(R"("objects": {"16": {"artefactArea": 9, "contrast": 180},
                             "17": {"artefactArea": 4, "artefactRegions": [{"x": 10, "y": 20, "width": 3, "height": 2}]}})"));
    EventLog log;
    ASSERT_EQ(start(log, 16), QORVAPI_OK);
    ASSERT_TRUE(log.waitForEnd());
    uint32_t area = 0;
    const uint8_t* map = nullptr;
    uint8_t contrast = 0;
    ASSERT_EQ(QORVAPI_ROLL_GetCompositeImageInfo(&area, &map, nullptr, nullptr, &contrast, nullptr), QORVAPI_OK);
    EXPECT_EQ(area, 9u);
    EXPECT_EQ(contrast, 180);
    ASSERT_NE(map, nullptr);
    // The map has one byte for each pixel of the 800 x 750 final image, and bit 0x20 marks an
    // artefact.
    const size_t marked = std::count_if(map, map + 800 * 750, [](uint8_t b) { return (b & 0x20) != 0; });
    const double pxPerMm2 = (500 / 25.4) * (500 / 25.4);
    // 500 / 25.4 is about 19.7 pixels per mm, or 387.5 per square mm, so an area of 9 should mark
    // about 3488 pixels; 5 % allows some 174 either way.
    EXPECT_NEAR(static_cast<double>(marked), 9 * pxPerMm2, 0.05 * 9 * pxPerMm2) << "the map covers the area";
    int dummy = 0;
    // The arguments passed as null elsewhere must be null; a real pointer in such a place is
    // refused.
    EXPECT_EQ(QORVAPI_ROLL_GetCompositeImageInfo(&area, &map, &dummy, nullptr, &contrast, nullptr),
              QORVAPI_ERR_PARAMETER);

    EventLog regions;
    ASSERT_EQ(start(regions, 17), QORVAPI_OK);
    ASSERT_TRUE(regions.waitForEnd());
    ASSERT_EQ(QORVAPI_ROLL_GetCompositeImageInfo(&area, &map, nullptr, nullptr, &contrast, nullptr), QORVAPI_OK);
    // The area is the scenario's artefactArea and is not counted from the map, which has just six
    // marked pixels here.
    EXPECT_EQ(area, 4u);
    std::vector<size_t> at;
    for (size_t i = 0; i < 800 * 750; ++i)
        if (map[i] & 0x20) at.push_back(i);
    // The region covers columns 10 to 12 of rows 20 and 21. Pixels are stored row by row, so the
    // first is 20 * 800 + 10 = 16010, and nothing outside the region may be marked.
    EXPECT_EQ(at, (std::vector<size_t>{20 * 800 + 10, 20 * 800 + 11, 20 * 800 + 12, 21 * 800 + 10, 21 * 800 + 11,
                                       21 * 800 + 12}));

    EventLog flat;
    ASSERT_EQ(start(flat, 2), QORVAPI_OK);
    ASSERT_TRUE(flat.waitForEnd());
    // A flat finger has no composite, even though rolls came before it on the same device.
    EXPECT_EQ(QORVAPI_ROLL_GetCompositeImageInfo(&area, &map, nullptr, nullptr, &contrast, nullptr),
              QORVAPI_ERR_METHOD_NOT_SUPPORTED);
}

TEST_F(SimEvents, StartChecksItsArguments) {
    load(R"({"device": {"areas": "0x3F"}})");  // no writer's palm
    EventLog log;
    EXPECT_EQ(QORVAPI_StartAcquisition(2, 0, nullptr, &log, 4, 0, 0), QORVAPI_ERR_PARAMETER);
    // Apart from the 3, where the other starts pass 4, the arguments are good ones.
    EXPECT_EQ(QORVAPI_StartAcquisition(2, 0, &EventLog::handler, &log, 3, 0, 0), QORVAPI_ERR_PARAMETER);
    EXPECT_EQ(start(log, 32), QORVAPI_ERR_OBJECT_NOT_SUPPORTED);
    EXPECT_EQ(start(log, 0), QORVAPI_ERR_OBJECT_NOT_SUPPORTED);
    // Object 30 exists, unlike 32 and 0, but it needs area 128, which the mask 0x3F leaves out.
    EXPECT_EQ(start(log, 30), QORVAPI_ERR_OBJECT_NOT_SUPPORTED);
    // A refused start must not call the handler, not even with an error event.
    EXPECT_TRUE(log.events().empty());
}

TEST_F(SimEvents, InjectedStartFailureRaisesNoEvents) {
    load(fast(R"("failures": [{"operation": "QORVAPI_StartAcquisition", "status": 34, "when": "once"}])"));
    EventLog log;
    EXPECT_EQ(start(log, 2), QORVAPI_ERR_ACQUISITION_THREAD);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(log.events().empty());
    // The scripted failure is used up, so this start succeeds and shows that the failed one left
    // nothing half open.
    EXPECT_EQ(start(log, 2), QORVAPI_OK);
    EXPECT_TRUE(log.waitForEnd());
}

TEST_F(SimEvents, NewStartFromTheEndedHandlerRunsTheNextAcquisition) {
    // A repeat issued while the evaluation of the last frame still runs.
    load(fast());
    // Declared before first, so it is destroyed after it: the handler stored in first refers to
    // this log.
    EventLog second;
    EventLog first;
    first.onEvent = [&](const Event& e) {
        // This runs on the library's thread, inside the ended event. The device must therefore
        // count the first acquisition as over before it raises that event, or the new start would
        // be refused.
        if (e.kind == E) { EXPECT_EQ(start(second, 3), QORVAPI_OK); }
        return 1;
    };
    ASSERT_EQ(start(first, 2), QORVAPI_OK);
    ASSERT_TRUE(first.waitForEnd());
    ASSERT_TRUE(second.waitForEnd());
    EXPECT_EQ(second.shape(), (std::vector<int32_t>{P, F, S, E}));
}

TEST_F(SimEvents, ReleaseAndReloadEndAnAcquisitionWithoutFurtherEvents) {
    for (bool reload : {false, true}) {
        // With a preview of ten minutes, no end event could come by itself during the test.
        load(R"({"subject": {"previewMs": 600000}})");
        EventLog log;
        ASSERT_EQ(start(log, 23), QORVAPI_OK);
        ASSERT_TRUE(log.waitFor(F));
        if (reload)
            load("{}");
        else
            EXPECT_EQ(QORVAPI_Release(), QORVAPI_OK);
        // The count is taken after the release or reload has returned, so the later comparison
        // covers the time in which nothing should arrive.
        const size_t seen = log.events().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        EXPECT_LE(log.events().size(), seen + 1) << "at most the event already on its way";
        // No ended event is raised in this case, so a host must not wait for one after a release.
        EXPECT_TRUE(log.ofKind(E).empty());
    }
}

TEST_F(SimEvents, SameScenarioGivesTheSameImages) {
    std::vector<uint8_t> images[2];
    for (auto& img : images) {
        // Both runs begin with a fresh load, so nothing left over from the first can change the
        // second.
        load(fast(R"("subject": {"personSeed": 77})"));
        EventLog log;
        log.keepPixels = true;
        ASSERT_EQ(start(log, 23), QORVAPI_OK);
        ASSERT_TRUE(log.waitForEnd());
        img = log.ofKind(E).at(0).pixels;
    }
    // Two empty images would also be equal, so the comparison needs this check first.
    ASSERT_FALSE(images[0].empty());
    EXPECT_EQ(images[0], images[1]);
}

}  // namespace
