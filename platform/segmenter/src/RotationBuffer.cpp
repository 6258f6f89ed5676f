#include "RotationBuffer.h"

#include <cmath>
#include <mutex>

#include "qvfinimg.h"

namespace qvfinimg {

namespace {
// The buffer is registered from the session's thread and read by every call, so
// the pair is read and written as one under the lock.
std::mutex rotationLock;
RotationBuffer rotation;
}  // namespace

void setRotationBuffer(RotationBuffer buffer) {
    std::lock_guard<std::mutex> guard(rotationLock);
    rotation = buffer;
}

RotationBuffer currentRotationBuffer() {
    std::lock_guard<std::mutex> guard(rotationLock);
    return rotation;
}

int rotationBufferSize(int width, int height) {
    if (width < 1 || height < 1 || width > QVFINIMG_MAX_SIDE || height > QVFINIMG_MAX_SIDE)
        return 0;
    const double bytes = std::ceil(static_cast<double>(width) * height * 3.3);
    return static_cast<int>(bytes);
}

}  // namespace qvfinimg
