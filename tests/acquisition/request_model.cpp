// The request as a model: its transitions and what acceptance takes from it,
// without a window or a scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "acquisition/Request.h"
#include "tests/fakes/FakeScanner.h"

namespace qorv::testing {
namespace {

// Calls the request's transitions directly and checks the state they leave, then checks the rules
// for accepting an image. The order of calls is begin, beginStart, the scanner's preview and
// acquisition events, a decision, and end; the tests enter this chain at the point they need. A
// request keeps its first decision unless an error follows. The image moves from the scanner's
// live buffer into the request's own one, and from the frame bitmap, clipped or whole, into the
// result bitmap.
TEST(RequestDecisions, TheFirstDecisionStandsAnErrorOverridesAll) {
    struct Case {
        const char* name;
        std::vector<std::function<void(TAcquisitionRequest&)>> steps;
        int32_t result;
    };
    // Builds a step for the table. The inner lambda copies the code, so it stays valid after this
    // call has returned.
    auto decide = [](int32_t code) { return [code](TAcquisitionRequest& r) { r.decide(code); }; };
    auto fail = [](TAcquisitionRequest& r) { r.fail(); };
    const Case cases[] = {
        {"accept", {decide(result::ok)}, result::ok},
        {"skip then accept", {decide(result::skipped), decide(result::ok)}, result::skipped},
        {"stop then skip", {decide(result::stopped), decide(result::skipped)}, result::stopped},
        {"accept then error", {decide(result::ok), fail}, result::failed},
        {"error then skip", {fail, decide(result::skipped)}, result::failed},
    };
    for (const Case& c : cases) {
        TAcquisitionRequest r;
        // Puts the request into its pending state first; decide and fail are then measured from
        // there.
        r.begin(0, nullptr, 0);
        for (const auto& step : c.steps) step(r);
        EXPECT_EQ(r.acquisitionResult, c.result) << c.name;
        EXPECT_EQ(r.phase, Phase::Finished) << c.name;
        EXPECT_TRUE(r.decided()) << c.name;
    }
}

TEST(RequestDecisions, BeginHandsOverANewPendingRequest) {
    TAcquisitionRequest r;
    // The object is decided before begin, which shows that a request used once can be begun again
    // without the old decision leaking into the new one.
    r.decide(result::ok);
    int seen = 0;
    r.begin(aoSegmentation | aoSound, [&](int32_t v) { seen = v; return uint8_t{1}; }, 42);
    EXPECT_FALSE(r.decided());
    EXPECT_EQ(r.acquisitionOptions, uint32_t(aoSegmentation | aoSound));
    ASSERT_TRUE(r.afterStartCallback);
    // Called the way a caller would, with the stored user data as argument, so 42 proves that both
    // were kept together.
    r.afterStartCallback(r.callbackUserData);
    EXPECT_EQ(seen, 42);
}

TEST(RequestStart, AStartForgetsTheLastCapture) {
    TAcquisitionRequest r;
    const uint8_t frame[4] = {};
    r.frameData = frame;
    r.rollCompleted = true;
    r.imageNfiq = 3;
    r.imageScore = 70;
    r.itemReason = reason::amputated;
    r.diagnosticFlags = 0x40;
    r.contrast = 180;
    r.palmCompleteness = 95;
    r.imageQuality = Band::Good;
    r.artefacts = Band::Bad;
    r.waitingForPedalRelease = true;
    // Everything above holds a value a finished capture could have left. The reset values differ
    // by kind: the bands go to Start, NFIQ and score to the not-evaluated mark, contrast and palm
    // completeness to 0.
    r.beginStart();
    EXPECT_EQ(r.phase, Phase::Starting);
    EXPECT_EQ(r.frameData, nullptr);
    EXPECT_FALSE(r.rollCompleted);
    EXPECT_EQ(r.imageNfiq, kQualityNotEvaluated);
    EXPECT_EQ(r.imageScore, kQualityNotEvaluated);
    EXPECT_EQ(r.itemReason, reason::none);
    EXPECT_EQ(r.diagnosticFlags, 0u);
    EXPECT_EQ(r.contrast, 0) << "no contrast yet means no fingerprint";
    EXPECT_EQ(r.palmCompleteness, 0);
    EXPECT_EQ(r.imageQuality, Band::Start);
    EXPECT_EQ(r.artefacts, Band::Start);
    EXPECT_FALSE(r.waitingForPedalRelease);
}

TEST(RequestStart, TheScannersStartClearsReviewAndPatternFindings) {
    TAcquisitionRequest r;
    r.reviewRequired = r.invalidPatternFound = r.incompletePatternFound = r.inclinationFound = true;
    r.started();
    EXPECT_FALSE(r.reviewRequired || r.invalidPatternFound || r.incompletePatternFound || r.inclinationFound);
}

TEST(RequestEvents, PhasesFollowTheScanner) {
    TAcquisitionRequest r;
    r.currentObjectId = 12;  // a rolled finger
    r.begin(0, nullptr, 0);
    r.beginStart();
    r.previewStarted();
    EXPECT_TRUE(r.scannerBusy);
    // A started preview alone makes the scanner busy; the phase and previewActive are checked
    // after the agreement, which is a separate step.
    r.previewAgreed();
    EXPECT_EQ(r.phase, Phase::Preview);
    EXPECT_TRUE(r.previewActive);
    r.acquisitionStarted();
    EXPECT_EQ(r.phase, Phase::Acquiring);
    EXPECT_FALSE(r.previewActive);
    r.acquisitionEnded(true);
    // The end clears the busy mark and, for a rolled finger, takes over the completion flag it is
    // given.
    EXPECT_FALSE(r.scannerBusy);
    EXPECT_TRUE(r.rollCompleted);

    // A flat finger has no roll to complete; a skipped request stays finished.
    TAcquisitionRequest flat;
    flat.currentObjectId = 2;
    flat.begin(0, nullptr, 0);
    flat.decide(result::skipped);
    // The late start must not move the phase from Finished back to Acquiring.
    flat.acquisitionStarted();
    EXPECT_EQ(flat.phase, Phase::Finished);
    flat.acquisitionEnded(true);
    EXPECT_FALSE(flat.rollCompleted);

    TAcquisitionRequest failing;
    failing.begin(0, nullptr, 0);
    failing.previewStarted();
    // An error has to clear scannerBusy as well as fail the request, since no acquisition end will
    // follow to do it.
    failing.scannerError();
    EXPECT_FALSE(failing.scannerBusy) << "the call must not wait for an end that never comes";
    EXPECT_EQ(failing.acquisitionResult, result::failed);
}

TEST(RequestAcceptance, EveryAbsentFingerNeedsAReason) {
    struct Case {
        int objectId;
        std::vector<bool> present;
        std::vector<int32_t> reasons;
        bool ok;
    };
    // In the reasons column -1 means none was given: the second case fails on it and the third
    // passes once slot 1 has a reason.
    const Case cases[] = {
        {23, {true, true, true, true}, {-1, -1, -1, -1}, true},
        {23, {true, false, true, true}, {-1, -1, -1, -1}, false},
        {23, {true, false, true, true}, {-1, reason::amputated, -1, -1}, true},
        {23, {false, false, false, false}, {1, 2, 1, 2}, true},
        // Two-finger slaps use two slots; the others do not count.
        {21, {true, true, false, false}, {-1, -1, -1, -1}, true},
        {21, {true, false, false, false}, {-1, -1, -1, -1}, false},
        // Single objects have no segments.
        {1, {false, false, false, false}, {-1, -1, -1, -1}, true},
    };
    for (const Case& c : cases) {
        TAcquisitionRequest r;
        r.currentObjectId = c.objectId;
        for (std::size_t i = 0; i < 4; ++i) {
            r.segments[i].present = c.present[i];
            // All four slots are filled even for objects that use fewer, so the check has to pick
            // the slots by the object. For object 21, slots 2 and 3 are absent without a reason
            // and still pass.
            r.segments[i].reason = c.reasons[i];
        }
        EXPECT_EQ(r.absentFingersHaveReasons(), c.ok) << c.objectId;
    }
}

// The captured image at the scan's end: the scanner's final image into our own
// buffer when the last frame has the scan area's size, else that frame as it is.
struct FinalImageCase {
    const char* name;
    uint32_t frameWidth, frameHeight;
    int fetchStatus;  // what the scanner answers to the fetch
    bool fetched;     // the scanner was asked for its final image
    uint8_t expected; // every byte of the image taken
};

// Gives the two sources different bytes: the scanner's final image is 48 bytes of 200, and a live
// frame is filled with 50. Any byte of the image taken therefore tells where it came from. The
// scan area is 8 x 6, against which the last frame's size is compared.
class RequestFinalImage : public ::testing::TestWithParam<FinalImageCase> {
protected:
    RequestFinalImage() {
        r.scanWidth = 8;
        r.scanHeight = 6;
        scanner.finalImage.assign(8 * 6, 200);
    }
    // The scanner's live buffer of the last frame, filled with 50.
    void lastFrame(uint32_t width, uint32_t height) {
        live.assign(std::size_t(width) * height, 50);
        // The request merely points into this vector, so the fixture keeps it as a member for the
        // whole test.
        r.frameData = live.data();
        r.frameWidth = width;
        r.frameHeight = height;
    }
    TAcquisitionRequest r;
    fakes::FakeScanner scanner;
    std::vector<uint8_t> live;
};

TEST_P(RequestFinalImage, IsTakenIntoTheRequestsOwnBuffer) {
    const FinalImageCase& c = GetParam();
    // The refusal is scripted before the take. With status 4 the fetch is still made, but the
    // bytes have to stay 50.
    if (c.fetchStatus != 0) scanner.failAlways("QORVAPI_GetFinalImage", c.fetchStatus);
    lastFrame(c.frameWidth, c.frameHeight);

    r.takeFinalImage(scanner);

    const auto fetches = scanner.callsOf("QORVAPI_GetFinalImage");
    ASSERT_EQ(fetches.size(), c.fetched ? 1u : 0u);
    // The address passed to the scanner is the request's own buffer, so the fetch fills it
    // directly. It also means the buffer must not be reallocated after the fetch.
    if (c.fetched) EXPECT_EQ(fetches[0].args[0], reinterpret_cast<int64_t>(r.finalImage.data()));
    ASSERT_EQ(r.finalImage.size(), std::size_t(c.frameWidth) * c.frameHeight);
    EXPECT_EQ(r.frameData, r.finalImage.data()) << "the image shown and evaluated is our copy";
    EXPECT_TRUE(std::all_of(r.finalImage.begin(), r.finalImage.end(), [&](uint8_t v) { return v == c.expected; }));
    EXPECT_TRUE(std::all_of(live.begin(), live.end(), [](uint8_t v) { return v == 50; }))
        << "the scanner's buffer is never written";
    EXPECT_EQ(r.frameWidth, c.frameWidth);
    EXPECT_EQ(r.frameHeight, c.frameHeight);
}

// Both sides have to match for a fetch: 8 x 3 and 4 x 6 each match one side of 8 x 6 and are
// copied as they are.
const FinalImageCase kFinalImages[] = {
    {"frameOfTheScanAreaGetsTheFinalImage", 8, 6, 0, true, 200},
    {"smallerFrameIsKeptAsItIs", 4, 3, 0, false, 50},
    {"frameOfTheScanAreasWidthOnlyIsKept", 8, 3, 0, false, 50},
    {"frameOfTheScanAreasHeightOnlyIsKept", 4, 6, 0, false, 50},
    {"aRefusedFetchLeavesTheLastFrame", 8, 6, 4, true, 50},
};

// The names become part of the test names, so they have to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, RequestFinalImage, ::testing::ValuesIn(kFinalImages),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST_F on the parameterized fixture runs once and has no parameter, so GetParam must not
// be called in it.
TEST_F(RequestFinalImage, WithoutAFrameNothingIsTaken) {
    r.takeFinalImage(scanner);
    EXPECT_EQ(r.frameData, nullptr);
    EXPECT_TRUE(r.finalImage.empty());
    EXPECT_TRUE(scanner.callsOf("QORVAPI_GetFinalImage").empty());
}

TEST_F(RequestFinalImage, AnImageTakenAgainKeepsItsBytes) {
    lastFrame(4, 3);
    r.takeFinalImage(scanner);
    r.finalImage[5] = 77;
    // By now frameData already points at finalImage, so source and target are the same buffer. The
    // 77 written in between would be lost if the buffer were cleared or refilled before the copy.
    r.takeFinalImage(scanner);
    ASSERT_EQ(r.finalImage.size(), 12u);
    EXPECT_EQ(r.frameData, r.finalImage.data());
    EXPECT_EQ(r.finalImage[5], 77);
    EXPECT_EQ(r.finalImage[4], 50);
}

TEST(RequestAcceptance, TheAcceptedImageIsTheClipWhileItIsShown) {
    TAcquisitionRequest r;
    for (int i = 0; i < 256; ++i) r.greyPalette[i] = uint32_t(i) << 16 | uint32_t(i) << 8 | uint32_t(i);
    r.frameBitmap = std::make_shared<tk::Bitmap>(6, 4, tk::Bitmap::Format::Indexed8);
    r.frameBitmap->setPalette(r.greyPalette);
    // The grey value encodes its position, 10 * y + x, so a single pixel shows which row and
    // column it was copied from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) r.frameBitmap->scanLine(y)[x] = static_cast<uint8_t>(10 * y + x);
    r.resultBitmap = std::make_shared<tk::Bitmap>(0, 0, tk::Bitmap::Format::Indexed8);

    // Left, top, right, bottom, with the last two exclusive: 5 - 2 = 3 columns and 3 - 1 = 2 rows.
    // The first pixel is row 1, column 2, which is 12; the last is row 2, column 4, which is 24.
    r.clipRect = {2, 1, 5, 3};
    r.clipShown = true;
    r.takeAcceptedImage();
    ASSERT_EQ(r.resultBitmap->width(), 3);
    ASSERT_EQ(r.resultBitmap->height(), 2);
    EXPECT_EQ(r.resultBitmap->scanLine(0)[0], 12);
    EXPECT_EQ(r.resultBitmap->scanLine(1)[2], 24);
    EXPECT_TRUE(r.resultBitmap->hasGreyPalette());

    EXPECT_EQ(r.acceptedBounds(), r.clipRect);
    r.clipShown = false;  // the rectangle is kept but not shown: the whole image
    // The unclipped bounds come from the scan size, so it is set to the bitmap's 6 x 4.
    r.scanWidth = 6;
    r.scanHeight = 4;
    EXPECT_EQ(r.acceptedBounds(), (ClipRect{0, 0, 6, 4}));
    r.takeAcceptedImage();
    EXPECT_EQ(r.resultBitmap->width(), 6);
    EXPECT_EQ(r.resultBitmap->height(), 4);
    EXPECT_EQ(r.resultBitmap->scanLine(3)[5], 35);
}

TEST(RequestEnd, PresetsLastOneRequestAndSlapImagesAreReleased) {
    TAcquisitionRequest r;
    r.currentObjectId = 22;
    for (std::size_t i = 0; i < 4; ++i) {
        r.segments[i].presetReason = reason::unprintable;
        r.segmentImages[i].assign(100, 1);
        // The record points into the vector beside it. end() has to null the pointer when it
        // empties the vector, or the record would keep an address that is no longer valid.
        r.segmentRecords[i].image = r.segmentImages[i].data();
    }
    r.phase = Phase::Finished;
    r.end();
    EXPECT_EQ(r.phase, Phase::Idle) << "the request has returned";
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.segments[i].presetReason, reason::none);
        EXPECT_TRUE(r.segmentImages[i].empty());
        EXPECT_EQ(r.segmentRecords[i].image, nullptr);
    }
}

}  // namespace
}  // namespace qorv::testing
