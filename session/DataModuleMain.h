#pragma once
// The session data module: one per loaded library, from load to unload. It owns
// the last-error record, the settings, the session state, the device state and
// the ports through which the product reaches the outside libraries.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "acquisition/ReferenceMinutiae.h"
#include "acquisition/RequestSession.h"
#include "objects/ObjectCatalogue.h"
#include "session/SessionSettings.h"

namespace qorv {

class ScannerPort;
class SegmenterPort;
class QualityPort;
class BeeperPort;
class MinutiaePort;
class MatcherPort;
class TfrmAcquisition;

// The outside libraries the session and its windows use. Null members are
// filled with the production adapters on first use.
struct Ports {
    ScannerPort* scanner = nullptr;
    SegmenterPort* segmenter = nullptr;
    QualityPort* quality = nullptr;
    BeeperPort* beeper = nullptr;
    MinutiaePort* minutiae = nullptr;
    MatcherPort* matcher = nullptr;
};

class TDataModuleMain {
public:
    TDataModuleMain();
    ~TDataModuleMain();
    TDataModuleMain(const TDataModuleMain&) = delete;
    TDataModuleMain& operator=(const TDataModuleMain&) = delete;

    // --- last-error record ---
    int32_t lastErrorCode = 0;
    std::u16string lastErrorText;
    std::string lastErrorTextAnsi;  // rebuilt by every QORVGUI_GetLastError

    void report(int code, std::u16string text);
    // Maps a scanner status to its code and text and appends " (operation)".
    // Status 1 asks the scanner for its driver detail now.
    void reportScannerError(std::string_view operation, int status);
    // Code 4: common IDS_62 with the parameter name.
    void reportParam(std::string_view name);
    // Code 6: common IDS_28, for every call that needs an open session.
    void reportSessionNotOpen();

    // --- settings ---
    TSessionSettings settings;
    std::u16string productName;
    // Fixed on first need from the screen's work area (the load of the library
    // must not open the display).
    int minWindowHeight();
    bool compactLayout();

    // --- session state ---
    bool sessionOpen = false;
    bool acquisitionInProgress = false;
    uintptr_t ownerWindow = 0;
    uint8_t deviceModel = 0;
    std::u16string deviceModelName;
    uint32_t deviceFeatures = 0;
    // The 1000-ppi rotation buffer handed to the segmentation library; null: none.
    std::unique_ptr<uint8_t[]> rotationBuffer;
    int32_t rotationBufferSize = 0;
    SlapMarks slapMarks;
    ReferenceMinutiae referenceMinutiae;
    // The acquisition window; exists exactly while a session is open.
    std::unique_ptr<TfrmAcquisition> acquisitionWindow;

    // File version of the library, read at load.
    std::string versionText;

    // --- ports ---
    ScannerPort& scanner();
    SegmenterPort& segmenter();
    QualityPort& quality();
    BeeperPort& beeper();
    MinutiaePort& minutiae();
    MatcherPort& matcher();
    // Null members fall back to the production adapters.
    void setPortsForTesting(const Ports& ports);
    // What the request and its windows see of this module.
    TRequestSession& requestSession();

    // Stops an open session and destroys the module (between tests; the
    // library itself stays loaded to the process's end).
    static void unload();
    // At the process's end: releases the production scanner of a session left
    // open, and nothing else (the windows and Qt are left to the end).
    static void releaseScannerAtExit() noexcept;
    // The same between tests: the next dataModule() call creates a fresh module
    // at its load state (settings, language, last error).
    static void resetForTesting() { unload(); }

private:
    struct Production;
    static Production* newProduction();
    static void destroyProduction(Production* p);
    void ensureMinWindowHeight();

    Ports ports_;
    // The production adapters, created on first use of each.
    std::unique_ptr<Production, void (*)(Production*)> production_;
    int minWindowHeight_ = 0;
    std::unique_ptr<TRequestSession> link_;
};

// The one module, created on first use.
TDataModuleMain& dataModule();

// Scan-area tests of the object catalogue through the session's scanner port.
bool isPalmArea(int objectId);
bool isArea32(int objectId);
bool isArea64(int objectId);
bool isArea128(int objectId);

}  // namespace qorv
