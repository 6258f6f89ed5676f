// The operator's commands on a request, with the scripted scanner and a view
// that answers the questions: what each command decides and what it leaves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "acquisition/Commands.h"
#include "platform/toolkit/Headless.h"
#include "tests/acquisition/RequestCommandsTest.h"
#include "tests/fakes/FakeRequestSession.h"
#include "texts/Translation.h"

namespace qorv::testing {
namespace {

// Stands in for the window: it answers each question from a preset flag and records what the
// commands asked, showed or triggered, so that a test can tell both the outcome and the path taken
// to it.
class AnsweringView final : public TCommandView {
public:
    bool answer = true;             // to confirm()
    bool unavailabilityConfirmed = true;
    std::vector<std::u16string> questions, warnings, lines;
    int restarts = 0, pumps = 0, boxesFinished = 0, referencesStored = 0, unavailabilityAsked = 0;

    // Nothing is processed here; the count lets the pause test see that a second Accept did not
    // get as far as the first.
    void pump() override { ++pumps; }
    void showMessage(const std::u16string& text, MessageKind) override { lines.push_back(text); }
    // The question is recorded whatever the answer, so a refused command can be checked for its
    // text too.
    bool confirm(const std::u16string& question) override {
        questions.push_back(question);
        return answer;
    }
    void warn(const std::u16string& text) override { warnings.push_back(text); }
    bool askUnavailability() override {
        ++unavailabilityAsked;
        return unavailabilityConfirmed;
    }
    void restart() override { ++restarts; }
    void finishSegmentBoxes() override { ++boxesFinished; }
    void storeReferenceMinutiae() override { ++referencesStored; }
};

// Starts each test with a pending request for object 2, the right index, with no options set.
// Views answer yes unless a test changes that.
class Commands : public RequestCommandsTest<AnsweringView> {
protected:
    Commands() {
        req.frameBitmap = std::make_shared<tk::Bitmap>(4, 4, tk::Bitmap::Format::Indexed8);
        req.resultBitmap = std::make_shared<tk::Bitmap>(0, 0, tk::Bitmap::Format::Indexed8);
        req.currentObjectId = 2;
        // begin() puts the result back to pending and takes the acquisition options as its first
        // argument. Tests call it again whenever they need an undecided request.
        req.begin(0, nullptr, 0);
    }
    AnsweringView& view = commandView;
};

TEST_F(Commands, SkipAndBreakAskFirstAndOnlyNoKeepsTheRequest) {
    struct Case {
        const char* name;
        bool skip;
        bool single;
        bool answer;
        int32_t result;
        int question;  // key of the acquisition table
    };
    // The question depends on the command and, for stopSequence(), on the mode: key 69 for a
    // single acquisition and 17 in a sequence. A skip asks 16.
    const Case cases[] = {
        {"skip yes", true, true, true, result::skipped, 16},
        {"skip no", true, true, false, result::pending, 16},
        {"cancel, single mode", false, true, true, result::stopped, 69},
        {"break, sequence mode", false, false, true, result::stopped, 17},
        {"break no", false, false, false, result::pending, 17},
    };
    for (const Case& c : cases) {
        // Without a new begin() the decision of the previous case would stand, and a decided
        // request ignores further commands.
        req.begin(0, nullptr, 0);
        req.singleAcquisition = c.single;
        view.answer = c.answer;
        view.questions.clear();
        if (c.skip)
            commands.skip();
        else
            commands.stopSequence();
        EXPECT_EQ(req.acquisitionResult, c.result) << c.name;
        ASSERT_EQ(view.questions.size(), 1u) << c.name;
        EXPECT_EQ(view.questions[0], texts::acq(c.question)) << c.name;
        // A decision is no error: the host's last error stays as it was.
        EXPECT_TRUE(session.reports.empty() && session.scannerErrors.empty()) << c.name;
    }
}

TEST_F(Commands, ASkipOrBreakDuringTheScanEndsItSoThatTheCallCanReturn) {
    struct Case {
        const char* name;
        bool skip;
        bool busy;
        int stops;
    };
    const Case cases[] = {
        {"skip while scanning", true, true, 1},
        {"break while scanning", false, true, 1},
        {"skip with the scanner idle", true, false, 0},
        {"break with the scanner idle", false, false, 0},
    };
    for (const Case& c : cases) {
        req.begin(0, nullptr, 0);
        req.scannerBusy = c.busy;
        // The scripted scanner keeps its calls across cases, so the count has to start from zero
        // each time.
        scanner().clearCalls();
        if (c.skip)
            commands.skip();
        else
            commands.stopSequence();
        EXPECT_TRUE(req.decided()) << c.name;
        // The scanner is told to stop only while it is busy; with an idle scanner the decision
        // alone is enough.
        EXPECT_EQ(scanner().count("QORVAPI_StopAcquisition"), c.stops) << c.name;
    }
}

TEST_F(Commands, TheCloseBoxSkipsInSingleModeAndBreaksInSequenceMode) {
    req.singleAcquisition = true;
    // The close box takes the same path as the matching button, and the view's default yes lets it
    // decide.
    commands.closeRequested();
    EXPECT_EQ(req.acquisitionResult, result::skipped);
    req.begin(0, nullptr, 0);
    req.singleAcquisition = false;
    commands.closeRequested();
    EXPECT_EQ(req.acquisitionResult, result::stopped);
}

TEST_F(Commands, WithUnavailabilityHandlingSkipOpensTheDialogInstead) {
    req.sessionOptions = soUnavailability;
    // Declining the dialog leaves the request open, so the operator can skip again; the second
    // attempt confirms and decides.
    view.unavailabilityConfirmed = false;
    commands.skip();
    EXPECT_FALSE(req.decided());
    view.unavailabilityConfirmed = true;
    commands.skip();
    EXPECT_EQ(req.acquisitionResult, result::skipped);
    EXPECT_EQ(view.unavailabilityAsked, 2);
    // The dialog replaces the ordinary skip question instead of following it.
    EXPECT_TRUE(view.questions.empty());
}

TEST_F(Commands, ADecidedRequestTakesNoFurtherCommand) {
    req.decide(result::stopped);
    commands.accept();
    commands.skip();
    commands.repeat();
    EXPECT_EQ(req.acquisitionResult, result::stopped);
    // Repeat is blocked as well: restarting would throw away a result that has already been
    // decided.
    EXPECT_EQ(view.restarts, 0);
    EXPECT_TRUE(view.questions.empty());
}

TEST_F(Commands, AcceptOfASlapNeedsAReasonForEveryAbsentFinger) {
    req.currentObjectId = 23;
    req.acquisitionOptions = aoSegmentation;
    req.sessionOptions = soUnavailability | soSequenceCheck;
    // No segment has a reason yet, so the accept is refused with a warning and the request stays
    // open.
    commands.accept();
    ASSERT_EQ(view.warnings.size(), 1u);
    EXPECT_EQ(view.warnings[0], texts::acq(51));
    EXPECT_FALSE(req.decided());
    for (auto& s : req.segments) s.reason = reason::amputated;
    commands.accept();
    EXPECT_EQ(req.acquisitionResult, result::ok);
    // Two accepts but one finish: the refused attempt must return before it touches the segment
    // boxes or the reference minutiae.
    EXPECT_EQ(view.boxesFinished, 1);
    EXPECT_EQ(view.referencesStored, 1);
    EXPECT_TRUE(session.marks.rightFourAcquired);
    EXPECT_EQ(view.lines.back(), texts::acq(78));
}

TEST_F(Commands, AnAcceptedSlapUnderTheSequenceCheckMarksOnlyItsOwnObject) {
    req.currentObjectId = 25;  // right two
    req.acquisitionOptions = aoSegmentation;
    req.sessionOptions = soSequenceCheck;
    // Unavailability handling is off here, so the missing segments need no reason and the accept
    // goes through at once.
    commands.accept();
    EXPECT_EQ(req.acquisitionResult, result::ok);
    EXPECT_TRUE(session.marks.rightTwoAcquired);
    EXPECT_FALSE(session.marks.rightFourAcquired);
    req.begin(0, nullptr, 0);
    req.currentObjectId = 23;
    req.sessionOptions = 0;  // without the check nothing is marked
    // Object 23 would set rightFourAcquired under the check, so the flag staying false shows that
    // the session option controls the marking.
    commands.accept();
    EXPECT_FALSE(session.marks.rightFourAcquired);
}

TEST_F(Commands, AReviewedAcceptPausesWithGreenLightsAndASkipMeanwhileWins) {
    req.hasFingerLeds = true;
    req.hasLcdPanel = true;
    // This flag is what makes Accept wait. The decision is only scheduled, and nothing happens
    // until the platform's virtual time moves on.
    req.reviewRequired = true;
    const uint64_t before = platform.tickMs();
    commands.accept();
    EXPECT_FALSE(req.decided()) << "the result comes after the pause";
    EXPECT_TRUE(commands.acceptPending());
    const auto leds = scanner().callsOf("QORVAPI_SetFingerLeds");
    // The indexing below needs at least one recorded call, hence ASSERT rather than EXPECT.
    ASSERT_FALSE(leds.empty());
    EXPECT_EQ(leds[0].args[0], 0x2) << "the object's finger, the right index";
    EXPECT_EQ(leds[0].args[1], 1) << "green";
    EXPECT_EQ(scanner().count("QORVAPI_VUI_LCD_ShowScreen"), 0) << "the panel follows after the pause";
    // While an accept is pending another one returns early, so neither the pump nor the pause is
    // repeated.
    commands.accept();  // a second Accept during the pause does nothing
    EXPECT_EQ(view.pumps, 1);
    platform.runUntil([this] { return req.decided(); }, 1000);
    EXPECT_EQ(req.acquisitionResult, result::ok);
    EXPECT_GE(platform.tickMs() - before, uint64_t(TCommands::kReviewedAcceptPauseMs));
    EXPECT_EQ(scanner().callsOf("QORVAPI_VUI_LCD_ShowScreen").back().args[0], lcd::screenAccepting);

    req.begin(0, nullptr, 0);
    // A new accept is left pending and then overtaken by a skip, which decides immediately.
    commands.accept();
    view.answer = true;
    commands.skip();
    // A predicate that stays false makes runUntil use up its 600 ms, giving the pending accept
    // time to overwrite the skip if it still could.
    platform.runUntil([] { return false; }, 600);
    EXPECT_EQ(req.acquisitionResult, result::skipped);
}

TEST_F(Commands, TheAutomaticAcceptanceComesASecondLaterUnlessTheOperatorWasFaster) {
    struct Case {
        const char* name;
        std::function<void(TCommands&, TAcquisitionRequest&)> meanwhile;
        int32_t result;
        bool thenRuns;
    };
    // Each action happens halfway through the one-second wait. Acceptance is checked again when
    // the wait ends, so a skip or a disabled Accept prevents the result but not the follow-up
    // callback. Only cancelPending() drops the callback too.
    const Case cases[] = {
        {"nothing", [](TCommands&, TAcquisitionRequest&) {}, result::ok, true},
        {"a skip", [](TCommands& c, TAcquisitionRequest&) { c.skip(); }, result::skipped, true},
        {"accept no longer offered", [](TCommands&, TAcquisitionRequest& r) { r.acceptEnabled = false; },
         result::pending, true},
        {"a new start", [](TCommands& c, TAcquisitionRequest&) { c.cancelPending(); }, result::pending, false},
    };
    for (const Case& c : cases) {
        req.begin(0, nullptr, 0);
        req.acceptEnabled = true;
        bool thenRan = false;
        const uint64_t start = platform.tickMs();
        commands.acceptAutomatically([&] { thenRan = true; });
        EXPECT_FALSE(req.decided()) << c.name;
        platform.runUntil([] { return false; }, 500);
        c.meanwhile(commands, req);
        // 500 ms have already passed, so this allows up to 1500 ms in all; in the cancelled case
        // the full time runs without the callback.
        platform.runUntil([&] { return thenRan; }, 1000);
        EXPECT_EQ(req.acquisitionResult, c.result) << c.name;
        EXPECT_EQ(thenRan, c.thenRuns) << c.name;
        if (c.thenRuns) {
            // The callback keeps its time even when a skip has decided the request after 500 ms.
            EXPECT_GE(platform.tickMs() - start, 1000u) << c.name;
        }
    }
}

TEST_F(Commands, StopOnARollEndsThePreviewWhereTheScannerCan) {
    struct Case {
        int rollStatus;
        int stops;
        int32_t result;
    };
    // Three outcomes of ending the preview alone: on success the scan goes on, without support for
    // it the whole acquisition is stopped instead, and on another error the request fails without
    // a further stop.
    const Case cases[] = {{scanner::kOk, 0, result::pending},
                          {scanner::kMethodNotSupported, 1, result::pending},
                          {scanner::kUsbDriverError, 0, result::failed}};
    for (const Case& c : cases) {
        req.begin(aoRollStopByOperator | aoSound, nullptr, 0);
        // Object 12 is a rolled finger, and its preview must be running for the two-step stop to
        // apply.
        req.currentObjectId = 12;
        req.previewActive = true;
        scanner().clearCalls();
        // A failure set with failAlways would otherwise carry over into the next case.
        scanner().clearFailures();
        session.beeperFake.clear();
        session.scannerErrors.clear();
        if (c.rollStatus != scanner::kOk) scanner().failAlways("QORVAPI_ROLL_StopPreview", c.rollStatus);
        commands.stop();
        EXPECT_EQ(scanner().count("QORVAPI_ROLL_StopPreview"), 1) << c.rollStatus;
        EXPECT_EQ(scanner().count("QORVAPI_StopAcquisition"), c.stops) << c.rollStatus;
        EXPECT_EQ(req.acquisitionResult, c.result) << c.rollStatus;
        // Only a full stop sounds the stop signal.
        EXPECT_EQ(session.beeperFake.beeps().size(), std::size_t(c.stops)) << c.rollStatus;
        if (c.result == result::failed) {
            ASSERT_EQ(session.scannerErrors.size(), 1u);
            EXPECT_EQ(session.scannerErrors[0].first, "QORVAPI_ROLL_StopPreview");
        }
    }
    // Without the option a roll is stopped at once, with its signal.
    req.begin(aoSound, nullptr, 0);
    // The object is still the rolled finger 12, so only the missing option explains the different
    // path.
    scanner().clearCalls();
    session.beeperFake.clear();
    commands.stop();
    EXPECT_EQ(scanner().count("QORVAPI_ROLL_StopPreview"), 0);
    EXPECT_EQ(scanner().count("QORVAPI_StopAcquisition"), 1);
    ASSERT_EQ(session.beeperFake.beeps().size(), 1u);
    EXPECT_EQ(session.beeperFake.beeps()[0].a, 500);
    EXPECT_EQ(session.beeperFake.beeps()[0].b, 100);
}

TEST_F(Commands, RepeatShowsItsLineAndStartsAgain) {
    req.hasLcdPanel = true;
    req.acquisitionOptions = aoSound;
    commands.repeat();
    // Repeat has its own signal, 650 and 200, distinct from the 500 and 100 of a stop.
    ASSERT_EQ(session.beeperFake.beeps().size(), 1u);
    EXPECT_EQ(session.beeperFake.beeps()[0].a, 650);
    EXPECT_EQ(session.beeperFake.beeps()[0].b, 200);
    // The command leaves the new start to the view, which here only counts it, so the request
    // stays undecided.
    EXPECT_EQ(view.restarts, 1);
    EXPECT_EQ(view.lines.back(), texts::acq(73));
    EXPECT_EQ(scanner().callsOf("QORVAPI_VUI_LCD_ShowScreen").at(0).args[0], lcd::screenRepeating);
    EXPECT_FALSE(req.decided());
}

}  // namespace
}  // namespace qorv::testing
