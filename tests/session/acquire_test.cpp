// The blocking acquisition call: its refusals, the wait on the request result
// and the scanner, the owner window, the window between requests, the image
// copy, re-entrant calls from handlers and the result getters.
#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

#include "windows/Acquisitionform.h"
#include "session/Rawutil.h"
#include "tests/session/SessionFixture.h"

namespace qorv::testing {
namespace {

// QORVGUI_AcquireImage blocks, so these tests queue callbacks with platform.after before calling
// it. The callbacks run during the wait and play the operator, the scanner or a handler.
class AcquireTest : public SessionTest {
protected:
    // Dereferences the window pointer unchecked, so the tests use it only after a session has been
    // started.
    TfrmAcquisition& wnd() { return *dm().acquisitionWindow; }
    // The operator's decision with the scanner already stopped, as the
    // workflow's handlers leave the request.
    void decideAt(uint64_t ms, int32_t result) {
        platform.after(ms, [this, result] {
            // -1 means no decision yet. A result that something else has already set is kept, and
            // only the busy flag is cleared, because the blocking call waits for both.
            if (wnd().request().acquisitionResult == -1) wnd().request().acquisitionResult = result;
            wnd().request().scannerBusy = false;
        });
    }
};

TEST_F(AcquireTest, RefusalsInOrderLeaveOnlyTheOptions) {
    ASSERT_EQ(startSession(0, soSequenceCheck), 0);
    EXPECT_EQ(QORVGUI_AcquireImage(32, 0x400, nullptr, nullptr, 0), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 7);
    EXPECT_EQ(lastError(), commonUtf8(32));
    // The options are stored before the sequence-check refusals.
    EXPECT_EQ(QORVGUI_AcquireImage(23, 0x800, nullptr, nullptr, 0), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 10);
    EXPECT_EQ(lastError(), commonUtf8(67));
    // Read before the next call, which passes options 0 and could overwrite the 0x800.
    EXPECT_EQ(wnd().request().acquisitionOptions, 0x800u);
    EXPECT_EQ(QORVGUI_AcquireImage(14, 0, nullptr, nullptr, 0), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 8);
    EXPECT_EQ(lastError(), commonUtf8(61));
    // None of the three refusals may get as far as raising the busy flag, showing the window or
    // starting the scanner.
    EXPECT_FALSE(dm().acquisitionInProgress);
    EXPECT_FALSE(wnd().visible());
    EXPECT_EQ(scanner.count("QORVAPI_StartAcquisition"), 0);
}

TEST_F(AcquireTest, WithoutSequenceCheckNoOrderRule) {
    ASSERT_EQ(startSession(1, 0), 0);
    decideAt(5, 2);
    markRecord();
    // Object 14 is the one refused with code 8 under soSequenceCheck. With options 0 it reaches
    // the wait and returns the operator's 2.
    EXPECT_EQ(QORVGUI_AcquireImage(14, 0, nullptr, nullptr, 0), 2);
    EXPECT_TRUE(recordUntouched());
}

TEST_F(AcquireTest, AcceptedSlapMarkOpensItsRolledFingers) {
    ASSERT_EQ(startSession(1, soSequenceCheck), 0);
    // The mark is set directly instead of acquiring the slap first. With 23 marked, object 14
    // passes the same check that otherwise refuses it with code 8.
    dm().slapMarks.markAcquired(23);
    decideAt(5, 3);
    EXPECT_EQ(QORVGUI_AcquireImage(14, 0, nullptr, nullptr, 0), 3);
}

TEST_F(AcquireTest, WaitsForTheResultAndForTheScanner) {
    const auto host = platform.createHostWindow();
    ASSERT_EQ(startSession(1, 0, host), 0);
    // These states exist only while the call blocks, so the callback samples them and the
    // assertions follow once it has returned.
    bool ownerDisabledMeanwhile = false, windowShown = false, busyMeanwhile = false;
    platform.after(3, [&] {
        ownerDisabledMeanwhile = !platform.isWindowEnabled(host);
        windowShown = wnd().visible() && wnd().enabled();
        busyMeanwhile = dm().acquisitionInProgress;
        wnd().request().acquisitionResult = 0;
        wnd().request().scannerBusy = true;
    });
    platform.after(50, [&] { wnd().request().scannerBusy = false; });
    const uint64_t start = platform.tickMs();
    EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0), 0);
    // The result is there at 3 ms, but the scanner stays busy until 50 ms. A wait that looked at
    // the result alone would return after about 3 ticks and fail here.
    EXPECT_GE(platform.tickMs() - start, 50u);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_FALSE(dm().acquisitionInProgress);
    EXPECT_TRUE(platform.isWindowEnabled(host));
    EXPECT_EQ(platform.activeWindow(), host);
    // Sequence mode: the window stays on screen, disabled.
    EXPECT_TRUE(wnd().visible());
    EXPECT_FALSE(wnd().enabled());
}

TEST_F(AcquireTest, SingleModeHidesTheWindowAfterEachCall) {
    ASSERT_EQ(startSession(0), 0);
    decideAt(5, 2);
    EXPECT_EQ(QORVGUI_AcquireImage(11, 0, nullptr, nullptr, 0), 2);
    EXPECT_FALSE(wnd().visible());
}

TEST_F(AcquireTest, AcceptedImageIsCopiedOnlyForResultZeroAndABuffer) {
    ASSERT_EQ(startSession(1), 0);
    const uint8_t pixels[] = {10, 20, 30, 40, 50, 60};
    // The callback captures locals by reference, which works because it runs inside the blocking
    // call below, while they are still alive.
    platform.after(5, [&] {
        auto bmp = std::make_shared<tk::Bitmap>();
        // Three pixels wide, two rows, 8 bits each. The width is not a multiple of four, so any
        // row padding copied along would displace 40, 50, 60 in the six-byte buffer.
        RawToBitmap(pixels, *bmp, 3, 2, 8);
        wnd().request().resultBitmap = bmp;
        wnd().request().acquisitionResult = 0;
        wnd().request().scannerBusy = false;
    });
    std::vector<uint8_t> buffer(6, 0);
    ASSERT_EQ(QORVGUI_AcquireImage(2, 0, buffer.data(), nullptr, 0), 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(pixels, pixels + 6));

    // Result 0 with a null buffer still succeeds; there is just nothing to copy into.
    decideAt(5, 0);
    EXPECT_EQ(QORVGUI_AcquireImage(2, 0, nullptr, nullptr, 0), 0);

    for (int result : {1, 2, 3}) {
        // A fresh 0xAB fill for each result makes any write visible, even one of zeros.
        std::vector<uint8_t> untouched(6, 0xAB);
        decideAt(5, result);
        EXPECT_EQ(QORVGUI_AcquireImage(2, 0, untouched.data(), nullptr, 0), result);
        EXPECT_EQ(untouched, std::vector<uint8_t>(6, 0xAB)) << result;
    }
}

TEST_F(AcquireTest, SkipAndStopLeaveTheRecordAlone) {
    ASSERT_EQ(startSession(1), 0);
    for (int result : {2, 3}) {
        // The marker is set again on each pass, so the second result is not judged by a record
        // left over from the first.
        markRecord();
        decideAt(5, result);
        EXPECT_EQ(QORVGUI_AcquireImage(5, 0, nullptr, nullptr, 0), result);
        EXPECT_TRUE(recordUntouched()) << result;
    }
}

TEST_F(AcquireTest, ReentrantCallsFromHandlersAreBusy) {
    ASSERT_EQ(startSession(1), 0);
    std::vector<int> answers;
    platform.after(5, [&] {
        markRecord();
        answers.push_back(QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0));
        answers.push_back(QORVGUI_StartAcquisitionSessionW(0, 0, u"x", 0));
        answers.push_back(QORVGUI_StopAcquisitionSession());
        // Settings still work meanwhile.
        answers.push_back(QORVGUI_SetPatternValidityThreshold(50));
        // Taken after all four calls, so it covers the three busy refusals and the accepted setter
        // alike. It becomes the final 1 in the expected answers.
        answers.push_back(recordUntouched() ? 1 : 0);
        // The nested calls were refused, so the outer request is still waiting and has to be ended
        // here.
        wnd().request().acquisitionResult = 2;
        wnd().request().scannerBusy = false;
    });
    EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0), 2);
    EXPECT_EQ(answers, (std::vector<int>{4, 4, 4, 0, 1}));
    // The nested stop was answered with 4 and must not have closed the session.
    EXPECT_TRUE(dm().sessionOpen);
    // Starting from 0 shows that the 50 comes from the getter, and that a setting made during a
    // request outlasts it.
    int32_t v = 0;
    QORVGUI_GetPatternValidityThreshold(&v);
    EXPECT_EQ(v, 50);
}

TEST_F(AcquireTest, OwnerDisabledByTheRequestIsTheOneGivenBack) {
    const auto host = platform.createHostWindow();
    const auto other = platform.createHostWindow();
    ASSERT_EQ(startSession(1, 0, host), 0);
    int busy = 0;
    platform.after(5, [&] {
        // Refused, yet it stores its owner before the busy check.
        busy = QORVGUI_StartAcquisitionSessionW(other, 0, u"x", 0);
        wnd().request().acquisitionResult = 2;
        wnd().request().scannerBusy = false;
    });
    EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0), 2);
    EXPECT_EQ(busy, 4);
    // By now the stored owner is the other window. Enabling that one at the end of the request
    // would leave the host disabled, so the request has to remember which window it disabled
    // itself.
    EXPECT_TRUE(platform.isWindowEnabled(host));
    EXPECT_TRUE(platform.isWindowEnabled(other));
    EXPECT_EQ(platform.activeWindow(), host);
    // The next request works on the stored owner.
    EXPECT_EQ(dm().ownerWindow, other);
}

TEST_F(AcquireTest, FaultEscapingAHandlerEndsTheRequestAndIsReported) {
    struct Row {
        // Each row pairs an exception with the code and text it must leave in the record. The call
        // itself returns 1 for both.
        std::function<void()> fault;
        int code;
        std::u16string text;
    };
    const Row rows[] = {
        {[] { throw std::bad_alloc(); }, 1, texts::acq(0)},
        {[] { throw std::runtime_error("handler"); }, 255, texts::common(81) + u" (QORVGUI_AcquireImage)"},
    };
    const auto host = platform.createHostWindow();
    ASSERT_EQ(startSession(1, 0, host), 0);
    for (const Row& r : rows) {
        // The exception is thrown from a timer during the wait, so it unwinds through the
        // platform's dispatch into the blocking call.
        platform.after(5, r.fault);
        EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0), 1);
        EXPECT_EQ(QORVGUI_GetLastErrorCode(), r.code);
        EXPECT_EQ(texts::fromUtf8(lastError()), r.text);
        // The host gets its window back and the session is not left busy.
        EXPECT_FALSE(dm().acquisitionInProgress);
        EXPECT_TRUE(platform.isWindowEnabled(host));
        EXPECT_FALSE(wnd().enabled());
    }
    // An ordinary request after both faults shows that the session can still be used.
    decideAt(5, 2);
    EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0), 2);
}

// Returning 0 refuses the start, while acceptStart's 1 lets the request go on.
uint8_t QORVGUI_CALL refuseStart(int32_t) { return 0; }
// The callbacks are plain function pointers and cannot capture, so the value they receive travels
// through a global.
int32_t gSeenUserData = 0;
uint8_t QORVGUI_CALL acceptStart(int32_t userData) {
    gSeenUserData = userData;
    return 1;
}

TEST_F(AcquireTest, CallbackRefusalEndsWithCode11) {
    ASSERT_EQ(startSession(1), 0);
    // A stopped scanner ends its acquisition without a final image.
    scanner.onStop = [&] { platform.after(1, [&] { scanner.deliverAcquisitionEnded(scanner::kFrameNoFinal); }); };
    // The preview start is what brings the callback into play. The scanner's end is queued 1 ms
    // after the stop instead of being delivered from inside it, so the stop returns first.
    platform.after(5, [&] { scanner.deliverPreviewStarted(); });
    EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, refuseStart, 0), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 11);
    EXPECT_EQ(texts::fromUtf8(lastError()), texts::acq(61));
}

TEST_F(AcquireTest, CallbackGetsTheUserValue) {
    ASSERT_EQ(startSession(1), 0);
    // The global outlives a single test, so an earlier value must not pass for this one.
    gSeenUserData = 0;
    platform.after(5, [&] { scanner.deliverPreviewStarted(); });
    // Decided at 10 ms, after the preview start at 5 ms, so the callback has its turn before the
    // request ends.
    decideAt(10, 2);
    EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, acceptStart, 0x5A5A), 2);
    EXPECT_EQ(gSeenUserData, 0x5A5A);
}

TEST_F(AcquireTest, PresetsApplyToTheMirroredSlotAndEndWithTheRequest) {
    ASSERT_EQ(startSession(1), 0);
    ASSERT_EQ(QORVGUI_SetFingerUnavailability(22, 0, 1), 0);
    // For object 22 the slot is 3 minus the index: index 0 goes to slot 3 and index 2 to slot 1.
    // Of 0x302 only the low byte, 2, arrives as the reason.
    ASSERT_EQ(QORVGUI_SetFingerUnavailability(22, 2, 0x302), 0);
    EXPECT_EQ(wnd().request().segments[3].presetReason, 1);
    EXPECT_EQ(wnd().request().segments[1].presetReason, 2);
    EXPECT_EQ(wnd().request().segments[0].presetReason, -1);
    int32_t presetSeen = 0;
    platform.after(5, [&] {
        // Sampled during the request, because the presets are gone once the call returns.
        presetSeen = wnd().request().segments[3].presetReason;
        wnd().request().acquisitionResult = 2;
        wnd().request().scannerBusy = false;
    });
    EXPECT_EQ(QORVGUI_AcquireImage(22, aoSegmentation, nullptr, nullptr, 0), 2);
    EXPECT_EQ(presetSeen, 1);
    // The request ended with 2 and not with an accepted image, and the presets are cleared all the
    // same.
    for (const auto& slot : wnd().request().segments) EXPECT_EQ(slot.presetReason, -1);
}

TEST_F(AcquireTest, QualityAndReasonGettersReadTheLastRequest) {
    ASSERT_EQ(startSession(1), 0);
    // The fields are written directly, without an acquisition, since the getters only read what
    // the request holds.
    wnd().request().imageNfiq = 3;
    wnd().request().imageScore = 77;
    wnd().request().itemReason = 2;
    EXPECT_EQ(QORVGUI_GetFingerprintQuality(1), 3);
    EXPECT_EQ(QORVGUI_GetFingerprintQuality(2), 77);
    // Selectors other than 1 and 2 yield 254, on either side of the range.
    EXPECT_EQ(QORVGUI_GetFingerprintQuality(3), 254);
    EXPECT_EQ(QORVGUI_GetFingerprintQuality(0), 254);
    EXPECT_EQ(QORVGUI_GetFingerUnavailabilityReason(), 2);
}

struct SegmentOut {
    // 9 is neither of the two values the call reports, so an output left unwritten stands out.
    uint8_t present = 9;
    int32_t left = 0, top = 0, right = 0, bottom = 0, reason = 0, quality = 0;
};

int32_t readSegment(int index, int algorithm, SegmentOut& o, uint8_t* image = nullptr) {
    return QORVGUI_GetSegmentationResult(index, algorithm, &o.present, &o.left, &o.top, &o.right, &o.bottom,
                                         &o.reason, &o.quality, image);
}

TEST_F(AcquireTest, SegmentationResultMirrorsAndShiftsToTheReturnedImage) {
    ASSERT_EQ(startSession(1), 0);
    auto& w = wnd();
    // The object number decides the mirroring: with 22, index 0 reads slot 3 and index 3 reads
    // slot 0.
    w.request().currentObjectId = 22;
    // Slot 3 holds the left index finger: present, inside a clipping rectangle.
    auto& slot = w.request().segments[3];
    slot.present = true;
    slot.box = {100, 50, 300, 600};
    slot.nfiq = 2;
    slot.score = 64;
    slot.bitmap = std::make_shared<tk::Bitmap>();
    const uint8_t px[] = {1, 2, 3, 4};
    RawToBitmap(px, *slot.bitmap, 2, 2, 8);
    w.request().clipShown = true;
    w.request().clipRect = {100, 50, 700, 650};
    // Slot 0 (the little finger) is absent with a reason.
    w.request().segments[0].present = false;
    w.request().segments[0].reason = 1;

    SegmentOut o;
    uint8_t image[4] = {};
    ASSERT_EQ(readSegment(0, 1, o, image), 0);
    EXPECT_EQ(o.present, 1);
    // The clip's corner (100, 50) is subtracted from the box: 300 - 100 = 200 and 600 - 50 = 550.
    EXPECT_EQ(std::tuple(o.left, o.top, o.right, o.bottom), std::tuple(0, 0, 200, 550));
    EXPECT_EQ(o.quality, 2);
    EXPECT_EQ(o.reason, -1);
    EXPECT_EQ(std::vector<uint8_t>(image, image + 4), std::vector<uint8_t>(px, px + 4));
    ASSERT_EQ(readSegment(0, 2, o), 0);
    EXPECT_EQ(o.quality, 64);
    // An algorithm other than 1 or 2 is no error: the call still returns 0 and gives 254 as the
    // quality.
    ASSERT_EQ(readSegment(0, 3, o), 0);
    EXPECT_EQ(o.quality, 254);

    // Without a clipping rectangle the boxes are in full-image coordinates.
    w.request().clipShown = false;
    ASSERT_EQ(readSegment(0, 1, o), 0);
    EXPECT_EQ(std::tuple(o.left, o.top, o.right, o.bottom), std::tuple(100, 50, 300, 600));

    // An absent finger is a successful answer too. It carries its reason, with -1 for each
    // coordinate and 254 for the quality.
    ASSERT_EQ(readSegment(3, 1, o), 0);
    EXPECT_EQ(o.present, 0);
    EXPECT_EQ(o.reason, 1);
    EXPECT_EQ(std::tuple(o.left, o.top, o.right, o.bottom, o.quality), std::tuple(-1, -1, -1, -1, 254));
}

TEST_F(AcquireTest, SegmentationIndexLimitFollowsTheLastObject) {
    ASSERT_EQ(startSession(1), 0);
    wnd().request().currentObjectId = 21;
    SegmentOut o;
    // A recognisable value shows that the refused call leaves the caller's outputs alone.
    o.left = 12345;
    EXPECT_EQ(readSegment(2, 1, o), 1);
    EXPECT_EQ(lastError(), paramText("Index"));
    EXPECT_EQ(o.left, 12345);
    // Object 21 has indices 0 and 1, so 2 was refused and 1 is the last one accepted. Object 23
    // goes up to 3.
    EXPECT_EQ(readSegment(1, 1, o), 0);
    wnd().request().currentObjectId = 23;
    EXPECT_EQ(readSegment(3, 1, o), 0);
}

}  // namespace
}  // namespace qorv::testing

namespace qorv::testing {
namespace {

// The whole road of one flat finger through the window's workflow: preview,
// final image, the operator's Accept, the accepted image in the host's buffer.
TEST_F(AcquireTest, AcceptedFlatFingerReachesTheHostBuffer) {
    ASSERT_EQ(startSession(1), 0);
    // One grey value throughout, so the checks on the buffer do not depend on which part of the
    // 800 by 750 image is returned.
    scanner.finalImage.assign(800 * 750, 90);
    platform.after(5, [&] { scanner.deliverPreviewStarted(); });
    platform.after(10, [&] { scanner.deliverFrame(400, 375, 90); });
    platform.after(20, [&] { scanner.deliverAcquisitionEnded(0, 800, 750, 90); });
    // The click has to come after the final image at 20 ms, since it accepts that image.
    platform.after(40, [&] { wnd().cmdNextClick(); });
    // The host receives 500 by 500 pixels, less than the scanner delivers. Starting from zeros, a
    // 90 in the first and last byte shows that the copy spans the whole buffer.
    std::vector<uint8_t> buffer(500 * 500, 0);
    ASSERT_EQ(QORVGUI_AcquireImage(2, 0, buffer.data(), nullptr, 0), 0) << lastError();
    EXPECT_EQ(buffer.front(), 90);
    EXPECT_EQ(buffer.back(), 90);
    EXPECT_FALSE(dm().acquisitionInProgress);
}

}  // namespace
}  // namespace qorv::testing
