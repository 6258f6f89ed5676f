// Helpers for tests of the scanner simulator through its C functions: a handler
// that records every event and lets a test act inside it, and scenario loading.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qorvapi.h"

namespace qorv::simtest {

struct Event {
    int32_t kind = 0, errorCode = 0;
    uint32_t flags = 0;
    const uint8_t* data = nullptr;
    int32_t width = 0, height = 0;
    double rate = 0, nominal = 0;
    uint32_t diagnostics = 0;
    void* context = nullptr;
    std::thread::id thread;
    std::vector<uint8_t> pixels;  // copy of the frame, when the log keeps pixels
};

// Records events; `onEvent` runs inside the handler (on the library's thread).
class EventLog {
public:
    std::function<int(const Event&)> onEvent;
    bool keepPixels = false;

    static int handler(int32_t kind, int32_t errorCode, uint32_t flags, const uint8_t* data, int32_t width,
                       int32_t height, double rate, double nominal, uint32_t diagnostics, void* context) {
        auto* log = static_cast<EventLog*>(context);
        Event e{kind, errorCode, flags, data, width, height, rate, nominal, diagnostics, context,
                std::this_thread::get_id(), {}};
        if (log->keepPixels && data && width > 0 && height > 0)
            e.pixels.assign(data, data + static_cast<size_t>(width) * height);
        int result = log->onEvent ? log->onEvent(e) : 1;
        {
            std::lock_guard lock(log->mutex_);
            log->events_.push_back(std::move(e));
        }
        log->changed_.notify_all();
        return result;
    }

    // Waits until an event of one of `kinds` (bit mask) was recorded.
    bool waitFor(int32_t kinds, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            for (const auto& e : events_)
                if (e.kind & kinds) return true;
            return false;
        });
    }
    // Waits until `n` events of `kind` were recorded.
    bool waitForCount(int32_t kind, size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            size_t count = 0;
            for (const auto& e : events_) count += e.kind == kind;
            return count >= n;
        });
    }
    bool waitForEnd() { return waitFor(QORVAPI_EVENT_ACQUISITION_ENDED | QORVAPI_EVENT_ERROR); }

    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // Event kinds in order with runs of frames folded into one 2.
    std::vector<int32_t> shape() {
        std::vector<int32_t> out;
        for (const auto& e : events())
            if (out.empty() || !(e.kind == QORVAPI_EVENT_FRAME && out.back() == QORVAPI_EVENT_FRAME))
                out.push_back(e.kind);
        return out;
    }
    std::vector<Event> ofKind(int32_t kind) {
        std::vector<Event> out;
        for (auto& e : events())
            if (e.kind == kind) out.push_back(e);
        return out;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// Loads a scenario and fails the test when it is refused.
inline void load(const std::string& json) {
    ASSERT_EQ(QorvSim_LoadScenario(json.c_str()), QORVAPI_OK) << QorvSim_LastScenarioError();
}

// A fast scenario: the default subject at 1/50 of its pace, no timeline.
inline std::string fast(const std::string& extra = "") {
    return std::string(R"({"timeScale": 0.02)") + (extra.empty() ? "" : ", " + extra) + "}";
}

inline int start(EventLog& log, int objectId, uint32_t options = 0, uint8_t contrast = 0, uint8_t palm = 0) {
    return QORVAPI_StartAcquisition(objectId, options, &EventLog::handler, &log, 4, contrast, palm);
}

}  // namespace qorv::simtest
