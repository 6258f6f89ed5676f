/*
 * Decodes a BMP held in memory into a toolkit bitmap. The header fields are checked before the
 * bitmap is created, then the palette is read for 8-bit pictures, and last the rows are copied top
 * row first. The read helpers do no bounds checks, so each offset must be proved to lie inside the
 * data first.
 */
#include "windows/BmpReader.h"

#include <cstring>

namespace qorv {

namespace {
uint32_t u32(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(std::span<const uint8_t> b, std::size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
}  // namespace

std::optional<tk::Bitmap> decodeBmp(std::span<const uint8_t> b) {
    // The 54 bytes cover both headers, so the fixed-offset reads below stay inside the data.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
    const uint32_t dataOffset = u32(b, 10);
    const uint32_t infoSize = u32(b, 14);
    const auto width = static_cast<int32_t>(u32(b, 18));
    const auto rawHeight = static_cast<int32_t>(u32(b, 22));
    const uint16_t bpp = u16(b, 28);
    const uint32_t compression = u32(b, 30);
    if (infoSize < 40 || compression != 0 || (bpp != 8 && bpp != 24)) return std::nullopt;
    if (width <= 0 || rawHeight == 0 || width > 16384 || rawHeight > 16384 || rawHeight < -16384)
        return std::nullopt;
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    // Stored rows are padded to a multiple of four bytes: 5 pixels of 24 bits take 15 bytes,
    // stored as 16.
    const std::size_t row = (std::size_t(width) * (bpp / 8) + 3) & ~std::size_t(3);
    // Testing the offset first keeps the subtraction from wrapping below zero.
    if (dataOffset > b.size() || row * height > b.size() - dataOffset) return std::nullopt;

    tk::Bitmap bmp(width, height, bpp == 8 ? tk::Bitmap::Format::Indexed8 : tk::Bitmap::Format::Rgb24);
    if (bpp == 8) {
        uint32_t colours = u32(b, 46);
        if (colours == 0 || colours > 256) colours = 256;
        const std::size_t palAt = 14 + infoSize;
        // The palette must end before the pixels begin, which also keeps its reads inside the
        // data.
        if (palAt + 4 * colours > dataOffset) return std::nullopt;
        tk::Bitmap::Palette pal{};
        for (uint32_t i = 0; i < colours; ++i) {
            const std::size_t at = palAt + 4 * i;
            pal[i] = uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 | b[at];
        }
        bmp.setPalette(pal);
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = b.data() + dataOffset + row * std::size_t(bottomUp ? height - 1 - y : y);
        uint8_t* dst = bmp.scanLine(y);
        // Both keep 24-bit pixels as blue, green, red.
        std::memcpy(dst, src, std::size_t(width) * (bpp / 8));
    }
    return bmp;
}

}  // namespace qorv
