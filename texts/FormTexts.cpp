// The toolkit side of the translation tables: applying a table to a form.
#include "platform/toolkit/Form.h"
#include "texts/LanguageInForce.h"
#include "texts/TableWalk.h"
#include "texts/Translation.h"

namespace qorv::texts {

namespace detail {
void registerWindow(WindowRegistration* w);
}

namespace {
void applySlot(TableId id, qorv::tk::Form& form, int slot) {
    walkTable(table(id), slot, [&](std::string_view element, std::string_view property, const std::u16string& value) {
        return form.applyText(element, property, value);
    });
}
}  // namespace

void applyLanguage(TableId id, qorv::tk::Form& form) { applySlot(id, form, activeLanguage()); }

WindowRegistration::WindowRegistration(TableId id, qorv::tk::Form& form)
    : id_(id), form_(form), reapply_([this](int slot) { applySlot(id_, form_, slot); }) {
    detail::registerWindow(this);
    reapply();
    // The result is the reporter's: a window opens whatever the language file says.
    texts::applyLanguage(this);
}

}  // namespace qorv::texts
