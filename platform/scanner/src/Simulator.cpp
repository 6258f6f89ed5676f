/*
 * Answers the scanner library's calls from a scenario instead of hardware. A call takes mutex_,
 * passes gate(), which counts it and may return a scripted failure, and only then checks its
 * arguments and reads or changes the simulated state. startAcquisition() hands a shared
 * Acquisition to a Run on its own thread; later calls steer that run by setting flags on it and
 * waking it. Replaced or released runs are only told to stop, and reapThreads() joins them later.
 * It takes mutex_ itself, so it is called outside the callers' own locked blocks.
 */
#include "platform/scanner/src/Simulator.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/scanner/src/Parameters.h"
#include "platform/scanner/src/Run.h"
#include "platform/scanner/src/Scene.h"

namespace qorv::sim {

// One text per thread, so another thread cannot overwrite a returned pointer. lastScenarioError()
// and stateJson() share it: either call on the same thread replaces the text the earlier pointer
// referred to.
thread_local std::string Simulator::stateText_;

namespace {
constexpr size_t kKeptSounds = 32;
constexpr size_t kKeptScreens = 32;
// Kept outside the Simulator so that it can still be read once the singleton's destruction has
// begun.
std::atomic<bool> instanceGone{false};
}  // namespace

bool Simulator::tornDown() { return instanceGone.load(); }

// Built on the first call, which the language makes thread-safe, and destroyed at process exit.
Simulator& Simulator::instance() {
    static Simulator sim;
    return sim;
}

Simulator::~Simulator() {
    // Set before anything is taken down, so tornDown() is already true while the remaining threads
    // wind up.
    instanceGone = true;
    {
        std::lock_guard lock(mutex_);
        abandonCurrent();
    }
    // Runs after the lock is released, because it takes mutex_ itself; true makes it wait for
    // unfinished runs too.
    reapThreads(true);
}

// Converts scenario time to real time: with a timeScale of 0.5, 200 ms in the scenario last 100
// ms. Without a scenario the time is unchanged.
double Simulator::realMs(double scenarioMs) const { return scenarioMs * (scenario_ ? scenario_->timeScale : 1.0); }

// ---- Scenario ------------------------------------------------------------------

void Simulator::applyScenario(std::optional<Scenario> scenario, std::string error) {
    // The caller holds mutex_. The running acquisition is told to stop before the scenario is
    // replaced.
    abandonCurrent();
    // Empty after a fault, which makes gate() answer "not configured" until a later load succeeds.
    scenario_ = std::move(scenario);
    scenarioError_ = std::move(error);
    // An explicit load, even a failed one, settles the matter: gate() will no longer look at the
    // environment variable.
    envChecked_ = true;
    loadedAt_ = Clock::now();
    // Failure counts start again with each load, so "the third call" means the third since this
    // scenario was applied.
    calls_.clear();
    acquisitions_ = 0;
    anchors_ = {};
    consumedPresses_.clear();
    resetDeviceState();
}

// Puts the recorded device state back to its starting values. Call counts, anchors and consumed
// presses are not touched here; applyScenario() clears those itself.
void Simulator::resetDeviceState() {
    lastContrast_ = lastCompleteness_ = 0;
    clipX_ = clipY_ = 0;
    lastFrameFull_ = false;
    clipWidth_ = clipHeight_ = 0;
    palmThreshold_ = 0;
    autoCaptureBlocked_ = captureBlockIndication_ = false;
    leds_.fill(0);
    sounds_.clear();
    lcd_ = Lcd{};
    lastStart_ = StartArgs{};
}

int Simulator::loadScenario(const char* json) {
    if (json == nullptr) {
        std::lock_guard lock(mutex_);
        // A null pointer also replaces the scenario in force, just as a text that fails to parse
        // does.
        applyScenario(std::nullopt, "no scenario text (null pointer)");
        return QORVAPI_ERR_PARAMETER;
    }
    std::string error;
    // Parsed before taking the lock, so other calls are not held up by a long text.
    auto scenario = parseScenario(json, error);
    // Read before the move below, so that the result does not depend on a moved-from optional.
    const bool ok = scenario.has_value();
    {
        std::lock_guard lock(mutex_);
        applyScenario(std::move(scenario), std::move(error));
    }
    reapThreads(false);
    return ok ? QORVAPI_OK : QORVAPI_ERR_PARAMETER;
}

int Simulator::loadScenarioFile(const char* path) {
    std::string error;
    std::optional<Scenario> scenario;
    if (path == nullptr) {
        error = "no scenario file (null pointer)";
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = std::string("cannot read scenario file ") + path;
        } else {
            std::ostringstream text;
            text << in.rdbuf();
            scenario = parseScenario(text.str(), error);
            // Puts the path in front of the parser's message, giving for example "a.json:
            // device.ppi: must be 500 or 1000".
            if (!scenario) error = std::string(path) + ": " + error;
        }
    }
    const bool ok = scenario.has_value();
    {
        std::lock_guard lock(mutex_);
        applyScenario(std::move(scenario), std::move(error));
    }
    reapThreads(false);
    return ok ? QORVAPI_OK : QORVAPI_ERR_PARAMETER;
}

const char* Simulator::lastScenarioError() {
    std::lock_guard lock(mutex_);
    // Copied under the lock, so the returned pointer stays good when another thread loads a
    // scenario and changes scenarioError_.
    stateText_ = scenarioError_;
    return stateText_.c_str();
}

// The common entry check; the caller holds mutex_. The first call without an earlier load picks
// the scenario: the file named by the environment variable, or the built-in one. After that it
// counts the call and returns the status scripted for this operation, if one applies.
int Simulator::gate(const char* op) {
    if (!envChecked_) {
        // Set before loading, so a file that cannot be read or parsed is tried once and not again
        // on every call.
        envChecked_ = true;
        const char* path = std::getenv("QORVSIM_SCENARIO");
        // A variable that is set but empty counts as unset and leads to the built-in scenario.
        if (path != nullptr && *path != '\0') {
            std::string error;
            std::ifstream in(path, std::ios::binary);
            std::optional<Scenario> s;
            if (!in) {
                error = std::string("cannot read scenario file ") + path + " (QORVSIM_SCENARIO)";
            } else {
                std::ostringstream text;
                text << in.rdbuf();
                s = parseScenario(text.str(), error);
                if (!s) error = std::string(path) + ": " + error;
            }
            applyScenario(std::move(s), std::move(error));
        } else {
            applyScenario(defaultScenario(), "");
        }
    }
    // Past this point scenario_ holds a value. Callers rely on that and dereference it without a
    // check of their own once they get QORVAPI_OK.
    if (!scenario_) return QORVAPI_ERR_NOT_CONFIGURED;
    // Counted before the failure is decided, so calls that fail advance the count as well.
    const int n = ++calls_[op];
    auto it = scenario_->failures.find(op);
    if (it == scenario_->failures.end()) return QORVAPI_OK;
    const Failure& f = it->second;
    // With calls = 2, Once fails only the third call, while After fails the third and each one
    // that follows.
    switch (f.mode) {
        case Failure::Mode::Always: return f.status;
        case Failure::Mode::Once: return n == f.calls + 1 ? f.status : QORVAPI_OK;
        case Failure::Mode::After: return n > f.calls ? f.status : QORVAPI_OK;
    }
    return QORVAPI_OK;
}

// The scripted failure comes first, so a call for equipment the device lacks is still counted and
// can still return its scripted status.
int Simulator::gateEquipment(const char* op, uint32_t bit) {
    int s = gate(op);
    if (s != QORVAPI_OK) return s;
    return (scenario_->device.equipment & bit) ? QORVAPI_OK : QORVAPI_ERR_FEATURE_NOT_SUPPORTED;
}

std::string Simulator::stateJson() {
    using nlohmann::json;
    std::lock_guard lock(mutex_);
    json j;
    j["configured"] = scenario_.has_value();
    j["fingerLeds"] = leds_;
    j["captureBlockIndication"] = captureBlockIndication_;
    j["autoCaptureBlocked"] = autoCaptureBlocked_;
    j["clippingSize"] = {clipWidth_, clipHeight_};
    j["palmThreshold"] = palmThreshold_;
    j["acquisitions"] = acquisitions_;
    // An abandoned run no longer counts as acquiring, even while its thread is still winding up.
    j["acquiring"] = current_ && !current_->finished && !current_->abandoned;
    json sounds = json::array();
    for (const auto& s : sounds_) sounds.push_back(s);
    j["sounds"] = sounds;
    json lcd;
    lcd["screen"] = lcd_.screen;
    lcd["detail"] = lcd_.detail;
    json shown = json::array();
    for (const auto& s : lcd_.shown) shown.push_back(s);
    lcd["shown"] = shown;
    lcd["refreshes"] = lcd_.refreshes;
    lcd["clears"] = lcd_.clears;
    lcd["fingerStatus"] = lcd_.fingerStatus;
    lcd["palmCompleteness"] = lcd_.palm;
    lcd["qualityScale"] = lcd_.qualityScale;
    lcd["quality"] = lcd_.quality;
    lcd["artefactScale"] = lcd_.artefactScale;
    lcd["artefactArea"] = lcd_.artefactArea;
    j["lcd"] = lcd;
    j["lastStart"] = {{"objectId", lastStart_.objectId},
                      {"scanOptions", lastStart_.options},
                      {"mode", lastStart_.mode},
                      {"contrastThreshold", lastStart_.contrastThreshold},
                      {"palmThreshold", lastStart_.palmThreshold}};
    j["calls"] = calls_;
    // The text is also left in stateText_, where it replaces what lastScenarioError() last
    // returned on this thread.
    stateText_ = j.dump();
    return stateText_;
}

// ---- Threads ----------------------------------------------------------------------

void Simulator::abandonCurrent() {
    // The caller holds mutex_. Only a flag is set and the thread woken; nobody waits here.
    // current_ stays set, so results the run already produced can still be fetched.
    if (!current_) return;
    current_->abandoned = true;
    current_->wake.notify_all();
}

// Joins worker threads in two steps: they are moved out of workers_ under the lock, then waited
// for without it, so other calls can proceed meanwhile. With wait false only finished runs are
// taken; with wait true unfinished ones are too.
void Simulator::reapThreads(bool wait) {
    std::vector<Worker> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            // A thread cannot join itself, so a call made from a worker leaves that worker in the
            // list for a later pass.
            const bool self = it->thread.get_id() == std::this_thread::get_id();
            if (!self && (it->acquisition->finished || wait)) {
                done.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // One deadline for all workers together, so several stuck threads do not add up their waiting
    // times.
    const auto deadline = Clock::now() + std::chrono::milliseconds(param::kJoinTimeoutMs);
    for (auto& w : done) {
        if (!w.acquisition->finished) {
            // A worker taken while unfinished need not be the current one, so each is told to stop
            // here.
            w.acquisition->abandoned = true;
            w.acquisition->wake.notify_all();
        }
        while (!w.acquisition->finished && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A thread stuck in its host's handler is left to the process rather than
        // hang the caller; it delivers nothing more once it returns.
        if (w.acquisition->finished)
            w.thread.join();
        else
            w.thread.detach();
    }
}

// ---- Device -------------------------------------------------------------------------

int Simulator::getCurrentDevice(uint8_t* model, char* name) {
    std::lock_guard lock(mutex_);
    // The gate comes before the pointer check, here and in the calls below, so a scripted failure
    // wins over a bad argument and the bad call is counted.
    int s = gate("QORVAPI_GetCurrentDevice");
    if (s != QORVAPI_OK) return s;
    if (model == nullptr || name == nullptr) return QORVAPI_ERR_PARAMETER;
    *model = static_cast<uint8_t>(scenario_->device.model);
    // The caller's buffer must hold 20 bytes. Zeroing all of them and copying at most 19 keeps the
    // text terminated; a name of 25 characters is cut to its first 19.
    std::memset(name, 0, 20);
    std::memcpy(name, scenario_->device.name.data(), std::min<size_t>(scenario_->device.name.size(), 19));
    return QORVAPI_OK;
}

int Simulator::getDeviceFeatures(uint32_t* features) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetDeviceFeatures");
    if (s != QORVAPI_OK) return s;
    if (features == nullptr) return QORVAPI_ERR_PARAMETER;
    *features = scenario_->device.features;
    return QORVAPI_OK;
}

int Simulator::getOptionalExternalEquipment(uint32_t* equipment) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetOptionalExternalEquipment");
    if (s != QORVAPI_OK) return s;
    if (equipment == nullptr) return QORVAPI_ERR_PARAMETER;
    *equipment = scenario_->device.equipment;
    return QORVAPI_OK;
}

int Simulator::getAvailableScanAreas(uint32_t* areas) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetAvailableScanAreas");
    if (s != QORVAPI_OK) return s;
    if (areas == nullptr) return QORVAPI_ERR_PARAMETER;
    *areas = scenario_->device.areas;
    return QORVAPI_OK;
}

int Simulator::getSupportedScanOptions(uint32_t* options) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetSupportedScanOptions");
    if (s != QORVAPI_OK) return s;
    if (options == nullptr) return QORVAPI_ERR_PARAMETER;
    *options = scenario_->device.scanOptions;
    return QORVAPI_OK;
}

int Simulator::getScanAreaCapabilities(int32_t area, uint32_t* caps) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetScanAreaCapabilities");
    if (s != QORVAPI_OK) return s;
    if (caps == nullptr) return QORVAPI_ERR_PARAMETER;
    const Device& d = scenario_->device;
    // The area must be one single bit that the device offers. A power of two gives 0 in the last
    // test (4 & 3), a mix of bits does not (6 & 5 is 4).
    if (area <= 0 || (static_cast<uint32_t>(area) & d.areas) == 0 || (area & (area - 1)) != 0)
        return QORVAPI_ERR_SCAN_AREA_NOT_SUPPORTED;
    // A supported area without an entry reports no capabilities rather than an error.
    auto it = d.capabilities.find(static_cast<uint32_t>(area));
    *caps = it == d.capabilities.end() ? 0 : it->second;
    return QORVAPI_OK;
}

int Simulator::getObjectScanArea(int32_t objectId) {
    std::lock_guard lock(mutex_);
    // The result is an area code and not a status, so a scripted failure with another status does
    // not show. The unconfigured case must return here, since scenario_ is empty then.
    if (gate("QORVAPI_GetObjectScanArea") == QORVAPI_ERR_NOT_CONFIGURED) return 0;
    auto it = scenario_->device.objectAreas.find(objectId);
    return it == scenario_->device.objectAreas.end() ? 0 : static_cast<int>(it->second);
}

int Simulator::getImageSize(int32_t area, int32_t flag, int32_t variant, int32_t* width, int32_t* height) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetImageSize");
    if (s != QORVAPI_OK) return s;
    // The flag indexes the two-entry array of sizes below, so anything but 0 or 1 has to be
    // refused first.
    if (width == nullptr || height == nullptr || flag < 0 || flag > 1 || variant < 0 || variant > 1)
        return QORVAPI_ERR_PARAMETER;
    const Device& d = scenario_->device;
    auto it = d.sizes.find(static_cast<uint32_t>(area));
    // A negative area has already been cast for the lookup, which is harmless; it is refused here
    // before the entry is used.
    if (area <= 0 || (static_cast<uint32_t>(area) & d.areas) == 0 || it == d.sizes.end())
        return QORVAPI_ERR_SCAN_AREA_NOT_SUPPORTED;
    const AreaSize& a = it->second[static_cast<size_t>(flag)];
    *width = variant == QORVAPI_SIZE_FULL ? a.fullWidth : a.previewWidth;
    *height = variant == QORVAPI_SIZE_FULL ? a.fullHeight : a.previewHeight;
    return QORVAPI_OK;
}

int Simulator::getMaxImageSize(int32_t* width, int32_t* height) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetMaxImageSize");
    if (s != QORVAPI_OK) return s;
    if (width == nullptr || height == nullptr) return QORVAPI_ERR_PARAMETER;
    *width = scenario_->device.maxWidth;
    *height = scenario_->device.maxHeight;
    return QORVAPI_OK;
}

int Simulator::getDriverDetail(uint32_t* detail) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetDriverDetail");
    if (s != QORVAPI_OK) return s;
    if (detail == nullptr) return QORVAPI_ERR_PARAMETER;
    *detail = scenario_->device.driverDetail;
    return QORVAPI_OK;
}

int Simulator::release() {
    int s;
    {
        std::lock_guard lock(mutex_);
        // The status is kept and not returned at once, so the cleanup below happens even when the
        // scenario makes this call fail.
        s = gate("QORVAPI_Release");
        abandonCurrent();
        leds_.fill(0);
        captureBlockIndication_ = autoCaptureBlocked_ = false;
        lcd_.screen = lcd_.detail = 0;
    }
    // Joins only runs that have finished. The one just abandoned may still be ending and is then
    // left for a later pass.
    reapThreads(false);
    // Releasing without a valid scenario counts as success; other scripted statuses are passed on.
    return s == QORVAPI_ERR_NOT_CONFIGURED ? QORVAPI_OK : s;
}

// ---- Acquisition ----------------------------------------------------------------------

int Simulator::startAcquisition(int32_t objectId, uint32_t options, QORVAPI_EventHandler handler, void* context,
                                int32_t mode, uint8_t contrastThreshold, uint8_t palmThreshold) {
    // Before the lock, as it takes mutex_ itself; it clears away threads of earlier acquisitions
    // that have ended.
    reapThreads(false);
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_StartAcquisition");
    if (s != QORVAPI_OK) return s;
    if (handler == nullptr || mode != 4) return QORVAPI_ERR_PARAMETER;
    const Scenario& sc = *scenario_;
    const Device& d = sc.device;
    auto areaIt = d.objectAreas.find(objectId);
    if (areaIt == d.objectAreas.end()) return QORVAPI_ERR_OBJECT_NOT_SUPPORTED;
    const uint32_t area = areaIt->second;
    auto sizeIt = d.sizes.find(area);
    // An object can be mapped to an area that the device does not offer or has no size for; it is
    // then refused like an unknown object.
    if ((d.areas & area) == 0 || sizeIt == d.sizes.end()) return QORVAPI_ERR_OBJECT_NOT_SUPPORTED;

    // Only after all checks have passed, so a refused start leaves the running acquisition alone.
    abandonCurrent();
    auto acq = std::make_shared<Acquisition>();
    // Numbers start at 1 after each load, matching the 1-based acquisition number of a Control.
    acq->index = ++acquisitions_;
    acq->objectId = objectId;
    // Options the device does not support are dropped without an error; lastStart_ below records
    // them as requested.
    acq->options = options & d.scanOptions;
    acq->handler = handler;
    acq->context = context;
    acq->contrastThreshold = contrastThreshold;
    acq->pres = sc.presentation(objectId);
    acq->kind = kindOf(objectId);
    acq->area = area;
    // Rolled prints use the roll-area sizes (entry 0), and so do flat prints when the option asks
    // for it; everything else uses entry 1.
    const bool rollGeometry =
        acq->kind == ObjectKind::Rolled || (acq->kind == ObjectKind::Flat && (acq->options & QORVAPI_SCAN_FLAT_ON_ROLL_AREA));
    acq->size = sizeIt->second[rollGeometry ? 0 : 1];
    const bool fullFrames = (acq->options & QORVAPI_SCAN_FULL_PREVIEW) != 0;
    acq->frameWidth = fullFrames ? acq->size.fullWidth : acq->size.previewWidth;
    acq->frameHeight = fullFrames ? acq->size.fullHeight : acq->size.previewHeight;
    acq->timeScale = sc.timeScale;
    acq->frameRate = d.frameRate;
    auto capIt = d.capabilities.find(area);
    acq->palmCompletenessArea =
        acq->kind == ObjectKind::Palm && capIt != d.capabilities.end() && (capIt->second & QORVAPI_CAP_PALM_COMPLETENESS);
    // Needs the index set above, which gives each acquisition its own placement.
    acq->scene = sceneFor(sc, objectId, acq->pres, acq->index);

    lastStart_ = StartArgs{objectId, options, mode, contrastThreshold, palmThreshold};
    palmThreshold_ = palmThreshold;
    // Results and the block from the previous acquisition are cleared. The requested clipping size
    // is not, so it carries over from one start to the next.
    autoCaptureBlocked_ = false;
    lastContrast_ = lastCompleteness_ = 0;
    clipX_ = clipY_ = 0;
    lastFrameFull_ = fullFrames;
    // Old anchors are dropped so that controls are not timed from the previous acquisition. Slots
    // are the Anchor value minus 1, as Load has none, so slot 0 is Start.
    anchors_ = {};
    anchors_[0] = Clock::now();
    current_ = acq;
    try {
        // The lambda holds its own shared pointer, so the Acquisition outlives a later start that
        // replaces current_.
        workers_.push_back(Worker{acq, std::thread([acq] { Run(Simulator::instance(), acq).run(); })});
    } catch (const std::system_error&) {
        // Without a thread nothing would ever finish this acquisition, so later calls must not
        // find it as the current one.
        current_.reset();
        return QORVAPI_ERR_ACQUISITION_THREAD;
    }
    return QORVAPI_OK;
}

int Simulator::stopAcquisition() {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_StopAcquisition");
    if (s != QORVAPI_OK) return s;
    // With nothing running the call still succeeds. It only asks the run to stop and returns
    // without waiting for it.
    if (current_ && !current_->finished) {
        current_->stopRequested = true;
        current_->wake.notify_all();
    }
    return QORVAPI_OK;
}

int Simulator::rollStopPreview() {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_ROLL_StopPreview");
    if (s != QORVAPI_OK) return s;
    // Accepted only for a rolled print that was started with the operator-stop option and is still
    // in its preview.
    if (!current_ || current_->finished || current_->kind != ObjectKind::Rolled ||
        (current_->options & QORVAPI_SCAN_ROLL_OPERATOR_STOP) == 0 || !current_->inPreview)
        return QORVAPI_ERR_METHOD_NOT_SUPPORTED;
    current_->rollStopRequested = true;
    current_->wake.notify_all();
    return QORVAPI_OK;
}

int Simulator::getFinalImage(uint8_t* buffer) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetFinalImage");
    if (s != QORVAPI_OK) return s;
    if (buffer == nullptr) return QORVAPI_ERR_PARAMETER;
    if (!current_ || !current_->hasFinal) return QORVAPI_ERR_INTERNAL;
    // The host may pass the live frame buffer as the target. If preview frames are smaller than
    // the final image, the copy would run past its end, so that is refused.
    if (buffer == current_->liveBuffer.data() && current_->liveBuffer.size() < current_->finalBuffer.size())
        return QORVAPI_ERR_PARAMETER;
    // When the host passes the final buffer itself the image is already in place, and memcpy must
    // not be given overlapping ranges.
    if (buffer != current_->finalBuffer.data())
        std::memcpy(buffer, current_->finalBuffer.data(), current_->finalBuffer.size());
    return QORVAPI_OK;
}

int Simulator::getClippingRegionPosition(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetClippingRegionPosition");
    if (s != QORVAPI_OK) return s;
    if (x == nullptr || y == nullptr || width == nullptr || height == nullptr) return QORVAPI_ERR_PARAMETER;
    *x = clipX_;
    *y = clipY_;
    int32_t w = clipWidth_, h = clipHeight_;
    if (current_) {
        // Zero or more than the image means the full extent: in an image 1600 wide, requests of 0
        // and 3000 both report 1600. With no acquisition there is nothing to compare with and the
        // request is returned as it is.
        if (w <= 0 || w > current_->size.fullWidth) w = current_->size.fullWidth;
        if (h <= 0 || h > current_->size.fullHeight) h = current_->size.fullHeight;
    }
    *width = w;
    *height = h;
    return QORVAPI_OK;
}

int Simulator::setClippingRegionSize(int32_t width, int32_t height) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_SetClippingRegionSize");
    if (s != QORVAPI_OK) return s;
    // Zero is accepted and stands for the full extent when the region is read back. The upper
    // limit is applied there too, as the image size depends on the object.
    if (width < 0 || height < 0) return QORVAPI_ERR_PARAMETER;
    clipWidth_ = width;
    clipHeight_ = height;
    return QORVAPI_OK;
}

int Simulator::getFrameContrast(uint8_t* contrast) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetFrameContrast");
    if (s != QORVAPI_OK) return s;
    if (contrast == nullptr) return QORVAPI_ERR_PARAMETER;
    *contrast = lastContrast_;
    return QORVAPI_OK;
}

int Simulator::getPalmCompleteness(uint8_t* percent) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_GetPalmCompleteness");
    if (s != QORVAPI_OK) return s;
    if (percent == nullptr) return QORVAPI_ERR_PARAMETER;
    // Follows the area of the current acquisition: it must be a palm on an area with the
    // completeness capability.
    if (!current_ || !current_->palmCompletenessArea) return QORVAPI_ERR_FEATURE_NOT_SUPPORTED;
    *percent = lastCompleteness_;
    return QORVAPI_OK;
}

int Simulator::setPalmThreshold(uint8_t threshold) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_SetPalmThreshold");
    if (s != QORVAPI_OK) return s;
    if (threshold > 100) return QORVAPI_ERR_PARAMETER;
    // Holds until the next start, which overwrites it with its own threshold argument.
    palmThreshold_ = threshold;
    return QORVAPI_OK;
}

int Simulator::blockAutoCapture(int32_t block) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_BlockAutoCapture");
    if (s != QORVAPI_OK) return s;
    if ((scenario_->device.features & QORVAPI_FEATURE_AUTO_CAPTURE_BLOCKING) == 0)
        return QORVAPI_ERR_FEATURE_NOT_SUPPORTED;
    autoCaptureBlocked_ = block != 0;
    // Wakes the run so that it can notice the changed block without waiting out its current pause.
    if (current_) current_->wake.notify_all();
    return QORVAPI_OK;
}

int Simulator::rollGetCompositeImageInfo(uint32_t* area, const uint8_t** map, void* r1, void* r2, uint8_t* contrast,
                                         void* r3) {
    std::lock_guard lock(mutex_);
    int s = gate("QORVAPI_ROLL_GetCompositeImageInfo");
    if (s != QORVAPI_OK) return s;
    // The three untyped pointers have to be null; a value in one of them is an error.
    if (area == nullptr || map == nullptr || contrast == nullptr || r1 || r2 || r3) return QORVAPI_ERR_PARAMETER;
    // The map handed out below is the acquisition's own memory and not a copy, so the pointer is
    // good only as long as that Acquisition exists.
    if (!current_ || !current_->compositeReady) return QORVAPI_ERR_METHOD_NOT_SUPPORTED;
    *area = current_->compositeArea;
    *map = current_->artefactMap.data();
    *contrast = current_->compositeContrast;
    return QORVAPI_OK;
}

int Simulator::convert1000to500(const uint8_t* source, uint8_t* target, int32_t width, int32_t height) {
    {
        std::lock_guard lock(mutex_);
        int s = gate("QORVAPI_ConvertImageFrom1000to500DPI");
        // The conversion needs no device, so it also works without a valid scenario. The lock ends
        // with this block and is not held while pixels are processed.
        if (s != QORVAPI_OK && s != QORVAPI_ERR_NOT_CONFIGURED) return s;
    }
    if (source == nullptr || target == nullptr || width < 2 || height < 2) return QORVAPI_ERR_PARAMETER;
    // Each output pixel is the mean of a 2 x 2 block. An odd last row or column is dropped: 5 x 5
    // becomes 2 x 2, while source rows still advance by the full width of 5.
    const int w2 = width / 2, h2 = height / 2;
    for (int y = 0; y < h2; ++y) {
        const uint8_t* r0 = source + static_cast<size_t>(2 * y) * width;
        const uint8_t* r1 = r0 + width;
        uint8_t* out = target + static_cast<size_t>(y) * w2;
        // Adding 2 before the division rounds to nearest: 10, 10, 11 and 11 sum to 42 and give 11,
        // where plain division would give 10.
        for (int x = 0; x < w2; ++x)
            out[x] = static_cast<uint8_t>((r0[2 * x] + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1] + 2) / 4);
    }
    return QORVAPI_OK;
}

// ---- Equipment ------------------------------------------------------------------------

int Simulator::checkPedalState(uint8_t* state) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_CheckPedalState", QORVAPI_EQUIPMENT_PEDAL);
    if (s != QORVAPI_OK) return s;
    if (state == nullptr) return QORVAPI_ERR_PARAMETER;
    // Taken once, so all pedal controls are judged at the same instant. The pedal is down if at
    // least one of them covers it.
    const auto now = Clock::now();
    bool down = false;
    for (const Control& c : scenario_->controls) {
        if (c.kind != Control::Kind::Pedal) continue;
        // Stays empty for a control meant for another acquisition, which is then passed over.
        // Acquisition 0 matches whichever one is current.
        std::optional<Clock::time_point> anchor;
        if (c.anchor == Control::Anchor::Load)
            anchor = loadedAt_;
        else if (c.acquisition == 0 || c.acquisition == acquisitions_)
            anchor = anchors_[static_cast<size_t>(c.anchor) - 1];
        if (!anchor) continue;
        // Counted in microseconds so that fractions of a millisecond survive scaling. A delay of
        // 200 and a hold of 100 at timeScale 0.5 press the pedal from 100 ms up to, but not
        // including, 150 ms after the anchor.
        const auto from = *anchor + std::chrono::microseconds(static_cast<int64_t>(realMs(c.delayMs) * 1000));
        const auto to = from + std::chrono::microseconds(static_cast<int64_t>(realMs(c.holdMs) * 1000));
        if (now >= from && now < to) down = true;
    }
    *state = down ? 1 : 0;
    return QORVAPI_OK;
}

int Simulator::setFingerLeds(uint32_t mask, int32_t state, int32_t reserved) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_SetFingerLeds", QORVAPI_EQUIPMENT_FINGER_LEDS);
    if (s != QORVAPI_OK) return s;
    if (mask > 0x7FF || state < 0 || state > 2 || reserved != 0) return QORVAPI_ERR_PARAMETER;
    // LEDs whose bit is not set keep their state: mask 0x5 changes only entries 0 and 2.
    for (int f = 0; f < 10; ++f)
        if (mask & (1u << f)) leds_[static_cast<size_t>(f)] = state;
    return QORVAPI_OK;
}

int Simulator::setCaptureBlockIndication(int32_t blocked) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_SetCaptureBlockIndication", QORVAPI_EQUIPMENT_FINGER_LEDS);
    if (s != QORVAPI_OK) return s;
    // Only the indication is recorded; blocking the capture itself is the business of
    // blockAutoCapture().
    captureBlockIndication_ = blocked != 0;
    return QORVAPI_OK;
}

int Simulator::sound(int32_t signal, int32_t pitch, int32_t repeats) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_Sound", QORVAPI_EQUIPMENT_SOUND);
    if (s != QORVAPI_OK) return s;
    if (signal != 12 || pitch < 1 || pitch > 2 || repeats < 1 || repeats > 9) return QORVAPI_ERR_PARAMETER;
    sounds_.push_back({signal, pitch, repeats});
    // The oldest entry goes first, so the log always holds the latest sounds.
    if (sounds_.size() > kKeptSounds) sounds_.pop_front();
    return QORVAPI_OK;
}

// ---- LCD panel ---------------------------------------------------------------------------

int Simulator::lcdShowScreen(int32_t screen, int32_t detail) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_VUI_LCD_ShowScreen", QORVAPI_EQUIPMENT_LCD_PANEL);
    if (s != QORVAPI_OK) return s;
    if (screen < 0 || screen > 255 || detail < 0 || detail > 1) return QORVAPI_ERR_PARAMETER;
    // With detail 0 the number is a new main screen and removes the detail shown. With detail 1
    // the number is the detail itself and the main screen stays.
    if (detail == 0) {
        lcd_.screen = screen;
        lcd_.detail = 0;
    } else {
        lcd_.detail = screen;
    }
    lcd_.shown.push_back({screen, detail});
    if (lcd_.shown.size() > kKeptScreens) lcd_.shown.pop_front();
    return QORVAPI_OK;
}

int Simulator::lcdRefresh() {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_VUI_LCD_Refresh", QORVAPI_EQUIPMENT_LCD_PANEL);
    // Only refreshes that succeed are counted here; the counter in calls_ includes failed ones.
    if (s == QORVAPI_OK) ++lcd_.refreshes;
    return s;
}

int Simulator::lcdSetFingerStatus(const std::array<uint8_t, 4>& status) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_VUI_LCD_SetFingerStatus", QORVAPI_EQUIPMENT_LCD_PANEL);
    if (s != QORVAPI_OK) return s;
    // All four values are checked before one is stored, so a refused call leaves the old status
    // whole.
    if (std::any_of(status.begin(), status.end(), [](uint8_t v) { return v > 3; })) return QORVAPI_ERR_PARAMETER;
    lcd_.fingerStatus = status;
    return QORVAPI_OK;
}

int Simulator::lcdShowPalmCompleteness(uint8_t threshold, uint8_t completeness) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_VUI_LCD_ShowPalmCompleteness", QORVAPI_EQUIPMENT_LCD_PANEL);
    if (s != QORVAPI_OK) return s;
    if (threshold > 100 || completeness > 100) return QORVAPI_ERR_PARAMETER;
    lcd_.palm = {threshold, completeness};
    return QORVAPI_OK;
}

int Simulator::lcdShowQualityScale(int32_t goodLimit, int32_t scale) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_VUI_LCD_ShowQualityScale", QORVAPI_EQUIPMENT_LCD_PANEL);
    if (s == QORVAPI_OK) lcd_.qualityScale = {goodLimit, scale};
    return s;
}

int Simulator::lcdShowQuality(int32_t value) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_VUI_LCD_ShowQuality", QORVAPI_EQUIPMENT_LCD_PANEL);
    if (s == QORVAPI_OK) lcd_.quality = value;
    return s;
}

int Simulator::lcdShowArtefactScale(int32_t goodLimit, int32_t scale) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_VUI_LCD_ShowArtefactScale", QORVAPI_EQUIPMENT_LCD_PANEL);
    if (s == QORVAPI_OK) lcd_.artefactScale = {goodLimit, scale};
    return s;
}

int Simulator::lcdShowArtefactArea(uint32_t area) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_VUI_LCD_ShowArtefactArea", QORVAPI_EQUIPMENT_LCD_PANEL);
    if (s == QORVAPI_OK) lcd_.artefactArea = area;
    return s;
}

int Simulator::lcdClear() {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_VUI_LCD_Clear", QORVAPI_EQUIPMENT_LCD_PANEL);
    if (s != QORVAPI_OK) return s;
    // The log and both counters survive the clear, so a test can still see what was shown before
    // it. They are taken out first because the assignment below resets the whole panel.
    auto shown = std::move(lcd_.shown);
    const int refreshes = lcd_.refreshes, clears = lcd_.clears + 1;
    lcd_ = Lcd{};
    lcd_.shown = std::move(shown);
    lcd_.refreshes = refreshes;
    lcd_.clears = clears;
    return QORVAPI_OK;
}

// Reports scripted presses one per call, the earliest first, and 0 when none is due. With presses
// due at 100 and 300 ms and a first poll at 500 ms, three calls return the first button, the
// second and then 0.
int Simulator::lcdGetPressedButton(uint8_t* button) {
    std::lock_guard lock(mutex_);
    int s = gateEquipment("QORVAPI_VUI_LCD_GetPressedButton", QORVAPI_EQUIPMENT_LCD_PANEL);
    if (s != QORVAPI_OK) return s;
    if (button == nullptr) return QORVAPI_ERR_PARAMETER;
    const auto now = Clock::now();
    *button = 0;
    // The earliest due press not yet reported.
    std::optional<Clock::time_point> best;
    std::pair<size_t, int> bestKey;
    for (size_t i = 0; i < scenario_->controls.size(); ++i) {
        const Control& c = scenario_->controls[i];
        if (c.kind != Control::Kind::Button) continue;
        std::optional<Clock::time_point> anchor;
        // Part of the key that marks a press as reported. It stays 0 for presses timed from the
        // load, which occur once per scenario; otherwise it is the acquisition number, so a
        // control for every acquisition can fire again in the next.
        int acq = 0;
        if (c.anchor == Control::Anchor::Load) {
            anchor = loadedAt_;
        } else if (c.acquisition == 0 || c.acquisition == acquisitions_) {
            anchor = anchors_[static_cast<size_t>(c.anchor) - 1];
            acq = acquisitions_;
        }
        if (!anchor) continue;
        const auto due = *anchor + std::chrono::microseconds(static_cast<int64_t>(realMs(c.delayMs) * 1000));
        if (due > now || consumedPresses_.count({i, acq})) continue;
        // The strict comparison lets the control listed first win when two are due at the same
        // time.
        if (!best || due < *best) {
            best = due;
            bestKey = {i, acq};
            *button = static_cast<uint8_t>(c.button);
        }
    }
    // Only the press returned is marked; others already due stay pending for the next calls.
    if (best) consumedPresses_[bestKey] = true;
    return QORVAPI_OK;
}

}  // namespace qorv::sim
