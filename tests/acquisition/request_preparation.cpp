// The request's side of object preparation with the scripted scanner: sizes,
// clipping size, thresholds, segment images, and the failures that end the
// request before the window lays itself out.
#include <gtest/gtest.h>

#include "acquisition/Preparation.h"
#include "tests/fakes/FakeRequestSession.h"

namespace qorv::testing {
namespace {

class Preparing : public ::testing::Test {
protected:
    Preparing() {
        req.begin(0, nullptr, 0);
        req.currentObjectId = 2;
        scanner().setAreaSizes(2, 400, 500, 200, 250);  // flat fingers
    }
    fakes::FakeScanner& scanner() { return session.scannerFake; }

    TAcquisitionRequest req;
    fakes::FakeRequestSession session;
    TSessionSettings settings;
};

TEST_F(Preparing, SizesScalesAndThresholdsOfTheObject) {
    settings.imageWidth[2] = 300;
    settings.imageHeight[2] = 800;  // larger than the scanner's image: held to it for the clip
    settings.contrastThreshold1[2] = 90;
    settings.qualityThreshold2[2] = 4;
    ASSERT_TRUE(prepareSizes(req, session, settings, 2));
    EXPECT_EQ(req.scanWidth, 400u);
    EXPECT_EQ(req.scanHeight, 500u);
    EXPECT_EQ(req.previewWidth, 200u);
    EXPECT_DOUBLE_EQ(req.scanAspect, 0.8);
    EXPECT_DOUBLE_EQ(req.previewScale, 2.0);
    EXPECT_EQ(req.frameWidth, 400u);
    EXPECT_EQ(req.clipWidth, 300u);
    EXPECT_EQ(req.clipHeight, 500u);
    EXPECT_EQ(settings.imageHeight[2], 800) << "the setting itself stays";
    EXPECT_EQ(req.contrastThreshold1, 90);
    EXPECT_EQ(req.qualityThreshold2, 4);
    EXPECT_FALSE(req.decided());
}

TEST_F(Preparing, PreviewSizeFollowsTheFullPreviewOptionWhereTheScannerHasIt) {
    struct Case {
        uint32_t options;
        uint32_t supported;
        int previewWidth, previewHeight;  // what the scanner answers for the preview
        uint32_t expectWidth;
    };
    const Case cases[] = {
        {aoFullPreview, scanOptionFullPreview, 200, 250, 400},
        {aoFullPreview, 0, 200, 250, 200},
        {0, scanOptionFullPreview, 200, 250, 200},
        {0, 0, 0, 0, 400},  // no preview size: the full size
    };
    settings.imageWidth[2] = 400;
    settings.imageHeight[2] = 500;
    for (const Case& c : cases) {
        req.acquisitionOptions = c.options;
        scanner().scanOptions = c.supported;
        scanner().setImageSize(2, 1, 1, c.previewWidth, c.previewHeight);
        ASSERT_TRUE(prepareSizes(req, session, settings, 2));
        EXPECT_EQ(req.previewWidth, c.expectWidth) << c.options << " " << c.supported;
    }
}

TEST_F(Preparing, ScannerFailuresEndTheRequestWithTheOperationsName) {
    struct Case {
        const char* op;
        int status;
        const char* reported;
        int reportedStatus;
    };
    const Case cases[] = {
        {"QORVAPI_GetSupportedScanOptions", scanner::kUsbDriverError, "QORVAPI_GetSupportedScanOptions",
         scanner::kUsbDriverError},
        {"QORVAPI_GetImageSize", scanner::kNotConfigured, "QORVAPI_GetImageSize", scanner::kNotConfigured},
    };
    for (const Case& c : cases) {
        TAcquisitionRequest r;
        r.begin(0, nullptr, 0);
        r.currentObjectId = 2;
        scanner().clearFailures();
        scanner().failAlways(c.op, c.status);
        EXPECT_FALSE(prepareSizes(r, session, settings, 2)) << c.op;
        EXPECT_EQ(r.acquisitionResult, result::failed) << c.op;
        ASSERT_FALSE(session.scannerErrors.empty());
        EXPECT_EQ(session.scannerErrors.back(), (std::pair<std::string, int>{c.reported, c.reportedStatus}));
    }
}

TEST_F(Preparing, ASizeThatMakesNoSenseIsRefused) {
    for (const auto& [w, h] : {std::pair{0, 500}, std::pair{400, -1}, std::pair{40000, 500}}) {
        TAcquisitionRequest r;
        r.begin(0, nullptr, 0);
        r.currentObjectId = 2;
        scanner().setImageSize(2, 1, 0, w, h);
        EXPECT_FALSE(prepareSizes(r, session, settings, 2)) << w << "x" << h;
        EXPECT_EQ(session.scannerErrors.back(),
                  (std::pair<std::string, int>{"QORVAPI_GetImageSize", scanner::kObjectNotSupported}));
    }
}

// The default size of an object comes from its group's area; a device that
// acquires the object on another area leaves it 0 x 0 until the host sets one.
TEST_F(Preparing, AnObjectWithoutAnImageSizeIsRefusedRatherThanAcceptedEmpty) {
    for (const auto& [w, h] : {std::pair{0, 0}, std::pair{400, 0}, std::pair{0, 500}}) {
        TAcquisitionRequest r;
        r.begin(0, nullptr, 0);
        r.currentObjectId = 2;
        settings.imageWidth[2] = w;
        settings.imageHeight[2] = h;
        EXPECT_FALSE(prepareSizes(r, session, settings, 2)) << w << "x" << h;
        EXPECT_EQ(r.acquisitionResult, result::failed);
        EXPECT_EQ(session.scannerErrors.back(),
                  (std::pair<std::string, int>{"QORVAPI_GetImageSize", scanner::kObjectNotSupported}));
    }
}

TEST_F(Preparing, SegmentImagesTakeTheLargestFlatSizeOfTheSlapsFingers) {
    req.currentObjectId = 23;  // right index .. little: flat objects 2..5
    settings.imageWidth[2] = 300;
    settings.imageHeight[3] = 420;
    settings.imageWidth[5] = 310;
    settings.imageWidth[7] = 900;  // a finger of the other hand does not count
    ASSERT_TRUE(reserveSegmentImages(req, session, settings));
    EXPECT_EQ(req.segmentMaxWidth, 310);
    EXPECT_EQ(req.segmentMaxHeight, 420);
    for (const auto& image : req.segmentImages) EXPECT_EQ(image.size(), 310u * 420u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(req.segmentRecords[i].image, req.segmentImages[i].data());
}

}  // namespace
}  // namespace qorv::testing
