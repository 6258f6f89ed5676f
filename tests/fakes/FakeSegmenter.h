#pragma once
// Scripted segmentation library: each call takes the next scripted result (then
// the default), writes its records, counts and segment images the way the
// library does, and is logged with its arguments.
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ports/SegmenterPort.h"

namespace qorv::fakes {

class FakeSegmenter final : public SegmenterPort {
public:
    struct Segment {
        SegmentRecord record{};  // `image` is ignored: the caller's buffer is kept
        uint8_t fill = 128;      // every pixel of the segment image
    };
    struct Result {
        int status = 0;
        int found = -1;  // -1: the number of segments below
        uint32_t verdict = 0;
        std::vector<Segment> segments;
        // Runs on the input image before the records are written (the library
        // may rewrite the image with its enhancement option).
        std::function<void(uint8_t* image, int width, int height)> editImage;
    };
    struct Call {
        int width = 0, height = 0, objectCode = 0;
        uint32_t options = 0;
        const uint8_t* image = nullptr;
        SegmentRecord* records = nullptr;
        int segmentWidth = 0, segmentHeight = 0;
        bool foundNull = false, verdictNull = false;
        bool expectedNull = true;
        std::vector<ExpectedFinger> expected;  // copy of expectedCount entries
        int expectedCount = 0;
        const void* workBuffer = nullptr;
        int workBufferSize = 0;
    };
    struct RotationCall {
        void* buffer;
        int size;
    };

    static Segment segment(int hand, int finger, int left, int top, int right, int bottom,
                           int score = 80);

    void setDefault(Result r) { fallback_ = std::move(r); }
    void push(Result r) { script_.push_back(std::move(r)); }
    void setRotationStatus(int s) { rotationStatus_ = s; }

    int processImage(uint8_t* image, int width, int height, int objectCode, uint32_t options,
                     SegmentRecord* records, int segmentWidth, int segmentHeight, int* found,
                     uint32_t* verdict, const ExpectedFinger* expected, int expectedCount,
                     void* workBuffer, int workBufferSize) override;
    int setRotationBuffer(void* buffer, int size) override;

    const std::vector<Call>& calls() const { return calls_; }
    const std::vector<RotationCall>& rotationCalls() const { return rotationCalls_; }

private:
    Result fallback_;
    std::deque<Result> script_;
    std::vector<Call> calls_;
    std::vector<RotationCall> rotationCalls_;
    int rotationStatus_ = 0;
};

}  // namespace qorv::fakes
