/*
 * Plays one acquisition from the preview to its closing event. body computes contact or roll
 * progress from the clock, has liveFrame render and publish the measures, and then sends the frame
 * to the handler and waits for the next one's time. The acquisition a_ holds the buffers and the
 * stop flags, while sim_ holds the measures that outside callers query, guarded by its mutex.
 * Measures are published before the event that carries their image, so a handler that asks for
 * them gets values matching what it was sent. No event is sent with that mutex held.
 */
#include "platform/scanner/src/Run.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/scanner/src/Parameters.h"
#include "platform/scanner/src/Scene.h"

namespace qorv::sim {

void Run::run() {
    try {
        body();
    } catch (...) {
        // A frame that cannot be made is a device fault, reported as such.
        try {
            // The handler can throw on this event too, hence the inner try: nothing may escape
            // from run.
            emit(QORVAPI_EVENT_ERROR, QORVAPI_ERR_INTERNAL, 0, nullptr, 0, 0, 0);
        } catch (...) {
        }
    }
    // Set on every path and after the last event, so whoever sees it knows the handler will not be
    // called again by this run.
    a_->finished = true;
}

// Converts real time to the scenario's clock: at a time scale of 0.1, 30 real milliseconds count
// as 300.
double Run::elapsedMs(Clock::time_point since) const {
    const double real = std::chrono::duration<double, std::milli>(Clock::now() - since).count();
    return real / a_->timeScale;
}

// Returns at the given time, or earlier once one of the flags is set. A flag that is already set
// means no wait at all, so callers must check the flags or the clock themselves.
void Run::waitUntil(Clock::time_point until) {
    std::unique_lock lock(a_->wakeMutex);
    a_->wake.wait_until(lock, until, [&] { return a_->abandoned || a_->stopRequested || a_->rollStopRequested; });
}

// False means the run was abandoned, before or during the handler call, and the caller must send
// nothing more.
bool Run::emit(int32_t kind, int32_t errorCode, uint32_t flags, const uint8_t* data, int32_t width, int32_t height,
               uint32_t diagnostics) {
    if (a_->abandoned) return false;
    const double nominal = a_->frameRate;
    // The factor alters only the rate reported to the handler; the pace in body follows the
    // nominal rate.
    const double current = nominal * a_->pres.frameRateFactor;
    const bool carriesRate = kind == QORVAPI_EVENT_FRAME;
    a_->handler(kind, errorCode, flags, data, width, height, carriesRate ? current : 0, carriesRate ? nominal : 0,
                diagnostics, a_->context);
    return !a_->abandoned;
}

// Both ends of a span are included and a negative end leaves it open. Overlapping spans add their
// bits.
uint32_t Run::diagnosticsOf(int frame) const {
    uint32_t bits = 0;
    for (const auto& span : a_->pres.diagnostics)
        if (frame >= span.from && (span.to < 0 || frame <= span.to)) bits |= span.bits;
    return bits;
}

// body uses 1 for the start of the preview, 2 for the start of the acquisition and 3 for its end.
// A run that is no longer the current one must not overwrite the times of its successor.
void Run::anchor(size_t which) {
    std::lock_guard lock(sim_.mutex_);
    if (sim_.current_ == a_) sim_.anchors_[which] = Clock::now();
}

bool Run::captureBlocked() {
    // Without this option the block setting has no effect on the run.
    if ((a_->options & QORVAPI_SCAN_CAPTURE_CONTROL) == 0) return false;
    std::lock_guard lock(sim_.mutex_);
    return sim_.autoCaptureBlocked_;
}

void Run::publishMeasures(double contact, bool fullPixels) {
    const Presentation& p = a_->pres;
    const bool anyFinger = a_->kind == ObjectKind::Palm ||
                           std::any_of(a_->scene.fingers.begin(), a_->scene.fingers.end(), [](int f) { return f != 0; });
    // Follows what render shows: below the visible contact, or with no finger in any slot, the
    // platen is blank and the measures are 0.
    const double c = contact < param::kMinVisibleContact || !anyFinger ? 0.0 : std::min(1.0, contact);
    double cx, cy;
    // Worked out before the lock is taken, which keeps the layout work from holding up other
    // callers.
    contentCentre(a_->scene, a_->size.fullWidth, a_->size.fullHeight, cx, cy);

    std::lock_guard lock(sim_.mutex_);
    if (sim_.current_ != a_) return;
    // Contrast 200 at contact 0.5 is published as 100, completeness 95 as 48.
    sim_.lastContrast_ = static_cast<uint8_t>(std::lround(p.contrast * c));
    sim_.lastCompleteness_ = static_cast<uint8_t>(std::lround(p.palmCompleteness * c));
    int w = sim_.clipWidth_, h = sim_.clipHeight_;
    // A size that is unset or larger than the image becomes the full size. This also keeps the
    // upper limits of the clamps below from going negative.
    if (w <= 0 || w > a_->size.fullWidth) w = a_->size.fullWidth;
    if (h <= 0 || h > a_->size.fullHeight) h = a_->size.fullHeight;
    // Centres the region on the content and pushes it back inside the image: width 400 round
    // centre 700 in an image 800 wide starts at 400, not 500.
    int x = std::clamp(static_cast<int>(std::lround(cx - w / 2.0)), 0, a_->size.fullWidth - w);
    int y = std::clamp(static_cast<int>(std::lround(cy - h / 2.0)), 0, a_->size.fullHeight - h);
    // Preview frames need the position in their own pixels: 400 of 1600 becomes 100 in a frame 400
    // wide.
    if (!fullPixels) {
        x = static_cast<int>(static_cast<int64_t>(x) * a_->frameWidth / a_->size.fullWidth);
        y = static_cast<int>(static_cast<int64_t>(y) * a_->frameHeight / a_->size.fullHeight);
    }
    // Comes after the scaling so that the mark stays exactly -1.
    if (p.invalidClip) x = y = -1;
    sim_.clipX_ = x;
    sim_.clipY_ = y;
    sim_.lastFrameFull_ = fullPixels;
}

void Run::liveFrame(double contact, double rollFraction) {
    // A finger that rests shows the same frame again: it is rendered once and
    // the buffer sent as it is. A new frame's pixels take the buffer's place
    // rather than being copied into it; the product reads a frame only while
    // its event runs, and the last one stays valid until the next start.
    const size_t size = static_cast<size_t>(a_->frameWidth) * a_->frameHeight;
    // Comparing doubles for equality works here because body caps contact at exactly 1.0 once the
    // finger is placed.
    const bool same = a_->liveRendered && a_->liveContact == contact && a_->liveRoll == rollFraction &&
                      a_->liveBuffer.size() == size;
    if (!same) {
        Image img = render(a_->scene, a_->size.fullWidth, a_->size.fullHeight, a_->frameWidth, a_->frameHeight,
                           contact, rollFraction);
        img.pixels.resize(size, 255);
        // Rendering is done by now; the lock covers only the swap. The old pixels go away with
        // img, after the lock is released.
        std::lock_guard lock(sim_.mutex_);
        a_->liveBuffer.swap(img.pixels);
        a_->liveRendered = true;
        a_->liveContact = contact;
        a_->liveRoll = rollFraction;
    }
    const bool full = a_->frameWidth == a_->size.fullWidth && a_->frameHeight == a_->size.fullHeight;
    // Done for a repeated frame too, because the clipping size may have changed since the last
    // one.
    publishMeasures(contact, full);
}

// Renders with full contact however far the preview got, so a stop while the finger is still
// arriving also yields a fully placed print.
void Run::finalImage(double rollFraction) {
    Image img = render(a_->scene, a_->size.fullWidth, a_->size.fullHeight, a_->size.fullWidth, a_->size.fullHeight, 1.0,
                       rollFraction);
    img.pixels.resize(static_cast<size_t>(a_->size.fullWidth) * a_->size.fullHeight, 255);
    {
        std::lock_guard lock(sim_.mutex_);
        a_->finalBuffer.swap(img.pixels);
        a_->hasFinal = true;
    }
    publishMeasures(1.0, true);
}

void Run::buildComposite(double rollFraction) {
    const Presentation& p = a_->pres;
    const int w = a_->size.fullWidth, h = a_->size.fullHeight;
    std::vector<uint8_t> map(static_cast<size_t>(w) * h, 0);
    auto mark = [&](int x0, int y0, int rw, int rh) {
        for (int y = std::max(0, y0); y < std::min(h, y0 + rh); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x0 + rw); ++x) map[static_cast<size_t>(y) * w + x] |= param::kArtefactBit;
    };
    // Regions given by the scenario replace the drawn seam. The area reported further down is the
    // scenario's number in either case and is not counted from the map.
    if (!p.artefactRegions.empty()) {
        for (const Rect& r : p.artefactRegions) mark(r.x, r.y, r.width, r.height);
    } else if (p.artefactArea > 0) {
        // A seam where two roll frames were joined, as tall as the area needs.
        const double pxPerMm = a_->scene.ppi / 25.4;
        // At 500 ppi, 2 mm² is about 775 pixels; with a seam 30 pixels wide that makes it 26 tall.
        const double pixels = p.artefactArea * pxPerMm * pxPerMm;
        const int bw = std::max(1, static_cast<int>(std::lround(param::kArtefactBlobWidthMm * pxPerMm)));
        const int bh = std::min(h, std::max(1, static_cast<int>(std::lround(pixels / bw))));
        // The seam moves from the middle in the roll's direction: a full roll to the right on 800
        // pixels puts its left edge at 400 + 100 - 15 = 485.
        const int x0 = w / 2 + a_->scene.rollDirection * static_cast<int>(w * rollFraction / 8) - bw / 2;
        mark(x0, (h - bh) / 2, bw, bh);
    }
    std::lock_guard lock(sim_.mutex_);
    a_->artefactMap = std::move(map);
    a_->compositeArea = static_cast<uint32_t>(std::lround(p.artefactArea));
    a_->compositeContrast = static_cast<uint8_t>(p.contrast);
    a_->compositeReady = true;
}

void Run::body() {
    const Presentation& p = a_->pres;
    const bool rolled = a_->kind == ObjectKind::Rolled;
    // 20 frames a second give 50000 microseconds at time scale 1 and 5000 at 0.1.
    const auto frameInterval = std::chrono::microseconds(
        static_cast<int64_t>(1e6 / a_->frameRate * a_->timeScale));
    const uint32_t prompt = p.rollDirection > 0 ? QORVAPI_DIAG_ROLL_TO_RIGHT : QORVAPI_DIAG_ROLL_TO_LEFT;
    // A negative count means no error is scheduled; 0 raises it before the first frame.
    auto errorDue = [&] { return p.errorAfterFrames >= 0 && frame_ >= p.errorAfterFrames; };
    auto raiseError = [&] { emit(QORVAPI_EVENT_ERROR, p.errorCode, 0, nullptr, 0, 0, 0); };

    anchor(1);
    if (!emit(QORVAPI_EVENT_PREVIEW_STARTED, 0, 0, nullptr, 0, 0, 0)) return;

    // Preview: the finger arrives and settles.
    const auto previewStart = Clock::now();
    auto next = previewStart;
    int phaseFrames = 0;
    // Sends the live buffer as one frame and waits for the next frame's time.
    auto sendFrame = [&](uint32_t diag) {
        if (!emit(QORVAPI_EVENT_FRAME, 0, a_->frameWidth == a_->size.fullWidth ? QORVAPI_FRAME_FULL_PIXELS : 0,
                  a_->liveBuffer.data(), a_->frameWidth, a_->frameHeight, diag))
            return false;
        // frame_ numbers the frames across preview and roll, which diagnostics and errors rely on;
        // phaseFrames starts again for the roll.
        ++frame_;
        ++phaseFrames;
        // Counted from the planned time and not from now, so a slow handler does not shift the
        // schedule; frames that are late follow without a wait.
        next += frameInterval;
        waitUntil(next);
        return true;
    };
    double lastContact = 0;
    bool stoppedInPreview = false;
    while (true) {
        if (a_->abandoned) return;
        if (errorDue()) return raiseError();
        const double ms = elapsedMs(previewStart);
        const double contact = p.placeMs > 0 ? std::min(1.0, ms / p.placeMs) : 1.0;
        if (a_->stopRequested) {
            stoppedInPreview = true;
            break;
        }
        // Settled: the time is up and the last frame already showed the finger fully placed.
        // A flat capture has no frames after the preview, so a scheduled error
        // keeps the preview going until its frames are sent, however slowly
        // the host takes them.
        const bool errorToCome = !rolled && p.errorAfterFrames >= 0;
        const bool settled = ms >= p.placeMs + p.previewMs && phaseFrames >= param::kMinPhaseFrames &&
                             lastContact >= 1.0 && !errorToCome;
        if (rolled) {
            if (a_->rollStopRequested) break;
            // With operator stop, time alone does not end the preview; it takes a stop request.
            // With the automatic roll, the placing time and the minimum of frames are enough.
            const bool operatorEnds = (a_->options & QORVAPI_SCAN_ROLL_OPERATOR_STOP) != 0;
            const bool immediate = (a_->options & QORVAPI_SCAN_ROLL_AUTO) != 0;
            if (!operatorEnds && (settled || (immediate && ms >= p.placeMs && phaseFrames >= param::kMinPhaseFrames)))
                break;
        } else if (settled) {
            uint8_t contrast, completeness;
            uint8_t palmThreshold;
            {
                // The scope ends before captureBlocked is called, which takes the same mutex
                // itself. Values are read afresh on each pass, so a changed threshold counts from
                // the next check.
                std::lock_guard lock(sim_.mutex_);
                contrast = sim_.lastContrast_;
                completeness = sim_.lastCompleteness_;
                palmThreshold = sim_.palmThreshold_;
            }
            // Reaching the threshold exactly is enough. If a condition fails, another frame is
            // sent and the test is repeated.
            const bool contrastOk = contrast >= a_->contrastThreshold;
            const bool palmOk = !a_->palmCompletenessArea || completeness >= palmThreshold;
            if (contrastOk && palmOk && !captureBlocked()) break;
        }
        liveFrame(contact, 0);
        lastContact = contact;
        uint32_t diag = diagnosticsOf(frame_);
        if (rolled) diag |= prompt;
        if (!sendFrame(diag)) return;
    }
    {
        std::lock_guard lock(sim_.mutex_);
        a_->inPreview = false;
    }
    // Served: later waits must not end early on it.
    a_->rollStopRequested = false;
    // frame_ is already the number of the next frame, hence the minus one. The last frame's bits
    // serve when the scenario sets no final ones.
    const uint32_t lastDiag = frame_ > 0 ? diagnosticsOf(frame_ - 1) : 0;
    const uint32_t finalDiag = p.finalDiagnostics.value_or(lastDiag);

    if (rolled && stoppedInPreview) {
        // Nothing was rolled: the acquisition ends without an image.
        anchor(3);
        emit(QORVAPI_EVENT_ACQUISITION_ENDED, 0, QORVAPI_FRAME_NO_FINAL, nullptr, 0, 0, finalDiag);
        return;
    }

    anchor(2);
    if (!emit(QORVAPI_EVENT_ACQUISITION_STARTED, 0, 0, nullptr, 0, 0, 0)) return;

    if (!rolled) {
        const auto captureEnd = Clock::now() + std::chrono::microseconds(static_cast<int64_t>(p.captureMs * 1000 * a_->timeScale));
        // A stop during the capture takes the image at once.
        while (Clock::now() < captureEnd && !a_->abandoned && !a_->stopRequested) waitUntil(captureEnd);
        if (a_->abandoned) return;
        uint32_t flags = QORVAPI_FRAME_FULL_PIXELS;
        const uint8_t* data = nullptr;
        if (p.noFinalFrame) {
            flags |= QORVAPI_FRAME_NO_FINAL;
        } else {
            finalImage(0);
            // Must be read after finalImage, whose swap replaces the buffer's memory.
            data = a_->finalBuffer.data();
        }
        anchor(3);
        emit(QORVAPI_EVENT_ACQUISITION_ENDED, 0, flags, data, data ? a_->size.fullWidth : 0,
             data ? a_->size.fullHeight : 0, finalDiag);
        return;
    }

    // Rolling: the composite grows until the roll ends, is cut short or is stopped.
    const auto rollStart = Clock::now();
    next = rollStart;
    phaseFrames = 0;
    double fraction = 0;
    while (true) {
        if (a_->abandoned) return;
        if (errorDue()) return raiseError();
        // Progress stops at the scenario's completion: 0.6 with a roll of 1500 ms is reached after
        // 900 ms and then held.
        fraction = std::min(p.rollCompletion, elapsedMs(rollStart) / p.rollMs);
        if (a_->stopRequested) break;
        if (fraction >= p.rollCompletion && phaseFrames >= param::kMinPhaseFrames) break;
        // A fraction of 0 would make render show the flat finger, so the roll starts at 0.02.
        liveFrame(1.0, std::max(fraction, 0.02));
        if (!sendFrame(diagnosticsOf(frame_) | prompt)) return;
    }
    fraction = std::max(fraction, 0.02);
    // Only a full roll earns the complete flag; a lower completion or an early stop leaves it out.
    const bool complete = fraction >= 1.0;
    // The composite must be ready before the closing event, whose handler may ask for it.
    buildComposite(fraction);
    uint32_t flags = QORVAPI_FRAME_FULL_PIXELS | (complete ? QORVAPI_FRAME_ROLL_COMPLETE : 0);
    const uint8_t* data = nullptr;
    if (p.noFinalFrame) {
        flags |= QORVAPI_FRAME_NO_FINAL;
    } else {
        finalImage(fraction);
        data = a_->finalBuffer.data();
    }
    // Worked out again because frames have been sent since the preview's value was taken.
    const uint32_t rollDiag = p.finalDiagnostics.value_or(frame_ > 0 ? diagnosticsOf(frame_ - 1) : 0);
    anchor(3);
    emit(QORVAPI_EVENT_ACQUISITION_ENDED, 0, flags, data, data ? a_->size.fullWidth : 0, data ? a_->size.fullHeight : 0,
         rollDiag);
}

}  // namespace qorv::sim
