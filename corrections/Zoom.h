#pragma once
// The zoom window: one segment of a slap, larger, so that the operator can
// judge it before accepting. Opened modally from a finger label's menu and
// destroyed when it closes; it sits on the acquisition window's bottom-left
// corner.
#include <memory>
#include <string>

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Elements.h"
#include "platform/toolkit/Form.h"
#include "texts/Translation.h"

namespace qorv {

class TfrmZoom : public tk::Form {
public:
    // The creation applies the language in force.
    TfrmZoom();
    ~TfrmZoom() override;

    double zoomFactor = 1.0;
    // Screen coordinates of the corner the window's bottom-left meets.
    int anchorLeft = 0;
    int anchorBottom = 0;

    // A copy of the segment image goes into imgZoom.
    void setPicture(const tk::Bitmap& bitmap);

    void FormShow();
    void FormResize();
    void cmdCloseClick();

private:
    tk::Image& imgZoom_;
    tk::Panel& panel1_;
    tk::Button& cmdClose_;
    std::unique_ptr<texts::WindowRegistration> textsRegistration_;
};

// Shows the segment image enlarged under the caption "Zoom - " + name, with its
// bottom-left corner on the owner's, and returns when the window has closed.
void showSegmentZoom(const tk::Form& owner, const tk::Bitmap& bitmap, const std::u16string& name);

}  // namespace qorv
