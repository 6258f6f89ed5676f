#pragma once
#include <cstdint>

namespace qorv {

// A rectangle in image pixels as left, top, right, bottom.
struct ClipRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const ClipRect&, const ClipRect&) = default;
};

// The coordinate of a side the host gets for a box that is not known.
inline constexpr int kNoBoxSide = -1;

}  // namespace qorv
