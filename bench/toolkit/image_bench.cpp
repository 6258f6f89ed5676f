// The cost of showing a new 1600 x 1500 8-bit frame in an Image: the model
// update (rows into the shared bitmap, change notification) and the Qt repaint
// at the window's display size, against a plain copy of the same frame.
// Goal: under 3x the copy plus a fixed cost under 2 ms. Run with
// QT_QPA_PLATFORM=offscreen (set here when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/qt/QtPlatform.h"

using namespace qorv::tk;

namespace {

constexpr int frameWidth = 1600, frameHeight = 1500;

std::vector<std::uint8_t> makeFrame(int seed) {
    std::vector<std::uint8_t> f(std::size_t(frameWidth) * frameHeight);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = std::uint8_t((i * 7 + std::size_t(seed) * 13) >> 3);
    return f;
}

void BM_CopyFrame(benchmark::State& state) {
    const auto src = makeFrame(1);
    std::vector<std::uint8_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(src.size()));
}
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMicrosecond);

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The plain copy measured again next to the show, so that the ratio compares
// runs under the same conditions: the fastest of a few rounds.
double copyMicroseconds(const std::vector<std::uint8_t>& src) {
    std::vector<std::uint8_t> dst(src.size());
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        constexpr int n = 50;
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            std::memcpy(dst.data(), src.data(), src.size());
            benchmark::DoNotOptimize(dst.data());
            benchmark::ClobberMemory();
        }
        best = std::min(best, microseconds(Clock::now() - t0) / n);
    }
    return best;
}

// The display size of the live image in the acquisition window is about 540 x 506
// (a 1600 x 1500 frame fitted into the image panel of a 1024 x 768 window).
void BM_ShowFrame(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QtPlatform::ensureApplication();
    QtPlatform qt;
    setPlatform(&qt);
    {
        Form form("TfrmBench");
        form.loadLayout(R"(
object TfrmBench: Form
  BorderStyle = none
  ClientWidth = 540
  ClientHeight = 506
  object imgImage: Image
    Align = client
    Stretch = true
    Proportional = true
    Center = true
  end
end
)");
        auto& img = form.get<Image>("imgImage");
        auto bitmap = std::make_shared<Bitmap>(frameWidth, frameHeight);
        img.setBitmap(bitmap);
        form.show();
        qt.pumpMessages();
        QWidget* widget = qt.widgetOf(img);
        const std::vector<std::uint8_t> frames[2] = {makeFrame(1), makeFrame(2)};
        const double copyUs = copyMicroseconds(frames[0]);
        int n = 0;
        Clock::duration spent{};
        for (auto _ : state) {
            const auto t0 = Clock::now();
            bitmap->assignRows(frames[n++ & 1]);
            img.bitmapChanged();
            widget->repaint();
            spent += Clock::now() - t0;
        }
        state.SetBytesProcessed(std::int64_t(state.iterations()) * frameWidth * frameHeight);
        // The goal in numbers: show / copy, and what is left over 3 copies
        // (the fixed cost, to stay under 2 ms).
        const double showUs = microseconds(spent) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["copy_us"] = copyUs;
        state.counters["ratio_to_copy"] = showUs / copyUs;
        state.counters["fixed_over_3x_copy_us"] = showUs - 3 * copyUs;
        state.counters["within_goal"] = showUs - 3 * copyUs < 2000.0 ? 1 : 0;
    }
    setPlatform(nullptr);
}
BENCHMARK(BM_ShowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
