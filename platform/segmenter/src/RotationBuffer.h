#pragma once
// The process's rotation buffer, handed over by the caller once per session.
// 1000 ppi requests reduce their image into it, so it is held for the whole
// of such a request: concurrent 1000 ppi requests take turns.
#include <cstddef>
#include <mutex>

namespace qvfinimg {

struct RotationBuffer {
    void* data = nullptr;
    int size = 0;
};

void setRotationBuffer(RotationBuffer buffer);
RotationBuffer currentRotationBuffer();
std::mutex& rotationLock();

// Runs use(buffer) with the buffer held, or answers `missing` when there is no
// buffer of at least `need` bytes.
template <typename Use>
int withRotationBuffer(size_t need, int missing, Use use) {
    std::lock_guard<std::mutex> guard(rotationLock());
    const RotationBuffer r = currentRotationBuffer();
    if (r.data == nullptr || static_cast<size_t>(r.size) < need) return missing;
    return use(static_cast<unsigned char*>(r.data));
}

// ceil(width x height x 3.3) computed in double like the caller does; 0 when a
// side is outside 1..QVFINIMG_MAX_SIDE.
int rotationBufferSize(int width, int height);

}  // namespace qvfinimg
