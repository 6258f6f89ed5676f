/*
 * Runs a scanning session from library load to unload. A start recomputes the image sizes, checks
 * owner and state, queries the device, prepares the rotation buffer and builds the acquisition
 * window, and marks the session open once all of that has succeeded. A stop saves the window's
 * place, closes it and releases the buffer, the reference minutiae and the scanner. The module's
 * acquisitionInProgress and sessionOpen flags decide which calls are refused, and its settings
 * carry sizes and window geometry from one session to the next.
 */
#include "session/SessionControl.h"

#include <dlfcn.h>

#include <cstdlib>
#include <vector>

#include "windows/Acquisitionform.h"
#include "platform/ports/BeeperPort.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/FormLoader.h"
#include "platform/toolkit/Platform.h"
#include "session/DataModuleMain.h"
#include "session/LanguageSelection.h"
#include "session/Version.h"
#include "texts/Translation.h"

#include "objects/Codes.h"

namespace qorv {

namespace {

// Object numbers that share one size limit; they index imageWidth and imageHeight in the settings.
// The caps are doubled for 1000-ppi devices.
struct SizeGroupMember {
    std::vector<int> objects;
    int capWidth, capHeight;
};

// The area value serves twice: as a bit tested against the areas the scanner offers, and as the
// argument of the size query.
struct SizeGroup {
    uint32_t area;
    int optionFlag;  // -1: the flat-finger rule
    std::vector<SizeGroupMember> members;
};

// In query order; a failing query leaves the later groups as they were.
const SizeGroup kSizeGroups[] = {
    {areas::Flat, -1, {{{1, 6}, 500, 1000}, {{2, 3, 4, 5, 7, 8, 9, 10}, 500, 500}}},
    {areas::Roll, 0, {{{11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, 800, 750}}},
    {areas::FourFinger, 1, {{{22, 23}, 1600, 1500}}},
    {areas::TwoThumbs, 1, {{{21}, 1600, 1500}}},
    {areas::TwoFinger, 1, {{{24, 25, 33}, 800, 800}}},
    {areas::Palm, 1, {{{26, 27, 28, 29}, 2500, 2500}}},
    {areas::WritersPalm, 1, {{{30, 31}, 900, 2500}}},
};

// Takes the smaller of the two as unsigned numbers, so a negative scanner size yields the cap:
// with cap 500, 480 stays 480 and -1 gives 500.
int32_t cappedSize(int32_t scannerSize, int cap) {
    return static_cast<uint32_t>(scannerSize) < static_cast<uint32_t>(cap) ? scannerSize : cap;
}

// Looks up the module that contains this very function, which for a shared library is the
// library's file and not the host's executable. Empty when the lookup fails.
std::string ownModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownModulePath), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

}  // namespace

// Here, where the window's type is complete.
TDataModuleMain::TDataModuleMain() : production_(newProduction(), &TDataModuleMain::destroyProduction) {}

TDataModuleMain::~TDataModuleMain() {
    try {
        unloadSession(*this);
    } catch (...) {
        // Unloading goes on whatever the scanner says.
    }
    // Before the ports that release them go with the module.
    referenceMinutiae.releaseAll();
    // The language reporter holds a reference to this module, so it must be dropped before the
    // module is gone.
    unloadLanguages();
}

void loadModule(TDataModuleMain& dm) {
    TVersion version;
    version.read(ownModulePath());
    dm.versionText = version.fileVersion();
    const std::string path = ownModulePath();
    // Keeps the trailing slash: "/opt/lib/x.so" gives "/opt/lib/". Without a slash, npos + 1 wraps
    // to 0 and the directory is empty.
    loadLanguages(dm, path.substr(0, path.rfind('/') + 1));
}

void unloadSession(TDataModuleMain& dm) {
    if (dm.sessionOpen) {
        // stopSession refuses with busy while this flag is set, so it is cleared first to make the
        // stop go through.
        dm.acquisitionInProgress = false;
        stopSession(dm);
    }
}

bool computeDefaultImageSizes(TDataModuleMain& dm) {
    auto& scanner = dm.scanner();
    uint32_t options = 0, features = 0, offered = 0;
    // A failure of this query or the next is not reported here; zero bits simply select the plain
    // flat-finger flag and the undoubled caps.
    if (scanner.getSupportedScanOptions(&options) != 0) options = 0;
    if (scanner.getDeviceFeatures(&features) != 0) features = 0;
    // Without the offered areas every object would get a 0 x 0 image and each
    // acquisition would hand back nothing as a success: the start fails instead.
    if (int st = scanner.getAvailableScanAreas(&offered); st != 0) {
        dm.reportScannerError("QORVAPI_GetAvailableScanAreas", st);
        return false;
    }
    // On a 1000-ppi device the thumbs' cap of 500 x 1000 becomes 1000 x 2000.
    const int f = (features & feature::dpi1000) ? 2 : 1;
    // Flag 0 needs both the host's setting and the scanner's support; otherwise flat fingers are
    // queried with 1.
    const int flatFlag = (dm.settings.flatFingerOnRollArea && (options & scanOptionFlatOnRollArea)) ? 0 : 1;

    auto& s = dm.settings;
    for (const SizeGroup& g : kSizeGroups) {
        int32_t w = 0, h = 0;
        if (offered & g.area) {
            const int flag = g.optionFlag < 0 ? flatFlag : g.optionFlag;
            if (int st = scanner.getImageSize(static_cast<int32_t>(g.area), flag, scanner::kSizeFull, &w, &h);
                st != 0) {
                dm.reportScannerError("QORVAPI_GetImageSize", st);
                return false;
            }
        }
        for (const SizeGroupMember& m : g.members) {
            for (int id : m.objects) {
                // Objects of an area that is not offered get 0 x 0, which also clears sizes left
                // from an earlier device.
                s.imageWidth[id] = (offered & g.area) ? cappedSize(w, m.capWidth * f) : 0;
                s.imageHeight[id] = (offered & g.area) ? cappedSize(h, m.capHeight * f) : 0;
            }
        }
    }
    return true;
}

int startSession(TDataModuleMain& dm, uintptr_t ownerWindow, int32_t sequenceMode, std::u16string personId,
                 int32_t sessionOptions) {
    // Runs ahead of the state checks, so a call then refused as busy or already open has still
    // refreshed the default sizes.
    if (!computeDefaultImageSizes(dm)) return result::failed;
    if (ownerWindow != 0 && !tk::platform().isWindow(ownerWindow)) {
        dm.reportParam("OwnerHandle");
        return result::failed;
    }
    dm.ownerWindow = ownerWindow;
    if (dm.acquisitionInProgress) return result::busy;
    if (dm.sessionOpen) {
        dm.report(err::sessionOpen, texts::common(25));
        return result::failed;
    }

    dm.beeper().init(2, 0);

    auto& scanner = dm.scanner();
    uint8_t model = 0;
    char deviceName[20] = {};
    if (int st = scanner.getCurrentDevice(&model, deviceName); st != 0) {
        dm.reportScannerError("QORVAPI_GetCurrentDevice", st);
        return result::failed;
    }
    dm.deviceModel = model;
    dm.deviceModelName = modelName(model);

    uint32_t features = 0;
    if (int st = scanner.getDeviceFeatures(&features); st != 0) {
        dm.reportScannerError("QORVAPI_GetDeviceFeatures", st);
        return result::failed;
    }
    dm.deviceFeatures = features;

    // The failure is already reported by setUpRotationBuffer. Once this succeeds, a failed window
    // start has to give the buffer back.
    if ((features & feature::dpi1000) && !setUpRotationBuffer(dm)) return result::failed;

    // The segment editor's cursors; registered here rather than at load so that
    // loading the library never opens the display.
    tk::registerBuiltinCursors();

    // Held locally until initWindow succeeds, so the module does not own a window that failed to
    // start.
    auto window = std::make_unique<TfrmAcquisition>(dm.requestSession(), dm.settings, std::move(personId), sessionOptions,
                                                    sequenceMode == 0);
    if (ownerWindow != 0) window->setOwnerHandle(ownerWindow);
    if (!window->initWindow()) {
        window->markClosing();
        window->close();
        window.reset();
        // A failed start leaves nothing of the session behind.
        releaseRotationBuffer(dm);
        return result::failed;
    }

    const auto& s = dm.settings;
    // These are the values stopSession stored, so the window reopens where the last session left
    // it unless the settings were changed in between.
    window->setGeometry({s.windowLeft, s.windowTop, s.windowWidth, s.windowHeight});
    window->setEnabled(false);
    dm.acquisitionWindow = std::move(window);

    // Marks and reference minutiae from before this start must not carry over into the new
    // session.
    dm.slapMarks.clear();
    dm.referenceMinutiae.releaseAll();
    dm.sessionOpen = true;
    // A host may end its process with the session open. Registered after the
    // scanner library's first use, the release runs before its statics go.
    static const bool releaseAtExit = std::atexit(&TDataModuleMain::releaseScannerAtExit) == 0;
    (void)releaseAtExit;
    return result::ok;
}

int stopSession(TDataModuleMain& dm) {
    if (dm.acquisitionInProgress) return result::busy;
    if (dm.sessionOpen) {
        if (auto& window = dm.acquisitionWindow) {
            // The geometry has to be read before the window is closed and destroyed.
            const tk::Rect b = window->geometry();
            auto& s = dm.settings;
            s.windowLeft = b.left;
            s.windowTop = b.top;
            s.windowWidth = b.width;
            s.windowHeight = b.height;
            window->markClosing();
            window->close();
            window.reset();
        }
        dm.sessionOpen = false;
    }
    // From here on the steps run even when no session was open; the buffer release does nothing if
    // there is no buffer.
    releaseRotationBuffer(dm);
    dm.referenceMinutiae.releaseAll();
    dm.scanner().release();
    return result::ok;
}

}  // namespace qorv
