// The live-preview path in figures, all in one run (Qt backend: offscreen, or the
// X display when DISPLAY is set, e.g. under xvfb-run):
//
//   BM_FrameHandler/<w>x<h>   the window's frame handler plus the repaint it causes,
//                             against a plain row copy of the same frames in the same
//                             run, for 500 x 500 .. 3200 x 3000 frames (the scanner's
//                             device sizes). Goal: handler <= 2 x copy + 0.15 ms:
//                             ratio_to_copy, fixed_us (handler - 2 x copy), within_goal;
//                             both as the best average over rounds of 30 (the mean
//                             of all frames beside them: handler_mean_us).
//                             Also heap allocations on the UI thread per frame, and
//                             pixels painted per frame over the displayed image pixels.
//   BM_SteadyAllocations/<kind>  heap allocations on the UI thread per frame of a slap,
//                             rolled and palm preview once it is running (goal 0),
//                             handler alone and with the repaint.
//   BM_IdleWait               share of a core the acquisition call's wait takes with no
//                             frames, beside a bare 1 ms sleep loop and the former
//                             pump-and-sleep loop measured in the same run (goal
//                             < 0.5 %), and its heap allocations per round (goal 0).
//   BM_FramePickup            time from the scanner thread's hand-over of a frame to
//                             the UI thread running it, median and 90th percentile
//                             (goal: median < 0.1 ms), beside the former loop and
//                             the bare wake-up of a sleeping thread on this machine.
//   BM_SessionMemory          resident size of a minimal Qt window and of a session
//                             without acquisitions (goal: within 10 MB), each in a
//                             process of its own.
//   BM_SimulatorFullSize      the simulator delivering 1600 x 1500 frames at 30 per
//                             second: frames delivered per second and the share of a
//                             core it uses (goal: 30 and < 50 %).
//   BM_DisplayRate            the whole product at 30 frames per second of 1600 x 1500,
//                             repainted at a device pixel ratio of 2 (display_fps;
//                             goal: the nominal 30); on an X display also as the
//                             server draws them, at ratios 1 and 2.
//
// Heap allocations are counted by a malloc of this program's own that counts the
// calls made on the UI thread while counting is on, Qt's own allocations included.
// With QORV_ALLOC_TRACE=1 the steady-state benchmarks print the call stack of
// every allocation of one frame of each kind to standard error.
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/scanner/include/qorvapi.h"
#include "platform/toolkit/Resample.h"
#include "platform/toolkit/qt/QtPlatform.h"
#include "qorvgui.h"
#include "session/DataModuleMain.h"
#include "tests/fakes/FakeBeeper.h"
#include "tests/fakes/FakeQuality.h"
#include "tests/fakes/FakeScanner.h"
#include "tests/fakes/FakeSegmenter.h"
#include "windows/Acquisitionform.h"

// ---- counting allocator -----------------------------------------------------------------

namespace {
std::atomic<bool> counting{false};
thread_local bool onUiThread = false;
std::atomic<long> uiAllocations{0};
// QORV_ALLOC_TRACE=1: every counted allocation of a steady frame prints its call
// stack (to standard error, without allocating), to tell whose it is.
std::atomic<bool> tracing{false};
thread_local bool inTrace = false;
void traceAllocation() {
    inTrace = true;
    void* frames[40];
    const int n = backtrace(frames, 40);
    static const char kHead[] = "---- allocation on the UI thread\n";
    if (write(2, kHead, sizeof kHead - 1) < 0) {}
    backtrace_symbols_fd(frames, n, 2);
    inTrace = false;
}
}  // namespace

void benchAllocationCounted() {
    if (onUiThread && counting.load(std::memory_order_relaxed)) {
        uiAllocations.fetch_add(1, std::memory_order_relaxed);
        if (tracing.load(std::memory_order_relaxed) && !inTrace) traceAllocation();
    }
}
#include "bench/common/CountingMalloc.h"

using namespace qorv;
using Clock = std::chrono::steady_clock;

namespace {

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// One Qt platform for the whole run, on the main thread.
tk::QtPlatform& qtPlatform() {
    static tk::QtPlatform* qt = [] {
        if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
        tk::QtPlatform::ensureApplication();
        auto* p = new tk::QtPlatform;
        tk::setPlatform(p);
        onUiThread = true;
        return p;
    }();
    return *qt;
}

// Pixels painted: by every widget, and by the live image's picture.
struct PaintCounter : QObject {
    QWidget* picture = nullptr;
    long long pixels = 0, picturePixels = 0;
    bool eventFilter(QObject* obj, QEvent* ev) override {
        if (ev->type() == QEvent::Paint) {
            long long a = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(ev)->region()) a += (long long)r.width() * r.height();
            pixels += a;
            if (obj == picture) picturePixels += a;
        }
        return false;
    }
};

// The fake scanner as the window sees it, without the fake's call log for what
// every frame asks (contrast, completeness, clipping position, capture block,
// the object's scan area):
// the log's strings are the fake's cost, not the window's.
struct QuietScanner : ScannerPort {
    fakes::FakeScanner fake;
    int getCurrentDevice(uint8_t* modelNumber, char* name ) override { return fake.getCurrentDevice(modelNumber, name); }
    int getDeviceFeatures(uint32_t* features) override { return fake.getDeviceFeatures(features); }
    int getOptionalExternalEquipment(uint32_t* equipment) override { return fake.getOptionalExternalEquipment(equipment); }
    int getAvailableScanAreas(uint32_t* areas) override { return fake.getAvailableScanAreas(areas); }
    int getSupportedScanOptions(uint32_t* options) override { return fake.getSupportedScanOptions(options); }
    int getScanAreaCapabilities(int32_t scanArea, uint32_t* capabilities) override { return fake.getScanAreaCapabilities(scanArea, capabilities); }
    int getObjectScanArea(int32_t objectId) override {
        const auto it = fake.objectAreas.find(objectId);
        return it == fake.objectAreas.end() ? 0 : it->second;
    }
    int getImageSize(int32_t scanArea, int32_t optionFlag, int32_t variant, int32_t* width, int32_t* height) override { return fake.getImageSize(scanArea, optionFlag, variant, width, height); }
    int getMaxImageSize(int32_t* width, int32_t* height) override { return fake.getMaxImageSize(width, height); }
    int getDriverDetail(uint32_t* detail) override { return fake.getDriverDetail(detail); }
    int release() override { return fake.release(); }
    int startAcquisition(int32_t objectId, uint32_t scanOptions, ScannerEventHandler handler, void* context, int32_t mode, uint8_t contrastThreshold, uint8_t palmThreshold) override { return fake.startAcquisition(objectId, scanOptions, std::move(handler), context, mode, contrastThreshold, palmThreshold); }
    int stopAcquisition() override { return fake.stopAcquisition(); }
    int rollStopPreview() override { return fake.rollStopPreview(); }
    int getFinalImage(uint8_t* frameBuffer) override { return fake.getFinalImage(frameBuffer); }
    int setClippingRegionSize(int32_t width, int32_t height) override { return fake.setClippingRegionSize(width, height); }
    int setPalmThreshold(uint8_t threshold) override { return fake.setPalmThreshold(threshold); }
    int rollGetCompositeImageInfo(uint32_t* area, const uint8_t** artefactMap, void* reserved1, void* reserved2, uint8_t* contrast, void* reserved3) override { return fake.rollGetCompositeImageInfo(area, artefactMap, reserved1, reserved2, contrast, reserved3); }
    int convertImageFrom1000to500DPI(const uint8_t* source, uint8_t* target, int32_t width, int32_t height) override { return fake.convertImageFrom1000to500DPI(source, target, width, height); }
    int checkPedalState(uint8_t* state) override { return fake.checkPedalState(state); }
    int setFingerLeds(uint32_t fingerMask, int32_t state, int32_t reserved) override { return fake.setFingerLeds(fingerMask, state, reserved); }
    int sound(int32_t signal, int32_t pitch, int32_t repeats) override { return fake.sound(signal, pitch, repeats); }
    int lcdShowScreen(int32_t screen, int32_t detail) override { return fake.lcdShowScreen(screen, detail); }
    int lcdRefresh() override { return fake.lcdRefresh(); }
    int lcdSetFingerStatus(uint8_t slot1, uint8_t slot2, uint8_t slot3, uint8_t slot4) override { return fake.lcdSetFingerStatus(slot1, slot2, slot3, slot4); }
    int lcdShowPalmCompleteness(uint8_t threshold, uint8_t completeness) override { return fake.lcdShowPalmCompleteness(threshold, completeness); }
    int lcdShowQualityScale(int32_t goodLimit, int32_t scale) override { return fake.lcdShowQualityScale(goodLimit, scale); }
    int lcdShowQuality(int32_t value) override { return fake.lcdShowQuality(value); }
    int lcdShowArtefactScale(int32_t goodLimit, int32_t scale) override { return fake.lcdShowArtefactScale(goodLimit, scale); }
    int lcdShowArtefactArea(uint32_t area) override { return fake.lcdShowArtefactArea(area); }
    int lcdClear() override { return fake.lcdClear(); }
    int lcdGetPressedButton(uint8_t* button) override { return fake.lcdGetPressedButton(button); }
    int getClippingRegionPosition(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override {
        *x = *y = 0;
        *width = *height = 0;
        return scanner::kOk;
    }
    int getFrameContrast(uint8_t* contrast) override {
        *contrast = 200;
        return scanner::kOk;
    }
    int getPalmCompleteness(uint8_t* percent) override {
        *percent = 100;
        return scanner::kOk;
    }
    int blockAutoCapture(int32_t) override { return scanner::kOk; }
    int setCaptureBlockIndication(int32_t) override { return scanner::kOk; }
};

// An acquisition window in its live preview for one object, on the fake scanner
// with the given device size of the object's scan area.
struct Preview {
    QuietScanner port;
    fakes::FakeScanner& scanner = port.fake;
    fakes::FakeSegmenter segmenter;
    fakes::FakeQuality quality;
    fakes::FakeBeeper beeper;
    TfrmAcquisition* w = nullptr;

    Preview(int objectId, int width, int height) {
        qtPlatform();
        TDataModuleMain::resetForTesting();
        dataModule().setPortsForTesting({&port, &segmenter, &quality, &beeper});
        const int32_t area = scanner.objectAreas[objectId];
        scanner.setAreaSizes(area, width, height, width, height);
        scanner.areaCapabilities[area] = 0xFF;
        if (QORVGUI_StartAcquisitionSessionW(0, 0, u"bench", 0) != 0) return;
        w = dataModule().acquisitionWindow.get();
        dataModule().settings.imageWidth[objectId] = width * 3 / 4;
        dataModule().settings.imageHeight[objectId] = height * 3 / 4;
        w->request().acquisitionOptions = aoFullPreview;
        w->request().acquisitionResult = -1;
        w->setEnabled(true);
        w->show();
        w->prepareObject(objectId);
        scanner.deliverPreviewStarted();
        pumpFor(100);
    }
    ~Preview() { TDataModuleMain::resetForTesting(); }
    static void pumpFor(int ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) qtPlatform().pumpMessages();
    }
    int frame(const std::vector<uint8_t>& pixels, int width, int height, uint32_t diagnostics = 0) {
        return w->handleScannerEvent({scanner::kEventFrame, 0, scanner::kFrameFullPixels, pixels.data(), width, height,
                                      30, 30, diagnostics});
    }
};

// Enough different frames that they do not stay in the cache between two uses,
// as the scanner's frames do not: the copy and the handler read them alike.
// 128 MB in all, several times a large last-level cache, also of small frames
// (24 frames of 500 x 500 would stay in a 32 MB cache).
std::vector<std::vector<uint8_t>> frames(int width, int height) {
    const std::size_t size = std::size_t(width) * std::size_t(height);
    const std::size_t count = std::clamp<std::size_t>((128u << 20) / size, 2, 1024);
    std::vector<std::vector<uint8_t>> out(count, std::vector<uint8_t>(size));
    for (std::size_t f = 0; f < count; ++f)
        for (std::size_t y = 0, i = 0; y < std::size_t(height); ++y)
            for (std::size_t x = 0; x < std::size_t(width); ++x, ++i) out[f][i] = uint8_t((x * 5 + y * 3 + f * 17) >> 2);
    return out;
}

double rowCopyUs(const std::vector<std::vector<uint8_t>>& src, int width, int height) {
    tk::Bitmap bmp(width, height);
    double best = 1e300;
    std::size_t n = 0;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        constexpr int kCopies = 30;
        for (int i = 0; i < kCopies; ++i, ++n) {
            const auto& f = src[n % src.size()];
            for (int r = 0; r < height; ++r)
                std::memcpy(bmp.scanLine(r), f.data() + std::size_t(r) * std::size_t(width), std::size_t(width));
            benchmark::DoNotOptimize(bmp.bits());
            benchmark::ClobberMemory();
        }
        best = std::min(best, us(Clock::now() - t0) / kCopies);
    }
    return best;
}

void BM_FrameHandler(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    const auto src = frames(width, height);
    Preview p(23, width, height);
    if (!p.w) {
        state.SkipWithError("no session");
        return;
    }
    auto& qt = qtPlatform();
    for (int i = 0; i < 10; ++i) {
        p.frame(src[std::size_t(i) % src.size()], width, height);
        qt.pumpMessages();
    }
    const double copy = rowCopyUs(src, width, height);
    PaintCounter paints;
    paints.picture = qt.widgetOf(p.w->get<tk::Image>("imgImage"))->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    qApp->installEventFilter(&paints);
    const std::uint64_t presentedBefore = tk::QtPlatform::imagePixelsPresented();
    uiAllocations = 0;
    counting = true;
    std::size_t n = 0;
    Clock::duration spent{}, round{};
    // The handler summed up as the copy is: the best average over rounds of 30
    // frames, so that a busy machine's pauses weigh on neither; the mean over
    // all frames is printed beside it.
    constexpr std::size_t kRound = 30;
    double best = 1e300;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        p.frame(src[n++ % src.size()], width, height);
        qt.pumpMessages();
        const auto took = Clock::now() - t0;
        spent += took;
        round += took;
        if (n % kRound == 0) {
            best = std::min(best, us(round) / double(kRound));
            round = {};
        }
        if (n % 256 == 0) p.scanner.clearCalls();
    }
    counting = false;
    qApp->removeEventFilter(&paints);
    const double frames = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double mean = us(spent) / frames;
    const double handler = n >= kRound ? best : mean;
    const tk::Rect d = p.w->get<tk::Image>("imgImage").displayRect();
    const double dpr = qt.widgetOf(p.w->get<tk::Image>("imgImage"))->devicePixelRatioF();
    state.counters["copy_us"] = copy;
    state.counters["handler_us"] = handler;
    state.counters["handler_mean_us"] = mean;
    state.counters["ratio_to_copy"] = handler / copy;
    state.counters["fixed_us"] = handler - 2 * copy;
    state.counters["within_goal"] = handler <= 2 * copy + 150 ? 1 : 0;
    state.counters["allocs_per_frame"] = double(uiAllocations) / frames;
    // The picture paints each shown pixel once; the rest is what lies over it
    // (the clipping frame's widget) and the displays that changed.
    // A frame in full view goes straight into the window's pixels, with no
    // paint event: those pixels count as the picture's too (the marks drawn
    // over them there are not counted).
    const double presented = double(tk::QtPlatform::imagePixelsPresented() - presentedBefore);
    state.counters["image_painted_per_shown_px"] = (double(paints.picturePixels) + presented) / frames / (double(d.width) * d.height);
    state.counters["all_painted_per_shown_px"] = (double(paints.pixels) + presented) / frames / (double(d.width) * d.height);
    state.counters["display_px"] = double(d.width) * d.height;
    state.counters["dpr"] = dpr;
}
BENCHMARK(BM_FrameHandler)
    ->Args({500, 500})
    ->Args({800, 750})
    ->Args({1600, 1500})
    ->Args({3200, 3000})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0);

// The steady state of a running preview: after the first frames have sized the
// bitmaps and lists, a frame allocates nothing.
void steadyAllocations(benchmark::State& state, int objectId, int width, int height, uint32_t diagnostics) {
    const auto src = frames(width, height);
    Preview p(objectId, width, height);
    if (!p.w) {
        state.SkipWithError("no session");
        return;
    }
    auto& qt = qtPlatform();
    for (int i = 0; i < 20; ++i) {
        p.frame(src[std::size_t(i) % src.size()], width, height, diagnostics);
        qt.pumpMessages();
    }
    p.scanner.clearCalls();
    if (std::getenv("QORV_ALLOC_TRACE")) {
        // Backtrace once (its first call loads what it needs), then one traced frame.
        void* warm[4];
        backtrace(warm, 4);
        std::fprintf(stderr, "==== traced frame of object %d\n", objectId);
        tracing = true;
        counting = true;
        p.frame(src[0], width, height, diagnostics);
        std::fprintf(stderr, "==== repaint\n");
        qt.pumpMessages();
        counting = false;
        tracing = false;
    }
    long handlerOnly = 0, withRepaint = 0;
    long frames = 0;
    for (auto _ : state) {
        uiAllocations = 0;
        counting = true;
        p.frame(src[std::size_t(frames) % src.size()], width, height, diagnostics);
        handlerOnly += uiAllocations;
        qt.pumpMessages();
        withRepaint += uiAllocations;
        counting = false;
        // The fake scanner logs every call; clearing it is not the window's cost.
        if (++frames % 64 == 0) p.scanner.clearCalls();
    }
    state.counters["handler_allocs_per_frame"] = double(handlerOnly) / double(std::max(frames, 1L));
    state.counters["with_repaint_allocs_per_frame"] = double(withRepaint) / double(std::max(frames, 1L));
}
void BM_SteadyAllocations_Slap(benchmark::State& s) { steadyAllocations(s, 23, 1600, 1500, 0); }
void BM_SteadyAllocations_Rolled(benchmark::State& s) { steadyAllocations(s, 12, 800, 750, 0x80000000u); }
void BM_SteadyAllocations_Palm(benchmark::State& s) { steadyAllocations(s, 27, 2500, 2500, 0); }
BENCHMARK(BM_SteadyAllocations_Slap)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyAllocations_Rolled)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyAllocations_Palm)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The acquisition call's loop: pump, check, wait for work.
template <class Done>
long waitLoop(tk::Platform& p, Done done) {
    long rounds = 0;
    while (!done()) {
        p.pumpMessages();
        if (done()) break;
        p.waitForWork();
        ++rounds;
    }
    return rounds;
}

// The loop as it was: pump, sleep 1 ms.
template <class Done>
long pollLoop(tk::Platform& p, Done done) {
    long rounds = 0;
    while (!done()) {
        p.pumpMessages();
        p.sleep(1);
        ++rounds;
    }
    return rounds;
}

void BM_IdleWait(benchmark::State& state) {
    auto& qt = qtPlatform();
    constexpr double kSeconds = 2;
    double waitShare = 0, sleepShare = 0, pollShare = 0, allocsPerSecond = 0, roundsPerSecond = 0;
    // A first short wait: the event loop's first blocking rounds grow its own
    // lists once (on an X display one more descriptor to poll).
    {
        bool warm = false;
        QTimer::singleShot(50, [&] { warm = true; });
        waitLoop(qt, [&] { return warm; });
    }
    for (auto _ : state) {
        // The wait, with nothing to do for two seconds.
        bool done = false;
        QTimer::singleShot(int(kSeconds * 1000), [&] { done = true; });
        uiAllocations = 0;
        counting = true;
        double c0 = threadCpuSeconds();
        auto w0 = Clock::now();
        const long rounds = waitLoop(qt, [&] { return done; });
        counting = false;
        double wall = std::chrono::duration<double>(Clock::now() - w0).count();
        waitShare = (threadCpuSeconds() - c0) / wall;
        allocsPerSecond = double(uiAllocations) / wall;
        roundsPerSecond = double(rounds) / wall;
        // A bare 1 ms sleep loop.
        c0 = threadCpuSeconds();
        w0 = Clock::now();
        while (std::chrono::duration<double>(Clock::now() - w0).count() < kSeconds)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sleepShare = (threadCpuSeconds() - c0) / kSeconds;
        // The former pump-and-sleep loop.
        done = false;
        QTimer::singleShot(int(kSeconds * 1000), [&] { done = true; });
        c0 = threadCpuSeconds();
        w0 = Clock::now();
        pollLoop(qt, [&] { return done; });
        wall = std::chrono::duration<double>(Clock::now() - w0).count();
        pollShare = (threadCpuSeconds() - c0) / wall;
    }
    state.counters["wait_core_pct"] = waitShare * 100;
    state.counters["bare_sleep_loop_core_pct"] = sleepShare * 100;
    state.counters["former_loop_core_pct"] = pollShare * 100;
    state.counters["wait_rounds_per_s"] = roundsPerSecond;
    state.counters["wait_allocs_per_s"] = allocsPerSecond;
}
BENCHMARK(BM_IdleWait)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scanner thread hands over frames at 30 per second; the UI thread waits in the loop.
void BM_FramePickup(benchmark::State& state) {
    auto& qt = qtPlatform();
    auto measure = [&](bool former) {
        std::vector<double> delays;
        std::atomic<bool> finished{false};
        std::thread scanner([&] {
            for (int i = 0; i < 90; ++i) {
                std::this_thread::sleep_for(std::chrono::microseconds(33333));
                const auto handedOver = Clock::now();
                qt.invokeOnUiThread([&] {
                    delays.push_back(us(Clock::now() - handedOver));
                    return 1;
                });
            }
            // The last call ends the loop from inside it, as a decision does.
            qt.invokeOnUiThread([&] {
                finished = true;
                return 0;
            });
        });
        if (former) pollLoop(qt, [&] { return finished.load(); });
        else waitLoop(qt, [&] { return finished.load(); });
        scanner.join();
        return delays;
    };
    // The floor under any loop: a thread asleep on a condition variable woken by
    // another on the same schedule, with nothing else to do. On a virtual
    // machine whose cores sleep when idle this alone can take 0.1 ms.
    auto bareWake = [] {
        std::vector<double> delays;
        std::mutex m;
        std::condition_variable cv;
        bool ready = false;
        Clock::time_point handedOver;
        std::thread waiter([&] {
            for (int i = 0; i < 90; ++i) {
                std::unique_lock lock(m);
                cv.wait(lock, [&] { return ready; });
                ready = false;
                delays.push_back(us(Clock::now() - handedOver));
            }
        });
        for (int i = 0; i < 90; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(33333));
            {
                std::lock_guard lock(m);
                handedOver = Clock::now();
                ready = true;
            }
            cv.notify_one();
        }
        waiter.join();
        return delays;
    };
    std::vector<double> now, before, bare;
    for (auto _ : state) {
        now = measure(false);
        before = measure(true);
        bare = bareWake();
    }
    state.counters["pickup_median_us"] = percentile(now, 0.5);
    state.counters["bare_wake_median_us"] = percentile(bare, 0.5);
    state.counters["over_bare_wake_us"] = percentile(now, 0.5) - percentile(bare, 0.5);
    state.counters["pickup_p90_us"] = percentile(now, 0.9);
    state.counters["former_median_us"] = percentile(before, 0.5);
    state.counters["former_p90_us"] = percentile(before, 0.9);
}
BENCHMARK(BM_FramePickup)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the probe program and reads its one number.
double probe(const char* mode, const char* environment = "") {
    const std::string command = std::string(environment) + std::string(QORV_PROBE) + " " + mode + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return -1;
    char name[64] = {};
    double value = -1;
    if (std::fscanf(out, "%63s %lf", name, &value) != 2) value = -1;
    pclose(out);
    return value;
}

void BM_SessionMemory(benchmark::State& state) {
    double window = 0, session = 0;
    for (auto _ : state) {
        window = probe("window");
        session = probe("session");
    }
    state.counters["window_rss_mb"] = window / 1024;
    state.counters["session_rss_mb"] = session / 1024;
    state.counters["session_over_window_mb"] = (session - window) / 1024;
    state.counters["within_goal"] = window > 0 && session > 0 && session - window <= 10 * 1024 ? 1 : 0;
}
BENCHMARK(BM_SessionMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int countFrame(int32_t kind, int32_t, uint32_t, const uint8_t*, int32_t, int32_t, double, double, uint32_t, void* ctx) {
    if (kind == QORVAPI_EVENT_FRAME) static_cast<std::atomic<int>*>(ctx)->fetch_add(1);
    return 1;
}

// The simulator on its own: a slap previewed at full size, 30 frames a second.
void BM_SimulatorFullSize(benchmark::State& state) {
    QorvSim_LoadScenario(R"({"device": {"frameRate": 30}, "subject": {"previewMs": 600000}})");
    std::atomic<int> events{0};
    double share = 0, fps = 0, firstShare = 0;
    for (auto _ : state) {
        const double c0 = processCpuSeconds();
        QORVAPI_StartAcquisition(23, QORVAPI_SCAN_FULL_PREVIEW, &countFrame, &events, 4, 0, 0);
        // The first second: the finger is placed, every frame is new.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        firstShare = processCpuSeconds() - c0;
        const int e0 = events;
        const double c1 = processCpuSeconds();
        const auto w1 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(Clock::now() - w1).count();
        share = (processCpuSeconds() - c1) / wall;
        fps = double(events - e0) / wall;
        QORVAPI_Release();
    }
    state.counters["delivered_fps"] = fps;
    state.counters["core_pct"] = share * 100;
    state.counters["first_second_core_pct"] = firstShare * 100;
}
BENCHMARK(BM_SimulatorFullSize)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The probe counts the picture's paint events. At a device pixel ratio of 1 a
// frame in full view goes straight into the window's backing store without
// one, so the probe runs at a ratio of 2, where every frame is repainted: the
// heavier of the two ways a frame reaches the screen. On an X display it also
// counts the frames the server draws into the picture, at ratios 1 and 2
// (display_x_fps, display_x_fps_dpr2; -1 without X).
void BM_DisplayRate(benchmark::State& state) {
    double fps = 0, x1 = -1, x2 = -1;
    for (auto _ : state) {
        fps = probe("display", "QT_SCALE_FACTOR=2 ");
        if (std::getenv("DISPLAY")) {
            x1 = probe("display-x");
            x2 = probe("display-x", "QT_SCALE_FACTOR=2 ");
        }
    }
    state.counters["display_fps"] = fps;
    state.counters["display_x_fps"] = x1;
    state.counters["display_x_fps_dpr2"] = x2;
    state.counters["nominal_fps"] = 30;
}
BENCHMARK(BM_DisplayRate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The image display's averaging alone.
void BM_ResampleOnly(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1)), dw = int(state.range(2)), dh = int(state.range(3));
    tk::Bitmap b(w, h);
    b.setGreyPalette();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.scanLine(y)[x] = uint8_t(x * 3 + y);
    std::vector<uint32_t> out(std::size_t(dw) * std::size_t(dh));
    tk::Resampler r;
    for (auto _ : state) {
        r.render(b, dw, dh, out.data(), std::size_t(dw) * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
// About the live image's size in the window this program shows.
BENCHMARK(BM_ResampleOnly)
    ->Args({500, 500, 500, 500})
    ->Args({800, 750, 643, 535})
    ->Args({1600, 1500, 643, 535})
    ->Args({3200, 3000, 643, 535})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
