#pragma once
// The unavailability dialog: asks, when an image is skipped, why each finger of
// the object could not be acquired. One panel per finger (its name above a
// reason box); OK becomes available once every shown box has a choice and stays
// so. The dialog exists only while the question runs.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Elements.h"
#include "platform/toolkit/Form.h"
#include "texts/Translation.h"

namespace qorv {

// The two 16 x 16 pictures of the reason items, in item order (amputated,
// bandaged or unprintable); either may be missing.
using ReasonIcons = std::array<std::shared_ptr<const tk::Bitmap>, 2>;

// Fills a reason box with its two items in the language active now: common
// IDS_64 "Amputated" (value 1) and IDS_65 "Bandaged/unprintable" (value 2),
// with their icons; no item is selected.
void fillReasonBox(tk::ComboBox& box, const ReasonIcons& icons);

// Selects the item whose value is `reason`; none for -1 or an unknown value.
void selectReason(tk::ComboBox& box, int32_t reason);

// The value of the box's selected item, -1 without a selection.
int32_t reasonOf(const tk::ComboBox& box);

class TfrmUnavailabilityReason : public tk::Form {
public:
    // Created owned by the acquisition window; the creation applies the language
    // in force and fills the four reason boxes.
    TfrmUnavailabilityReason(tk::Form* owner, const ReasonIcons& icons);
    ~TfrmUnavailabilityReason() override;

    // 1, 2 or 4 fingers; finger k is the window's slot k.
    int32_t fingerCount = 1;
    std::array<std::u16string, 4> fingerNames;
    // The answers after OK: the value of every box with a choice, -1 elsewhere.
    // An unconfirmed dialog leaves them all -1.
    std::array<int32_t, 4> reasons{-1, -1, -1, -1};

    // Shows the dialog modally; true when the operator confirmed with OK.
    bool execute();

    void FormShow();
    void cmbReasonClick(int k);
    void cmdOkClick();
    void cmdCancelClick();

private:
    std::array<tk::Panel*, 4> panFinger_{};
    std::array<tk::Label*, 4> lblFinger_{};
    std::array<tk::ComboBox*, 4> cmbReason_{};
    tk::Label& label5_;
    tk::Panel& panButtons_;
    tk::Button& cmdOk_;
    tk::Button& cmdCancel_;
    std::unique_ptr<texts::WindowRegistration> textsRegistration_;
};

}  // namespace qorv
