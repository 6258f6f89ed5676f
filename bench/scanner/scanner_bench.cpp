// What an acquisition costs the simulator: the final image of a four-finger
// slap (masters cached, as after the first acquisition of a person) and the live
// frames. Goals: a final slap under 100 ms; live frames at the nominal 20 per
// second using under 10 % of a core, i.e. under 5 ms a frame. The "core_share"
// counter is the share of one core that frames at the nominal rate would take.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/scanner/src/Imaging.h"
#include "platform/scanner/src/Scene.h"
#include "qorvapi.h"

namespace {

using namespace qorv::sim;

constexpr double kNominalRate = 20.0;

Scene slapScene() {
    Scenario sc = defaultScenario();
    return sceneFor(sc, 23, sc.subject, 1);
}

void BM_FinalFourFingerSlap(benchmark::State& state) {
    const Scene s = slapScene();
    render(s, 1600, 1500, 1600, 1500, 1.0, 0);  // grows and caches the masters
    for (auto _ : state) benchmark::DoNotOptimize(render(s, 1600, 1500, 1600, 1500, 1.0, 0).pixels.data());
}
BENCHMARK(BM_FinalFourFingerSlap)->Unit(benchmark::kMillisecond);

void livePreview(benchmark::State& state, int object, int fullW, int fullH, int outW, int outH, double roll) {
    Scenario sc = defaultScenario();
    const Scene s = sceneFor(sc, object, sc.subject, 1);
    render(s, fullW, fullH, outW, outH, 1.0, roll);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(render(s, fullW, fullH, outW, outH, 1.0, roll).pixels.data());
    const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                            static_cast<double>(state.iterations());
    state.counters["core_share"] = perFrame * kNominalRate;
}

void BM_PreviewFrameSlap(benchmark::State& state) { livePreview(state, 23, 1600, 1500, 400, 375, 0); }
void BM_PreviewFrameRolling(benchmark::State& state) { livePreview(state, 12, 800, 750, 400, 375, 0.5); }
void BM_FullSizeFrameFlat(benchmark::State& state) { livePreview(state, 2, 800, 750, 800, 750, 0); }
void BM_PreviewFrameHalfPalm(benchmark::State& state) { livePreview(state, 27, 2000, 2000, 400, 400, 0); }
// While the palm is still being placed each frame shows a different contact.
void BM_PreviewFramePlacingPalm(benchmark::State& state) {
    Scenario sc = defaultScenario();
    const Scene s = sceneFor(sc, 27, sc.subject, 1);
    render(s, 2000, 2000, 400, 400, 1.0, 0);
    double contact = 0.1;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(render(s, 2000, 2000, 400, 400, contact, 0).pixels.data());
        contact = contact >= 1 ? 0.1 : contact + 0.05;
    }
    const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                            static_cast<double>(state.iterations());
    state.counters["core_share"] = perFrame * kNominalRate;
}
BENCHMARK(BM_PreviewFrameSlap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFrameRolling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSizeFrameFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFrameHalfPalm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFramePlacingPalm)->Unit(benchmark::kMillisecond);

int onEvent(int32_t, int32_t, uint32_t, const uint8_t*, int32_t, int32_t, double, double, uint32_t, void* ctx) {
    static_cast<std::atomic<int>*>(ctx)->fetch_add(1);
    return 1;
}

// A whole slap (23) or half-palm (27) preview through the library at the real pace: the process CPU time
// spent per second of preview, against the wall clock.
void BM_LivePreviewThroughLibrary(benchmark::State& state) {
    QorvSim_LoadScenario(R"({"subject": {"previewMs": 600000}})");
    std::atomic<int> events{0};
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        QORVAPI_StartAcquisition(static_cast<int32_t>(state.range(0)), 0, &onEvent, &events, 4, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // masters grown, preview running
        const std::clock_t c0 = std::clock();
        const auto w0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        QORVAPI_Release();
    }
    state.counters["core_share"] = cpu / wall;
    state.counters["events"] = events.load();
}
BENCHMARK(BM_LivePreviewThroughLibrary)->Arg(23)->Arg(27)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
