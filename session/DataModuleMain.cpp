/*
 * Keeps one module object behind a plain static pointer: dataModule() builds and loads it on first
 * use, unload() stops its session and deletes it. Failures end in report(), which overwrites a
 * single last-error record; the other report functions first turn a scanner status or a parameter
 * name into code and text. Each port getter prefers a port set for testing and otherwise creates
 * its production adapter on demand. Windows reach the same state through requestSession(), a
 * forwarding object the module owns.
 */
#include "session/DataModuleMain.h"

#include <cstdio>
#include <utility>

#include "platform/ports/BeeperLib.h"
#include "platform/ports/QorvapiScanner.h"
#include "platform/ports/ScannerPort.h"
#include "platform/ports/QvfinimgSegmenter.h"
#include "platform/ports/QvmatcherMatcher.h"
#include "platform/ports/QvminutiaeMinutiae.h"
#include "platform/ports/QvnfiqQuality.h"
#include "platform/toolkit/Platform.h"
#include "session/SessionControl.h"
#include "texts/Translation.h"

#include "objects/Codes.h"

namespace qorv {

namespace {

// Widens byte by byte without decoding, so it suits only 7-bit text such as operation names and
// hex digits.
std::u16string ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::u16string hex8(uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return ascii(buf);
}

// A plain pointer: the module must outlive the static destructors that run at
// exit before the library's unload hook, which is what destroys it.
TDataModuleMain*& instance() {
    static TDataModuleMain* module = nullptr;
    return module;
}

}  // namespace

// --- the module ----------------------------------------------------------------

struct TDataModuleMain::Production {
    std::unique_ptr<QorvapiScanner> scanner;
    std::unique_ptr<QvfinimgSegmenter> segmenter;
    std::unique_ptr<QvnfiqQuality> quality;
    std::unique_ptr<BeeperLib> beeper;
    std::unique_ptr<QvminutiaeMinutiae> minutiae;
    std::unique_ptr<QvmatcherMatcher> matcher;
};

TDataModuleMain::Production* TDataModuleMain::newProduction() { return new Production; }

// Deletion has to happen where Production is a complete type; the header only declares it and
// gives its unique_ptr a function pointer as deleter.
void TDataModuleMain::destroyProduction(Production* p) { delete p; }


void TDataModuleMain::report(int code, std::u16string text) {
    lastErrorCode = code;
    lastErrorText = std::move(text);
}

void TDataModuleMain::reportScannerError(std::string_view operation, int status) {
    int code = err::scannerUnknown;
    std::u16string text;
    switch (status) {
    case 1: {
        uint32_t detail = 0;
        scanner().getDriverDetail(&detail);
        if (detail == scanner::kDriverBusy) {
            code = err::driverBusy;
            text = texts::common(42);
        } else {
            code = err::usbDriver;
            text = texts::common(0) + u" 0x" + hex8(detail);
        }
        break;
    }
    // Code and text both follow the status: 5 gives driverBusy + 5 and common text 4.
    case 2: case 3: case 4: case 5: case 6: case 7: case 8:
        code = err::driverBusy + status;
        text = texts::common(status - 1);
        break;
    // The code continues the run, but the text cannot: by the rule above it would be common text
    // 8, which the default case uses for unlisted statuses.
    case 9:
        code = err::driverBusy + 9;
        text = texts::common(71);
        break;
    default:
        // Ten library statuses share one code and differ in their text only: 30 takes common text
        // 72, 35 takes 77, 39 takes 81.
        if (status >= 30 && status <= 39) {
            code = err::scannerLibrary;
            text = texts::common(72 + (status - 30));
        } else {
            // The code stays scannerUnknown; the status is shown as unsigned hex, so -1 reads
            // FFFFFFFF.
            text = texts::common(8) + hex8(static_cast<uint32_t>(status));
        }
        break;
    }
    report(code, text + u" (" + ascii(operation) + u")");
}

void TDataModuleMain::reportSessionNotOpen() { report(err::sessionNotOpen, texts::common(28)); }

void TDataModuleMain::reportParam(std::string_view name) {
    std::u16string text = texts::common(62);
    const auto at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, ascii(name));
    report(err::parameter, std::move(text));
}

// Zero marks the height as not yet known. Once a nonzero minimum is found, the settings' window
// height is not written here again, so a height stored later by a caller survives.
void TDataModuleMain::ensureMinWindowHeight() {
    if (minWindowHeight_ != 0) return;
    minWindowHeight_ = minWindowHeightFor(tk::platform().workArea());
    settings.windowHeight = minWindowHeight_;
}

int TDataModuleMain::minWindowHeight() {
    ensureMinWindowHeight();
    return minWindowHeight_;
}

bool TDataModuleMain::compactLayout() { return minWindowHeight() == kCompactMinWindowHeight; }

ScannerPort& TDataModuleMain::scanner() {
    // A port set for testing wins and is not owned here; while it is set, no production adapter is
    // created.
    if (ports_.scanner) return *ports_.scanner;
    if (!production_->scanner) {
        // The library raises its events on its own thread; the windows want them
        // on the UI thread.
        production_->scanner = std::make_unique<QorvapiScanner>(
            [](std::function<int()> fn) { return tk::platform().invokeOnUiThread(std::move(fn)); });
    }
    return *production_->scanner;
}

SegmenterPort& TDataModuleMain::segmenter() {
    if (ports_.segmenter) return *ports_.segmenter;
    if (!production_->segmenter) production_->segmenter = std::make_unique<QvfinimgSegmenter>();
    return *production_->segmenter;
}

QualityPort& TDataModuleMain::quality() {
    if (ports_.quality) return *ports_.quality;
    if (!production_->quality) production_->quality = std::make_unique<QvnfiqQuality>();
    return *production_->quality;
}

BeeperPort& TDataModuleMain::beeper() {
    if (ports_.beeper) return *ports_.beeper;
    if (!production_->beeper) production_->beeper = std::make_unique<BeeperLib>();
    return *production_->beeper;
}

MinutiaePort& TDataModuleMain::minutiae() {
    if (ports_.minutiae) return *ports_.minutiae;
    if (!production_->minutiae) production_->minutiae = std::make_unique<QvminutiaeMinutiae>();
    return *production_->minutiae;
}

MatcherPort& TDataModuleMain::matcher() {
    if (ports_.matcher) return *ports_.matcher;
    if (!production_->matcher) production_->matcher = std::make_unique<QvmatcherMatcher>();
    return *production_->matcher;
}

void TDataModuleMain::setPortsForTesting(const Ports& ports) { ports_ = ports; }

void TDataModuleMain::unload() {
    TDataModuleMain*& module = instance();
    if (!module) return;
    // The session is unloaded while the pointer is still set, so code that goes through
    // dataModule() meanwhile meets this module and not a new one.
    unloadSession(*module);
    // The pointer is cleared before the destructor runs; the next dataModule() call builds a fresh
    // module.
    delete std::exchange(module, nullptr);
}

// Reads instance() directly, because dataModule() would build and load a module at exit if there
// was none.
void TDataModuleMain::releaseScannerAtExit() noexcept {
    try {
        TDataModuleMain* dm = instance();
        // Never a test's port: its fake may be gone by now.
        if (!dm || !dm->sessionOpen || dm->acquisitionInProgress || !dm->production_->scanner) return;
        dm->production_->scanner->release();
    } catch (...) {
        // The process is ending; nothing left to tell.
    }
}

TDataModuleMain& dataModule() {
    TDataModuleMain*& module = instance();
    if (!module) {
        auto created = std::make_unique<TDataModuleMain>();
        // The pointer is set only after loading succeeds: if loadModule throws, the object is
        // freed and the next call tries again. loadModule must therefore work on its argument, as
        // a dataModule() call inside it would start a second load.
        loadModule(*created);
        module = created.release();
    }
    return *module;
}

namespace {

// Forwards at the time of each call instead of caching, so ports replaced by setPortsForTesting()
// take effect at once. The module owns this object through link_, which ties its life to that of
// dm_.
class SessionLink final : public TRequestSession {
public:
    explicit SessionLink(TDataModuleMain& dm) : dm_(dm) {}
    void report(int code, std::u16string text) override { dm_.report(code, std::move(text)); }
    void reportScannerError(std::string_view operation, int status) override {
        dm_.reportScannerError(operation, status);
    }
    ScannerPort& scanner() override { return dm_.scanner(); }
    SegmenterPort& segmenter() override { return dm_.segmenter(); }
    QualityPort& quality() override { return dm_.quality(); }
    BeeperPort& beeper() override { return dm_.beeper(); }
    MinutiaePort& minutiae() override { return dm_.minutiae(); }
    MatcherPort& matcher() override { return dm_.matcher(); }
    ReferenceMinutiae& referenceMinutiae() override { return dm_.referenceMinutiae; }
    uint32_t deviceFeatures() const override { return dm_.deviceFeatures; }
    std::u16string windowCaption() const override {
        return !dm_.productName.empty() ? dm_.productName : dm_.deviceModelName;
    }
    int minWindowHeight() override { return dm_.minWindowHeight(); }
    bool compactLayout() override { return dm_.compactLayout(); }
    SlapMarks& slapMarks() override { return dm_.slapMarks; }

private:
    TDataModuleMain& dm_;
};

}  // namespace

TRequestSession& TDataModuleMain::requestSession() {
    if (!link_) link_ = std::make_unique<SessionLink>(*this);
    return *link_;
}

// These four use the catalogue overloads that take a scanner; a call may first create the module
// and the scanner adapter.
bool isPalmArea(int id) { return isPalmArea(dataModule().scanner(), id); }
bool isArea32(int id) { return isArea32(dataModule().scanner(), id); }
bool isArea64(int id) { return isArea64(dataModule().scanner(), id); }
bool isArea128(int id) { return isArea128(dataModule().scanner(), id); }

}  // namespace qorv
