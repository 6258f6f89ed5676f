// Fingerprint quality of an image and its band in a quality label.
#include <algorithm>
#include <string>
#include <vector>

#include "acquisition/Acquisitionform.h"
#include "evaluation/QualityRules.h"
#include "platform/ports/QualityPort.h"
#include "platform/ports/ScannerPort.h"
#include "platform/unicode/Unicode.h"
#include "session/DataModuleMain.h"

namespace qorv {
namespace {

constexpr uint32_t kFeature1000Dpi = 0x4;

tk::Color bandColour(QualityBand band) {
    switch (band) {
    case QualityBand::Good: return tk::colors::lime;
    case QualityBand::Medium: return tk::colors::yellow;
    case QualityBand::Bad:
    case QualityBand::Missing: return tk::colors::red;
    case QualityBand::Unrated: break;
    }
    return tk::colors::window;
}

}  // namespace

int32_t TfrmAcquisition::computeNfiq(const uint8_t* image, uint32_t width, uint32_t height) {
    if (image == nullptr || width == 0 || height == 0) return kQualityFailed;
    std::vector<uint8_t> halfSize;
    if (dm.deviceFeatures & kFeature1000Dpi) {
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
    const int status = dm.quality().getImageQuality(image, static_cast<int>(width),
                                                    static_cast<int>(height), &quality, 0);
    if (status != 0) return kQualityFailed;
    return quality;
}

namespace {

// Writes the value and its band into the label; true when the band asks for the
// operator's review. The LCD panel shows rated values with their scale.
template <class BandFn, class LcdFn>
bool showBand(TfrmAcquisition& w, int32_t value, tk::Label& label, int objectId, BandFn bandOf,
              LcdFn lcdScale) {
    const auto& s = w.settings;
    const bool validId = objectId >= 0 && objectId < kObjectSlots;
    const int32_t t1 = validId ? s.qualityThreshold1[static_cast<std::size_t>(objectId)] : 0;
    const int32_t t2 = validId ? s.qualityThreshold2[static_cast<std::size_t>(objectId)] : 0;
    const QualityBand band = bandOf(value, t1, t2);
    if (band == QualityBand::Missing) {
        label.setCaption(u"--");
        label.setColor(tk::colors::red);
        return true;
    }
    label.setCaption(unicode::decimal(value));
    label.setColor(bandColour(band));
    if (band == QualityBand::Unrated) return false;
    if (w.hasLcdPanel) {
        const LcdQualityScale scale = lcdScale(t1, t2);
        w.scanner().lcdShowQualityScale(scale.limit, scale.scaleCode);
        w.scanner().lcdShowQuality(value);
    }
    return bandNeedsReview(band);
}

}  // namespace

void TfrmAcquisition::showNfiqBand(int32_t nfiq, tk::Label& label, int objectId) {
    if (showBand(*this, nfiq, label, objectId, nfiqBand,
                 [](int32_t t1, int32_t) { return nfiqLcdScale(t1); }))
        reviewRequired = true;
}

void TfrmAcquisition::showScoreBand(int32_t score, tk::Label& label, int objectId) {
    if (showBand(*this, score, label, objectId, scoreBand,
                 [](int32_t, int32_t t2) { return scoreLcdScale(t2); }))
        reviewRequired = true;
}

}  // namespace qorv
