// The toolkit reaches its default platform only from its own archive, which the
// linker has passed by then; a reference from the test's objects brings the
// headless default in.
#include "platform/toolkit/Platform.h"

namespace qorv::testing {
[[maybe_unused]] tk::Platform* (*const correctionsHeadlessAnchor)() = &tk::createDefaultPlatform;
}
