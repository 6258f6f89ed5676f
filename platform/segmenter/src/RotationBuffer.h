#pragma once
// The process's rotation buffer, handed over by the caller once per session.
#include <cstddef>

namespace qvfinimg {

struct RotationBuffer {
    void* data = nullptr;
    int size = 0;
};

void setRotationBuffer(RotationBuffer buffer);
RotationBuffer currentRotationBuffer();

// ceil(width x height x 3.3) computed in double like the caller does; 0 when a
// side is outside 1..QVFINIMG_MAX_SIDE.
int rotationBufferSize(int width, int height);

}  // namespace qvfinimg
