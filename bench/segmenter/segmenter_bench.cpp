// Goals on one core: a 1600 x 1500 four-finger slap under 30 ms, the same slap
// at 1000 ppi (3200 x 3000) under 60 ms, a flat single print under 5 ms; the
// operator's four points on that slap with its ring finger too light for the
// automatic pass (searched for faint skin) under 40 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Fingertips.h"
#include "qvfinimg.h"

namespace {

using namespace qorv::fp;

// Builds one slot for each of fingers 2 to 5 of the same person. The finger number doubles as the
// noise seed, so each finger has its own seed and a repeated call asks for the same slots.
std::vector<SlapFinger> rightFourSlots(int ppi, double ringContrast = 1.0) {
    std::vector<SlapFinger> slots;
    for (int f : {2, 3, 4, 5}) {
        SlapFinger s{f, cachedMaster(42, f, ppi), {}};
        s.params.noise = 0.2;
        s.params.distortion = 0.3;
        s.params.seed = static_cast<uint64_t>(f);
        // Only finger 4 takes the caller's contrast; passing 0.12 makes it faint while its
        // neighbours keep their default.
        if (f == 4) s.params.contrast = ringContrast;
        slots.push_back(s);
    }
    return slots;
}

// Shared by the rendering and by the fingertip calculation, which must agree for the operator's
// points to fall on the drawn fingers.
constexpr HandPose kPose{10, -5, 6};

GreyImage rightFour(int ppi) {
    // Integer division: 500 gives 1 and 1000 gives 2, hence 3200 x 3000. A ppi that is not a
    // multiple of 500 would round down, and the platen would no longer match the masters'
    // resolution.
    const int scale = ppi / 500;
    return slapImpression(rightFourSlots(ppi), kPose, {1600 * scale, 1500 * scale});
}

void run(benchmark::State& state, GreyImage image, int objectCode, uint32_t options, int segmentWidth,
         int segmentHeight, const std::vector<QVFINIMG_ExpectedFinger>& expected = {}) {
    std::vector<unsigned char> work(QVFINIMG_WORK_BUFFER_SIZE);
    std::vector<unsigned char> rotation(static_cast<size_t>(QVFINIMG_RotationBufferSize(image.width, image.height)));
    QVFINIMG_SetRotationBuffer(rotation.data(), static_cast<int>(rotation.size()));
    // One block holds four equal segments: at 800 x 750 each takes 600,000 bytes, so record 2
    // starts at byte 1,200,000. The segment size passed to the call must stay the one used here.
    std::vector<unsigned char> segments(4 * static_cast<size_t>(segmentWidth) * segmentHeight);
    QVFINIMG_SegmentRecord records[4]{};
    for (int i = 0; i < 4; ++i) records[i].image = segments.data() + i * static_cast<size_t>(segmentWidth) * segmentHeight;
    // A single print gives record 0 no image buffer, so this case supplies nowhere to write its
    // segment.
    if (objectCode == QVFINIMG_SINGLE) records[0].image = nullptr;
    int found = 0;
    uint32_t verdict = 0;
    // All buffers are allocated before this point and reused, so their cost stays out of the
    // timing.
    for (auto _ : state) {
        const int status = QVFINIMG_ProcessImage(image.pixels.data(), image.width, image.height, objectCode, options,
                                                 records, segmentWidth, segmentHeight, &found, &verdict,
                                                 expected.empty() ? nullptr : expected.data(),
                                                 static_cast<int>(expected.size()), work.data(),
                                                 QVFINIMG_WORK_BUFFER_SIZE);
        benchmark::DoNotOptimize(status);
    }
    state.counters["found"] = found;
    state.counters["verdict"] = verdict;
    // The rotation buffer dies when this function returns, so it is unregistered first.
    QVFINIMG_SetRotationBuffer(nullptr, 0);
}

void BM_FourFingerSlap500(benchmark::State& state) {
    run(state, rightFour(500), QVFINIMG_RIGHT_FOUR, 0, 800, 750);
}

void BM_FourFingerSlap1000(benchmark::State& state) {
    // The option, the ppi of the image and the doubled segment size belong together; change one
    // and the others must follow.
    run(state, rightFour(1000), QVFINIMG_RIGHT_FOUR, QVFINIMG_OPT_1000DPI, 1600, 1500);
}

void BM_FlatPrint(benchmark::State& state) {
    ImpressionParams p;
    p.noise = 0.2;
    p.seed = 9;
    run(state, flatImpression(*cachedMaster(42, 2, 500), p, {800, 750}), QVFINIMG_SINGLE, 0, 800, 750);
}

void BM_ManualPlacementWithLightFinger(benchmark::State& state) {
    const auto slots = rightFourSlots(500, 0.12);
    std::vector<QVFINIMG_ExpectedFinger> expected;
    // Centres are cut to whole pixels, and each point carries its slot's finger number.
    for (const FingertipBox& t : slapFingertips(slots, kPose, {1600, 1500}))
        expected.push_back({static_cast<int>(t.cx), static_cast<int>(t.cy), 2, t.finger});
    run(state, slapImpression(slots, kPose, {1600, 1500}), QVFINIMG_RIGHT_FOUR, 0, 800, 750, expected);
}

BENCHMARK(BM_FourFingerSlap500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourFingerSlap1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatPrint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManualPlacementWithLightFinger)->Unit(benchmark::kMillisecond);

}  // namespace
