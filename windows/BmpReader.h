#pragma once
// Reads the window's artwork: uncompressed BMP files with 8 bits per pixel (with
// palette) or 24 bits per pixel, bottom-up or top-down.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/toolkit/Bitmap.h"

namespace qorv {

// The picture, or nothing when the bytes are no BMP of those kinds or are cut short.
std::optional<tk::Bitmap> decodeBmp(std::span<const uint8_t> bytes);

}  // namespace qorv
