/*
 * Stands in for a segmentation library by replaying scripted results. Each processImage call is
 * logged first, then takes the front of the script or, once that is empty, a copy of the default.
 * It clears the outputs, returns early on a nonzero status, and otherwise edits the image, fills
 * the records and reports the count and verdict.
 */
#include "tests/fakes/FakeSegmenter.h"

#include <algorithm>
#include <cstring>

namespace qorv::fakes {

FakeSegmenter::Segment FakeSegmenter::segment(int hand, int finger, int left, int top, int right,
                                              int bottom, int score) {
    Segment s;
    s.record.hand = hand;
    s.record.finger = finger;
    s.record.left = left;
    s.record.top = top;
    s.record.right = right;
    s.record.bottom = bottom;
    // Integer halves drop the remainder, so edges 10 and 21 give centre 15.
    s.record.centerX = (left + right) / 2;
    s.record.centerY = (top + bottom) / 2;
    s.record.score = score;
    s.record.patternValidity = 100;
    s.record.patternCompleteness = 100;
    return s;
}

int FakeSegmenter::processImage(uint8_t* image, int width, int height, int objectCode,
                                uint32_t options, SegmentRecord* records, int segmentWidth,
                                int segmentHeight, int* found, uint32_t* verdict,
                                const ExpectedFinger* expected, int expectedCount,
                                void* workBuffer, int workBufferSize) {
    Call call;
    call.width = width;
    call.height = height;
    call.objectCode = objectCode;
    call.options = options;
    call.image = image;
    call.records = records;
    call.segmentWidth = segmentWidth;
    call.segmentHeight = segmentHeight;
    call.foundNull = found == nullptr;
    call.verdictNull = verdict == nullptr;
    call.expectedNull = expected == nullptr;
    call.expectedCount = expectedCount;
    // The entries are copied so a test can read them after the caller's array is gone; the other
    // pointers are logged as addresses only.
    if (expected != nullptr && expectedCount > 0)
        call.expected.assign(expected, expected + expectedCount);
    call.workBuffer = workBuffer;
    call.workBufferSize = workBufferSize;
    calls_.push_back(std::move(call));

    Result r = fallback_;
    if (!script_.empty()) {
        r = std::move(script_.front());
        script_.pop_front();
    }
    // Cleared before the status check, so a failing call reports 0 found and leaves the records
    // untouched.
    if (found != nullptr) *found = 0;
    if (verdict != nullptr) *verdict = 0;
    if (r.status != 0) return r.status;
    if (r.editImage && image != nullptr) r.editImage(image, width, height);
    if (records != nullptr) {
        for (size_t i = 0; i < r.segments.size(); ++i) {
            // Assigning the scripted record would overwrite the caller's image pointer, so it is
            // kept aside and put back.
            uint8_t* buffer = records[i].image;
            records[i] = r.segments[i].record;
            records[i].image = buffer;
            if (buffer != nullptr && segmentWidth > 0 && segmentHeight > 0)
                std::memset(buffer, r.segments[i].fill,
                            static_cast<size_t>(segmentWidth) * static_cast<size_t>(segmentHeight));
        }
    }
    // A scripted count of 0 or more is reported as it stands, even when it differs from the
    // records written.
    if (found != nullptr) *found = r.found >= 0 ? r.found : static_cast<int>(r.segments.size());
    if (verdict != nullptr) *verdict = r.verdict;
    return 0;
}

int FakeSegmenter::setRotationBuffer(void* buffer, int size) {
    rotationCalls_.push_back({buffer, size});
    return rotationStatus_;
}

}  // namespace qorv::fakes
