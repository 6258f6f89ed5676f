#pragma once
// Raw images <-> bitmaps. A raw image is rows top first with no padding: one byte
// per pixel for 8-bit grey, three (the bitmap's blue, green, red) for 24-bit.
#include <cstdint>

#include "platform/toolkit/Bitmap.h"

namespace qorv {

// Copies the bitmap's rows into `buffer`, or into a new block of width x height
// (x 3 for 24-bit) bytes from the general heap when buffer is null; the caller
// then owns it and frees it with std::free. Null when that allocation fails.
// Any format but 24-bit is copied as one byte per pixel.
uint8_t* BitmapToRaw(const tk::Bitmap& bitmap, uint8_t* buffer);

// Sizes the bitmap to width x height, 8-bit with the grey palette for
// bitsPerPixel 8 and 24-bit otherwise, then copies the rows from buffer.
void RawToBitmap(const uint8_t* buffer, tk::Bitmap& bitmap, int width, int height, int bitsPerPixel);

// The 256-entry grey palette (entry i = i, i, i).
void SetGreyPalette(tk::Bitmap& bitmap);

}  // namespace qorv
