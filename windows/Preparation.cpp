// Per-request preparation: the object's sizes from the scanner, clipping size,
// thresholds and the panels that apply, then the start of the scanner.
#include <algorithm>
#include <new>

#include "windows/Acquisitionform.h"
#include "platform/ports/ScannerPort.h"
#include "platform/toolkit/Platform.h"
#include "platform/unicode/Unicode.h"
#include "objects/Settings.h"
#include "objects/ObjectCatalogue.h"

namespace qorv {

namespace {
// A legend of three bands: "<= t1", "<= t2", "> t2".
void captionLegend(tk::Label& good, tk::Label& goodSign, tk::Label& medium, tk::Label& mediumSign, tk::Label& bad,
                   tk::Label& badSign, long t1, long t2) {
    // Medium and bad share t2: thresholds 2 and 3 read ≤ 2, ≤ 3 and > 3. With equal thresholds the
    // callers hide the medium entry.
    good.setCaption(unicode::decimal(t1));
    medium.setCaption(unicode::decimal(t2));
    bad.setCaption(unicode::decimal(t2));
    goodSign.setCaption(u"\u2264");
    mediumSign.setCaption(u"\u2264");
    badSign.setCaption(u">");
}
}  // namespace

// Runs the preparation in a fixed order and starts the scanner last, so each early return leaves
// the acquisition unstarted.
void TfrmAcquisition::prepareObject(int objectId) {
    req_.phase = Phase::Preparing;
    req_.currentObjectId = objectId;
    if (handle() != 0) tk::platform().activateWindow(handle());
    lblItem.setCaption(objectCaption(objectId));
    imgItemPicture.setBitmap(itemPicture(0));
    itemPicture(objectId);  // decoded now, not when the preview starts

    // Has to succeed first, because the legend and the layout below read the request's thresholds
    // and scan size.
    if (!prepareSizes(req_, session, settings, objectId)) return;
    captionLegend(lblIAFISQualityGood, lblIAFISQualityGoodSign, lblIAFISQualityMedium, lblIAFISQualityMediumSign,
                  lblIAFISQualityBad, lblIAFISQualityBadSign, req_.qualityThreshold1, req_.qualityThreshold2);

    // Sizing the frame bitmap for a large scan can run out of memory; that ends this request with
    // a report instead of letting the exception escape.
    try {
        layoutEvaluationArea();
    } catch (const std::bad_alloc&) {
        session.report(err::memory, texts::acq(0));
        failRequest();
        return;
    }
    if (isMultiFinger(objectId)) {
        // Multi-finger objects also need room for their segment images before the start; a failure
        // ends the preparation here.
        if (!reserveSegmentImages(req_, session, settings)) return;
        prepareSegmentNames();
    }
    if (handle() != 0) tk::platform().activateWindow(handle());
    startAcquisition();
}

void TfrmAcquisition::layoutEvaluationArea() {
    const int id = req_.currentObjectId;
    placeContrastLimits();
    placePalmLimits();
    // With the height at 0 there are no rows to hold while the width changes. Otherwise the bitmap
    // would briefly take the new width at the old height.
    req_.frameBitmap->setHeight(0);
    req_.frameBitmap->setWidth(static_cast<int>(req_.scanWidth));
    req_.frameBitmap->setHeight(static_cast<int>(req_.scanHeight));
    imgImage.bitmapChanged();

    // Which groups and panels this object shows.
    const bool multi = isMultiFinger(id);
    const bool segmentation = multi && (req_.acquisitionOptions & aoSegmentation);
    const int32_t algorithm = settings.qualityAlgorithm;
    bool imageQuality = false;
    // The quality of the whole image applies to objects with a single image; palms need the
    // aoPalmQuality option as well.
    if (algorithm != kQualityNone && !multi)
        imageQuality = !isPalmObject(id) || (req_.acquisitionOptions & aoPalmQuality) != 0;
    const bool compositeInfo = isRolledFinger(id) && !(req_.acquisitionOptions & aoNoCompositeReport);
    // Kept in the request because captureFacts later passes it to the evaluation.
    req_.imageQualityShown = imageQuality;

    grpEvaluation.setVisible(!multi);
    grpSegmentation.setVisible(segmentation);
    if (multi) {
        // The second pair of segments exists only for four-finger objects.
        if (segmentation) panSegm34.setVisible(isFourFinger(id));
        placeSegmentPanels();
    }
    for (SegmentSlot& s : segmentSlots) {
        s.iafisLabel->setVisible(algorithm != kQualityNone);
        s.qualityLabel->setVisible(algorithm != kQualityNone);
    }
    panIAFISQuality.setVisible(imageQuality);
    if (imageQuality) {
        // A threshold of 0 hides the whole legend.
        panQualityScheme.setVisible(req_.qualityThreshold1 != 0 && req_.qualityThreshold2 != 0);
        // NFIQ counts 1 as best; the score counts 100 as best.
        const bool nfiq = algorithm == kQualityNfiq;
        // The Good swatch stands beside the values up to the first threshold. Those are the best
        // ones for NFIQ but the worst for the score, so colours and cues change places with the
        // algorithm.
        shpIAFISQualityGood.setBrushColor(nfiq ? tk::colors::lime : tk::colors::red);
        shpIAFISQualityBad.setBrushColor(nfiq ? tk::colors::red : tk::colors::lime);
        shpIAFISQualityGood.setCue(bandCue(nfiq ? Band::Good : Band::Bad));
        shpIAFISQualityBad.setCue(bandCue(nfiq ? Band::Bad : Band::Good));
        // Equal thresholds leave no values between them, so the medium entry goes.
        const bool middle = req_.qualityThreshold1 != req_.qualityThreshold2;
        shpIAFISQualityMedium.setVisible(middle);
        lblIAFISQualityMedium.setVisible(middle);
        lblIAFISQualityMediumSign.setVisible(middle);
    }

    // Other objects leave these controls untouched; their parent information panel is hidden
    // below, as compositeInfo requires a rolled finger.
    if (isRolledFinger(id)) {
        const int32_t a1 = settings.artefactsThreshold1, a2 = settings.artefactsThreshold2;
        panArtefactsScheme.setVisible(a1 >= 1 && a2 >= 1);
        captionLegend(lblArtefactSizeGood, lblArtefactSizeGoodSign, lblArtefactSizeMedium, lblArtefactSizeMediumSign,
                      lblArtefactSizeBad, lblArtefactSizeBadSign, a1, a2);
        const bool middle = a1 != a2;
        shpArtefactSizeMedium.setVisible(middle);
        lblArtefactSizeMedium.setVisible(middle);
        lblArtefactSizeMediumSign.setVisible(middle);
    }
    panCompositeImageInfo.setVisible(compositeInfo);

    panEvaluation.setVisible(segmentation || (!multi && (imageQuality || compositeInfo)));
    // Realigned after the visibility changes and before layoutImageArea reads the size of the
    // image container.
    panCenter.realign();

    // Cleared first, so that a bar shown for an earlier request does not carry over to an object
    // without this area.
    req_.palmCompletenessShown = false;
    if (isArea32(scanner(), id)) {
        uint32_t caps = 0;
        // A failed capability query leaves the bar off.
        if (scanner().getScanAreaCapabilities(static_cast<int32_t>(areas::Palm), &caps) != scanner::kOk) caps = 0;
        req_.palmCompletenessShown = (caps & scanner::kAreaPalmCompleteness) != 0;
    }
    if (req_.palmCompletenessShown) {
        panPalmCompleteness.show();
        // Only the low byte of the setting is sent, the same cut as for the LCD panel's palm
        // display.
        scanner().setPalmThreshold(static_cast<uint8_t>(settings.lowerPalmCompletenessThreshold2 & 0xFF));
    } else {
        panPalmCompleteness.hide();
    }
    layoutImageArea();
    // Drops the previous request's frame, so captureFacts reports no image until a new one is in
    // place.
    req_.frameData = nullptr;
}

}  // namespace qorv
