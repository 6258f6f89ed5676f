// The sequence check: which reference a segment or a rolled finger belongs to,
// the quality kept with it, the comparison through the ports (whose probe set is
// released whatever happens), and the window storing references at a slap's
// acceptance and checking rolled fingers against them.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "evaluation/SequenceCheck.h"
#include "objects/Codes.h"
#include "tests/fakes/FakeMatcher.h"
#include "tests/fakes/FakeMinutiae.h"

namespace qorv {
namespace {

// Fingers are numbered 1 to 10, right hand first: hand 2 keeps the record's finger, hand 1 adds 5,
// so object 22 with finger 5 of hand 1 gives 10. A result of 0 means that the record has no
// reference finger.
TEST(SequenceRules, ReferenceFingerOfASegmentRecord) {
    struct Case {
        int objectId, finger, hand, expected;
    };
    // Object 33 is the exception to the plain sum: finger 1 is moved to the index first, so hand 2
    // gives 2 and hand 1 gives 7, while a finger already coded 2 stays 2. The last four rows hold
    // the borders: finger 0 and 6, hand 0 and 3 all give 0.
    const Case cases[] = {
        {23, 2, 2, 2},  {23, 5, 2, 5},  {22, 2, 1, 7},  {22, 5, 1, 10},
        {21, 1, 2, 1},  {21, 1, 1, 6},  // thumbs stay thumbs
        {33, 1, 2, 2},  {33, 1, 1, 7},  // the two indexes come segmented as thumbs
        {33, 2, 2, 2},  {23, 0, 2, 0},  {23, 6, 2, 0}, {23, 2, 0, 0}, {23, 2, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(referenceFingerOf(c.objectId, c.finger, c.hand), c.expected)
            << "object " << c.objectId << " finger " << c.finger << " hand " << c.hand;
}

// Objects 11 to 20 map to fingers 1 to 10 by taking off 10. Objects outside that range, such as
// the flat thumb-side number 2 or the slap 23, give 0, which stands for "not a rolled finger".
TEST(SequenceRules, RolledFingerOfAnObject) {
    EXPECT_EQ(rolledFingerOf(11), 1);
    EXPECT_EQ(rolledFingerOf(12), 2);
    EXPECT_EQ(rolledFingerOf(15), 5);
    EXPECT_EQ(rolledFingerOf(16), 6);
    EXPECT_EQ(rolledFingerOf(20), 10);
    EXPECT_EQ(rolledFingerOf(2), 0);
    EXPECT_EQ(rolledFingerOf(23), 0);
}

// Values such as 0, 3 and 87 are kept as they are; the markers 254 and 255 and a negative number
// all fold into the one unknown value.
TEST(SequenceRules, QualityKeptWithAReference) {
    EXPECT_EQ(referenceQuality(1), 1);
    EXPECT_EQ(referenceQuality(3), 3);
    EXPECT_EQ(referenceQuality(87), 87);
    EXPECT_EQ(referenceQuality(0), 0);
    EXPECT_EQ(referenceQuality(254), kReferenceQualityUnknown);
    EXPECT_EQ(referenceQuality(255), kReferenceQualityUnknown);
    EXPECT_EQ(referenceQuality(-1), kReferenceQualityUnknown);
}

// Runs the check with fake ports and no window. The image holds 200 bytes because the check is
// told it is 20 by 10; the two must change together.
class CheckRolledFinger : public ::testing::Test {
protected:
    SequenceCheckResult check(const MinutiaeSet* reference) {
        return checkRolledFinger(detector, matcher, image.data(), 20, 10, reference);
    }
    fakes::FakeMinutiae detector;
    fakes::FakeMatcher matcher;
    std::vector<uint8_t> image = std::vector<uint8_t>(200, 90);
    // An empty set is enough here: the fake matcher answers with pushed scores, so the tests only
    // compare the address of this set.
    MinutiaeSet reference{0, nullptr};
};

// The line lies at 24, which itself passes, while 23 is a low score. A negative score is a failure
// of the matcher and not a bad match, so it has its own outcome and still counts as passed.
TEST_F(CheckRolledFinger, ScoresAtAndAboveTheLinePassBelowItDoNot) {
    struct Case {
        int score;
        SequenceCheckResult::Outcome outcome;
    };
    const Case cases[] = {{30, SequenceCheckResult::Outcome::Passed},
                          {24, SequenceCheckResult::Outcome::Passed},
                          {23, SequenceCheckResult::Outcome::LowScore},
                          {0, SequenceCheckResult::Outcome::LowScore},
                          {-1, SequenceCheckResult::Outcome::MatcherFailed}};
    for (const Case& c : cases) {
        // One score is queued for each check, so the calls recorded below line up with the cases
        // by index.
        matcher.push(c.score);
        const SequenceCheckResult r = check(&reference);
        EXPECT_EQ(r.outcome, c.outcome) << c.score;
        EXPECT_EQ(r.score, c.score);
        // LowScore is the one outcome that fails the check; a matcher failure must not hold the
        // finger back.
        EXPECT_EQ(r.passed(), c.outcome != SequenceCheckResult::Outcome::LowScore) << c.score;
    }
    // Every comparison took the whole image at 500 ppi, with the probe first
    // and the 200 best minutiae.
    ASSERT_EQ(detector.calls().size(), 5u);
    // The counts are asserted, not just expected, because the loop below indexes both call lists
    // up to 4.
    ASSERT_EQ(matcher.calls().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(detector.calls()[i].width, 20);
        EXPECT_EQ(detector.calls()[i].height, 10);
        EXPECT_EQ(detector.calls()[i].depth, 8);
        EXPECT_DOUBLE_EQ(detector.calls()[i].pixelsPerMm, 19.68);
        EXPECT_EQ(detector.calls()[i].image, image);
        EXPECT_EQ(matcher.calls()[i].maxMinutiae, 200);
        // The probe must be the very set that the detector returned in the same round, so pointers
        // are compared.
        EXPECT_EQ(matcher.calls()[i].probe, detector.calls()[i].result);
        EXPECT_EQ(matcher.calls()[i].reference, &reference);
    }
    // The case with score -1 is included in this count, so the probe set is released after a
    // failed comparison too.
    EXPECT_EQ(detector.live(), 0);
    EXPECT_EQ(detector.badReleases(), 0);
}

TEST_F(CheckRolledFinger, FailuresAndAMissingReferencePassAndLeaveNoSet) {
    // The pushed status serves one call only; the second check below gets a successful extraction
    // again.
    detector.push({-3, 0});
    SequenceCheckResult r = check(&reference);
    EXPECT_EQ(r.outcome, SequenceCheckResult::Outcome::DetectorFailed);
    EXPECT_TRUE(r.passed());
    // Without a probe there is nothing to compare, so the matcher must not be reached after a
    // failed extraction.
    EXPECT_TRUE(matcher.calls().empty());

    r = check(nullptr);
    EXPECT_EQ(r.outcome, SequenceCheckResult::Outcome::NoReference);
    EXPECT_TRUE(r.passed());
    EXPECT_TRUE(matcher.calls().empty());
    // The rolled image was extracted and its set released again.
    ASSERT_EQ(detector.calls().size(), 2u);
    // The early exit for a missing reference comes after the extraction, so that path has a set of
    // its own to give back.
    EXPECT_TRUE(detector.released(detector.calls()[1].result));
    EXPECT_EQ(detector.live(), 0);
    EXPECT_EQ(detector.badReleases(), 0);
}

}  // namespace

namespace testing {
namespace {

// Drives the same check through the window, with fakes behind the ports. The references live in
// the data module between requests, which lets a test store them with one request and roll against
// them in the next.
class SequenceWindow : public WindowTest {
public:
    void SetUp() override {
        WindowTest::SetUp();
        // The fakes go in before the session opens, so the whole session, including the clearing
        // of references at its start, runs against them.
        dm().setPortsForTesting({&scanner, nullptr, &quality, &beeper, &detector, &matcher});
        openSession({.sessionOptions = soSequenceCheck, .equipment = equipLcdPanel});
    }

    // A reference of finger `number` the session owns, released into `releases`.
    void keepReference(int number, MinutiaeSet* set) {
        // The release function only notes the pointer. The set is a member of the fixture, so it
        // must not be freed, and the list shows how often and for which set a release was asked.
        dm().referenceMinutiae.store(number, set, [this](void* s) { releases.push_back(s); });
    }

    // A rolled finger through the pipeline.
    void roll(int objectId) {
        prepare(objectId, 0);
        capture();
    }

    // An accepted slap whose segments the library found: `found` lists each
    // record's (hand, finger) in the library's coding; record k's image is
    // filled with 10 + k so the detector's calls show which one it was given.
    void acceptSlap(int objectId, const std::vector<std::pair<int, int>>& found) {
        // Segmentation is requested so that the request is a segmented slap, then the capture runs
        // and the records are overwritten by hand. The storing step is called directly, so the
        // request is still open when this returns and a test must end it before the next one.
        prepare(objectId, aoSegmentation);
        capture();
        auto& r = w->request();
        // The count has to match the records filled below, as it tells how many of the slots hold
        // a finger.
        r.segmentsFound = static_cast<int32_t>(found.size());
        for (size_t k = 0; k < found.size(); ++k) {
            r.segmentRecords[k].hand = found[k].first;
            r.segmentRecords[k].finger = found[k].second;
            std::fill(r.segmentImages[k].begin(), r.segmentImages[k].end(), static_cast<uint8_t>(10 + k));
        }
        w->storeReferenceMinutiae();
    }

    fakes::FakeMinutiae detector;
    fakes::FakeMatcher matcher;
    std::vector<void*> releases;
    MinutiaeSet reference{0, nullptr};
};

TEST_F(SequenceWindow, RolledFingerWithAGoodScorePassesSilently) {
    // Object 12 is finger 2, so this is the reference that the roll has to find.
    keepReference(2, &reference);
    matcher.push(30);
    roll(12);
    ASSERT_EQ(matcher.calls().size(), 1u);
    EXPECT_EQ(matcher.calls()[0].reference, &reference);
    ASSERT_EQ(detector.calls().size(), 1u);
    EXPECT_EQ(detector.calls()[0].width, kRollSize);
    EXPECT_EQ(detector.calls()[0].height, kRollSize);
    // Text 27 is the warning of a failed sequence check; its absence together with no review and
    // no box is what "silently" means here.
    EXPECT_NE(message(), acq(27));
    EXPECT_FALSE(w->request().reviewRequired);
    EXPECT_TRUE(platform.plainErrors().empty());
    EXPECT_EQ(detector.live(), 0);
}

// Without a final image the roll's last live frame is what is compared, at
// its own size.
TEST_F(SequenceWindow, ARollEndingWithoutAFinalImageIsComparedAtTheSizeOfTheFrameItKept) {
    keepReference(2, &reference);
    matcher.push(30);
    prepare(12, 0);
    // The order matters: the frame has to arrive during the preview, before the acquisition starts
    // and then ends with the flag that no final image follows.
    scanner.deliverPreviewStarted();
    // Half the usual size makes the two sources distinguishable: passing kRollSize to the detector
    // with this smaller frame would describe more pixels than the frame has.
    scanner.deliverFrame(kRollSize / 2, kRollSize / 2, 100, 0, 25, 25, 0);
    scanner.deliverAcquisitionStarted();
    scanner.deliverAcquisitionEnded(scanner::kFrameNoFinal | scanner::kFrameRollComplete);
    ASSERT_EQ(detector.calls().size(), 1u);
    EXPECT_EQ(detector.calls()[0].width, kRollSize / 2);
    EXPECT_EQ(detector.calls()[0].height, kRollSize / 2);
    EXPECT_EQ(detector.live(), 0);
}

TEST_F(SequenceWindow, LowScoreWarnsAndRequiresReview) {
    keepReference(2, &reference);
    // One below the line of 24, so the smallest possible miss already warns.
    matcher.push(23);
    roll(12);
    EXPECT_EQ(message(), acq(27));
    EXPECT_TRUE(w->request().reviewRequired);
    // The warning does not block: the button stays enabled and the decision is left to the
    // operator.
    EXPECT_TRUE(w->get<tk::ImageButton>("cmdNext").enabled());
    const auto shown = screens();
    EXPECT_NE(std::find(shown.begin(), shown.end(), std::pair<int64_t, int64_t>{lcd::screenSequence, 0}), shown.end());
    EXPECT_EQ(detector.live(), 0);
}

TEST_F(SequenceWindow, LibraryFailuresShowTheirBoxAndTheCheckPasses) {
    struct Case {
        const char* name;
        int detectorStatus, score;
        std::u16string box;
    };
    const Case cases[] = {{"detector", -2, 50, u"get_minutiae error!"}, {"matcher", 0, -1, u"boz_direct_call error!"}};
    // Stored once for both cases. The second case reaches the matcher only if the reference
    // survived the end of the first request.
    keepReference(7, &reference);
    for (const Case& c : cases) {
        detector.push({c.detectorStatus, 40});
        // A default is set instead of a pushed score because the matcher is not called when the
        // detector fails; a queued score would be left over for the next case.
        matcher.setDefault(c.score);
        // Boxes add up over the loop, so each case is measured against the count before its roll
        // and must add exactly one.
        const size_t boxes = platform.plainErrors().size();
        roll(17);
        ASSERT_EQ(platform.plainErrors().size(), boxes + 1) << c.name;
        EXPECT_EQ(platform.plainErrors().back(), c.box) << c.name;
        EXPECT_NE(message(), acq(27)) << c.name;
        EXPECT_FALSE(w->request().reviewRequired) << c.name;
        EXPECT_EQ(detector.live(), 0) << c.name;
        // The request has to be closed before the next roll can be prepared.
        w->request().acquisitionResult = result::skipped;
        w->endRequest();
    }
}

TEST_F(SequenceWindow, RolledFingerWithoutReferenceIsNotCompared) {
    keepReference(3, &reference);  // right middle, not the right index
    roll(12);
    // The lookup is by exact finger number; a neighbouring finger of the same hand is no
    // substitute.
    EXPECT_TRUE(matcher.calls().empty());
    EXPECT_NE(message(), acq(27));
    EXPECT_EQ(detector.live(), 0);
}

TEST_F(SequenceWindow, AcceptedSlapLeavesOneReferencePerFoundFinger) {
    // Right four: the library found index, middle and little, in its own order.
    acceptSlap(23, {{2, 5}, {2, 2}, {2, 3}});
    // Three records give three extractions; the empty ring slot must not cost a call.
    ASSERT_EQ(detector.calls().size(), 3u);
    for (const auto& call : detector.calls()) {
        EXPECT_EQ(call.width, w->request().segmentMaxWidth);
        EXPECT_EQ(call.height, w->request().segmentMaxHeight);
        EXPECT_DOUBLE_EQ(call.pixelsPerMm, 19.68);
    }
    // Slot order (index, middle, ring, little): records 1, 2, then 0.
    EXPECT_EQ(detector.calls()[0].image[0], 11);
    // Record 2 is the middle finger, filled with 10 + 2, and record 0 is the little finger, filled
    // with 10. The fill value thus proves that each image travels with its own record and not with
    // its slot.
    EXPECT_EQ(detector.calls()[1].image[0], 12);
    EXPECT_EQ(detector.calls()[2].image[0], 10);
    const ReferenceMinutiae& refs = dm().referenceMinutiae;
    EXPECT_EQ(refs.get(2), detector.calls()[0].result);
    EXPECT_EQ(refs.get(3), detector.calls()[1].result);
    EXPECT_EQ(refs.get(5), detector.calls()[2].result);
    EXPECT_EQ(refs.get(4), nullptr);
    EXPECT_EQ(refs.count(), 3);
    // No quality number was shown: 5 is kept.
    EXPECT_EQ(refs.quality(2), kReferenceQualityUnknown);
}

TEST_F(SequenceWindow, TwoIndexSlapStoresItsThumbsAsIndexFingers) {
    acceptSlap(33, {{1, 1}, {2, 1}});
    ASSERT_EQ(detector.calls().size(), 2u);
    // Hand 1 gives the left index, 7, and hand 2 the right index, 2. Fingers 1 and 6 must stay
    // empty, or a later rolled thumb would be compared with an index finger.
    EXPECT_EQ(dm().referenceMinutiae.get(7), detector.calls()[0].result);
    EXPECT_EQ(dm().referenceMinutiae.get(2), detector.calls()[1].result);
    EXPECT_EQ(dm().referenceMinutiae.get(1), nullptr);
    EXPECT_EQ(dm().referenceMinutiae.get(6), nullptr);
}

TEST_F(SequenceWindow, ExtractionFailureOfASegmentStoresNothingForIt) {
    // The answers are used in call order: the left thumb is extracted first and succeeds, the
    // right one fails. Swapping the two pushes would swap the expectations at the end.
    detector.push({0, 30});
    detector.push({-1, 0});
    acceptSlap(21, {{1, 1}, {2, 1}});  // left thumb, right thumb
    ASSERT_EQ(platform.plainErrors().size(), 1u);
    EXPECT_EQ(platform.plainErrors()[0], u"get_minutiae error!");
    EXPECT_NE(dm().referenceMinutiae.get(6), nullptr);
    EXPECT_EQ(dm().referenceMinutiae.get(1), nullptr);
}

TEST_F(SequenceWindow, SecondAcceptanceReplacesTheFirstAndTheRollMeetsTheSecond) {
    acceptSlap(23, {{2, 2}});
    // The pointer is kept so that its release can be checked after the second slap has replaced
    // it.
    MinutiaeSet* first = detector.calls()[0].result;
    w->request().acquisitionResult = result::ok;
    w->endRequest();
    acceptSlap(23, {{2, 2}});
    MinutiaeSet* second = detector.calls()[1].result;
    // Storing under an occupied finger number releases the old set, while the new one stays alive
    // because the store now owns it.
    EXPECT_TRUE(detector.released(first));
    EXPECT_FALSE(detector.released(second));
    w->request().acquisitionResult = result::ok;
    w->endRequest();

    matcher.push(40);
    // This is a new request: ending the slap's request must leave its references in place, or the
    // roll would find none.
    roll(12);
    ASSERT_EQ(matcher.calls().size(), 1u);
    EXPECT_EQ(matcher.calls()[0].reference, second);
}

TEST_F(SequenceWindow, SessionStopAndStartReleaseEveryReference) {
    // Hand 1 with fingers 2 to 5 fills references 7 to 10, hence four live sets.
    acceptSlap(22, {{1, 2}, {1, 3}, {1, 4}, {1, 5}});
    ASSERT_EQ(detector.live(), 4);
    w->request().acquisitionResult = result::ok;
    w->endRequest();
    // The end of the request left the sets alone; stopping the session is what releases them, each
    // through the port that made it.
    ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    EXPECT_EQ(detector.live(), 0);
    EXPECT_EQ(dm().referenceMinutiae.count(), 0);
    EXPECT_EQ(detector.badReleases(), 0);

    // A set left over from outside a session goes at the next start.
    keepReference(4, &reference);
    openSession({.sessionOptions = soSequenceCheck, .equipment = equipLcdPanel});
    // Comparing the whole list proves that the set was released exactly once, and through the
    // function stored with it.
    EXPECT_EQ(releases, std::vector<void*>{&reference});
    EXPECT_EQ(dm().referenceMinutiae.count(), 0);
}

}  // namespace
}  // namespace testing
}  // namespace qorv
