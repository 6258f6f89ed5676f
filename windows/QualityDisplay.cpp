// Fingerprint quality of an image (the quality stage, a failed conversion
// failing the request) and its band in a quality label.
#include <string>

#include "windows/Acquisitionform.h"
#include "evaluation/Quality.h"
#include "evaluation/QualityRules.h"
#include "platform/ports/ScannerPort.h"
#include "objects/Settings.h"
#include "platform/unicode/Unicode.h"

namespace qorv {

int32_t TfrmAcquisition::computeNfiq(const uint8_t* image, uint32_t width, uint32_t height) {
    const NfiqRating r = rateNfiq(scanner(), session.quality(), image, width, height, device1000());
    if (r.conversionFailed()) scannerFailed(kConversionOperation, r.conversionStatus);
    return r.nfiq;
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
