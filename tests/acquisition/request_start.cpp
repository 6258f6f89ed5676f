// The start sequence as the request runs it, with the scripted scanner and a
// view that records what it is asked to do: the order of the resets, the
// pedal's wait and the scanner's start with its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/StartSequence.h"
#include "objects/Settings.h"
#include "platform/toolkit/Headless.h"
#include "tests/acquisition/RequestCommandsTest.h"
#include "tests/fakes/FakeRequestSession.h"

namespace qorv::testing {
namespace {

// Answers yes to both questions and ignores everything else, so a command that asks the operator
// something carries on at once and no test here waits on a dialog.
class NullCommandView final : public TCommandView {
public:
    void pump() override {}
    void showMessage(const std::u16string&, MessageKind) override {}
    bool confirm(const std::u16string&) override { return true; }
    void warn(const std::u16string&) override {}
    bool askUnavailability() override { return true; }
    void restart() override {}
    void finishSegmentBoxes() override {}
    void storeReferenceMinutiae() override {}
};

// Records the view's part in the order it is asked for, with the scanner's
// calls interleaved.
class RecordingStartView final : public TStartView {
public:
    // Keeps references only, so the request and the scanner must outlive the view. In the fixture
    // below both come from the base class, which is built before the view and destroyed after it.
    RecordingStartView(TAcquisitionRequest& req, fakes::FakeScanner& scanner) : req_(req), scanner_(scanner) {}
    std::vector<std::string> steps;
    int32_t pedalOnListening = 0;  // what the pedal reads when the listening starts
    // Starts as true, the opposite of what the test expects, so a start that never calls showStart
    // fails the check instead of passing by default.
    bool clipShownAtStartLook = true;

    void pump() override { steps.push_back("pump"); }
    void showStart() override {
        steps.push_back("showStart");
        clipShownAtStartLook = req_.clipShown;
    }
    // The argument is a bit mask with one bit per slot: slot 3 alone gives 1 << 3, which is 8.
    // Slot 0 is sampled during the call, because a look at the request after start() could not
    // tell whether the reset came before or after the drawing.
    void showSegmentSlots(unsigned cancelled) override {
        steps.push_back("segments");
        cancelledFindModes = cancelled;
        placedAtSlotsLook = req_.segments[0].placed;
    }
    unsigned cancelledFindModes = 0;
    bool placedAtSlotsLook = true;
    void listenForPedalRelease() override {
        steps.push_back("listen");
        // The pedal's state reaches the request inside this call, so the sequence has to read it
        // after the listening has begun. With 1 it waits, with 0 it goes on within the same
        // start().
        req_.pedal.pedalPressed = pedalOnListening;
    }
    void stopListening() override { steps.push_back("stopListening"); }
    ScannerEventHandler scannerEventHandler() override {
        // Fetching the handler is logged as a step, which marks in the list where the scanner's
        // start is prepared.
        steps.push_back("handler");
        return [](const ScannerEvent&) { return 1; };
    }
    void* scannerContext() override { return this; }
    // Counts attempts since the last clearCalls(), including those the scanner refuses.
    int starts() const { return int(scanner_.callsOf("QORVAPI_StartAcquisition").size()); }

private:
    TAcquisitionRequest& req_;
    fakes::FakeScanner& scanner_;
};

class Start : public RequestCommandsTest<NullCommandView> {
protected:
    // The sequence is handed the view, so view must stay declared before sequence: members are
    // built in declaration order, whatever the order of this list.
    Start() : view(req, session.scannerFake), sequence(req, commands, session, settings, view) {
        req.currentObjectId = 1;
        // 0x1F4 is wider than a byte, so passing it on whole would show: the scanner must get
        // 0xF4, which is 244, and not 500.
        req.contrastThreshold2 = 0x1F4;  // only its low byte goes to the scanner
        settings.lowerPalmCompletenessThreshold2 = 90;
        req.begin(0, nullptr, 0);
    }

    RecordingStartView view;
    TStartSequence sequence;
};

TEST_F(Start, TheStartLookComesFirstThenTheScannerStartsWithTheRequestsValues) {
    req.clipShown = true;
    req.imageQuality = Band::Good;
    sequence.start();
    // The whole list is compared, so an extra, missing or swapped step fails. Without a pedal
    // there is neither "listen" nor "stopListening".
    EXPECT_EQ(view.steps, (std::vector<std::string>{"showStart", "segments", "pump", "handler"}));
    EXPECT_FALSE(view.clipShownAtStartLook) << "the start look is drawn without the rectangle";
    EXPECT_EQ(req.imageQuality, Band::Start) << "the last capture's results are gone before the look is drawn";
    const auto calls = scanner().callsOf("QORVAPI_StartAcquisition");
    // An assertion and not an expectation, since the lines below index calls[0].
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], 1) << "the object";
    EXPECT_EQ(calls[0].args[2], 1) << "an event handler is given";
    EXPECT_EQ(calls[0].args[3], reinterpret_cast<int64_t>(static_cast<void*>(&view))) << "the view's context";
    EXPECT_EQ(calls[0].args[4], scanner::kModeEvents);
    EXPECT_EQ(calls[0].args[5], 0xF4) << "the contrast threshold's low byte";
    EXPECT_EQ(calls[0].args[6], 90) << "the palm completeness threshold";
    EXPECT_EQ(req.phase, Phase::Starting);
    EXPECT_FALSE(req.decided());
    EXPECT_TRUE(session.scannerErrors.empty());
}

TEST_F(Start, TheSegmentSlotsAreResetOnTheRequestBeforeTheyAreDrawn) {
    req.currentObjectId = 22;  // left four
    // Gives the slot's fields values that differ from the reset ones, so a field the reset forgets
    // is noticed. The reason and the preset differ on purpose: the reset has to copy the preset
    // over, not keep the old reason or simply clear it.
    const auto filled = [](SegmentState& s, int32_t preset) {
        s.present = s.placed = true;
        s.box = {10, 20, 110, 220};
        s.centerX = s.centerY = 60;
        s.nfiq = 2;
        s.score = 80;
        s.quality = Band::Good;
        s.patternError = s.angleError = true;
        s.reason = reason::amputated;
        s.presetReason = preset;
        s.bitmap = std::make_shared<tk::Bitmap>(2, 2);
    };
    for (std::size_t i = 0; i < 4; ++i) filled(req.segments[i], i == 1 ? reason::unprintable : reason::none);
    // Slot 3 is put in find mode after the filling, so exactly one slot has a pending click to be
    // cancelled.
    req.enterFindMode(3);
    req.segmentsFound = 4;
    req.segmentationVerdict = 0x10;
    req.segmentRecords[2].hand = 1;
    req.segmentRecords[2].finger = 3;
    sequence.start();
    // The slot's findPending is false after the start, yet the view still learns of slot 3, so the
    // mask has to be gathered before the flags are cleared.
    EXPECT_EQ(view.cancelledFindModes, 1u << 3) << "the slot waiting for a click";
    EXPECT_FALSE(view.placedAtSlotsLook) << "the slots are drawn from the reset values";
    for (std::size_t i = 0; i < 4; ++i) {
        const SegmentState& s = req.segments[i];
        EXPECT_FALSE(s.present) << i;
        EXPECT_FALSE(s.placed) << i;
        EXPECT_FALSE(s.findPending) << i;
        EXPECT_EQ(s.box, (ClipRect{-1, -1, -1, -1})) << i;
        EXPECT_EQ(s.nfiq, kQualityNotEvaluated) << i;
        EXPECT_EQ(s.score, kQualityNotEvaluated) << i;
        EXPECT_EQ(s.quality, Band::Blank) << "an unrated finger is not clean: " << i;
        EXPECT_FALSE(s.patternError || s.angleError) << i;
        EXPECT_EQ(s.bitmap, nullptr) << i;
        // The host's preset is the finger's reason from the start on.
        EXPECT_EQ(s.reason, i == 1 ? reason::unprintable : reason::none) << i;
        EXPECT_EQ(req.expectedFingers[i].finger, expectedFingerOf(22, int(i)).finger) << i;
        EXPECT_EQ(req.segmentRecords[i].hand, 0) << i;
    }
    EXPECT_EQ(req.segmentsFound, 0);
    EXPECT_EQ(req.segmentationVerdict, 0u);
    EXPECT_EQ(req.segmentsExpected, 4);
}

TEST_F(Start, TheScannersStartClearsTheReviewOnlyWhenItSucceeds) {
    struct Case {
        const char* name;
        const char* failingOp;
        // Tells whether the start call is reached at all, not whether it succeeds: a refused start
        // still counts as true.
        bool starts;
        bool failed;
        std::string reported;
    };
    // The scan options are read before the start, so a failure there leaves no start call, while a
    // refused start leaves one. Both end the request as failed and report the operation that
    // failed.
    const Case cases[] = {
        {"started", nullptr, true, false, ""},
        {"start refused", "QORVAPI_StartAcquisition", true, true, "QORVAPI_StartAcquisition"},
        {"options unreadable", "QORVAPI_GetSupportedScanOptions", false, true, "QORVAPI_GetSupportedScanOptions"},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so failures, logged calls and reported errors are cleared
        // each round; otherwise starts() would add up the calls of earlier cases.
        scanner().clearFailures();
        scanner().clearCalls();
        session.scannerErrors.clear();
        req.begin(0, nullptr, 0);
        // Set after begin(), so the mark is in place when start() runs, whatever begin() does with
        // it.
        req.reviewRequired = true;
        if (c.failingOp) scanner().failOnce(c.failingOp, scanner::kUsbDriverError);
        sequence.start();
        EXPECT_EQ(view.starts() == 1, c.starts) << c.name;
        EXPECT_EQ(req.acquisitionResult == result::failed, c.failed) << c.name;
        // A failed start keeps the review mark: the request ends with it.
        EXPECT_EQ(req.reviewRequired, c.failed) << c.name;
        if (c.reported.empty()) {
            EXPECT_TRUE(session.scannerErrors.empty()) << c.name;
        } else {
            // A failed assertion leaves the whole test, so the remaining cases are then not run.
            ASSERT_EQ(session.scannerErrors.size(), 1u) << c.name;
            EXPECT_EQ(session.scannerErrors[0].first, c.reported) << c.name;
            EXPECT_EQ(session.scannerErrors[0].second, scanner::kUsbDriverError) << c.name;
        }
    }
}

TEST_F(Start, APressedPedalHoldsTheScannerBackUntilItIsReleased) {
    req.hasPedal = true;
    view.pedalOnListening = 1;
    sequence.start();
    // start() returns with the wait still open: no "pump" and no "handler" yet. Those steps are
    // left to proceed().
    EXPECT_EQ(view.steps, (std::vector<std::string>{"showStart", "segments", "listen"}));
    EXPECT_TRUE(req.waitingForPedalRelease);
    EXPECT_EQ(view.starts(), 0);
    // The listening reports the release.
    req.pedal.pedalPressed = 0;
    sequence.proceed();
    EXPECT_FALSE(req.waitingForPedalRelease);
    EXPECT_EQ(view.starts(), 1);
}

TEST_F(Start, AReleasedPedalStopsTheListeningAndStartsAtOnce) {
    req.hasPedal = true;
    view.pedalOnListening = 0;
    sequence.start();
    // The listening begins even with the pedal up, because only then is its state known, and it is
    // stopped again before the scanner starts.
    EXPECT_EQ(view.steps, (std::vector<std::string>{"showStart", "segments", "listen", "stopListening", "pump", "handler"}));
    EXPECT_FALSE(req.waitingForPedalRelease);
    EXPECT_EQ(view.starts(), 1);
}

TEST_F(Start, ADecisionDuringThePedalsWaitStartsNoScanner) {
    req.hasPedal = true;
    view.pedalOnListening = 1;
    sequence.start();
    // The pedal still reads 1 here, so it is the decision and not a release that ends the wait.
    // proceed() must then leave the result alone and not even read the scan options.
    req.decide(result::stopped);
    sequence.proceed();
    EXPECT_EQ(view.starts(), 0);
    EXPECT_EQ(scanner().callsOf("QORVAPI_GetSupportedScanOptions").size(), 0u);
    EXPECT_EQ(req.acquisitionResult, result::stopped);
    EXPECT_FALSE(req.waitingForPedalRelease);
}

TEST_F(Start, ARepeatCallsOffAPendingAutomaticAcceptance) {
    bool ran = false;
    commands.acceptAutomatically([&] { ran = true; });
    // Makes sure the acceptance was held back and not run on the spot; without this the checks
    // below could pass with nothing to call off.
    ASSERT_TRUE(commands.autoAcceptPending());
    sequence.start();
    EXPECT_FALSE(commands.autoAcceptPending());
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace qorv::testing
