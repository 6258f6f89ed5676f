// The exported functions of version, language, session, window geometry,
// product name, settings and last error. Each checks its arguments in its fixed
// order and stops at the first failing check.
#include "qorvgui.h"

#include <atomic>
#include <thread>

#include "platform/ports/ScannerPort.h"
#include "objects/Codes.h"
#include "platform/toolkit/Platform.h"
#include "session/AnsiText.h"
#include "session/DataModuleMain.h"
#include "session/ExportGuard.h"
#include "session/LanguageSelection.h"
#include "session/SessionControl.h"
#include "texts/Translation.h"

using namespace qorv;

namespace qorv {

void reportEscapedException(std::string_view exportName, bool outOfMemory) noexcept {
    // Building the module or the text can itself throw, above all when memory is short; that
    // second exception is swallowed, and the caller then has just the failure value of the export.
    try {
        auto& dm = dataModule();
        if (outOfMemory)
            dm.report(err::memory, texts::acq(0));
        else
            dm.report(err::scannerUnknown, texts::common(81) + u" (" + std::u16string(exportName.begin(), exportName.end()) + u")");
    } catch (...) {
        // Nothing left to report with.
    }
}

bool onLibraryThread() noexcept {
    try {
        // An installed platform decides alone; the thread remembered below counts only until then.
        if (const tk::Platform* p = tk::installedPlatform()) return p->onUiThread();
        // No window yet: the first caller that could own them becomes the UI
        // thread, so a later call from elsewhere cannot race it.
        if (!tk::defaultPlatformFitsThisThread()) return false;
        // A default-constructed id stands for no thread, so the exchange succeeds for one caller
        // alone and later callers leave the stored id unchanged. With thread A first and B second,
        // A stores its id and gets true, while B finds A's id and gets false.
        static std::atomic<std::thread::id> first{};
        const std::thread::id me = std::this_thread::get_id();
        std::thread::id none{};
        first.compare_exchange_strong(none, me);
        return first.load() == me;
    } catch (...) {
        // A thread that cannot be checked is treated as foreign, so a guarded body is not run on
        // it.
        return false;
    }
}

ForeignThreadError& foreignThreadError() noexcept {
    // One record per thread, so no lock is needed; pointers handed out from it die with the
    // thread.
    thread_local ForeignThreadError record;
    return record;
}

void reportForeignThread(std::string_view exportName) noexcept {
    try {
        auto& e = foreignThreadError();
        // The code is set before the text is built, because the concatenation can throw; the code
        // then stands even if the text is still the previous one.
        e.code = QORVGUI_ERR_WRONG_THREAD;
        e.text = std::u16string(exportName.begin(), exportName.end()) +
                 u" was called from a thread other than the library's user-interface thread";
    } catch (...) {
        // Out of memory on a foreign thread: the result code still says it failed.
    }
}

}  // namespace qorv

namespace {

// The per-object settings are indexed with the id as it comes, so each export here that takes an
// object id calls this before indexing.
bool checkObject(TDataModuleMain& dm, int32_t objectId) {
    if (isValidObject(objectId)) return true;
    dm.report(err::unknownObject, texts::common(32));
    return false;
}

int32_t failParam(TDataModuleMain& dm, std::string_view name) {
    dm.reportParam(name);
    return result::failed;
}

}  // namespace

extern "C" {

// ---- version and language -------------------------------------------------------

const char* QORVGUI_GetVersion(void) {
    // The pointer leads into the module's own string, so the caller must not free it, and it ends
    // with the module. A refused call yields an empty string, not null.
    return guardedValue<const char*>("QORVGUI_GetVersion", "", [] { return dataModule().versionText.c_str(); });
}

int32_t QORVGUI_SetLanguage(int32_t languageId) {
    return guarded("QORVGUI_SetLanguage", [&] { return selectLanguage(dataModule(), languageId); });
}

// ---- session ---------------------------------------------------------------------

int32_t QORVGUI_StartAcquisitionSession(QORVGUI_WindowHandle ownerWindow, int32_t sequenceMode,
                                        const char* personId, int32_t sessionOptions) {
    return guarded("QORVGUI_StartAcquisitionSession", [&] {
        return startSession(dataModule(), ownerWindow, sequenceMode, wideFromAnsi(personId), sessionOptions);
    });
}

int32_t QORVGUI_StartAcquisitionSessionW(QORVGUI_WindowHandle ownerWindow, int32_t sequenceMode,
                                         const char16_t* personId, int32_t sessionOptions) {
    return guarded("QORVGUI_StartAcquisitionSessionW", [&] {
        return startSession(dataModule(), ownerWindow, sequenceMode, wideFromNullTerminated(personId),
                            sessionOptions);
    });
}

int32_t QORVGUI_StopAcquisitionSession(void) {
    return guarded("QORVGUI_StopAcquisitionSession", [] { return stopSession(dataModule()); });
}

int32_t QORVGUI_SetWindowSizeAndPosition(int32_t left, int32_t top, int32_t width, int32_t height) {
    return guarded("QORVGUI_SetWindowSizeAndPosition", [&] {
        auto& dm = dataModule();
        // minWindowHeight() runs before the assignments below, and has to: its first call writes
        // the minimum into settings.windowHeight, which would otherwise replace the height
        // requested here.
        const WindowGeometry g =
            clampWindowGeometry({left, top, width, height}, tk::platform().workArea(), dm.minWindowHeight());
        auto& s = dm.settings;
        // The clamped values are stored, not the requested ones, so the getter can return other
        // numbers than were passed in.
        s.windowLeft = g.left;
        s.windowTop = g.top;
        s.windowWidth = g.width;
        s.windowHeight = g.height;
        return result::ok;
    });
}

int32_t QORVGUI_GetWindowSizeAndPosition(int32_t* left, int32_t* top, int32_t* width, int32_t* height) {
    return guarded("QORVGUI_GetWindowSizeAndPosition", [&] {
        auto& dm = dataModule();
        if (!outPointersSet(dm, {{left, "Left"}, {top, "Top"}, {width, "Width"}, {height, "Height"}})) return result::failed;
        dm.minWindowHeight();  // the default height is the minimum height
        const auto& s = dm.settings;
        *left = s.windowLeft;
        *top = s.windowTop;
        *width = s.windowWidth;
        *height = s.windowHeight;
        return result::ok;
    });
}

int32_t QORVGUI_SetProductName(const char* name) {
    return guarded("QORVGUI_SetProductName", [&] {
        // An empty 8-bit name therefore cannot clear the product name; only the UTF-16 variant
        // can. The local string outlives the inner call, which copies it, and that call passes the
        // guard a second time on the same thread.
        const std::u16string wide = wideFromAnsi(name);
        // An empty conversion goes on as a null pointer: nothing changes.
        return QORVGUI_SetProductNameW(wide.empty() ? nullptr : wide.c_str());
    });
}

int32_t QORVGUI_SetProductNameW(const char16_t* name) {
    return guarded("QORVGUI_SetProductNameW", [&] {
        // Null leaves the name alone, but an empty string passed here clears it, and window
        // captions then fall back to the device model name.
        if (name) dataModule().productName = name;
        return result::ok;
    });
}

// ---- settings --------------------------------------------------------------------

int32_t QORVGUI_SetImageSize(int32_t objectId, int32_t width, int32_t height) {
    return guarded("QORVGUI_SetImageSize", [&] {
        auto& dm = dataModule();
        // The size limits come from the scanner, so the open session is checked before the object
        // id: with both wrong, the error reported is the closed session.
        if (!dm.sessionOpen) {
            dm.reportSessionNotOpen();
            return result::failed;
        }
        if (!checkObject(dm, objectId)) return result::failed;
        auto& scanner = dm.scanner();
        uint32_t options = 0;
        if (int st = scanner.getSupportedScanOptions(&options); st != 0) {
            dm.reportScannerError("QORVAPI_GetSupportedScanOptions", st);
            return result::failed;
        }
        // Flag 0 is used for rolled fingers, and for flat single fingers if the setting asks for
        // the roll area and the scanner's options contain bit 0x20; other objects keep 1. The
        // maximum size is asked with this flag, and a later change of flatFingerOnRollArea does
        // not adjust sizes already stored.
        int32_t flag = 1;
        if (isRolledFinger(objectId)) flag = 0;
        else if (isFlatSingleFinger(objectId) && dm.settings.flatFingerOnRollArea && (options & 0x20)) flag = 0;
        int32_t maxW = 0, maxH = 0;
        const int area = scanner.getObjectScanArea(objectId);
        if (int st = scanner.getImageSize(area, flag, scanner::kSizeFull, &maxW, &maxH); st != 0) {
            dm.reportScannerError("QORVAPI_GetImageSize", st);
            return result::failed;
        }
        // A corrected dimension is stored, not refused: the call answers 1 although both values
        // were taken over, the bad ones in corrected form. If both are corrected, the record ends
        // up naming Height, as the second report overwrites the first.
        const SizeCorrection w = correctImageDimension(width, maxW);
        if (w.corrected) dm.reportParam("Width");
        const SizeCorrection h = correctImageDimension(height, maxH);
        if (h.corrected) dm.reportParam("Height");
        dm.settings.imageWidth[objectId] = w.value;
        dm.settings.imageHeight[objectId] = h.value;
        return (w.corrected || h.corrected) ? 1 : 0;
    });
}

int32_t QORVGUI_GetImageSize(int32_t objectId, int32_t* width, int32_t* height) {
    return guarded("QORVGUI_GetImageSize", [&] {
        auto& dm = dataModule();
        if (!dm.sessionOpen) {
            dm.reportSessionNotOpen();
            return result::failed;
        }
        if (!checkObject(dm, objectId)) return result::failed;
        if (!outPointersSet(dm, {{width, "Width"}, {height, "Height"}})) return result::failed;
        auto& scanner = dm.scanner();
        // Starts at 0 because the status of the call is not looked at: a mask left unfilled offers
        // no area, and the object is refused below.
        uint32_t offered = 0;
        scanner.getAvailableScanAreas(&offered);
        const auto area = static_cast<uint32_t>(scanner.getObjectScanArea(objectId));
        // The object's scan area is tested against the offered mask: area 0x4 with offered 0x3
        // gives 0, so the object is refused; with offered 0x6 it gives 0x4 and the sizes are
        // returned.
        if ((offered & area) == 0 || area == 0) {
            dm.reportScannerError("QORVGUI_GetImageSize", scanner::kObjectNotSupported);
            return result::failed;
        }
        *width = dm.settings.imageWidth[objectId];
        *height = dm.settings.imageHeight[objectId];
        return result::ok;
    });
}

int32_t QORVGUI_SetFingerprintQualityAlgorithm(int32_t algorithm) {
    return guarded("QORVGUI_SetFingerprintQualityAlgorithm", [&] {
        auto& dm = dataModule();
        // The value is stored before it is checked. An unknown algorithm therefore answers ok but
        // leaves code 4 in the record, and the quality threshold setter refuses to work until a
        // known one is set.
        dm.settings.qualityAlgorithm = algorithm;
        if (algorithm != kQualityNfiq && algorithm != kQualityScore) dm.reportParam("AlgorithmID");
        return result::ok;
    });
}

int32_t QORVGUI_GetFingerprintQualityAlgorithm(void) {
    // The answer is the algorithm itself, not a result code; a refused call answers 1 from
    // guarded().
    return guarded("QORVGUI_GetFingerprintQualityAlgorithm", [] { return dataModule().settings.qualityAlgorithm; });
}

int32_t QORVGUI_SetFingerprintQualityThresholds(int32_t objectId, int32_t threshold1, int32_t threshold2) {
    return guarded("QORVGUI_SetFingerprintQualityThresholds", [&] {
        auto& dm = dataModule();
        if (!checkObject(dm, objectId)) return result::failed;
        if (isMultiFinger(objectId)) return failParam(dm, "ScannedObjectID");
        // The limits depend on the algorithm in force, so it must be chosen first. Changing the
        // algorithm later does not recheck or convert thresholds already stored.
        const int algorithm = dm.settings.qualityAlgorithm;
        if (algorithm != kQualityNfiq && algorithm != kQualityScore) {
            dm.report(err::noQualityAlgorithm, texts::common(66));
            return result::failed;
        }
        if (auto c = checkQualityThresholds(algorithm, threshold1, threshold2); !c) return failParam(dm, c.failed);
        dm.settings.qualityThreshold1[objectId] = threshold1;
        dm.settings.qualityThreshold2[objectId] = threshold2;
        return result::ok;
    });
}

int32_t QORVGUI_GetFingerprintQualityThresholds(int32_t objectId, int32_t* threshold1, int32_t* threshold2) {
    return guarded("QORVGUI_GetFingerprintQualityThresholds", [&] {
        auto& dm = dataModule();
        // The algorithm is not checked here: thresholds can be read even while an unknown one is
        // set.
        if (!checkObject(dm, objectId)) return result::failed;
        if (isMultiFinger(objectId)) return failParam(dm, "ScannedObjectID");
        if (!outPointersSet(dm, {{threshold1, "Threshold1"}, {threshold2, "Threshold2"}})) return result::failed;
        *threshold1 = dm.settings.qualityThreshold1[objectId];
        *threshold2 = dm.settings.qualityThreshold2[objectId];
        return result::ok;
    });
}

// Independent of the quality algorithm, and multi-finger objects are accepted here, unlike for the
// quality thresholds.
int32_t QORVGUI_SetContrastThresholds(int32_t objectId, int32_t threshold1, int32_t threshold2) {
    return guarded("QORVGUI_SetContrastThresholds", [&] {
        auto& dm = dataModule();
        if (!checkObject(dm, objectId)) return result::failed;
        if (auto c = checkContrastThresholds(threshold1, threshold2); !c) return failParam(dm, c.failed);
        dm.settings.contrastThreshold1[objectId] = threshold1;
        dm.settings.contrastThreshold2[objectId] = threshold2;
        return result::ok;
    });
}

int32_t QORVGUI_GetContrastThresholds(int32_t objectId, int32_t* threshold1, int32_t* threshold2) {
    return guarded("QORVGUI_GetContrastThresholds", [&] {
        auto& dm = dataModule();
        if (!checkObject(dm, objectId)) return result::failed;
        if (!outPointersSet(dm, {{threshold1, "Threshold1"}, {threshold2, "Threshold2"}})) return result::failed;
        *threshold1 = dm.settings.contrastThreshold1[objectId];
        *threshold2 = dm.settings.contrastThreshold2[objectId];
        return result::ok;
    });
}

int32_t QORVGUI_SetArtefactsThresholds(int32_t threshold1, int32_t threshold2) {
    return guarded("QORVGUI_SetArtefactsThresholds", [&] {
        // Stored without a range check, unlike the percent and contrast thresholds, so the getter
        // returns whatever was passed in.
        auto& s = dataModule().settings;
        s.artefactsThreshold1 = threshold1;
        s.artefactsThreshold2 = threshold2;
        return result::ok;
    });
}

int32_t QORVGUI_GetArtefactsThresholds(int32_t* threshold1, int32_t* threshold2) {
    return guarded("QORVGUI_GetArtefactsThresholds", [&] {
        auto& dm = dataModule();
        if (!outPointersSet(dm, {{threshold1, "Threshold1"}, {threshold2, "Threshold2"}})) return result::failed;
        const auto& s = dm.settings;
        *threshold1 = s.artefactsThreshold1;
        *threshold2 = s.artefactsThreshold2;
        return result::ok;
    });
}

int32_t QORVGUI_SetPatternValidityThreshold(int32_t threshold) {
    return guarded("QORVGUI_SetPatternValidityThreshold", [&] {
        auto& dm = dataModule();
        // The same percent check serves pattern completeness below; a failed check leaves the
        // previous threshold in force.
        if (auto c = checkPercentThreshold(threshold); !c) return failParam(dm, c.failed);
        dm.settings.patternValidityThreshold = threshold;
        return result::ok;
    });
}

int32_t QORVGUI_GetPatternValidityThreshold(int32_t* threshold) {
    return guarded("QORVGUI_GetPatternValidityThreshold", [&] {
        auto& dm = dataModule();
        if (!outPointersSet(dm, {{threshold, "Threshold"}})) return result::failed;
        *threshold = dm.settings.patternValidityThreshold;
        return result::ok;
    });
}

int32_t QORVGUI_SetPatternCompletenessThreshold(int32_t threshold) {
    return guarded("QORVGUI_SetPatternCompletenessThreshold", [&] {
        auto& dm = dataModule();
        if (auto c = checkPercentThreshold(threshold); !c) return failParam(dm, c.failed);
        dm.settings.patternCompletenessThreshold = threshold;
        return result::ok;
    });
}

int32_t QORVGUI_GetPatternCompletenessThreshold(int32_t* threshold) {
    return guarded("QORVGUI_GetPatternCompletenessThreshold", [&] {
        auto& dm = dataModule();
        if (!outPointersSet(dm, {{threshold, "Threshold"}})) return result::failed;
        *threshold = dm.settings.patternCompletenessThreshold;
        return result::ok;
    });
}

// Uses its own range check, not the percent one; a refused value leaves the stored threshold in
// place.
int32_t QORVGUI_SetInclinationThreshold(int32_t threshold) {
    return guarded("QORVGUI_SetInclinationThreshold", [&] {
        auto& dm = dataModule();
        if (auto c = checkInclinationThreshold(threshold); !c) return failParam(dm, c.failed);
        dm.settings.inclinationThreshold = threshold;
        return result::ok;
    });
}

int32_t QORVGUI_GetInclinationThreshold(int32_t* threshold) {
    return guarded("QORVGUI_GetInclinationThreshold", [&] {
        auto& dm = dataModule();
        if (!outPointersSet(dm, {{threshold, "Threshold"}})) return result::failed;
        *threshold = dm.settings.inclinationThreshold;
        return result::ok;
    });
}

int32_t QORVGUI_SetLowerHalfPalmCompletenessThresholds(int32_t threshold1, int32_t threshold2) {
    return guarded("QORVGUI_SetLowerHalfPalmCompletenessThresholds", [&] {
        auto& s = dataModule().settings;
        s.lowerPalmCompletenessThreshold1 = threshold1;
        s.lowerPalmCompletenessThreshold2 = threshold2;
        return result::ok;
    });
}

int32_t QORVGUI_GetLowerHalfPalmCompletenessThresholds(int32_t* threshold1, int32_t* threshold2) {
    return guarded("QORVGUI_GetLowerHalfPalmCompletenessThresholds", [&] {
        auto& dm = dataModule();
        if (!outPointersSet(dm, {{threshold1, "Threshold1"}, {threshold2, "Threshold2"}})) return result::failed;
        const auto& s = dm.settings;
        *threshold1 = s.lowerPalmCompletenessThreshold1;
        *threshold2 = s.lowerPalmCompletenessThreshold2;
        return result::ok;
    });
}

int32_t QORVGUI_SetBlockAutoCaptureMask(int32_t mask) {
    return guarded("QORVGUI_SetBlockAutoCaptureMask", [&] {
        // Kept unsigned and cast back by the getter: -1 is stored as 0xFFFFFFFF and read back as
        // -1.
        dataModule().settings.blockAutoCaptureMask = static_cast<uint32_t>(mask);
        return result::ok;
    });
}

int32_t QORVGUI_GetBlockAutoCaptureMask(int32_t* mask) {
    return guarded("QORVGUI_GetBlockAutoCaptureMask", [&] {
        auto& dm = dataModule();
        if (!outPointersSet(dm, {{mask, "Mask"}})) return result::failed;
        *mask = static_cast<int32_t>(dm.settings.blockAutoCaptureMask);
        return result::ok;
    });
}

int32_t QORVGUI_SetIgnoreDiagnosticMask(int32_t mask) {
    return guarded("QORVGUI_SetIgnoreDiagnosticMask", [&] {
        // Bits 0x1 and 0x2 can never be ignored.
        dataModule().settings.ignoreDiagnosticMask = static_cast<uint32_t>(mask) & ~0x3u;
        return result::ok;
    });
}

int32_t QORVGUI_SetFlatFingerOnRollArea(int32_t enable) {
    return guarded("QORVGUI_SetFlatFingerOnRollArea", [&] {
        // Only the low byte counts: 1 and 257 switch the setting on, while 256 (0x100) has a zero
        // low byte and switches it off.
        dataModule().settings.flatFingerOnRollArea = (enable & 0xFF) != 0;
        return result::ok;
    });
}

// ---- last error ------------------------------------------------------------------

// These answer on any thread: another thread reads the record of its own
// refused calls.

const char* QORVGUI_GetLastError(void) {
    // guarded() would refuse a foreign thread and overwrite the very record that thread wants to
    // read.
    return guardedOnAnyThread<const char*>("QORVGUI_GetLastError", "", [] {
        // Before a platform is installed, this check can itself claim the calling thread as the
        // library's, so even a last-error query can settle which thread that is.
        if (!onLibraryThread()) {
            auto& e = foreignThreadError();
            e.textAnsi = ansiFromWide(e.text);
            return e.textAnsi.c_str();
        }
        auto& dm = dataModule();
        // Rebuilt into a member because the caller gets a bare pointer: it holds until the next
        // call of this function on the library's thread, or until the module goes.
        dm.lastErrorTextAnsi = ansiFromWide(dm.lastErrorText);
        return dm.lastErrorTextAnsi.c_str();
    });
}

const char16_t* QORVGUI_GetLastErrorW(void) {
    return guardedOnAnyThread<const char16_t*>("QORVGUI_GetLastErrorW", nullptr, []() -> const char16_t* {
        // Refers to the record itself, not a copy: the next report may invalidate the pointer, so
        // the caller has to copy the text before making another call.
        const std::u16string& text = onLibraryThread() ? dataModule().lastErrorText : foreignThreadError().text;
        // Without a text the answer is null here, while the 8-bit variant gives an empty string.
        return text.empty() ? nullptr : text.c_str();
    });
}

int32_t QORVGUI_GetLastErrorCode(void) {
    return guardedOnAnyThread<int32_t>("QORVGUI_GetLastErrorCode", 0, [] {
        // 0 is the state before any error. A settings call with nothing to report does not reset
        // the record, so the code can stem from an earlier call.
        return onLibraryThread() ? dataModule().lastErrorCode : foreignThreadError().code;
    });
}

}  // extern "C"
