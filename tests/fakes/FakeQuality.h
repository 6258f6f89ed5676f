#pragma once
// Scripted quality library: answers calls from a queue of results (then the
// default) and logs every call with a copy of the image it was given.
#include <cstddef>
#include <deque>
#include <vector>

#include "platform/ports/QualityPort.h"

namespace qorv::fakes {

class FakeQuality final : public QualityPort {
public:
    struct Result {
        int status = 0;
        int quality = 1;
    };
    struct Call {
        int width = 0, height = 0, flags = 0;
        bool imageNull = false, qualityNull = false;
        std::vector<uint8_t> image;  // width x height bytes, empty for a null image
    };

    void setDefault(Result r) { fallback_ = r; }
    void push(Result r) { script_.push_back(r); }

    int getImageQuality(const uint8_t* image, int width, int height, int* quality,
                        int flags) override;

    const std::vector<Call>& calls() const { return calls_; }

private:
    Result fallback_;
    std::deque<Result> script_;
    std::vector<Call> calls_;
};

}  // namespace qorv::fakes
