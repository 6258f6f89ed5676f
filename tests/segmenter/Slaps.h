// Slaps and single prints from the fingerprint generator, with the truth the
// segmentation is judged against.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Fingertips.h"
#include "qvfinimg.h"

namespace qvfinimg::test {

// Builds a synthetic slap together with the fingertip boxes expected in it, runs the segmenter on
// it and scores the result. A SlapSpec goes through makeSlap to give a Slap, whose image is passed
// to a Call. The records left in the Call are then looked up by finger number and compared with
// the truth boxes by overlap.
struct Slap {
    qorv::fp::GreyImage image;
    std::vector<qorv::fp::FingertipBox> truth;
};

struct SlapSpec {
    std::vector<int> fingers;  // left to right in the image
    qorv::fp::HandPose pose{};
    int ppi = 500;
    // The slot fields are zero-based indexes into fingers, not finger numbers; -1 matches no slot.
    int emptySlot = -1;      // a missing finger keeps its place
    int bandagedSlot = -1;   // pressed through a bandage: a smooth blot
    double gapMm = 0;        // added between neighbouring fingers
    int width = 1600, height = 1500;  // at 500 ppi
    uint64_t person = 7;
    int lightSlot = -1;      // a very light print: pale, faint ridges
    double noise = 0.1;      // sensor noise inside the contact
};

inline Slap makeSlap(const SlapSpec& s) {
    // Integer division, so ppi should be a multiple of 500: 1000 doubles the canvas to 3200 x
    // 3000, while anything below 500 gives an empty one.
    const int scale = s.ppi / 500;
    std::vector<qorv::fp::SlapFinger> slots;
    for (size_t i = 0; i < s.fingers.size(); ++i) {
        qorv::fp::SlapFinger f{s.fingers[i], qorv::fp::cachedMaster(s.person, s.fingers[i], s.ppi), {}};
        // The slot stays in the list without a master, so the offsets of its neighbours do not
        // change.
        if (static_cast<int>(i) == s.emptySlot) f.master = nullptr;
        if (static_cast<int>(i) == s.bandagedSlot) f.params.contrast = 0.04;
        if (static_cast<int>(i) == s.lightSlot) f.params.contrast = 0.12;
        f.params.noise = s.noise;
        f.params.distortion = 0.2;
        f.params.seed = i + 1;
        // Offsets are symmetric about the middle of the row: four fingers with a 2 mm gap at 500
        // ppi move by about -59, -20, 20 and 59 pixels.
        f.params.dx = (i - (s.fingers.size() - 1) / 2.0) * s.gapMm * s.ppi / 25.4;
        slots.push_back(f);
    }
    const qorv::fp::Canvas canvas{s.width * scale, s.height * scale};
    Slap out{qorv::fp::slapImpression(slots, s.pose, canvas), qorv::fp::slapFingertips(slots, s.pose, canvas)};
    // The blot stays in the image but leaves the truth, whereas a light print keeps its box.
    if (s.bandagedSlot >= 0) {
        const int gone = s.fingers[s.bandagedSlot];
        std::erase_if(out.truth, [&](const qorv::fp::FingertipBox& b) { return b.finger == gone; });
    }
    return out;
}

// Finger number (1..10) a record names.
inline int fingerNumber(const QVFINIMG_SegmentRecord& r) {
    if (r.hand == QVFINIMG_HAND_RIGHT) return r.finger;
    if (r.hand == QVFINIMG_HAND_LEFT) return r.finger + 5;
    return 0;
}

// Intersection over union: two 100 x 100 boxes shifted by 50 pixels share 5000 of 15000, giving
// 1/3. Boxes that merely touch give 0.
inline double overlap(const qorv::fp::FingertipBox& t, const QVFINIMG_SegmentRecord& r) {
    const double ix = std::min(t.right, double(r.right)) - std::max(t.left, double(r.left));
    const double iy = std::min(t.bottom, double(r.bottom)) - std::max(t.top, double(r.top));
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = ix * iy;
    return inter / ((t.right - t.left) * (t.bottom - t.top) + double(r.right - r.left) * (r.bottom - r.top) - inter);
}

// One QVFINIMG_ProcessImage call with buffers of its own.
struct Call {
    std::vector<unsigned char> work = std::vector<unsigned char>(QVFINIMG_WORK_BUFFER_SIZE);
    std::vector<std::vector<unsigned char>> segments;
    QVFINIMG_SegmentRecord records[4]{};
    int segmentWidth = 500, segmentHeight = 500;
    int found = 0;
    uint32_t verdict = 0;
    int status = -1;

    int operator()(qorv::fp::GreyImage& image, int objectCode, uint32_t options = 0,
                   const std::vector<QVFINIMG_ExpectedFinger>& expected = {}) {
        // Fresh zeroed buffers for each call, sized from the current segment dimensions; image
        // pointers kept from an earlier call no longer hold.
        segments.assign(4, std::vector<unsigned char>(static_cast<size_t>(segmentWidth) * segmentHeight, 0));
        for (int i = 0; i < 4; ++i) records[i] = QVFINIMG_SegmentRecord{}, records[i].image = segments[i].data();
        status = QVFINIMG_ProcessImage(image.pixels.data(), image.width, image.height, objectCode, options, records,
                                       segmentWidth, segmentHeight, &found, &verdict,
                                       expected.empty() ? nullptr : expected.data(),
                                       static_cast<int>(expected.size()), work.data(), static_cast<int>(work.size()));
        return status;
    }

    // The result points into records, so the next call overwrites it; null when no found record
    // names the finger.
    const QVFINIMG_SegmentRecord* named(int finger) const {
        for (int i = 0; i < found; ++i)
            if (fingerNumber(records[i]) == finger) return &records[i];
        return nullptr;
    }
};

}  // namespace qvfinimg::test
