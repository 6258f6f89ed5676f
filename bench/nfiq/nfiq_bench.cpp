// Goals: 500 x 500 under 15 ms, 800 x 750 under 30 ms, one core.
#include <benchmark/benchmark.h>

#include "platform/fingerprints/Fingerprints.h"
#include "qvnfiq.h"

namespace {

// Person, finger, noise and seed are fixed, so the two benchmarked sizes differ only in the width
// and height asked for.
qorv::fp::GreyImage flatFinger(int width, int height) {
    const auto master = qorv::fp::cachedMaster(21, 2, 500);
    qorv::fp::ImpressionParams params;
    params.noise = 0.2;
    params.seed = 5;
    return qorv::fp::flatImpression(*master, params, {width, height, 0, 0});
}

void BM_GetImageQuality(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    // Rendered before the loop, so the timing covers the quality call alone.
    const qorv::fp::GreyImage image = flatFinger(width, height);
    int quality = 0;
    for (auto _ : state) {
        const int status = QVNFIQ_GetImageQuality(image.pixels.data(), width, height, &quality, 0);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(quality);
    }
    // Holds the value left by the last iteration; it is a result shown beside the time, not a
    // rate.
    state.counters["nfiq"] = quality;
    state.SetItemsProcessed(state.iterations());
}

// Each pair is width then height, read back as range(0) and range(1).
BENCHMARK(BM_GetImageQuality)->Args({500, 500})->Args({800, 750})->Unit(benchmark::kMillisecond);

}  // namespace
