// The cost of showing a new 1600 x 1500 8-bit frame in an Image: the model
// update (rows into the shared bitmap, change notification) and the Qt repaint
// at the window's display size, against a plain copy of the same frame.
// Goal: under 3x the copy plus a fixed cost under 2 ms. Run with
// QT_QPA_PLATFORM=offscreen (set here when unset).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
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
        int n = 0;
        for (auto _ : state) {
            bitmap->assignRows(frames[n++ & 1]);
            img.bitmapChanged();
            widget->repaint();
        }
        state.SetBytesProcessed(std::int64_t(state.iterations()) * frameWidth * frameHeight);
    }
    setPlatform(nullptr);
}
BENCHMARK(BM_ShowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
