#pragma once
// Bitmaps of the windows: 8-bit indexed with a 256-entry palette, or 24-bit.
// Rows are stored top row first, each padded to a multiple of 4 bytes, so a
// row is directly usable as a scan line by any renderer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/toolkit/Types.h"

namespace qorv::tk {

class Bitmap {
public:
    enum class Format { Indexed8, Rgb24 };

    Bitmap() = default;
    Bitmap(int width, int height, Format format = Format::Indexed8);

    Format format() const { return format_; }
    // Changing the format keeps the size and clears the pixels.
    void setFormat(Format f);
    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerPixel() const { return format_ == Format::Indexed8 ? 1 : 3; }
    // Bytes from one row to the next.
    std::size_t stride() const { return stride_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // Resizing keeps the pixels that stay inside both sizes; new ones are 0.
    void setWidth(int w) { resize(w, height_); }
    void setHeight(int h) { resize(width_, h); }
    void resize(int width, int height);

    // Row y, top row 0. Throws std::out_of_range outside 0..height-1.
    std::uint8_t* scanLine(int y);
    const std::uint8_t* scanLine(int y) const;
    std::uint8_t* bits() { return pixels_.data(); }
    const std::uint8_t* bits() const { return pixels_.data(); }

    // Palette of an 8-bit bitmap as 0xRRGGBB; entry i of the grey palette is (i, i, i).
    using Palette = std::array<std::uint32_t, 256>;
    const Palette& palette() const { return palette_; }
    void setPalette(const Palette& p) { palette_ = p; }
    void setPaletteEntry(int index, Color c);
    void setGreyPalette();
    bool hasGreyPalette() const;

    // Copies tightly packed rows (no padding) into the bitmap, one memcpy per row.
    // The source must hold width * height * bytesPerPixel bytes.
    void assignRows(std::span<const std::uint8_t> packed);
    // The pixels as tightly packed rows.
    std::vector<std::uint8_t> packedRows() const;
    // A copy of the part [left, left+w) x [top, top+h), clipped to the bitmap.
    Bitmap copyRect(Rect r) const;

    // Colour of one pixel, through the palette for 8-bit bitmaps.
    Color pixel(int x, int y) const;
    void fill(std::uint8_t value);

    // Artwork can come with the same picture drawn at twice the width and
    // height, for screens of twice the pixel density: renderers draw from it
    // wherever they show more device pixels than this bitmap has.
    const std::shared_ptr<const Bitmap>& doubleSize() const { return doubleSize_; }
    void setDoubleSize(std::shared_ptr<const Bitmap> b) { doubleSize_ = std::move(b); }
    // The bitmap to draw a picture of width x height device pixels from.
    const Bitmap& sourceFor(int width, int height) const;

private:
    Format format_ = Format::Indexed8;
    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t> pixels_;
    Palette palette_{};
    std::shared_ptr<const Bitmap> doubleSize_;
};

}  // namespace qorv::tk
