#pragma once
// The fingerprint quality library as the product sees it: one method per C call.
#include <cstdint>

namespace qorv {

class QualityPort {
public:
    virtual ~QualityPort() = default;
    // QVNFIQ_GetImageQuality: 0 = success with 1..5 in *quality.
    virtual int getImageQuality(const uint8_t* image, int width, int height, int* quality,
                                int flags) = 0;
};

}  // namespace qorv
