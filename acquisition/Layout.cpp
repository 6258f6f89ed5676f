// The image area of the acquisition window and what follows a resize.
#include "acquisition/Acquisitionform.h"
#include "session/ObjectCatalogue.h"

namespace qorv {

// Fits the image panel into its container and puts back what lies over it when the window changes
// size. FormResize sets the message widths, then calls layoutImageArea, and only then redraws the
// clip rectangle, the marker and the segment boxes, so they run with the new bounds in place. In
// the centred layout displayScale becomes scan pixels per screen pixel: a 1600 wide scan in an 800
// wide panel gives 2.0. Otherwise the method returns early and the scale stays.
void TfrmAcquisition::layoutImageArea() {
    ImageAreaInput in;
    in.containerWidth = panImageContainer.width();
    in.containerHeight = panImageContainer.height();
    in.spaceTop = panImageSpace.top();
    in.hasObject = currentObjectId != 0;
    in.frameWidth = frameWidth;
    in.frameHeight = frameHeight;
    in.scanAspect = scanAspect;
    const ImageAreaLayout l = qorv::layoutImageArea(in);
    panImageSpace.setBounds({panImageSpace.left(), panImageSpace.top(), l.spaceWidth, l.spaceHeight});
    if (!l.centred) {
        panImage.setBounds({panImage.left(), panImage.top(), l.image.width, l.image.height});
        return;
    }
    panImage.setBounds(l.image);
    if (panImage.width() > 0) displayScale = static_cast<double>(scanWidth) / panImage.width();
    lblStartMessage.setBounds({centredOffset(panImage.width(), lblStartMessage.width()),
                               centredOffset(panImage.height(), lblStartMessage.height()), lblStartMessage.width(),
                               lblStartMessage.height()});
}

void TfrmAcquisition::FormResize() {
    // The message group follows the window's width beside the command buttons.
    grpMessage.setWidth(std::max(0, panTop.clientWidth() - grpMessage.left() - 4));
    lblMessage.setWidth(std::max(0, grpMessage.width() - 2 * lblMessage.left()));
    layoutImageArea();
    if (shpClip.visible()) showClipRect();
    if (imgMarker.visible()) drawArtefactMarker();
    if (isMultiFinger(currentObjectId)) {
        placeSegmentBoxes();
        placeSegmentPanels();
    }
}

}  // namespace qorv
