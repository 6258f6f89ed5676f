// The default platform of test programs: headless, virtual time.
#include "platform/toolkit/Headless.h"

namespace qorv::tk {

Platform* createDefaultPlatform() {
    // Lives to the end of the process, like the platform of a real program.
    static HeadlessPlatform* p = new HeadlessPlatform(HeadlessPlatform::Time::Virtual);
    return p;
}

bool defaultPlatformFitsThisThread() { return true; }

}  // namespace qorv::tk
