// The rolled image's composition report: the composite's contrast, the
// artefact area with its band, and the artefact overlay on the image.
#include "windows/Acquisitionform.h"
#include "acquisition/ScannerEvents.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "platform/unicode/Unicode.h"
#include "objects/Settings.h"

namespace qorv {

namespace {
// The one bit tested in each map byte; the others are ignored.
constexpr uint8_t kArtefactBit = 0x20;
}

// Asks the scanner for the report and keeps map, area and contrast in the request. On failure it
// shows an error box and returns nothing, leaving the request as it was.
std::optional<uint32_t> TfrmAcquisition::showCompositeReport() {
    uint32_t area = 0;
    const uint8_t* map = nullptr;
    uint8_t contrast = 0;
    const int st = scanner().rollGetCompositeImageInfo(&area, &map, nullptr, nullptr, &contrast, nullptr);
    if (st != scanner::kOk) {
        tk::platform().plainErrorBox(u"QORVAPI_ROLL_GetCompositeImageInfo error");
        return std::nullopt;
    }
    // Only the pointer is kept, so the map must still be valid when drawArtefactMarker() reads it.
    req_.artefactMap = map;
    req_.artefactArea = area;
    takeContrast(req_, contrast);
    updateContrastBar();
    return area;
}

// Colour and cue come from the request's band, not from the area passed in, so the band must be
// set before this call.
void TfrmAcquisition::showArtefactArea(uint32_t area) {
    lblArtefactSize.setCaption(unicode::decimal(area));
    lblArtefactSize.setColor(labelColor(req_.artefacts));
    lblArtefactSize.setCue(bandCue(req_.artefacts));
    if (req_.hasLcdPanel) {
        scanner().lcdShowArtefactScale(settings.artefactsThreshold1, 3);
        scanner().lcdShowArtefactArea(area);
    }
}

void TfrmAcquisition::showArtefactMarker() {
    chkShowHideMarker.setChecked(true);
    // With no overlay drawn the image stays hidden, although the box is checked.
    imgMarker.setVisible(imgMarker.bitmap() != nullptr);
}

void TfrmAcquisition::drawArtefactMarker() {
    if (!req_.artefactMap) return;
    const int w = panImage.width(), h = panImage.height();
    if (w <= 0 || h <= 0) return;
    auto overlay = std::make_shared<tk::Bitmap>(w, h, tk::Bitmap::Format::Rgb24);
    // White is the transparent colour set below, so only the red squares cover the image.
    overlay->fill(0xFF);
    const std::size_t n = std::size_t(req_.scanWidth) * req_.scanHeight;
    for (std::size_t i = 0; i < n; ++i) {
        if (!(req_.artefactMap[i] & kArtefactBit)) continue;
        // The map runs row by row: with a scan width of 1000, index 2500 is x 500, y 2.
        const int x = static_cast<int>(i % req_.scanWidth), y = static_cast<int>(i / req_.scanWidth);
        const tk::Rect p = imageToScreenRect({x, y, x, y});
        // A 2 x 2 red square ending just before the mapped point's right and bottom.
        for (int sy = p.top - 1; sy < p.top + 1; ++sy) {
            if (sy < 0 || sy >= h) continue;
            uint8_t* row = overlay->scanLine(sy);
            for (int sx = p.left - 1; sx < p.left + 1; ++sx) {
                // A point mapped to column 0 would also paint column -1, so squares are cut at the
                // panel's edges.
                if (sx < 0 || sx >= w) continue;
                row[3 * sx] = 0;        // blue
                row[3 * sx + 1] = 0;    // green
                row[3 * sx + 2] = 255;  // red
            }
        }
    }
    imgMarker.setTransparent(true);
    imgMarker.setTransparentColor(tk::colors::white);
    imgMarker.setBitmap(overlay);
    imgMarker.show();
}

void TfrmAcquisition::chkShowHideMarkerClick() { imgMarker.setVisible(chkShowHideMarker.checked()); }

}  // namespace qorv
