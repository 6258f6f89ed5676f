// Fingerprint quality of an image and its band in a quality label.
#include <algorithm>
#include <string>
#include <vector>

#include "windows/Acquisitionform.h"
#include "evaluation/QualityRules.h"
#include "platform/ports/QualityPort.h"
#include "platform/ports/ScannerPort.h"
#include "objects/Settings.h"
#include "platform/unicode/Unicode.h"

namespace qorv {
namespace {


}  // namespace

int32_t TfrmAcquisition::computeNfiq(const uint8_t* image, uint32_t width, uint32_t height) {
    if (image == nullptr || width == 0 || height == 0) return kQualityFailed;
    std::vector<uint8_t> halfSize;
    if (session.deviceFeatures() & feature::dpi1000) {
        // The quality measure is defined at 500 ppi.
        const std::size_t w = width, h = height;
        halfSize.resize(std::max(w * h / 4, (w / 2) * (h / 2)));
        const int status = scanner().convertImageFrom1000to500DPI(
            image, halfSize.data(), static_cast<int32_t>(width), static_cast<int32_t>(height));
        if (status != 0) {
            scannerFailed("QORVAPI_ConvertImageFrom1000to500DPI", status);
            return kQualityFailed;
        }
        image = halfSize.data();
        width /= 2;
        height /= 2;
    }
    int quality = 0;
    const int status = session.quality().getImageQuality(image, static_cast<int>(width),
                                                    static_cast<int>(height), &quality, 0);
    if (status != 0) return kQualityFailed;
    return quality;
}

namespace {

// Writes the value and its band into the label and returns the band; what the
// band means for the review is the evaluation's. The LCD
// panel shows rated values with their scale.
template <class BandFn, class LcdFn>
QualityBand showBand(const TSessionSettings& s, ScannerPort& scanner, bool hasLcdPanel, int32_t value,
                     tk::Label& label, int objectId, BandFn rate, LcdFn lcdScale) {
    const bool validId = objectId >= 0 && objectId < kObjectSlots;
    const int32_t t1 = validId ? s.qualityThreshold1[static_cast<std::size_t>(objectId)] : 0;
    const int32_t t2 = validId ? s.qualityThreshold2[static_cast<std::size_t>(objectId)] : 0;
    const QualityBand band = rate(value, t1, t2);
    if (band == QualityBand::Missing) {
        label.setCaption(u"--");
        label.setColor(labelColor(bandOfQuality(band)));
        label.setCue(bandCue(bandOfQuality(band)));
        return band;
    }
    label.setCaption(unicode::decimal(value));
    label.setColor(labelColor(bandOfQuality(band)));
    label.setCue(bandCue(bandOfQuality(band)));
    if (band == QualityBand::Unrated) return band;
    if (hasLcdPanel) {
        const LcdQualityScale scale = lcdScale(t1, t2);
        scanner.lcdShowQualityScale(scale.limit, scale.scaleCode);
        scanner.lcdShowQuality(value);
    }
    return band;
}

}  // namespace

Band TfrmAcquisition::showNfiqBand(int32_t nfiq, tk::Label& label, int objectId) {
    const QualityBand band = showBand(settings, scanner(), req_.hasLcdPanel, nfiq, label, objectId, nfiqBand,
                                      [](int32_t t1, int32_t) { return nfiqLcdScale(t1); });
    return bandOfQuality(band);
}

Band TfrmAcquisition::showScoreBand(int32_t score, tk::Label& label, int objectId) {
    const QualityBand band = showBand(settings, scanner(), req_.hasLcdPanel, score, label, objectId, scoreBand,
                                      [](int32_t, int32_t t2) { return scoreLcdScale(t2); });
    return bandOfQuality(band);
}

}  // namespace qorv
