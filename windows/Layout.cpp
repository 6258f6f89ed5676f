// The image area of the acquisition window and what follows a resize.
#include "windows/Acquisitionform.h"
#include "objects/ObjectCatalogue.h"

namespace qorv {

void TfrmAcquisition::layoutImageArea() {
    ImageAreaInput in;
    in.containerWidth = panImageContainer.width();
    in.containerHeight = panImageContainer.height();
    in.spaceTop = panImageSpace.top();
    in.hasObject = req_.currentObjectId != 0;
    in.frameWidth = req_.frameWidth;
    in.frameHeight = req_.frameHeight;
    in.scanAspect = req_.scanAspect;
    // The qualified name is needed: inside this member the plain name would find the member
    // itself, not the free function.
    const ImageAreaLayout l = qorv::layoutImageArea(in);
    panImageSpace.setBounds({panImageSpace.left(), panImageSpace.top(), l.spaceWidth, l.spaceHeight});
    // Before the first request only the size is applied; position, scale and start message stay as
    // they are.
    if (!l.centred) {
        panImage.setBounds({panImage.left(), panImage.top(), l.image.width, l.image.height});
        return;
    }
    panImage.setBounds(l.image);
    // Image pixels per screen pixel: 1600 scanned pixels on a panel 400 wide give 4. An empty
    // panel keeps the previous scale instead of dividing by zero.
    if (panImage.width() > 0) displayScale = static_cast<double>(req_.scanWidth) / panImage.width();
    lblStartMessage.setBounds({centredOffset(panImage.width(), lblStartMessage.width()),
                               centredOffset(panImage.height(), lblStartMessage.height()), lblStartMessage.width(),
                               lblStartMessage.height()});
}

void TfrmAcquisition::FormResize() {
    // The message group follows the window's width beside the command buttons.
    grpMessage.setWidth(std::max(0, panTop.clientWidth() - grpMessage.left() - 4));
    // Uses the group width set just above, leaving the same margin on the right as on the left.
    lblMessage.setWidth(std::max(0, grpMessage.width() - 2 * lblMessage.left()));
    // Goes first because it renews the panel bounds and displayScale before the overlays are
    // placed again.
    layoutImageArea();
    if (req_.clipShown) showClipRect();
    if (imgMarker.visible()) drawArtefactMarker();
    if (isMultiFinger(req_.currentObjectId)) {
        placeSegmentBoxes();
        placeSegmentPanels();
    }
}

}  // namespace qorv
