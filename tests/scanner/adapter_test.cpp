// The production scanner port over the simulator: events reach the handler on
// the thread that runs the marshal's calls (the UI thread), as one value with
// the library's arguments, and the handler can stop the acquisition from there.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ports/QorvapiScanner.h"
#include "qorvapi.h"

namespace {

// A stand-in for the toolkit's invokeOnUiThread: the caller blocks until the UI
// thread has run the call during a pump.
class UiThread {
public:
    // The library's thread may still be on its way out of invoke() when the test
    // has seen what it waited for: the stand-in must outlive every call in flight.
    ~UiThread() {
        std::unique_lock lock(m_);
        for (;;) {
            cv_.wait(lock, [&] { return inFlight_ == 0 || !queue_.empty(); });
            if (queue_.empty()) return;
            auto job = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    int invoke(std::function<int()> fn) {
        struct Job {
            std::function<int()> fn;
            int result = 0;
            bool done = false;
        } job{std::move(fn)};
        std::unique_lock lock(m_);
        ++inFlight_;
        queue_.push_back([&] {
            job.result = job.fn();
            std::lock_guard l(m_);
            job.done = true;
            cv_.notify_all();
        });
        cv_.notify_all();
        cv_.wait(lock, [&] { return job.done; });
        --inFlight_;
        cv_.notify_all();
        return job.result;
    }
    // Waits until the library's thread has queued a call and is blocked in it.
    bool waitQueued(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, timeout, [&] { return !queue_.empty(); });
    }
    // Runs queued calls until `until` holds or the time is up.
    bool pumpUntil(const std::function<bool()>& until, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!until()) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_);
                if (!cv_.wait_until(lock, deadline, [&] { return !queue_.empty(); })) return until();
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job();
        }
        return true;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    int inFlight_ = 0;
};

struct Seen {
    int32_t kind;
    std::thread::id thread;
    bool frame;  // a buffer of a positive size came with the event
};

class Adapter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QorvSim_LoadScenario(R"({"timeScale": 0.02})"), QORVAPI_OK) << QorvSim_LastScenarioError();
    }
};

TEST_F(Adapter, EventsRunOnTheUiThreadAsValues) {
    UiThread ui;
    std::vector<Seen> seen;  // touched on the UI thread only
    int product = 0;
    std::mutex returnedMutex;
    std::vector<int> returned;  // written on the library's thread
    qorv::QorvapiScanner scanner([&](std::function<int()> fn) {
        int r = ui.invoke(std::move(fn));
        std::lock_guard lock(returnedMutex);
        returned.push_back(r);
        return r;
    });
    auto handler = [&](const qorv::ScannerEvent& e) {
        seen.push_back({e.kind, std::this_thread::get_id(),
                        e.frameData != nullptr && e.frameWidth > 0 && e.frameHeight > 0});
        const int32_t kind = e.kind;
        return kind == QORVAPI_EVENT_FRAME ? 1 : 7;
    };
    ASSERT_EQ(scanner.startAcquisition(23, 0, handler, &product, 4, 0, 0), QORVAPI_OK);
    ASSERT_TRUE(ui.pumpUntil([&] { return !seen.empty() && seen.back().kind == QORVAPI_EVENT_ACQUISITION_ENDED; }));
    for (const auto& s : seen) {
        EXPECT_EQ(s.thread, std::this_thread::get_id());
        if (s.kind == QORVAPI_EVENT_FRAME) {
            EXPECT_TRUE(s.frame);
        }
    }
    EXPECT_EQ(seen.front().kind, QORVAPI_EVENT_PREVIEW_STARTED);
    // What the handler answered went back to the library through the marshal.
    auto answered = [&] {
        std::lock_guard lock(returnedMutex);
        return returned.size() == seen.size();
    };
    // The last answer is recorded on the library's thread a moment after the end,
    // with nothing queued to wake the pump: look again in short rounds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answered() && std::chrono::steady_clock::now() < deadline)
        ui.pumpUntil(answered, std::chrono::milliseconds(10));
    ASSERT_TRUE(answered());
    std::lock_guard lock(returnedMutex);
    EXPECT_EQ(returned.front(), 7);
    EXPECT_EQ(returned.back(), 7);
}

TEST_F(Adapter, StopFromTheHandlerOnTheUiThreadDoesNotDeadlock) {
    ASSERT_EQ(QorvSim_LoadScenario(R"({"subject": {"previewMs": 600000}})"), QORVAPI_OK);
    UiThread ui;
    qorv::QorvapiScanner scanner([&](std::function<int()> fn) { return ui.invoke(std::move(fn)); });
    std::vector<int32_t> kinds;
    auto handler = [&](const qorv::ScannerEvent& e) {
        const int32_t kind = e.kind;
        if (kind == QORVAPI_EVENT_FRAME && kinds.back() != QORVAPI_EVENT_FRAME) { EXPECT_EQ(scanner.stopAcquisition(), 0); }
        kinds.push_back(kind);
        return 1;
    };
    ASSERT_EQ(scanner.startAcquisition(2, 0, handler, nullptr, 4, 0, 0), QORVAPI_OK);
    ASSERT_TRUE(ui.pumpUntil([&] { return !kinds.empty() && kinds.back() == QORVAPI_EVENT_ACQUISITION_ENDED; }));
}

// The library's thread of the first acquisition has a frame queued for the UI
// thread when the product starts the next one (as a new request does before
// its pump runs the queue): that frame, with a buffer the library frees once
// the first acquisition is gone, must reach nobody, least of all the new
// acquisition's handler.
TEST_F(Adapter, AnEventOfAnEarlierAcquisitionStillOnItsWayReachesNoHandler) {
    ASSERT_EQ(QorvSim_LoadScenario(R"({"subject": {"previewMs": 600000}})"), QORVAPI_OK);
    UiThread ui;
    qorv::QorvapiScanner scanner([&](std::function<int()> fn) { return ui.invoke(std::move(fn)); });
    std::vector<int32_t> first, second;  // touched on the UI thread only
    auto recordInto = [](std::vector<int32_t>& kinds) {
        return [&kinds](const qorv::ScannerEvent& e) {
            kinds.push_back(e.kind);
            return 1;
        };
    };
    ASSERT_EQ(scanner.startAcquisition(2, 0, recordInto(first), nullptr, 4, 0, 0), QORVAPI_OK);
    ASSERT_TRUE(ui.pumpUntil([&] { return !first.empty() && first.back() == QORVAPI_EVENT_FRAME; }));
    ASSERT_TRUE(ui.waitQueued()) << "the first acquisition's next frame";
    const std::size_t firstSeen = first.size();

    ASSERT_EQ(scanner.startAcquisition(2, 0, recordInto(second), nullptr, 4, 0, 0), QORVAPI_OK);
    ASSERT_TRUE(ui.pumpUntil([&] { return second.size() >= 2; }));
    EXPECT_EQ(first.size(), firstSeen) << "an event of the first acquisition ran after the second started";
    EXPECT_EQ(second.front(), QORVAPI_EVENT_PREVIEW_STARTED);
    EXPECT_EQ(scanner.stopAcquisition(), QORVAPI_OK);
    ASSERT_TRUE(ui.pumpUntil([&] { return second.back() == QORVAPI_EVENT_ACQUISITION_ENDED; }));
}

TEST_F(Adapter, WithoutMarshalEventsRunOnTheLibrarysThreadAndExceptionsStayThere) {
    qorv::QorvapiScanner scanner;
    std::atomic<bool> ended{false};
    std::atomic<bool> otherThread{true};
    const auto self = std::this_thread::get_id();
    auto handler = [&](const qorv::ScannerEvent& e) -> int {
        const int32_t kind = e.kind;
        if (std::this_thread::get_id() == self) otherThread = false;
        if (kind == QORVAPI_EVENT_ACQUISITION_ENDED) ended = true;
        if (kind == QORVAPI_EVENT_FRAME) throw std::runtime_error("the product's fault");
        return 1;
    };
    ASSERT_EQ(scanner.startAcquisition(2, 0, handler, nullptr, 4, 0, 0), QORVAPI_OK);
    for (int i = 0; i < 2000 && !ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(ended);
    EXPECT_TRUE(otherThread);
}

TEST_F(Adapter, OperationsReachTheLibrary) {
    qorv::QorvapiScanner scanner;
    int32_t w = 0, h = 0;
    ASSERT_EQ(scanner.getImageSize(4, 1, 0, &w, &h), QORVAPI_OK);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(scanner.getObjectScanArea(30), 128);
    ASSERT_EQ(QorvSim_LoadScenario(R"({"failures": [{"operation": "QORVAPI_GetSupportedScanOptions", "status": 7}]})"),
              QORVAPI_OK);
    uint32_t options = 0;
    EXPECT_EQ(scanner.getSupportedScanOptions(&options), 7);
    EXPECT_EQ(scanner.rollStopPreview(), QORVAPI_ERR_METHOD_NOT_SUPPORTED);
}

}  // namespace
