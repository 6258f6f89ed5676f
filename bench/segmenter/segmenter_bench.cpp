// Goals on one core: a 1600 x 1500 four-finger slap under 30 ms, the same slap
// at 1000 ppi (3200 x 3000) under 60 ms, a flat single print under 5 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/fingerprints/Fingerprints.h"
#include "qvfinimg.h"

namespace {

using namespace qorv::fp;

GreyImage rightFour(int ppi) {
    std::vector<SlapFinger> slots;
    for (int f : {2, 3, 4, 5}) {
        SlapFinger s{f, cachedMaster(42, f, ppi), {}};
        s.params.noise = 0.2;
        s.params.distortion = 0.3;
        s.params.seed = static_cast<uint64_t>(f);
        slots.push_back(s);
    }
    const int scale = ppi / 500;
    return slapImpression(slots, {10, -5, 6}, {1600 * scale, 1500 * scale});
}

void run(benchmark::State& state, GreyImage image, int objectCode, uint32_t options, int segmentWidth,
         int segmentHeight) {
    std::vector<unsigned char> work(QVFINIMG_WORK_BUFFER_SIZE);
    std::vector<unsigned char> rotation(static_cast<size_t>(QVFINIMG_RotationBufferSize(image.width, image.height)));
    QVFINIMG_SetRotationBuffer(rotation.data(), static_cast<int>(rotation.size()));
    std::vector<unsigned char> segments(4 * static_cast<size_t>(segmentWidth) * segmentHeight);
    QVFINIMG_SegmentRecord records[4]{};
    for (int i = 0; i < 4; ++i) records[i].image = segments.data() + i * static_cast<size_t>(segmentWidth) * segmentHeight;
    if (objectCode == QVFINIMG_SINGLE) records[0].image = nullptr;
    int found = 0;
    uint32_t verdict = 0;
    for (auto _ : state) {
        const int status = QVFINIMG_ProcessImage(image.pixels.data(), image.width, image.height, objectCode, options,
                                                 records, segmentWidth, segmentHeight, &found, &verdict, nullptr, 0,
                                                 work.data(), QVFINIMG_WORK_BUFFER_SIZE);
        benchmark::DoNotOptimize(status);
    }
    state.counters["found"] = found;
    state.counters["verdict"] = verdict;
    QVFINIMG_SetRotationBuffer(nullptr, 0);
}

void BM_FourFingerSlap500(benchmark::State& state) {
    run(state, rightFour(500), QVFINIMG_RIGHT_FOUR, 0, 800, 750);
}

void BM_FourFingerSlap1000(benchmark::State& state) {
    run(state, rightFour(1000), QVFINIMG_RIGHT_FOUR, QVFINIMG_OPT_1000DPI, 1600, 1500);
}

void BM_FlatPrint(benchmark::State& state) {
    ImpressionParams p;
    p.noise = 0.2;
    p.seed = 9;
    run(state, flatImpression(*cachedMaster(42, 2, 500), p, {800, 750}), QVFINIMG_SINGLE, 0, 800, 750);
}

BENCHMARK(BM_FourFingerSlap500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourFingerSlap1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlatPrint)->Unit(benchmark::kMillisecond);

}  // namespace
