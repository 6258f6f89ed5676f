/*
 * Copies the image into the log at call time, so tests can compare it even after the caller reuses
 * the buffer; a 2 x 3 image logs 6 bytes. The answer is chosen afterwards.
 */
#include "tests/fakes/FakeQuality.h"

namespace qorv::fakes {

int FakeQuality::getImageQuality(const uint8_t* image, int width, int height, int* quality,
                                 int flags) {
    Call call{width, height, flags, image == nullptr, quality == nullptr, {}};
    if (image != nullptr && width > 0 && height > 0)
        call.image.assign(image, image + static_cast<size_t>(width) * static_cast<size_t>(height));
    calls_.push_back(std::move(call));
    Result r = fallback_;
    if (!script_.empty()) {
        r = script_.front();
        script_.pop_front();
    }
    // Like the library: the value is written only on success.
    if (r.status == 0 && quality != nullptr) *quality = r.quality;
    return r.status;
}

}  // namespace qorv::fakes
