// The default platform of the product: the Qt backend, with a QApplication of
// our own on the calling thread when the host has none.
#include "platform/toolkit/qt/QtPlatform.h"

namespace qorv::tk {

Platform* createDefaultPlatform() {
    if (!QtPlatform::ensureApplication()) return nullptr;
    static QtPlatform* p = new QtPlatform;
    return p;
}

}  // namespace qorv::tk
