// The layout reader and builder: a form description that cannot be read must
// fail with a LayoutError (or a refused value), never crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/toolkit/Form.h"
#include "platform/toolkit/FormLoader.h"
#include "platform/toolkit/Headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static qorv::tk::HeadlessPlatform platform;
    qorv::tk::setPlatform(&platform);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const qorv::tk::LayoutNode root = qorv::tk::parseLayout(text, "fuzz");
        qorv::tk::Form form(root.name);
        qorv::tk::buildLayout(form, root, "fuzz");
        // Laying out what was built runs the geometry over the values read.
        form.setBounds({0, 0, form.width(), form.height()});
        form.show();
        platform.pumpMessages();
        form.hide();
    } catch (const qorv::tk::LayoutError&) {
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
