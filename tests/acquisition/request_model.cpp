// The request as a model: its transitions and what acceptance takes from it,
// without a window or a scanner.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "acquisition/Request.h"

namespace qorv::testing {
namespace {

TEST(RequestDecisions, TheFirstDecisionStandsAnErrorOverridesAll) {
    struct Case {
        const char* name;
        std::vector<std::function<void(TAcquisitionRequest&)>> steps;
        int32_t result;
    };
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
        r.begin(0, nullptr, 0);
        for (const auto& step : c.steps) step(r);
        EXPECT_EQ(r.acquisitionResult, c.result) << c.name;
        EXPECT_EQ(r.phase, Phase::Finished) << c.name;
        EXPECT_TRUE(r.decided()) << c.name;
    }
}

TEST(RequestDecisions, BeginHandsOverANewPendingRequest) {
    TAcquisitionRequest r;
    r.decide(result::ok);
    int seen = 0;
    r.begin(aoSegmentation | aoSound, [&](int32_t v) { seen = v; return uint8_t{1}; }, 42);
    EXPECT_FALSE(r.decided());
    EXPECT_EQ(r.acquisitionOptions, uint32_t(aoSegmentation | aoSound));
    ASSERT_TRUE(r.afterStartCallback);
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
    r.previewAgreed();
    EXPECT_EQ(r.phase, Phase::Preview);
    EXPECT_TRUE(r.previewActive);
    r.acquisitionStarted();
    EXPECT_EQ(r.phase, Phase::Acquiring);
    EXPECT_FALSE(r.previewActive);
    r.acquisitionEnded(true);
    EXPECT_FALSE(r.scannerBusy);
    EXPECT_TRUE(r.rollCompleted);

    // A flat finger has no roll to complete; a skipped request stays finished.
    TAcquisitionRequest flat;
    flat.currentObjectId = 2;
    flat.begin(0, nullptr, 0);
    flat.decide(result::skipped);
    flat.acquisitionStarted();
    EXPECT_EQ(flat.phase, Phase::Finished);
    flat.acquisitionEnded(true);
    EXPECT_FALSE(flat.rollCompleted);

    TAcquisitionRequest failing;
    failing.begin(0, nullptr, 0);
    failing.previewStarted();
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
            r.segments[i].reason = c.reasons[i];
        }
        EXPECT_EQ(r.absentFingersHaveReasons(), c.ok) << c.objectId;
    }
}

TEST(RequestAcceptance, TheAcceptedImageIsTheClipWhileItIsShown) {
    TAcquisitionRequest r;
    for (int i = 0; i < 256; ++i) r.greyPalette[i] = uint32_t(i) << 16 | uint32_t(i) << 8 | uint32_t(i);
    r.frameBitmap = std::make_shared<tk::Bitmap>(6, 4, tk::Bitmap::Format::Indexed8);
    r.frameBitmap->setPalette(r.greyPalette);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) r.frameBitmap->scanLine(y)[x] = static_cast<uint8_t>(10 * y + x);
    r.resultBitmap = std::make_shared<tk::Bitmap>(0, 0, tk::Bitmap::Format::Indexed8);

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
