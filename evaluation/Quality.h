#pragma once
// The quality library's call on an image as a stage: the image in, through the
// scanner's 1000 to 500 ppi conversion where the scanner takes 1000 ppi images
// (the measure is defined at 500 ppi), and out the NFIQ value or the failure.
// What a failed conversion does to the request is the caller's.
#include <cstdint>

#include "platform/ports/QualityPort.h"
#include "platform/ports/ScannerPort.h"

namespace qorv {

// The scanner call named in the last error when the conversion fails.
inline constexpr const char* kConversionOperation = "QORVAPI_ConvertImageFrom1000to500DPI";

struct NfiqRating {
    // 1..5, or kQualityFailed when there was no image, the conversion failed
    // or the library refused.
    int32_t nfiq = 0;
    // The conversion's status when it failed (the library was then not asked),
    // else 0.
    int conversionStatus = 0;
    bool conversionFailed() const { return conversionStatus != 0; }
};

// Rates `width` x `height` bytes at `image`; `dpi1000` says the image is at
// 1000 ppi and is rated at half its size.
NfiqRating rateNfiq(ScannerPort& scanner, QualityPort& quality, const uint8_t* image, uint32_t width,
                    uint32_t height, bool dpi1000);

}  // namespace qorv
