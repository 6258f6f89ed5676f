#pragma once
// A session on the headless platform with a scripted segmentation library, and
// the helpers the correction tests share: a slap captured up to the operator's
// decision, the slots, and the C API's view of one finger.
#include "tests/acquisition/AcquisitionFixture.h"

namespace qorv::testing {

inline constexpr int kLeftHand = 1, kRightHand = 2;

class CorrectionsTest : public AcquisitionTest {
protected:
    // One finger's segment, 80 pixels wide, from x = left.
    static fakes::FakeSegmenter::Segment finger(int hand, int number, int left, int score = 80) {
        return fakes::FakeSegmenter::segment(hand, number, left, 20, left + 80, 140, score);
    }
    static fakes::FakeSegmenter::Result result(std::vector<fakes::FakeSegmenter::Segment> segments) {
        fakes::FakeSegmenter::Result r;
        r.segments = std::move(segments);
        return r;
    }

    // Prepares the object and delivers preview, capture and its end: the
    // window evaluates and waits for the operator.
    void captureSlap(int objectId, uint32_t options = aoSegmentation) {
        prepare(objectId, options);
        scanner.deliverPreviewStarted();
        scanner.deliverAcquisitionStarted();
        scanner.deliverAcquisitionEnded(0x1 | 0x2, kSlapW, kSlapH, 150);
    }

    SegmentState& slot(int i) { return w->request().segments[static_cast<std::size_t>(i)]; }
    const SegmentSlot& elements(int i) const { return w->segmentSlot(i); }

    struct HostView {
        int32_t rc = -9;
        uint8_t present = 9;
        int32_t left = 0, top = 0, right = 0, bottom = 0, reason = 0, quality = 0;
    };
    // What the host reads for finger `index` (its own order) after the request.
    static HostView hostView(int index, int algorithm = 2) {
        HostView v;
        v.rc = QORVGUI_GetSegmentationResult(index, algorithm, &v.present, &v.left, &v.top, &v.right, &v.bottom,
                                             &v.reason, &v.quality, nullptr);
        return v;
    }
};

}  // namespace qorv::testing
