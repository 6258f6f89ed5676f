#include "RotationBuffer.h"

#include <cmath>

#include "qvfinimg.h"

namespace qvfinimg {

namespace {
// Written by the session's set-up and read by requests. The set-up takes the
// same lock as a 1000 ppi request, so a buffer is never swapped or released
// under a request that is using it; the pair itself is guarded by its own lock.
std::mutex useLock;
std::mutex pairLock;
RotationBuffer rotation;
}  // namespace

std::mutex& rotationLock() { return useLock; }

void setRotationBuffer(RotationBuffer buffer) {
    std::lock_guard<std::mutex> use(useLock);
    std::lock_guard<std::mutex> guard(pairLock);
    rotation = buffer;
}

RotationBuffer currentRotationBuffer() {
    std::lock_guard<std::mutex> guard(pairLock);
    return rotation;
}

int rotationBufferSize(int width, int height) {
    if (width < 1 || height < 1 || width > QVFINIMG_MAX_SIDE || height > QVFINIMG_MAX_SIDE)
        return 0;
    const double bytes = std::ceil(static_cast<double>(width) * height * 3.3);
    return static_cast<int>(bytes);
}

}  // namespace qvfinimg
