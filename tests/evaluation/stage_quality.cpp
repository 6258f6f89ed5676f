// The quality stage on its own: which image the quality library is given (at
// 500 ppi, converted by the scanner when it takes 1000 ppi images), and how a
// missing image, a failed conversion and a refusal come out. No window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "evaluation/Quality.h"
#include "objects/Codes.h"
#include "tests/fakes/FakeQuality.h"
#include "tests/fakes/FakeScanner.h"

namespace qorv {
namespace {

using fakes::FakeQuality;
using fakes::FakeScanner;

// Rows alternate 0 and 200: every 2 x 2 mean is 100, while any row of the
// unconverted image holds only 0 or only 200.
std::vector<uint8_t> stripes(uint32_t width, uint32_t height) {
    // Widening before the multiplication keeps the product from being computed in 32 bits, where a
    // large size could wrap.
    std::vector<uint8_t> image(std::size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        std::fill_n(image.begin() + std::ptrdiff_t(y) * width, width, static_cast<uint8_t>(y % 2 ? 200 : 0));
    return image;
}

// The rated size is what the library must be given: half the captured size at 1000 ppi, the same
// size at 500 ppi.
struct SizeCase {
    const char* name;
    bool dpi1000;
    uint32_t width, height;
    uint32_t ratedWidth, ratedHeight;
};

class QualityStageSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(QualityStageSize, TheLibraryRatesTheImageAt500Ppi) {
    const SizeCase& c = GetParam();
    FakeScanner scanner;
    FakeQuality quality;
    // The pair is the library's status and its rating: success with a rating of 2, which the stage
    // has to pass on unchanged.
    quality.setDefault({0, 2});
    const std::vector<uint8_t> image = stripes(c.width, c.height);

    const NfiqRating r = rateNfiq(scanner, quality, image.data(), c.width, c.height, c.dpi1000);

    EXPECT_EQ(r.nfiq, 2);
    EXPECT_FALSE(r.conversionFailed());
    const auto conversions = scanner.callsOf(kConversionOperation);
    // At 500 ppi the scanner must not be asked at all. The assertion also guards the index used
    // below.
    ASSERT_EQ(conversions.size(), c.dpi1000 ? 1u : 0u);
    if (c.dpi1000) {
        // The conversion receives the caller's own buffer and its full size; the halving shows
        // only in what the quality library is given afterwards.
        EXPECT_EQ(conversions[0].args[0], reinterpret_cast<int64_t>(image.data()));
        EXPECT_EQ(conversions[0].args[2], c.width);
        EXPECT_EQ(conversions[0].args[3], c.height);
    }
    ASSERT_EQ(quality.calls().size(), 1u);
    const FakeQuality::Call& call = quality.calls()[0];
    EXPECT_EQ(call.width, int(c.ratedWidth));
    EXPECT_EQ(call.height, int(c.ratedHeight));
    EXPECT_EQ(call.flags, 0);
    // Two rows of 0 and 200 average to (0 + 0 + 200 + 200) / 4 = 100, so a pixel of any other
    // value means the original image was passed on.
    if (c.dpi1000)
        EXPECT_TRUE(std::all_of(call.image.begin(), call.image.end(), [](uint8_t v) { return v == 100; }))
            << "the converted image, not the original";
    else
        EXPECT_EQ(call.image, image) << "the image as it is";
}

// Halving truncates: 401 x 301 becomes 200 x 150 and the last column and row are left out. The
// same size at 500 ppi must stay odd.
const SizeCase kSizes[] = {
    {"at500PpiAsItIs", false, 400, 300, 400, 300},
    {"at1000PpiHalved", true, 1600, 1500, 800, 750},
    {"oddSizesRoundDown", true, 401, 301, 200, 150},
    {"oddSizeAt500PpiUntouched", false, 401, 301, 401, 301},
};

INSTANTIATE_TEST_SUITE_P(Sizes, QualityStageSize, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// What the scanner answers and what the rating reports are separate fields, because a conversion
// that is never tried must report 0. The two counts tell how far the stage got before it gave up.
struct FailureCase {
    const char* name;
    bool dpi1000;
    bool noImage;
    uint32_t width, height;
    int conversionStatus;  // what the scanner answers
    int qualityStatus;     // what the library answers
    int expectedConversionStatus;
    std::size_t conversions;
    std::size_t qualityCalls;
};

class QualityStageFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(QualityStageFailure, NoValueIsRatedAndTheFailureIsKept) {
    const FailureCase& c = GetParam();
    FakeScanner scanner;
    FakeQuality quality;
    // The library's answer carries a rating of 3 even when its status is a refusal, so the value
    // must be discarded because of the status.
    quality.setDefault({c.qualityStatus, 3});
    if (c.conversionStatus != 0) scanner.failAlways(kConversionOperation, c.conversionStatus);
    // At least one byte is kept, because an empty vector may return a null pointer and the cases
    // without width or height would then test the null image instead.
    const std::vector<uint8_t> image(std::max<std::size_t>(1, std::size_t(c.width) * c.height), 90);

    const NfiqRating r =
        rateNfiq(scanner, quality, c.noImage ? nullptr : image.data(), c.width, c.height, c.dpi1000);

    EXPECT_EQ(r.nfiq, kQualityFailed);
    EXPECT_EQ(r.conversionStatus, c.expectedConversionStatus);
    // A refusal by the library leaves the conversion status at 0, so a caller can tell the two
    // failures apart although both give kQualityFailed.
    EXPECT_EQ(r.conversionFailed(), c.expectedConversionStatus != 0);
    EXPECT_EQ(scanner.callsOf(kConversionOperation).size(), c.conversions);
    EXPECT_EQ(quality.calls().size(), c.qualityCalls);
}

// A null image or a zero dimension ends the stage before either library is called. A width of 1
// gets further: the conversion runs and succeeds, but 1 / 2 leaves no column, so the quality
// library is not asked.
const FailureCase kFailures[] = {
    {"libraryRefusesAt500Ppi", false, false, 200, 200, 0, 1, 0, 0, 1},
    {"libraryRefusesAt1000Ppi", true, false, 200, 200, 0, 2, 0, 1, 1},
    {"conversionFailsAndTheLibraryIsNotAsked", true, false, 200, 200, 7, 0, 7, 1, 0},
    {"noImage", false, true, 200, 200, 0, 0, 0, 0, 0},
    {"noImageAt1000PpiIsNotConverted", true, true, 200, 200, 0, 0, 0, 0, 0},
    {"noWidth", false, false, 0, 200, 0, 0, 0, 0, 0},
    {"noHeight", true, false, 200, 0, 0, 0, 0, 0, 0},
    {"tooNarrowToHalve", true, false, 1, 200, 0, 0, 0, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Failures, QualityStageFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorv
