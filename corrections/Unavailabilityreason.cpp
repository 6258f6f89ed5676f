// The unavailability dialog and the reason boxes it shares with the
// acquisition window.
#include "corrections/Unavailabilityreason.h"

#include <string>

#include "texts/Translation.h"

namespace qorv {

namespace {
// The outer width of the dialog for one or two fingers: the question's right
// edge and the same margin again.
constexpr int kMargin = 8;

// The first reference member is initialised through this call, so the layout is loaded before any
// get() in the initialiser list looks up an element; label5_ must stay declared ahead of the other
// references.
TfrmUnavailabilityReason& loaded(TfrmUnavailabilityReason& f) {
    f.loadLayout();
    return f;
}
}  // namespace

// Clearing first lets a box be filled again without doubling its items, but the choice is lost: a
// caller that wants to keep it reads reasonOf before and calls selectReason after.
void fillReasonBox(tk::ComboBox& box, const ReasonIcons& icons) {
    box.clear();
    box.addItem(texts::common(64), 1, icons[0]);
    box.addItem(texts::common(65), 2, icons[1]);
    box.setItemIndex(-1);
}

void selectReason(tk::ComboBox& box, int32_t reason) {
    box.setItemIndex(-1);
    for (int k = 0; k < box.count(); ++k)
        if (box.items()[static_cast<std::size_t>(k)].value == reason) box.setItemIndex(k);
}

int32_t reasonOf(const tk::ComboBox& box) {
    const int i = box.itemIndex();
    if (i < 0 || i >= box.count()) return -1;
    return box.items()[static_cast<std::size_t>(i)].value;
}

TfrmUnavailabilityReason::TfrmUnavailabilityReason(tk::Form* owner, const ReasonIcons& icons)
    : tk::Form("TfrmUnavailabilityReason"),
      label5_(loaded(*this).get<tk::Label>("Label5")),
      panButtons_(get<tk::Panel>("panButtons")),
      cmdOk_(get<tk::Button>("cmdOk")),
      cmdCancel_(get<tk::Button>("cmdCancel")) {
    setOwner(owner);
    textsRegistration_ = std::make_unique<texts::WindowRegistration>(texts::TableId::Unavailability, *this);
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k);
        panFinger_[k] = &get<tk::Panel>("panFinger" + n);
        lblFinger_[k] = &get<tk::Label>("lblFinger" + n);
        cmbReason_[k] = &get<tk::ComboBox>("cmbReason" + n);
        fillReasonBox(*cmbReason_[k], icons);
        cmbReason_[k]->onChange = [this, k](tk::Element&) { cmbReasonClick(k); };
    }
    cmdOk_.onClick = [this](tk::Element&) { cmdOkClick(); };
    cmdCancel_.onClick = [this](tk::Element&) { cmdCancelClick(); };
    onShow = [this](tk::Form&) { FormShow(); };
}

TfrmUnavailabilityReason::~TfrmUnavailabilityReason() {
    // The handlers capture this, so they are detached before the members they use are destroyed
    // and the base form is torn down.
    onShow = nullptr;
    for (tk::ComboBox* box : cmbReason_)
        if (box) box->onChange = nullptr;
}

bool TfrmUnavailabilityReason::execute() {
    reasons.fill(-1);
    return showModal() == tk::mr::Ok;
}

void TfrmUnavailabilityReason::FormShow() {
    // Four fingers keep the layout's own width. Otherwise panels 2 and 3 are hidden for two
    // fingers, and panels 1 to 3 for any other count.
    if (fingerCount != 4) {
        for (int k = fingerCount == 2 ? 2 : 1; k < 4; ++k) panFinger_[k]->hide();
        const Frame f = frame();
        // With Label5 at 10 and 200 wide, the outer width is 10 + 200 + 8 = 218; a frame of 3 on
        // each side then leaves a client width of 212.
        const int outer = label5_.left() + label5_.width() + kMargin;
        setClientSize(outer - f.left - f.right, clientRect().height);
    }
    for (int k = 0; k < 4; ++k) lblFinger_[k]->setCaption(k < fingerCount ? fingerNames[k] : std::u16string());
    // Needs the final width, so it comes after the resizing above.
    panButtons_.setLeft(width() / 2 - panButtons_.width() / 2);
    // Centred on the acquisition window.
    if (Form* o = owner()) {
        const tk::Rect ob = o->bounds();
        setBounds({ob.left + ob.width / 2 - width() / 2, ob.top + ob.height / 2 - height() / 2, width(), height()});
    }
}

void TfrmUnavailabilityReason::cmbReasonClick(int) {
    const int shown = fingerCount == 4 ? 4 : fingerCount == 2 ? 2 : 1;
    // Hidden boxes are left out: they stay without a choice and would hold OK back for good.
    for (int k = 0; k < shown; ++k)
        if (cmbReason_[k]->itemIndex() < 0) return;
    cmdOk_.setEnabled(true);
}

void TfrmUnavailabilityReason::cmdOkClick() {
    // Hidden boxes have no selection and so give -1.
    for (int k = 0; k < 4; ++k) reasons[k] = reasonOf(*cmbReason_[k]);
}

void TfrmUnavailabilityReason::cmdCancelClick() { reasons.fill(-1); }

}  // namespace qorv
