/*
 * Asks the scanner about an object and writes its sizes, clip, thresholds and slap buffers into
 * the request. prepareSizes calls readScanOptions first, because the size query needs the area
 * flag that imageSizeAreaFlag derives from those options. reserveSegmentImages takes its sizes
 * from the settings instead of the scanner. Each failure is reported to the session and fails the
 * request before false is returned, so the caller only has to stop.
 */
#include "acquisition/Preparation.h"

#include <algorithm>
#include <new>

#include "objects/ObjectCatalogue.h"
#include "platform/ports/ScannerPort.h"
#include "texts/Translation.h"

namespace qorv {

namespace {
// A size that makes no sense would give a zero aspect or divide by zero.
constexpr int32_t kMaxImageSide = 32768;

void scannerFailed(TAcquisitionRequest& req, TRequestSession& session, const char* operation, int status) {
    session.reportScannerError(operation, status);
    req.fail();
}
}  // namespace

uint32_t scanOptionWord(const ScanOptionInput& in) {
    const uint32_t ao = in.acquisitionOptions;
    uint32_t w = 0;
    if (ao & aoScanOption1) w |= scanOption1;
    if (ao & aoFullPreview) w |= scanOptionFullPreview;
    if (ao & aoScanOption40) w |= scanOption40;
    if (in.flatSingleFinger && in.flatFingerOnRollArea && (in.supported & scanOptionFlatOnRollArea))
        w |= scanOptionFlatOnRollArea;
    // At most one roll option is set. An unsupported option 2 falls through to the next choice,
    // but an unsupported stop by operator ends the chain: with all three requested and none
    // supported, no roll bit is set. Option 8 is passed on without a look at the supported word.
    if (in.rolledFinger) {
        if ((ao & aoRollScanOption2) && (in.supported & scanOptionRoll2)) {
            w |= scanOptionRoll2;
        } else if (ao & aoRollStopByOperator) {
            if (in.supported & scanOptionRollStopByOperator) w |= scanOptionRollStopByOperator;
        } else if (ao & aoRollScanOption8) {
            w |= scanOptionRoll8;
        }
    }
    return w;
}

int32_t imageSizeAreaFlag(const ScanOptionInput& in) {
    if (in.rolledFinger) return 0;
    // The same test as in scanOptionWord; the two have to change together, or the size would be
    // queried for another area than the one scanned.
    if (in.flatSingleFinger && in.flatFingerOnRollArea && (in.supported & scanOptionFlatOnRollArea)) return 0;
    return 1;
}

SegmentSize segmentImageSize(int objectId, std::span<const int32_t> imageWidth,
                             std::span<const int32_t> imageHeight) {
    SegmentSize s;
    if (!isMultiFinger(objectId)) return s;
    // A slap's fingers are bounded by the sizes of the same fingers acquired flat
    // (flat object ID = finger number).
    for (int finger : fingersOf(objectId)) {
        const auto i = static_cast<std::size_t>(finger);
        // Width and height are maximised apart and may come from different fingers: 400 x 700 and
        // 450 x 600 give 450 x 700. A finger beyond the end of a list is left out.
        if (i < imageWidth.size()) s.width = std::max(s.width, imageWidth[i]);
        if (i < imageHeight.size()) s.height = std::max(s.height, imageHeight[i]);
    }
    return s;
}

bool readScanOptions(TAcquisitionRequest& req, TRequestSession& session, const TSessionSettings& settings,
                     ScanOptionInput& so) {
    if (int st = session.scanner().getSupportedScanOptions(&req.supportedScanOptions); st != scanner::kOk) {
        scannerFailed(req, session, "QORVAPI_GetSupportedScanOptions", st);
        return false;
    }
    so.acquisitionOptions = req.acquisitionOptions;
    so.supported = req.supportedScanOptions;
    so.flatSingleFinger = isFlatSingleFinger(req.currentObjectId);
    so.rolledFinger = isRolledFinger(req.currentObjectId);
    so.flatFingerOnRollArea = settings.flatFingerOnRollArea;
    return true;
}

bool prepareSizes(TAcquisitionRequest& req, TRequestSession& session, const TSessionSettings& settings,
                  int objectId) {
    ScanOptionInput so;
    if (!readScanOptions(req, session, settings, so)) return false;
    ScannerPort& scanner = session.scanner();
    const int32_t areaFlag = imageSizeAreaFlag(so);
    const int32_t area = scanner.getObjectScanArea(objectId);
    int32_t w = 0, h = 0, pw = 0, ph = 0;
    int st = scanner.getImageSize(area, areaFlag, scanner::kSizeFull, &w, &h);
    // Asked only after the full size succeeded, so st keeps the first error.
    if (st == scanner::kOk) st = scanner.getImageSize(area, areaFlag, scanner::kSizePreview, &pw, &ph);
    if (st != scanner::kOk) {
        scannerFailed(req, session, "QORVAPI_GetImageSize", st);
        return false;
    }
    // With both sides held to 32768 the pixel count is at most 1073741824, which still fits 32
    // bits.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        scannerFailed(req, session, "QORVAPI_GetImageSize", scanner::kObjectNotSupported);
        return false;
    }
    // The preview then has the scan's own size, and previewScale comes out as 1.0.
    if ((req.acquisitionOptions & aoFullPreview) && (req.supportedScanOptions & scanOptionFullPreview)) {
        pw = w;
        ph = h;
    }
    // A preview size the scanner leaves empty falls back to the full size, which also keeps the
    // divisor of previewScale above zero.
    if (pw <= 0 || ph <= 0) {
        pw = w;
        ph = h;
    }
    req.scanWidth = static_cast<uint32_t>(w);
    req.scanHeight = static_cast<uint32_t>(h);
    req.previewWidth = static_cast<uint32_t>(pw);
    req.previewHeight = static_cast<uint32_t>(ph);
    req.scanAspect = static_cast<double>(req.scanWidth) / req.scanHeight;
    // Scan pixels per preview pixel: 1600 over 800 gives 2.0.
    req.previewScale = static_cast<double>(req.scanWidth) / req.previewWidth;
    req.frameWidth = req.scanWidth;
    req.frameHeight = req.scanHeight;
    // A larger setting is held to the scanner's size for the clip; the setting stays.
    const auto id = static_cast<std::size_t>(objectId);
    // Negative settings become 0 before the cast. Unsigned, -1 would be 4294967295, the minimum
    // would pick the whole scan width, and the zero test below would not catch it.
    req.clipWidth = std::min(static_cast<uint32_t>(std::max(settings.imageWidth[id], 0)), req.scanWidth);
    req.clipHeight = std::min(static_cast<uint32_t>(std::max(settings.imageHeight[id], 0)), req.scanHeight);
    // An object whose default size comes from an area the device does not
    // offer has 0 x 0 unless the host set a size: accepting it would hand back
    // nothing as a success.
    if (req.clipWidth == 0 || req.clipHeight == 0) {
        scannerFailed(req, session, "QORVAPI_GetImageSize", scanner::kObjectNotSupported);
        return false;
    }
    req.contrastThreshold1 = settings.contrastThreshold1[id];
    req.contrastThreshold2 = settings.contrastThreshold2[id];
    req.qualityThreshold1 = settings.qualityThreshold1[id];
    req.qualityThreshold2 = settings.qualityThreshold2[id];
    return true;
}

bool reserveSegmentImages(TAcquisitionRequest& req, TRequestSession& session, const TSessionSettings& settings) {
    // A single-finger object gives 0 x 0: the buffers end up empty and the call still succeeds.
    const SegmentSize s = segmentImageSize(req.currentObjectId, settings.imageWidth, settings.imageHeight);
    req.segmentMaxWidth = s.width;
    req.segmentMaxHeight = s.height;
    try {
        for (std::size_t i = 0; i < req.segmentImages.size(); ++i) {
            req.segmentImages[i].assign(std::size_t(s.width) * std::size_t(s.height), 0);
            // Taken after assign, which may move the buffer. The record only borrows the memory,
            // so a later resize of the vector needs this pointer set again.
            req.segmentRecords[i].image = req.segmentImages[i].data();
        }
    } catch (const std::bad_alloc&) {
        // All four slots are emptied, also those that got their memory, so no record keeps a
        // pointer into a partly reserved set.
        for (std::size_t i = 0; i < req.segmentImages.size(); ++i) {
            req.segmentImages[i].clear();
            req.segmentRecords[i].image = nullptr;
        }
        session.report(err::memory, texts::acq(0));
        req.fail();
        return false;
    }
    return true;
}

}  // namespace qorv
