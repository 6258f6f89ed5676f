// Per-request preparation: the object's sizes from the scanner, clipping size,
// thresholds and the panels that apply, then the start of the scanner.
#include <algorithm>
#include <new>

#include "acquisition/Acquisitionform.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "platform/unicode/Unicode.h"
#include "session/DataModuleMain.h"
#include "session/ObjectCatalogue.h"

namespace qorv {

namespace {
// A legend of three bands: "<= t1", "<= t2", "> t2".
void captionLegend(tk::Label& good, tk::Label& goodSign, tk::Label& medium, tk::Label& mediumSign, tk::Label& bad,
                   tk::Label& badSign, long t1, long t2) {
    good.setCaption(unicode::decimal(t1));
    medium.setCaption(unicode::decimal(t2));
    bad.setCaption(unicode::decimal(t2));
    goodSign.setCaption(u"\u2264");
    mediumSign.setCaption(u"\u2264");
    badSign.setCaption(u">");
}
}  // namespace

void TfrmAcquisition::prepareObject(int objectId) {
    currentObjectId = objectId;
    if (handle() != 0) tk::platform().activateWindow(handle());
    lblItem.setCaption(objectCaption(objectId));
    imgItemPicture.setBitmap(itemPictures[0]);

    ScanOptionInput so;
    if (!readScanOptions(objectId, so)) return;
    const int32_t areaFlag = imageSizeAreaFlag(so);
    const int32_t area = scanner().getObjectScanArea(objectId);
    int32_t w = 0, h = 0, pw = 0, ph = 0;
    int st = scanner().getImageSize(area, areaFlag, scanner::kSizeFull, &w, &h);
    if (st == scanner::kOk) st = scanner().getImageSize(area, areaFlag, scanner::kSizePreview, &pw, &ph);
    if (st != scanner::kOk) {
        scannerFailed("QORVAPI_GetImageSize", st);
        return;
    }
    // A size that makes no sense would give a zero aspect or divide by zero.
    if (w <= 0 || h <= 0 || w > 32768 || h > 32768) {
        scannerFailed("QORVAPI_GetImageSize", scanner::kObjectNotSupported);
        return;
    }
    if ((acquisitionOptions & 0x400) && (supportedScanOptions & 0x10)) {
        pw = w;
        ph = h;
    }
    if (pw <= 0 || ph <= 0) {
        pw = w;
        ph = h;
    }
    scanWidth = static_cast<uint32_t>(w);
    scanHeight = static_cast<uint32_t>(h);
    previewWidth = static_cast<uint32_t>(pw);
    previewHeight = static_cast<uint32_t>(ph);
    scanAspect = static_cast<double>(scanWidth) / scanHeight;
    previewScale = static_cast<double>(scanWidth) / previewWidth;
    frameWidth = scanWidth;
    frameHeight = scanHeight;
    clipWidth = std::min(static_cast<uint32_t>(std::max(settings.imageWidth[objectId], 0)), scanWidth);
    clipHeight = std::min(static_cast<uint32_t>(std::max(settings.imageHeight[objectId], 0)), scanHeight);

    contrastThreshold1 = settings.contrastThreshold1[objectId];
    contrastThreshold2 = settings.contrastThreshold2[objectId];
    qualityThreshold1 = settings.qualityThreshold1[objectId];
    qualityThreshold2 = settings.qualityThreshold2[objectId];
    captionLegend(lblIAFISQualityGood, lblIAFISQualityGoodSign, lblIAFISQualityMedium, lblIAFISQualityMediumSign,
                  lblIAFISQualityBad, lblIAFISQualityBadSign, qualityThreshold1, qualityThreshold2);

    try {
        layoutEvaluationArea();
    } catch (const std::bad_alloc&) {
        dm.report(1, texts::acq(0));
        acquisitionResult = 1;
        return;
    }
    if (isMultiFinger(objectId)) {
        computeSegmentImageSize();
        try {
            for (int i = 0; i < 4; ++i) {
                segmentImages[i].assign(std::size_t(segmentMaxWidth) * std::size_t(segmentMaxHeight), 0);
                segmentRecords[i].image = segmentImages[i].data();
            }
        } catch (const std::bad_alloc&) {
            for (int i = 0; i < 4; ++i) {
                segmentImages[i].clear();
                segmentRecords[i].image = nullptr;
            }
            dm.report(1, texts::acq(0));
            acquisitionResult = 1;
            return;
        }
        prepareSegmentNames();
    }
    if (handle() != 0) tk::platform().activateWindow(handle());
    startAcquisition();
}

void TfrmAcquisition::computeSegmentImageSize() {
    const SegmentSize s = segmentImageSize(currentObjectId, settings.imageWidth, settings.imageHeight);
    segmentMaxWidth = s.width;
    segmentMaxHeight = s.height;
}

void TfrmAcquisition::layoutEvaluationArea() {
    const int id = currentObjectId;
    placeContrastLimits();
    placePalmLimits();
    frameBitmap->setHeight(0);
    frameBitmap->setWidth(static_cast<int>(scanWidth));
    frameBitmap->setHeight(static_cast<int>(scanHeight));
    imgImage.bitmapChanged();

    if (isMultiFinger(id)) {
        grpEvaluation.hide();
        if (acquisitionOptions & 0x1) {
            grpSegmentation.show();
            panSegm34.setVisible(isFourFinger(id));
        } else {
            grpSegmentation.hide();
        }
        placeSegmentPanels();
    } else {
        grpSegmentation.hide();
        grpEvaluation.show();
    }

    const int32_t algorithm = settings.qualityAlgorithm;
    if (algorithm == 0) {
        panIAFISQuality.hide();
        for (SegmentSlot& s : segmentSlots) {
            s.iafisLabel->hide();
            s.qualityLabel->hide();
        }
    } else {
        for (SegmentSlot& s : segmentSlots) {
            s.iafisLabel->show();
            s.qualityLabel->show();
        }
        if (isMultiFinger(id))
            panIAFISQuality.hide();
        else if (isPalmObject(id))
            panIAFISQuality.setVisible((acquisitionOptions & 0x2000) != 0);
        else
            panIAFISQuality.show();
        if (panIAFISQuality.visible()) {
            panQualityScheme.setVisible(qualityThreshold1 != 0 && qualityThreshold2 != 0);
            // NFIQ counts 1 as best; the score counts 100 as best.
            const bool nfiq = algorithm == 1;
            shpIAFISQualityGood.setBrushColor(nfiq ? tk::colors::lime : tk::colors::red);
            shpIAFISQualityBad.setBrushColor(nfiq ? tk::colors::red : tk::colors::lime);
            const bool middle = qualityThreshold1 != qualityThreshold2;
            shpIAFISQualityMedium.setVisible(middle);
            lblIAFISQualityMedium.setVisible(middle);
            lblIAFISQualityMediumSign.setVisible(middle);
        }
    }

    if (isRolledFinger(id)) {
        panCompositeImageInfo.show();
        const int32_t a1 = settings.artefactsThreshold1, a2 = settings.artefactsThreshold2;
        panArtefactsScheme.setVisible(a1 >= 1 && a2 >= 1);
        captionLegend(lblArtefactSizeGood, lblArtefactSizeGoodSign, lblArtefactSizeMedium, lblArtefactSizeMediumSign,
                      lblArtefactSizeBad, lblArtefactSizeBadSign, a1, a2);
        const bool middle = a1 != a2;
        shpArtefactSizeMedium.setVisible(middle);
        lblArtefactSizeMedium.setVisible(middle);
        lblArtefactSizeMediumSign.setVisible(middle);
        if (acquisitionOptions & 0x10000) panCompositeImageInfo.hide();
    } else {
        panCompositeImageInfo.hide();
    }

    panEvaluation.setVisible(grpSegmentation.visible() ||
                             (grpEvaluation.visible() && (panIAFISQuality.visible() || panCompositeImageInfo.visible())));
    panCenter.realign();

    palmCompletenessShown = false;
    if (isArea32(scanner(), id)) {
        uint32_t caps = 0;
        // A failed capability query leaves the bar off.
        if (scanner().getScanAreaCapabilities(static_cast<int32_t>(areas::Palm), &caps) != scanner::kOk) caps = 0;
        palmCompletenessShown = (caps & 0x4) != 0;
    }
    if (palmCompletenessShown) {
        panPalmCompleteness.show();
        scanner().setPalmThreshold(static_cast<uint8_t>(settings.lowerPalmCompletenessThreshold2 & 0xFF));
    } else {
        panPalmCompleteness.hide();
    }
    layoutImageArea();
    frameData = nullptr;
}

}  // namespace qorv
