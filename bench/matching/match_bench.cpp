// Goals, one core: extraction at most 60 ms per megapixel (an 800 x 750 rolled
// print under 36 ms, a 400 x 500 segment under 12 ms); matching at least 16 000
// pairs per second for sets of 40 to 100 minutiae, the population's included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/fingerprints/Fingerprints.h"
#include "qvmatcher.h"
#include "qvminutiae.h"

// Heap allocations while comparisons run, counted by a malloc of this program's
// own: a thread that compares again should allocate nothing once its working
// lists have grown.
namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocations{0};
}  // namespace

void benchAllocationCounted() {
    if (countingAllocations.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
#include "bench/common/CountingMalloc.h"

namespace {

struct SetDeleter {
    void operator()(qvm_minutiae* s) const { free_minutiae(s); }
};
using Set = std::unique_ptr<qvm_minutiae, SetDeleter>;

qorv::fp::GreyImage rolledPrint(uint64_t person, int finger) {
    qorv::fp::ImpressionParams p;
    p.noise = 0.15;
    p.distortion = 0.3;
    p.seed = 11;
    return qorv::fp::rolledImpression(*qorv::fp::cachedMaster(person, finger, 500), p, {800, 750, 0, 0});
}

qorv::fp::GreyImage flatSegment(uint64_t person, int finger) {
    qorv::fp::ImpressionParams p;
    p.noise = 0.15;
    p.distortion = 0.3;
    p.rotationDeg = 8;
    p.seed = 12;
    return qorv::fp::flatImpression(*qorv::fp::cachedMaster(person, finger, 500), p, {400, 500, 0, 0});
}

Set extract(const qorv::fp::GreyImage& image) {
    qvm_minutiae* set = nullptr;
    get_minutiae(&set, image.pixels.data(), image.width, image.height, 8, 19.68);
    return Set(set);
}

void extraction(benchmark::State& state, const qorv::fp::GreyImage& image) {
    int count = 0;
    for (auto _ : state) {
        qvm_minutiae* set = nullptr;
        benchmark::DoNotOptimize(get_minutiae(&set, image.pixels.data(), image.width, image.height, 8, 19.68));
        count = set != nullptr ? set->count : -1;
        free_minutiae(set);
    }
    state.counters["minutiae"] = count;
    // 60 ms per megapixel is 16.7 megapixels a second.
    state.counters["megapixels_per_s"] =
        benchmark::Counter(1e-6 * image.width * image.height, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ExtractRolled(benchmark::State& state) { extraction(state, rolledPrint(7, 2)); }
void BM_ExtractSegment(benchmark::State& state) { extraction(state, flatSegment(7, 2)); }

// Sensor noise over a whole 2000 x 2000 platen: no print, but a skeleton full of
// would-be minutiae, which the filter must dispose of in linear time.
void BM_ExtractNoise(benchmark::State& state) {
    qorv::fp::GreyImage noise;
    noise.width = noise.height = 2000;
    noise.pixels.resize(static_cast<size_t>(noise.width) * noise.height);
    uint32_t x = 12345;
    for (auto& p : noise.pixels) {
        x = x * 1664525u + 1013904223u;
        p = static_cast<uint8_t>(x >> 24);
    }
    extraction(state, noise);
}

// A segment against rolled prints: the same finger, and another finger; and two
// rolled prints of one finger, the larger sets.
void matching(benchmark::State& state, const Set& probe, const Set& reference) {
    int score = 0;
    for (auto _ : state) benchmark::DoNotOptimize(score = boz_direct_call(200, probe.get(), reference.get()));
    state.counters["score"] = score;
    state.counters["probe_minutiae"] = probe->count;
    state.counters["reference_minutiae"] = reference->count;
    state.counters["pairs_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MatchGenuine(benchmark::State& state) {
    matching(state, extract(flatSegment(7, 2)), extract(rolledPrint(7, 2)));
}
void BM_MatchImpostor(benchmark::State& state) {
    matching(state, extract(flatSegment(7, 2)), extract(rolledPrint(7, 3)));
}
void BM_MatchRolledPair(benchmark::State& state) {
    qorv::fp::ImpressionParams p;
    p.noise = 0.2;
    p.distortion = 0.4;
    p.rotationDeg = -12;
    p.seed = 99;
    const Set other = extract(qorv::fp::rolledImpression(*qorv::fp::cachedMaster(9, 7, 500), p, {800, 750, 0, 0}));
    matching(state, other, extract(rolledPrint(9, 7)));
}

// Sets as the station's population gives them (dry, wet, partial, smudged,
// distorted impressions, through populationConditions), of 40 to 100 minutiae:
// flat segments against rolled prints, each probe against the rolled prints of
// every finger in turn (the same finger and others), and rolled prints against
// each other. Many different sets, so that no comparison repeats the last one.
struct Population {
    std::vector<Set> flats, rolls;
};

const Population& population() {
    static const Population p = [] {
        Population out;
        for (uint64_t person = 1; person <= 16; ++person)
            for (int finger : {2, 3, 7}) {
                const auto master = qorv::fp::cachedMaster(person, finger, 500);
                qorv::fp::ImpressionParams f =
                    qorv::fp::populationConditions(person * 100 + static_cast<uint64_t>(finger), qorv::fp::ImpressionKind::Flat);
                f.rotationDeg = 10;
                qorv::fp::ImpressionParams r = qorv::fp::populationConditions(
                    person * 100 + static_cast<uint64_t>(finger) + 50, qorv::fp::ImpressionKind::Rolled);
                r.rotationDeg = -8;
                Set flat = extract(qorv::fp::flatImpression(*master, f, {400, 500, 0, 0}));
                Set rolled = extract(qorv::fp::rolledImpression(*master, r, {800, 750, 0, 0}));
                auto typical = [](const Set& s) { return s && s->count >= 40 && s->count <= 100; };
                if (typical(flat)) out.flats.push_back(std::move(flat));
                if (typical(rolled)) out.rolls.push_back(std::move(rolled));
            }
        return out;
    }();
    return p;
}

void populationMatching(benchmark::State& state, const std::vector<Set>& probes, const std::vector<Set>& references) {
    size_t i = 0;
    double minutiae = 0;
    allocations = 0;
    countingAllocations = true;
    for (auto _ : state) {
        const Set& probe = probes[i % probes.size()];
        const Set& reference = references[(i / probes.size() + i) % references.size()];
        benchmark::DoNotOptimize(boz_direct_call(200, probe.get(), reference.get()));
        minutiae += probe->count + reference->count;
        ++i;
    }
    countingAllocations = false;
    state.counters["allocations_per_pair"] =
        static_cast<double>(allocations.load()) / static_cast<double>(std::max<size_t>(i, 1));
    state.counters["sets"] = static_cast<double>(probes.size() + references.size());
    state.counters["mean_minutiae"] = minutiae / (2.0 * static_cast<double>(std::max<size_t>(i, 1)));
    state.counters["pairs_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MatchPopulation(benchmark::State& state) { populationMatching(state, population().flats, population().rolls); }
void BM_MatchPopulationRolled(benchmark::State& state) {
    populationMatching(state, population().rolls, population().rolls);
}

BENCHMARK(BM_ExtractRolled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractSegment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchGenuine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchImpostor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchRolledPair)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchPopulation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchPopulationRolled)->Unit(benchmark::kMicrosecond);

}  // namespace
