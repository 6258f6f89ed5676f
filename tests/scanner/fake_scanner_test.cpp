// The scripted fake the workflow tests rely on: its statuses, outputs, call log
// and event delivery must behave as documented, or workflow tests prove nothing.
#include <gtest/gtest.h>

#include <vector>

#include "tests/fakes/FakeScanner.h"

using qorv::fakes::FakeScanner;

namespace {

// Exercises the scripted scanner double directly, with no workflow around it. Each test builds its
// own FakeScanner, scripts it through the fail methods, the public members or startAcquisition,
// then compares what comes back with the script. Failures are scripted under the QORVAPI_
// operation names, and the call log uses the same names. Events reach the registered handler when
// the test calls a deliver method, either directly or from the onStop hook.
TEST(FakeScanner, StatusesAlwaysOnceAndAfterCalls) {
    struct Row {
        const char* mode;
        int n;
        std::vector<int> statuses;
    };
    const Row rows[] = {{"always", 0, {6, 6, 6, 6}}, {"once", 0, {6, 0, 0, 0}}, {"after", 2, {0, 0, 6, 6}}};
    for (const auto& r : rows) {
        FakeScanner fake;
        const std::string m = r.mode;
        if (m == "always") fake.failAlways("QORVAPI_CheckPedalState", 6);
        if (m == "once") fake.failOnce("QORVAPI_CheckPedalState", 6);
        // With n = 2 the first two calls pass and the later ones fail, which gives 0, 0, 6, 6.
        if (m == "after") fake.failAfter("QORVAPI_CheckPedalState", r.n, 6);
        std::vector<int> got;
        for (int i = 0; i < 4; ++i) {
            uint8_t state = 0;
            got.push_back(fake.checkPedalState(&state));
        }
        EXPECT_EQ(got, r.statuses) << r.mode;
        // Failed calls are counted as well: in the "always" row all four fail and the count is
        // still 4.
        EXPECT_EQ(fake.count("QORVAPI_CheckPedalState"), 4);
    }
}

TEST(FakeScanner, ScriptedOutputsAndCallLog) {
    FakeScanner fake;
    fake.contrasts = {0, 120};
    fake.pressedButtons = {24};
    fake.setImageSize(2, 1, 1, 123, 45);
    uint8_t c = 0, b = 0;
    fake.getFrameContrast(&c);
    EXPECT_EQ(c, 0);
    // This read takes 120 from the script {0, 120}; the next one finds nothing new and repeats it.
    fake.getFrameContrast(&c);
    fake.getFrameContrast(&c);
    EXPECT_EQ(c, 120) << "the last value stays";
    fake.lcdGetPressedButton(&b);
    EXPECT_EQ(b, 24);
    fake.lcdGetPressedButton(&b);
    EXPECT_EQ(b, 0) << "buttons are used up";
    int32_t w = 0, h = 0;
    EXPECT_EQ(fake.getImageSize(2, 1, 1, &w, &h), 0);
    EXPECT_EQ(w, 123);
    EXPECT_EQ(fake.getImageSize(64, 1, 0, &w, &h), 33) << "an area without sizes";
    EXPECT_EQ(fake.getObjectScanArea(30), 128);

    int ctx = 0;
    fake.clearCalls();
    ASSERT_EQ(fake.startAcquisition(23, 0x11, [](auto...) { return 1; }, &ctx, 4, 150, 90), 0);
    fake.setFingerLeds(0x7FF, 0, 0);
    ASSERT_EQ(fake.calls().size(), 2u);
    // The handler appears in the log as 1 and the context as its address, so all arguments compare
    // as integers.
    EXPECT_EQ(fake.calls()[0], (FakeScanner::Call{"QORVAPI_StartAcquisition",
                                                  {23, 0x11, 1, reinterpret_cast<intptr_t>(&ctx), 4, 150, 90}}));
    EXPECT_EQ(fake.ops(), (std::vector<std::string>{"QORVAPI_StartAcquisition", "QORVAPI_SetFingerLeds"}));
}

TEST(FakeScanner, DeliversEventsToTheRegisteredHandler) {
    FakeScanner fake;
    EXPECT_EQ(fake.deliverPreviewStarted(), 0) << "no handler yet";
    std::vector<std::pair<int32_t, const uint8_t*>> got;
    int ctx = 0;
    fake.startAcquisition(2, 0,
                          [&](const qorv::ScannerEvent& e) {
                              got.emplace_back(e.kind, e.frameData);
                              return e.kind;
                          },
                          &ctx, 4, 0, 0);
    // The hook runs inside stopAcquisition, so the end event is already in got when that call
    // returns.
    fake.onStop = [&] { fake.deliverAcquisitionEnded(0x1, 8, 4, 200); };
    EXPECT_EQ(fake.deliverPreviewStarted(), 1);
    // The deliver calls hand back the handler's result, here the event kind.
    EXPECT_EQ(fake.deliverFrame(4, 2, 50), 2);
    const uint8_t* frame = fake.lastFrame();
    fake.stopAcquisition();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].second, frame);
    // A 4 x 2 frame has 8 pixels, so index 7 is its last; index 31 below is the last of 8 x 4.
    EXPECT_EQ(frame[7], 50) << "the frame stays readable after its event";
    EXPECT_EQ(got[2].first, 8);
    EXPECT_EQ(fake.lastFrame()[31], 200);
    EXPECT_EQ(fake.handlerContext(), &ctx);
}

}  // namespace
