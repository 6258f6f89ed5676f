// The frame handler of the acquisition window for a 1600 x 1500 four-finger
// frame: rows into the frame bitmap, diagnostics, frame rate, contrast bar and
// clipping rectangle (onFrame with showFrame and the displays), against a
// plain row copy of the same frame into a bitmap.
// Goal on the headless backend: under 2x the copy plus 0.3 ms. Under Qt
// (offscreen, with the repaint pumped) the handler keeps up with 30 frames
// per second, that is well under 33 ms per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "windows/Acquisitionform.h"
#include "platform/toolkit/Headless.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "tests/fakes/FakeBeeper.h"
#include "tests/fakes/FakeQuality.h"
#include "tests/fakes/FakeScanner.h"
#include "tests/fakes/FakeSegmenter.h"
#ifdef QORV_BENCH_QT
#include "platform/toolkit/qt/QtPlatform.h"
#endif

using namespace qorv;

namespace {

constexpr int kWidth = 1600, kHeight = 1500;

std::vector<uint8_t> makeFrame() {
    std::vector<uint8_t> f(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = uint8_t((i * 7) >> 3);
    return f;
}

void BM_RowCopy(benchmark::State& state) {
    const auto frame = makeFrame();
    tk::Bitmap bmp(kWidth, kHeight);
    for (auto _ : state) {
        for (int r = 0; r < kHeight; ++r) std::memcpy(bmp.scanLine(r), frame.data() + std::size_t(r) * kWidth, kWidth);
        benchmark::DoNotOptimize(bmp.bits());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RowCopy)->Unit(benchmark::kMicrosecond);

struct Session {
    fakes::FakeScanner scanner;
    fakes::FakeSegmenter segmenter;
    fakes::FakeQuality quality;
    fakes::FakeBeeper beeper;
    TfrmAcquisition* w = nullptr;

    Session() {
        TDataModuleMain::resetForTesting();
        dataModule().setPortsForTesting({&scanner, &segmenter, &quality, &beeper});
        scanner.setAreaSizes(4, kWidth, kHeight, kWidth / 4, kHeight / 4);
        if (QORVGUI_StartAcquisitionSessionW(0, 0, u"bench", 0) != 0) return;
        w = dataModule().acquisitionWindow.get();
        dataModule().settings.imageWidth[23] = 1200;
        dataModule().settings.imageHeight[23] = 1000;
        w->request().acquisitionOptions = 0;
        w->request().acquisitionResult = -1;
        w->setEnabled(true);
        w->show();
        w->prepareObject(23);
        scanner.deliverPreviewStarted();
    }
    ~Session() { TDataModuleMain::resetForTesting(); }
};

void runFrames(benchmark::State& state, bool pump) {
    Session s;
    if (!s.w) {
        state.SkipWithError("no session");
        return;
    }
    const auto frame = makeFrame();
    int n = 0;
    for (auto _ : state) {
        s.w->handleScannerEvent(
            {scanner::kEventFrame, 0, scanner::kFrameFullPixels, frame.data(), kWidth, kHeight, 24.5, 25, 0});
        if (pump) tk::platform().pumpMessages();
        // The fake keeps a log of every call; keep it short.
        if (++n % 512 == 0) s.scanner.clearCalls();
    }
}

#ifndef QORV_BENCH_QT
void BM_OnFrameHeadless(benchmark::State& state) {
    tk::HeadlessPlatform headless;
    tk::setPlatform(&headless);
    headless.adoptCurrentThreadAsUi();
    runFrames(state, false);
    tk::setPlatform(nullptr);
}
BENCHMARK(BM_OnFrameHeadless)->Unit(benchmark::kMicrosecond);
#else
void BM_OnFrameQt(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    tk::QtPlatform::ensureApplication();
    tk::QtPlatform qt;
    tk::setPlatform(&qt);
    runFrames(state, true);
    tk::setPlatform(nullptr);
}
BENCHMARK(BM_OnFrameQt)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
