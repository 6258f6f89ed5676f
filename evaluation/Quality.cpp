/*
 * Rates one image in a single pass. The result starts out as failed and each early return leaves
 * it so; only a successful answer from the quality library replaces that value.
 */
#include "evaluation/Quality.h"

#include <algorithm>
#include <vector>

#include "objects/Codes.h"

namespace qorv {

NfiqRating rateNfiq(ScannerPort& scanner, QualityPort& quality, const uint8_t* image, uint32_t width,
                    uint32_t height, bool dpi1000) {
    NfiqRating out;
    out.nfiq = kQualityFailed;
    if (image == nullptr || width == 0 || height == 0) return out;
    // Lives outside the branch because image points into it until the quality call has returned.
    std::vector<uint8_t> halfSize;
    if (dpi1000) {
        const std::size_t w = width, h = height;
        // Room for what the conversion writes, odd sizes included.
        halfSize.resize(std::max(w * h / 4, (w / 2) * (h / 2)));
        const int status = scanner.convertImageFrom1000to500DPI(image, halfSize.data(), static_cast<int32_t>(width),
                                                                static_cast<int32_t>(height));
        if (status != 0) {
            out.conversionStatus = status;
            return out;
        }
        image = halfSize.data();
        width /= 2;
        height /= 2;
        // A side of 1 halves to 0, so the rating stays failed although conversionStatus is 0.
        if (width == 0 || height == 0) return out;
    }
    int value = 0;
    if (quality.getImageQuality(image, static_cast<int>(width), static_cast<int>(height), &value, 0) != 0) return out;
    out.nfiq = value;
    return out;
}

}  // namespace qorv
