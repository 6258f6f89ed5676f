// The blocking acquisition call, the getters of its results and the preset of
// unavailable fingers.
#include "qorvgui.h"

#include "windows/Acquisitionform.h"
#include "objects/Codes.h"
#include "platform/toolkit/Platform.h"
#include "session/DataModuleMain.h"
#include "session/ExportGuard.h"
#include "session/Rawutil.h"
#include "texts/Translation.h"

using namespace qorv;

namespace {


// Gives null while no session is open, even if a window object still exists, so callers need only
// one test.
TfrmAcquisition* openWindow(TDataModuleMain& dm) {
    return dm.sessionOpen ? dm.acquisitionWindow.get() : nullptr;
}

// Host finger index of an object: 0..3 for four-finger objects, 0..1 for the
// two-finger ones.
bool validFingerIndex(int objectId, int32_t index) {
    // Whatever isTwoFinger does not accept gets the limit of 3, including the id 0 that the
    // segmentation getter uses when there is no window.
    const int limit = isTwoFinger(objectId) ? 1 : 3;
    return index >= 0 && index <= limit;
}

// Runs one acquisition from start to finish on the calling thread: it checks the request, shows
// the window, disables the owner and pumps messages until the request is decided. Refusals return
// before the busy flag is set, so they leave the window and the owner as they were.
int32_t acquire(TDataModuleMain& dm, int32_t objectId, int32_t options, uint8_t* imageBuffer,
                QORVGUI_AfterStartCallback callback, int32_t userData) {
    TfrmAcquisition* wnd = openWindow(dm);
    if (!wnd) {
        dm.reportSessionNotOpen();
        return result::failed;
    }
    // The message pump below can run host code that calls in again; such a nested call ends here,
    // without an error report.
    if (dm.acquisitionInProgress) return result::busy;
    if (!isValidObject(objectId)) {
        dm.report(err::unknownObject, texts::common(32));
        return result::failed;
    }
    // Stored ahead of the sequence checks, so a call they refuse has still replaced the options.
    wnd->request().acquisitionOptions = static_cast<uint32_t>(options);
    if (wnd->request().sessionOptions & soSequenceCheck) {
        if (isMultiFinger(objectId) && !(options & aoSegmentation)) {
            dm.report(err::segmentationRequired, texts::common(67));
            return result::failed;
        }
        if (isRolledFinger(objectId) && !dm.slapMarks.allows(objectId)) {
            dm.report(err::acquisitionOrder, texts::common(61));
            return result::failed;
        }
    }

    auto& platform = tk::platform();
    dm.acquisitionInProgress = true;
    TAcquisitionRequest::AfterStartCallback hostCallback;
    // A null callback leaves the function object empty; wrapping it would give one that looks
    // callable and then calls through null.
    if (callback) hostCallback = [callback](int32_t value) { return callback(value); };
    wnd->request().begin(static_cast<uint32_t>(options), std::move(hostCallback), userData);
    wnd->setEnabled(true);
    if (!wnd->visible()) wnd->show();
    // A refused session start from a handler inside the wait still stores its
    // owner; the window disabled here is the one to give back.
    const uintptr_t owner = dm.ownerWindow;
    if (owner) platform.enableWindow(owner, false);

    // Whatever happens inside the request, the host gets its window back and the
    // session its busy flag.
    struct RequestEnd {
        TDataModuleMain& dm;
        TfrmAcquisition& wnd;
        tk::Platform& platform;
        uintptr_t owner;
        bool done = false;
        // Called directly on the normal path and again by the destructor, where done turns the
        // second call into a no-op. An exception during the wait reaches it through the destructor
        // alone.
        void finish() {
            if (done) return;
            done = true;
            if (owner) {
                // The owner is enabled before it is activated, and both come before our window is
                // hidden, because a disabled window cannot take over the activation.
                platform.enableWindow(owner, true);
                platform.activateWindow(owner);
            }
            // The busy flag is still set during this pump, so an acquisition started from a
            // message handled here is refused as busy.
            platform.pumpMessages();
            if (wnd.request().singleAcquisition)
                wnd.hide();
            else
                wnd.setEnabled(false);
            // Without singleAcquisition the window stays on screen, merely disabled, until the
            // next acquisition enables it again.
            wnd.endRequest();
            dm.acquisitionInProgress = false;
        }
        ~RequestEnd() {
            try {
                finish();
            } catch (...) {
                // An exception leaving a destructor would end the process, so it stops here and
                // the session is still marked as free.
                dm.acquisitionInProgress = false;
            }
        }
    } requestEnd{dm, *wnd, platform, owner};

    // Comes after requestEnd exists, so that the owner is given back even if preparing the object
    // throws.
    wnd->prepareObject(objectId);
    // Pump, then sleep until there is work (a frame handed over by the scanner's
    // thread, a timer, a host event) rather than polling.
    const auto waiting = [&] { return !wnd->request().decided() || wnd->request().scannerBusy; };
    // A decision alone does not end the wait: the loop also runs on until the scanner is no longer
    // busy.
    while (waiting()) {
        platform.pumpMessages();
        // The pump may just have settled the request. Without this second test the thread could go
        // to sleep with nothing left to wake it.
        if (!waiting()) break;
        platform.waitForWork();
    }
    requestEnd.finish();

    // Read after endRequest has run, which therefore must leave the result and its bitmap in
    // place.
    const int32_t result = wnd->request().acquisitionResult;
    // The host's buffer is written only for an ok result that has a bitmap; otherwise it keeps its
    // old content. Its size is not passed in, so the host must provide room for the whole image.
    if (result == result::ok && imageBuffer && wnd->request().resultBitmap) BitmapToRaw(*wnd->request().resultBitmap, imageBuffer);
    return result;
}

}  // namespace

extern "C" {

int32_t QORVGUI_AcquireImage(int32_t objectId, int32_t acquisitionOptions, uint8_t* imageBuffer,
                             QORVGUI_AfterStartCallback afterStartCallback, int32_t callbackUserData) {
    return guarded("QORVGUI_AcquireImage", [&] {
        return acquire(dataModule(), objectId, acquisitionOptions, imageBuffer, afterStartCallback,
                       callbackUserData);
    });
}

int32_t QORVGUI_GetFingerprintQuality(int32_t algorithm) {
    return guardedValue<int32_t>("QORVGUI_GetFingerprintQuality", kQualityNotEvaluated, [&] {
        const TfrmAcquisition* wnd = openWindow(dataModule());
        // No open session and an unknown algorithm give the same answer as an image that was not
        // evaluated.
        if (!wnd) return kQualityNotEvaluated;
        if (algorithm == kQualityNfiq) return wnd->request().imageNfiq;
        if (algorithm == kQualityScore) return wnd->request().imageScore;
        return kQualityNotEvaluated;
    });
}

int32_t QORVGUI_GetFingerUnavailabilityReason(void) {
    return guardedValue<int32_t>("QORVGUI_GetFingerUnavailabilityReason", reason::none, [] {
        const TfrmAcquisition* wnd = openWindow(dataModule());
        return wnd ? wnd->request().itemReason : reason::none;
    });
}

// Arguments are checked before the session, so a bad index or a null output fails even with no
// window open. With good arguments and no session the call succeeds and describes an absent
// finger.
int32_t QORVGUI_GetSegmentationResult(int32_t index, int32_t algorithm, uint8_t* present, int32_t* left,
                                      int32_t* top, int32_t* right, int32_t* bottom, int32_t* reason,
                                      int32_t* quality, uint8_t* segmentImage) {
    return guarded("QORVGUI_GetSegmentationResult", [&] {
        auto& dm = dataModule();
        TfrmAcquisition* wnd = openWindow(dm);
        const int objectId = wnd ? wnd->request().currentObjectId : 0;
        if (!validFingerIndex(objectId, index)) {
            dm.reportParam("Index");
            return result::failed;
        }
        if (!outPointersSet(dm, {{present, "Present"},
                                 {left, "Left"},
                                 {top, "Top"},
                                 {right, "Right"},
                                 {bottom, "Bottom"},
                                 {reason, "Reason"},
                                 {quality, "Quality"}}))
            return result::failed;
        // Writes through the output pointers, so it may be called only after the check above has
        // found them all set.
        const auto absent = [&](int32_t storedReason) {
            *present = 0;
            *reason = storedReason;
            *left = *top = *right = *bottom = kNoBoxSide;
            *quality = kQualityNotEvaluated;
        };
        if (!wnd) {
            absent(reason::none);
            return result::ok;
        }
        // The index was checked above against the same object id, which keeps this lookup within
        // the object's own fingers.
        const SegmentState& slot = wnd->request().segments[segmentOf(objectId, index)];
        if (!slot.present) {
            absent(slot.reason);
            return result::ok;
        }
        // Boxes are handed out relative to the returned image.
        const bool clipped = wnd->request().clipShown;
        // With a clip starting at left 40, a box side at 100 in the full image is handed out as
        // 60. Without a clip the offsets are 0 and the sides pass unchanged.
        const int ox = clipped ? wnd->request().clipRect.left : 0;
        const int oy = clipped ? wnd->request().clipRect.top : 0;
        *present = 1;
        // A finger can be present without a box. Its markers are passed on as they are, since
        // subtracting the offset would turn them into ordinary-looking coordinates.
        if (slot.box == ClipRect{kNoBoxSide, kNoBoxSide, kNoBoxSide, kNoBoxSide}) {
            *left = *top = *right = *bottom = kNoBoxSide;
        } else {
            *left = slot.box.left - ox;
            *top = slot.box.top - oy;
            *right = slot.box.right - ox;
            *bottom = slot.box.bottom - oy;
        }
        *reason = slot.reason;
        *quality = algorithm == kQualityNfiq ? slot.nfiq : algorithm == kQualityScore ? slot.score : kQualityNotEvaluated;
        // The image is optional: a null segmentImage skips the copy and the call still succeeds.
        if (segmentImage && slot.bitmap) BitmapToRaw(*slot.bitmap, segmentImage);
        return result::ok;
    });
}

int32_t QORVGUI_SetFingerUnavailability(int32_t objectId, int32_t index, int32_t reason) {
    return guarded("QORVGUI_SetFingerUnavailability", [&] {
        auto& dm = dataModule();
        if (!isMultiFinger(objectId)) {
            dm.reportParam("ScannedObjectID");
            return result::failed;
        }
        if (!validFingerIndex(objectId, index)) {
            dm.reportParam("Index");
            return result::failed;
        }
        // Only the low byte is checked, but the whole value is passed on. 0x0102 is accepted for
        // its low byte 2, while 0x0100 is refused.
        const int32_t lowByte = reason & 0xFF;
        if (lowByte != 1 && lowByte != 2) {
            dm.reportParam("Reason");
            return result::failed;
        }
        // Without an open session valid arguments still return ok, but nothing is stored for a
        // later one.
        if (TfrmAcquisition* wnd = openWindow(dm)) return wnd->presetFingerReason(objectId, index, reason);
        return result::ok;
    });
}

}  // extern "C"
