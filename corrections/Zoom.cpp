// The zoom window of a segment.
#include "corrections/Zoom.h"

#include <cmath>

#include "platform/toolkit/Platform.h"

namespace qorv {

namespace {
// The segment is shown at this share of its pixels when it is first opened.
constexpr double kOpeningZoom = 0.6;
// A window larger than the work area is cut to this share of it.
constexpr double kWorkAreaShare = 0.99;

TfrmZoom& loaded(TfrmZoom& f) {
    f.loadLayout();
    return f;
}
}  // namespace

TfrmZoom::TfrmZoom()
    : tk::Form("TfrmZoom"),
      imgZoom_(loaded(*this).get<tk::Image>("imgZoom")),
      panel1_(get<tk::Panel>("Panel1")),
      cmdClose_(get<tk::Button>("cmdClose")) {
    textsRegistration_ = std::make_unique<texts::WindowRegistration>(texts::TableId::Zoom, *this);
    cmdClose_.onClick = [this](tk::Element&) { cmdCloseClick(); };
    onShow = [this](tk::Form&) { FormShow(); };
    onResize = [this](tk::Element&) { FormResize(); };
}

TfrmZoom::~TfrmZoom() {
    onShow = nullptr;
    onResize = nullptr;
    imgZoom_.setBitmap(nullptr);
}

void TfrmZoom::setPicture(const tk::Bitmap& bitmap) { imgZoom_.setBitmap(std::make_shared<tk::Bitmap>(bitmap)); }

void TfrmZoom::FormShow() {
    const auto& picture = imgZoom_.bitmap();
    const int pw = picture ? picture->width() : 0;
    const int ph = picture ? picture->height() : 0;
    int w = static_cast<int>(std::floor(pw * zoomFactor + 0.5));
    int h = static_cast<int>(std::floor(ph * zoomFactor + 0.5)) + panel1_.height();
    const tk::Rect work = tk::platform().workArea();
    if (w > work.width) w = static_cast<int>(work.width * kWorkAreaShare);
    if (h > work.height) h = static_cast<int>(work.height * kWorkAreaShare);
    setClientSize(w, h);
    setBounds({anchorLeft, anchorBottom - height(), width(), height()});
    FormResize();
}

void TfrmZoom::FormResize() { cmdClose_.setLeft(clientRect().width / 2 - cmdClose_.width() / 2); }

void TfrmZoom::cmdCloseClick() { setModalResult(tk::mr::Ok); }

void showSegmentZoom(const tk::Form& owner, const tk::Bitmap& bitmap, const std::u16string& name) {
    TfrmZoom zoom;
    zoom.setPicture(bitmap);
    zoom.zoomFactor = kOpeningZoom;
    const tk::Rect ob = owner.bounds();
    zoom.anchorLeft = ob.left;
    zoom.anchorBottom = ob.top + ob.height;
    // The prefix is the window's own and stays in English.
    zoom.setCaption(u"Zoom - " + name);
    zoom.showModal();
}

}  // namespace qorv
