// What the operator waits for after the capture: the evaluation of a flat finger
// of 500 x 500 pixels, rated by the real quality library.
#include <benchmark/benchmark.h>

#include "windows/Acquisitionform.h"
#include "platform/fingerprints/Fingerprints.h"
#include "platform/toolkit/Headless.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "tests/fakes/FakeBeeper.h"
#include "tests/fakes/FakeScanner.h"

namespace {

using namespace qorv;

// Times runEvaluation alone: the session, the synthetic finger image and the capture are set up
// once, before the measured loop. Fake scanner and beeper ports stand in for the devices, while
// quality rating runs in the production library. The scanner events bring the window to the state
// after a capture, and each iteration then evaluates that same image again.
void BM_RunEvaluationFlatFinger(benchmark::State& state) {
    tk::HeadlessPlatform platform;
    tk::setPlatform(&platform);
    platform.adoptCurrentThreadAsUi();
    TDataModuleMain::resetForTesting();
    fakes::FakeScanner scanner;
    fakes::FakeBeeper beeper;
    constexpr int kSize = 500;
    scanner.setAreaSizes(2, kSize, kSize, kSize / 2, kSize / 2);
    // Null quality and segmenter ports: the production libraries.
    dataModule().setPortsForTesting({&scanner, nullptr, nullptr, &beeper});
    if (QORVGUI_StartAcquisitionSessionW(0, 0, u"Bench", 0) != 0) {
        state.SkipWithError(QORVGUI_GetLastError());
        return;
    }
    auto& settings = dataModule().settings;
    settings.qualityAlgorithm = 1;
    // Index 2 is the object prepared below, so both thresholds apply to the finger being
    // evaluated.
    settings.qualityThreshold1[2] = 2;
    settings.qualityThreshold2[2] = 3;
    TfrmAcquisition& w = *dataModule().acquisitionWindow;
    w.request().acquisitionOptions = 0;
    w.request().acquisitionResult = -1;
    w.prepareObject(2);

    qorv::fp::ImpressionParams params;
    params.noise = 0.2;
    params.seed = 5;
    const auto image = qorv::fp::flatImpression(*qorv::fp::cachedMaster(21, 2, 500), params, {kSize, kSize, 0, 0});
    // Must be in place before the end of acquisition is delivered, since the fake scanner supplies
    // the final image from here.
    scanner.finalImage = image.pixels;
    scanner.deliverPreviewStarted();
    scanner.deliverAcquisitionEnded(scanner::kFrameFullPixels, kSize, kSize, 128);
    for (auto _ : state) {
        w.runEvaluation();
        benchmark::DoNotOptimize(w.request().imageNfiq);
    }
    state.counters["nfiq"] = w.request().imageNfiq;
    // The data module holds pointers to the local scanner and beeper, so it is reset while they
    // still exist and the platform is still set.
    TDataModuleMain::resetForTesting();
    tk::setPlatform(nullptr);
}

BENCHMARK(BM_RunEvaluationFlatFinger)->Unit(benchmark::kMillisecond);

}  // namespace
