// The toolkit side of the translation tables: applying a table to a form.
#include "platform/toolkit/Form.h"
#include "texts/LanguageInForce.h"
#include "texts/TableWalk.h"
#include "texts/Translation.h"

namespace qorv::texts {

namespace detail {
void registerWindow(WindowRegistration* w);
}

void applyLanguage(TableId id, qorv::tk::Form& form) {
    walkTable(table(id), activeLanguage(),
              [&](std::string_view element, std::string_view property, const std::u16string& value) {
                  return form.applyText(element, property, value);
              });
}

WindowRegistration::WindowRegistration(TableId id, qorv::tk::Form& form)
    : id_(id), form_(form), reapply_([this] { applyLanguage(id_, form_); }) {
    detail::registerWindow(this);
    reapply_();
    // The result is the reporter's: a window opens whatever the language file says.
    texts::applyLanguage();
}

}  // namespace qorv::texts
