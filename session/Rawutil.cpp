/*
 * Converts between bitmaps and packed raw images row by row, addressing the bitmap through
 * scanLine and the raw side by row number times packed row length, so the bitmap's own row spacing
 * does not matter.
 */
#include "session/Rawutil.h"

#include <cstdlib>
#include <cstring>

namespace qorv {

uint8_t* BitmapToRaw(const tk::Bitmap& bitmap, uint8_t* buffer) {
    const int w = bitmap.width();
    const int h = bitmap.height();
    // A 24-bit row of 5 pixels takes 15 bytes, so row 2 starts at byte 30.
    const size_t rowLength = size_t(w) * (bitmap.format() == tk::Bitmap::Format::Rgb24 ? 3 : 1);
    if (!buffer) {
        // At least one byte, so an empty bitmap still gives a block to own.
        buffer = static_cast<uint8_t*>(std::malloc(rowLength * size_t(h) > 0 ? rowLength * size_t(h) : 1));
        if (!buffer) return nullptr;
    }
    for (int y = 0; y < h; ++y) std::memcpy(buffer + size_t(y) * rowLength, bitmap.scanLine(y), rowLength);
    return buffer;
}

void RawToBitmap(const uint8_t* buffer, tk::Bitmap& bitmap, int width, int height, int bitsPerPixel) {
    // A negative width would become huge in the size_t row length below.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    const bool grey = bitsPerPixel == 8;
    bitmap.setFormat(grey ? tk::Bitmap::Format::Indexed8 : tk::Bitmap::Format::Rgb24);
    bitmap.resize(width, height);
    if (grey) SetGreyPalette(bitmap);
    const size_t rowLength = size_t(width) * (grey ? 1 : 3);
    // With a null buffer the bitmap is still formatted and sized; just the pixel copy is skipped.
    if (!buffer) return;
    for (int y = 0; y < height; ++y) std::memcpy(bitmap.scanLine(y), buffer + size_t(y) * rowLength, rowLength);
}

void SetGreyPalette(tk::Bitmap& bitmap) { bitmap.setGreyPalette(); }

}  // namespace qorv
