// Generator costs the simulator pays: a final four-finger slap (goal: under
// 100 ms with masters cached), live preview frames (goal: under 10 % of a core
// at the nominal frame rate), and growing masters for a ten-print card.
#include <benchmark/benchmark.h>

#include "platform/fingerprints/Fingerprints.h"

namespace {

using namespace qorv::fp;

std::vector<SlapFinger> rightFour(int ppi) {
    std::vector<SlapFinger> slots;
    for (int f : {2, 3, 4, 5}) {
        ImpressionParams p;
        p.seed = 100 + f, p.noise = 0.1, p.distortion = 0.3;
        slots.push_back({f, cachedMaster(1, f, ppi), p});
    }
    return slots;
}

void FinalSlap1600x1500(benchmark::State& state) {
    const auto slots = rightFour(500);
    for (auto _ : state) benchmark::DoNotOptimize(slapImpression(slots, {}, {1600, 1500}));
}
BENCHMARK(FinalSlap1600x1500)->Unit(benchmark::kMillisecond);

// At 20 frames a second a frame may take 5 ms for 10 % of a core.
void SlapPreviewFrame400x375(benchmark::State& state) {
    auto slots = rightFour(500);
    double contact = 0.2;
    for (auto _ : state) {
        for (auto& s : slots) s.params.contact = contact;
        benchmark::DoNotOptimize(slapImpression(slots, {}, {1600, 1500, 400, 375}));
        contact = contact >= 1 ? 0.2 : contact + 0.05;
    }
}
BENCHMARK(SlapPreviewFrame400x375)->Unit(benchmark::kMillisecond);

void RollPreviewFrame400x375(benchmark::State& state) {
    const auto m = cachedMaster(1, 2, 500);
    double fraction = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rolledImpression(*m, {}, {800, 750, 400, 375}, fraction));
        fraction = fraction >= 1 ? 0 : fraction + 0.05;
    }
}
BENCHMARK(RollPreviewFrame400x375)->Unit(benchmark::kMillisecond);

void FinalRolled800x750(benchmark::State& state) {
    const auto m = cachedMaster(1, 2, 500);
    for (auto _ : state) benchmark::DoNotOptimize(rolledImpression(*m, {}, {800, 750}));
}
BENCHMARK(FinalRolled800x750)->Unit(benchmark::kMillisecond);

// Uncached: what the first acquisition of a finger costs.
void MasterOfOneFinger(benchmark::State& state) {
    const int ppi = static_cast<int>(state.range(0));
    uint64_t person = 1000;
    for (auto _ : state) benchmark::DoNotOptimize(makeMaster(person++, 2, ppi));
}
BENCHMARK(MasterOfOneFinger)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void PalmUpper2000x2000(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(palmImpression(PalmKind::Upper, 1, true, {}, {2000, 2000}, 500));
}
BENCHMARK(PalmUpper2000x2000)->Unit(benchmark::kMillisecond);

void PalmPreviewFrame500x500(benchmark::State& state) {
    ImpressionParams p;
    for (auto _ : state) {
        benchmark::DoNotOptimize(palmImpression(PalmKind::Upper, 1, true, p, {2000, 2000, 500, 500}, 500));
        p.contact = p.contact >= 1 ? 0.2 : p.contact + 0.05;
    }
}
BENCHMARK(PalmPreviewFrame500x500)->Unit(benchmark::kMillisecond);

}  // namespace
