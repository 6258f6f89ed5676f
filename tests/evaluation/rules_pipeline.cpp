// The evaluation stage on its own: facts of a capture in, the steps it takes
// (recorded in order) and its outcome out. No window, no scanner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "evaluation/Pipeline.h"
#include "evaluation/VerdictRules.h"
#include "qorvgui.h"

namespace qorv {
namespace {

// Records every step as a short line; the answers of the steps that return
// something are set per case.
class Recorder final : public TEvaluationSteps {
public:
    // Holds one line per step in call order. A test that compares the whole log therefore fails on
    // an added, missing or moved step.
    std::vector<std::string> log;
    // Empty means that the report failed, which is different from an area of 0.
    std::optional<uint32_t> composite;  // the artefact area reported
    // A slap is accepted unless a case says otherwise, so a case only sets what differs from a
    // good capture.
    SegmentationFindings slap{.accepted = true};
    SegmentationFindings single;
    Band rating = Band::Good;
    bool inside = true, apart = true, sequenceMatches = true;
    Band segmentBand = Band::Good;

    void begin() override { log.push_back("begin"); }
    void lcd(int32_t screen, int32_t detail) override {
        // The detail is written only when it is not 0, so "lcd 29" and "lcd 29/1" are different
        // steps in the expected lists.
        log.push_back("lcd " + std::to_string(screen) + (detail ? "/" + std::to_string(detail) : ""));
    }
    void lcdRefresh() override { log.push_back("refresh"); }
    void lcdFingerStatusCleared() override { log.push_back("finger status cleared"); }
    void segmentStatusOnLcd() override { log.push_back("segment status"); }
    void palmCompletenessOnLcd() override { log.push_back("palm completeness"); }
    void message(int textId, MessageKind kind) override {
        // Only the error kind leaves a mark; messages of other kinds look alike in the log.
        log.push_back("msg " + std::to_string(textId) + (kind == MessageKind::Error ? " error" : ""));
    }
    void pump() override { log.push_back("pump"); }
    void ledsOff() override { log.push_back("leds off"); }
    void objectLeds(bool ok) override { log.push_back(ok ? "leds green" : "leds red"); }
    void segmentLeds() override { log.push_back("segment leds"); }
    void offer(bool accept, Focus focus) override {
        log.push_back(std::string(accept ? "accept on" : "accept off") +
                      (focus == Focus::Accept ? ", focus accept" : ", focus repeat"));
    }
    void fetchFinalImage() override { log.push_back("fetch"); }
    std::optional<uint32_t> compositeReport() override {
        log.push_back("composite");
        return composite;
    }
    void showArtefacts(uint32_t area, Band band) override {
        log.push_back("artefacts " + std::to_string(area) + " " + std::to_string(int(band)));
    }
    void enableFindButtons() override { log.push_back("find buttons"); }
    SegmentationFindings segmentSlap() override {
        log.push_back("segment slap");
        return slap;
    }
    SegmentationFindings segmentSingleImage() override {
        log.push_back("segment image");
        return single;
    }
    void fitClipToSegments() override { log.push_back("fit clip"); }
    bool boxesInsideImage() override {
        log.push_back("boxes inside");
        return inside;
    }
    bool boxesApart() override {
        log.push_back("boxes apart");
        return apart;
    }
    void computeImageNfiq() override { log.push_back("nfiq"); }
    Band rateImage(int32_t algorithm) override {
        log.push_back("rate " + std::to_string(algorithm));
        return rating;
    }
    bool sequenceCheck() override {
        log.push_back("sequence check");
        return sequenceMatches;
    }
    // Answers the same band for whichever finger is asked and writes no line, so the expected
    // steps say nothing about how often the stage asks for it.
    Band segmentQuality(int) override { return segmentBand; }
};

// A clean flat right thumb rated with NFIQ: the facts every case starts from.
CaptureFacts flatThumb() {
    // Fields not set here keep their defaults, and a case changes only what it is about. The
    // artefact thresholds 7 and 14 are the ones that the roll cases below are worked out against.
    CaptureFacts f;
    f.objectId = 1;
    f.qualityAlgorithm = 1;
    f.hasImage = true;
    f.contrast = 180;
    f.imageQualityShown = true;
    f.artefactsThreshold1 = 7;
    f.artefactsThreshold2 = 14;
    return f;
}

std::string artefacts(uint32_t area, Band band) { return "artefacts " + std::to_string(area) + " " + std::to_string(int(band)); }

// Steps that open the stage whatever the capture brings, even without an image. The list must
// stand above the case table, which uses it while the file's constants are being initialised in
// order.
const std::vector<std::string> kOpening = {"begin", "lcd 21", "msg 0", "pump", "leds off"};

std::vector<std::string> opened(std::vector<std::string> rest) {
    std::vector<std::string> all = kOpening;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// One row of the table: `setUp` changes the clean facts and the recorder's answers, the rest is
// what the stage must then do and return.
struct StageCase {
    const char* name;
    std::function<void(CaptureFacts&, Recorder&)> setUp;
    std::vector<std::string> steps;
    bool review;
    AutoAccept autoAccept;
};

class Stage : public ::testing::TestWithParam<StageCase> {};

TEST_P(Stage, StepsInOrderAndOutcome) {
    const StageCase& c = GetParam();
    CaptureFacts f = flatThumb();
    Recorder r;
    // The changes have to be in place before the stage runs, since it reads the facts and asks the
    // recorder for its answers during the call.
    c.setUp(f, r);
    const EvaluationOutcome out = evaluateCapture(f, r);
    // The full log is compared, so a row also proves which steps were not taken, for instance that
    // a refused capture is never rated.
    EXPECT_EQ(r.log, c.steps);
    EXPECT_EQ(out.reviewRequired, c.review);
    EXPECT_EQ(out.autoAccept, c.autoAccept);
}

const std::vector<std::string> kProcessing = {"lcd 65", "msg 72", "pump"};

// The start of a flat capture that gets as far as processing: the opening, the fetch, then the
// processing notice. Rolls cannot use it, because they ask for the composite report where a flat
// capture fetches its final image.
std::vector<std::string> processed(std::vector<std::string> rest) {
    std::vector<std::string> all = opened({"fetch"});
    all.insert(all.end(), kProcessing.begin(), kProcessing.end());
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

// The rows go from captures that stop early to complete ones. NotAsked means that automatic
// acceptance was not an issue, Refused that it was requested but the result was not clean, and Due
// that it goes ahead.
const StageCase kStageCases[] = {
    {"clean", [](CaptureFacts&, Recorder&) {},
     processed({"nfiq", "rate 1", "leds green", "lcd 19", "msg 53", "accept on, focus accept", "refresh"}), false,
     AutoAccept::NotAsked},
    {"noImage", [](CaptureFacts& f, Recorder&) { f.hasImage = false; },
     opened({"msg 0", "leds red", "accept off, focus repeat"}), false, AutoAccept::NotAsked},
    {"imageParameters", [](CaptureFacts& f, Recorder&) { f.diagnosticFlags = 0x2; },
     opened({"msg 0", "leds red", "accept off, focus repeat"}), false, AutoAccept::NotAsked},
    {"noFingerprint", [](CaptureFacts& f, Recorder&) { f.contrast = 0; },
     opened({"fetch", "lcd 26", "leds red", "msg 9 error", "accept off, focus repeat"}), false,
     AutoAccept::NotAsked},
    {"rollNotCompleted", [](CaptureFacts& f, Recorder&) { f.objectId = 11; },
     opened({"lcd 28", "leds red", "msg 25 error", "accept off, focus repeat"}), false, AutoAccept::NotAsked},
    {"rollWithBadArtefacts",
     [](CaptureFacts& f, Recorder& r) {
         // An area of 20 lies above the second threshold of 14 and is rated bad. The image itself
         // is rated good, so the red LEDs, the review and the focus on repeat come from the
         // artefacts alone.
         f.objectId = 11;
         f.rollCompleted = true;
         r.composite = 20;
     },
     [] {
         // Built by a lambda called on the spot, since the processing steps have to go between the
         // composite report and the rating.
         auto s = opened({"composite", artefacts(20, Band::Bad)});
         for (const auto& x : kProcessing) s.push_back(x);
         for (const char* x : {"nfiq", "rate 1", "leds red", "lcd 68", "msg 77 error", "accept on, focus repeat",
                               "refresh"})
             s.push_back(x);
         return s;
     }(),
     true, AutoAccept::NotAsked},
    {"mediumQualityNeedsReview", [](CaptureFacts&, Recorder& r) { r.rating = Band::Medium; },
     processed({"nfiq", "rate 1", "leds red", "lcd 68", "msg 77 error", "accept on, focus repeat", "refresh"}), true,
     AutoAccept::NotAsked},
    {"listedDiagnosticRefusesAutoAccept",
     [](CaptureFacts& f, Recorder&) {
         // The diagnostic alone turns the verdict. The accept button stays on for the operator,
         // and the refusal adds its own screen and message after the refresh.
         f.acquisitionOptions = aoAutoAccept;
         f.diagnosticFlags = 0x40;
         f.diagnosticsListed = true;
     },
     processed({"nfiq", "rate 1", "leds red", "lcd 68", "msg 77 error", "accept on, focus repeat", "refresh",
                "lcd 20", "msg 52 error"}),
     true, AutoAccept::Refused},
    {"cleanAutoAccept", [](CaptureFacts& f, Recorder&) { f.acquisitionOptions = aoAutoAccept; },
     processed({"nfiq", "rate 1", "leds green", "lcd 19", "msg 53", "accept on, focus accept", "refresh", "pump"}),
     false, AutoAccept::Due},
    {"slapWithAnUnavailableFinger",
     [](CaptureFacts& f, Recorder&) {
         // The declared finger ends the stage before any segmentation: there is no "segment slap"
         // step, and accept is off although the fingers present may be good.
         f.objectId = 23;
         f.acquisitionOptions = aoSegmentation;
         f.fingerDeclaredUnavailable = true;
     },
     processed({"lcd 29", "finger status cleared", "msg 11 error", "find buttons", "accept off, focus repeat"}), true,
     AutoAccept::NotAsked},
    {"slapRefusedAsHandMixUp",
     [](CaptureFacts& f, Recorder& r) {
         // Four segments were found, yet the verdict refuses the slap, so rating and the
         // acceptance steps of a good slap are left out.
         f.objectId = 23;
         f.acquisitionOptions = aoSegmentation;
         r.slap = {.accepted = false, .verdict = 0x1, .segmentsFound = 4};
     },
     [] {
         // The lines are taken from the verdict rule itself. This row checks that the stage passes
         // them on in the right order, not which texts the rule picks.
         auto s = processed({"segment slap"});
         const VerdictLines v = slapRefusalVerdict(0x1, 4);
         for (int m : v.messages) s.push_back("msg " + std::to_string(m) + " error");
         s.push_back("lcd 29");
         // A verdict without a detail adds no second screen, and the expected list has to follow
         // that.
         if (v.detail) s.push_back("lcd " + std::to_string(v.detail) + "/1");
         s.push_back("accept off, focus repeat");
         return s;
     }(),
     true, AutoAccept::NotAsked},
    {"boxesOutsideLeaveTheirOwnVerdict",
     [](CaptureFacts& f, Recorder& r) {
         // A box outside the image ends the stage at once: the test for boxes lying apart is not
         // reached, and no LEDs, message or accept state are logged after it. The review is
         // required all the same.
         f.objectId = 23;
         f.acquisitionOptions = aoSegmentation;
         f.clipShown = true;
         r.inside = false;
     },
     processed({"segment slap", "segment status", "fit clip", "boxes inside"}), true, AutoAccept::NotAsked},
    {"invalidPatternKeepsAcceptButNotAutomatically",
     [](CaptureFacts& f, Recorder& r) {
         // Automatic acceptance is requested, but the invalid pattern takes the capture out of it:
         // the outcome is NotAsked and not Refused, with no refusal screen. The operator can still
         // accept by hand.
         f.acquisitionOptions = aoShowInvalidPattern | aoAutoAccept;
         r.single.invalidPattern = true;
     },
     processed({"segment image", "nfiq", "rate 1", "leds red", "accept on, focus repeat", "lcd 25", "refresh",
                "msg 57 error"}),
     true, AutoAccept::NotAsked},
    {"rollNotMatchingItsSlap",
     [](CaptureFacts& f, Recorder& r) {
         // An area of 3 is within the first threshold of 7 and the image is good, so the mismatch
         // is the only reason for review. The stage then leaves out its own LEDs, screen and
         // verdict message.
         f.objectId = 12;
         f.rollCompleted = true;
         f.sessionOptions = soSequenceCheck;
         r.composite = 3;
         r.sequenceMatches = false;
     },
     [] {
         auto s = opened({"composite", artefacts(3, Band::Good)});
         for (const auto& x : kProcessing) s.push_back(x);
         // The sequence check comes after the rating and before the accept state, because its
         // answer decides where the focus goes.
         for (const char* x : {"nfiq", "rate 1", "sequence check", "accept on, focus repeat", "refresh"})
             s.push_back(x);
         return s;
     }(),
     true, AutoAccept::NotAsked},
    {"palmsAreNotRatedWithoutPalmQuality",
     [](CaptureFacts& f, Recorder&) {
         // With the image quality not shown, neither "nfiq" nor "rate" may appear, and the missing
         // rating does not spoil the clean verdict.
         f.objectId = 28;
         f.palmArea = true;
         f.imageQualityShown = false;
     },
     processed({"leds green", "lcd 19", "msg 53", "accept on, focus accept", "refresh"}), false,
     AutoAccept::NotAsked},
    {"poorPalmCompletenessNeedsReviewButAcceptsAutomatically",
     [](CaptureFacts& f, Recorder&) {
         // The two results part here: bad completeness asks for review and moves the focus to
         // repeat, but the LEDs stay green and automatic acceptance is still due.
         f.objectId = 27;
         f.palmArea = true;
         f.area32 = true;
         f.palmCompletenessShown = true;
         f.palmCompleteness = Band::Bad;
         f.imageQualityShown = false;
         f.acquisitionOptions = aoAutoAccept;
     },
     processed({"palm completeness", "leds green", "lcd 68", "msg 77 error", "accept on, focus repeat", "refresh",
                "pump"}),
     true, AutoAccept::Due},
};

INSTANTIATE_TEST_SUITE_P(Captures, Stage, ::testing::ValuesIn(kStageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StageAutoAccept, AnUnratedFingerOfASlapIsNotClean) {
    // A slap taken without segmentation leaves its fingers blank: with a quality
    // algorithm selected that refuses the automatic acceptance.
    CaptureFacts f = flatThumb();
    // The same facts are run three times and one thing is changed between the runs. Only the
    // outcome is looked at, so the log piling up in the shared recorder does no harm.
    f.objectId = 23;
    f.acquisitionOptions = aoAutoAccept;
    f.imageQualityShown = false;
    Recorder r;
    // Blank means that no rating took place and refuses; Unrated means that there was a value but
    // no thresholds to judge it, which is not held against the finger.
    r.segmentBand = Band::Blank;
    EXPECT_EQ(evaluateCapture(f, r).autoAccept, AutoAccept::Refused);
    r.segmentBand = Band::Unrated;  // rated, but without thresholds
    EXPECT_EQ(evaluateCapture(f, r).autoAccept, AutoAccept::Due);
    // The band goes back to Blank, the value that refused in the first run, so the change to Due
    // can only come from the algorithm being 0.
    f.qualityAlgorithm = 0;  // no quality evaluation: the fingers play no part
    r.segmentBand = Band::Blank;
    EXPECT_EQ(evaluateCapture(f, r).autoAccept, AutoAccept::Due);
}

TEST(StageReview, ASlapFingerRatedMediumOrBadNeedsTheOperatorsLook) {
    struct Case {
        Band finger;
        bool review;
    };
    // Blank needs no review here, although it can refuse an automatic acceptance: review follows
    // only from a finger rated medium or bad.
    const Case cases[] = {{Band::Good, false}, {Band::Unrated, false}, {Band::Blank, false},
                          {Band::Medium, true}, {Band::Bad, true}};
    for (const Case& c : cases) {
        CaptureFacts f = flatThumb();
        f.objectId = 23;
        f.acquisitionOptions = aoSegmentation;
        // With the rating of the whole image out of the way, the finger band alone decides the
        // result.
        f.imageQualityShown = false;
        // A new recorder for each case, because the log is searched below and an earlier case's
        // line would be found again.
        Recorder r;
        r.segmentBand = c.finger;
        const EvaluationOutcome out = evaluateCapture(f, r);
        EXPECT_EQ(out.reviewRequired, c.review) << int(c.finger);
        const bool evaluateLine = std::find(r.log.begin(), r.log.end(), "msg 77 error") != r.log.end();
        const bool successLine = std::find(r.log.begin(), r.log.end(), "msg 53") != r.log.end();
        // Exactly one of the two verdict lines may appear, and it has to agree with the review
        // flag.
        EXPECT_EQ(evaluateLine, c.review) << int(c.finger);
        EXPECT_EQ(successLine, !c.review) << int(c.finger);
    }
}

TEST(StageAutoAccept, ArtefactsOfARollCountUnlessTheReportIsOff) {
    CaptureFacts f = flatThumb();
    f.objectId = 11;
    f.rollCompleted = true;
    f.acquisitionOptions = aoAutoAccept;
    Recorder r;
    // The artefact rating then never leaves its start value, and for a roll that expects a report
    // this does not count as clean.
    r.composite = std::nullopt;  // the report failed: the label stays at its start value
    EXPECT_EQ(evaluateCapture(f, r).autoAccept, AutoAccept::Refused);
    // The option is added to automatic acceptance, not put in its place. The composite is still
    // empty, so the second run shows that a report switched off is not looked at.
    f.acquisitionOptions |= aoNoCompositeReport;
    EXPECT_EQ(evaluateCapture(f, r).autoAccept, AutoAccept::Due);
}

TEST(StageArtefacts, TheAreaIsRatedAgainstTheThresholdsAndABadOneNeedsReview) {
    struct Case {
        const char* name;
        std::optional<uint32_t> area;
        uint32_t options;
        int32_t a1, a2;
        Band band;
        bool shown, review;
    };
    // Both thresholds belong to the better band: with 7 and 14, area 7 is good, 8 and 14 are
    // medium and 15 is bad. A first threshold of -1 leaves even 500 unrated. With 12 and 9, area
    // 10 is not above the first but is above the second, and the second decides. Without a report
    // the band stays at Start and asks for no review.
    const Case cases[] = {
        {"at the first threshold", 7u, 0, 7, 14, Band::Good, true, false},
        {"just above it", 8u, 0, 7, 14, Band::Medium, true, true},
        {"at the second", 14u, 0, 7, 14, Band::Medium, true, true},
        {"above the second", 15u, 0, 7, 14, Band::Bad, true, true},
        {"no thresholds", 500u, 0, -1, 14, Band::Unrated, true, false},
        {"thresholds crossed: above the second ends bad", 10u, 0, 12, 9, Band::Bad, true, true},
        {"the report is off", 15u, aoNoCompositeReport, 7, 14, Band::Start, false, false},
        {"the report failed", std::nullopt, 0, 7, 14, Band::Start, false, false},
    };
    for (const Case& c : cases) {
        CaptureFacts f = flatThumb();
        f.objectId = 11;
        f.rollCompleted = true;
        f.acquisitionOptions = c.options;
        f.artefactsThreshold1 = c.a1;
        f.artefactsThreshold2 = c.a2;
        Recorder r;
        r.composite = c.area;
        const EvaluationOutcome out = evaluateCapture(f, r);
        EXPECT_EQ(out.artefacts, c.band) << c.name;
        EXPECT_EQ(out.reviewRequired, c.review) << c.name;
        // When there is no area the search uses 0. The two cases without a report expect that no
        // such line is found.
        const bool shown = std::find(r.log.begin(), r.log.end(), artefacts(c.area.value_or(0), c.band)) != r.log.end();
        EXPECT_EQ(shown, c.shown) << c.name;
    }
}

TEST(StageOutcome, KeepsTheBandsItRated) {
    CaptureFacts f = flatThumb();
    f.objectId = 11;
    f.rollCompleted = true;
    Recorder r;
    // An area of 10 lies between 7 and 14 and is medium, while the image is good. The outcome must
    // keep the two bands apart, and the worse one is enough to require review.
    r.composite = 10;
    r.rating = Band::Good;
    const EvaluationOutcome out = evaluateCapture(f, r);
    EXPECT_EQ(out.artefacts, Band::Medium);
    EXPECT_EQ(out.imageQuality, Band::Good);
    EXPECT_TRUE(out.reviewRequired);
}

}  // namespace
}  // namespace qorv
