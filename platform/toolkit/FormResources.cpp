// The toolkit's use of the embedded resources: window layouts and cursors. It is
// compiled into the product's core, which carries the resources.
#include <string>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/FormLoader.h"
#include "platform/toolkit/Platform.h"
#include "resources/Resources.h"

namespace qorv::tk {

std::optional<std::string> findLayoutResource(std::string_view className) {
    // Turns a class name such as "MainForm" into the key "forms/MainForm.form". A missing resource
    // gives nullopt, while an empty one still gives an empty string.
    auto bytes = res::find("forms/" + std::string(className) + ".form");
    if (!bytes) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

void Form::loadLayout() {
    auto text = findLayoutResource(className());
    if (!text) throw LayoutError("forms/" + className() + ".form", 0, "no layout embedded for this window class");
    loadLayout(*text);
}

std::unique_ptr<Form> loadForm(std::string_view className) {
    auto form = std::make_unique<Form>(std::string(className));
    form->loadLayout();
    return form;
}

int registerBuiltinCursors() {
    static const char* names[] = {"CURSOR_1", "CURSOR_2", "CURSOR_3", "CURSOR_4", "CURSOR_ZOOM", "CURSOR_FIND"};
    int found = 0;
    for (int i = 0; i < 6; ++i) {
        auto bytes = res::find(std::string("cursors/") + names[i] + ".cursor");
        // A missing image is skipped without shifting the others: without CURSOR_2, CURSOR_3 still
        // gets number 3. Art that fails to parse throws out of the loop, leaving earlier cursors
        // registered.
        if (!bytes) continue;
        platform().registerCursor(
            i + 1, parseCursorArt(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
        ++found;
    }
    return found;
}

}  // namespace qorv::tk
