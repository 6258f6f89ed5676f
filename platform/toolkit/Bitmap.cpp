/*
 * Keeps a bitmap's pixels in one block of padded rows and moves them in and out. Size, stride_ and
 * pixels_ have to change together, which setFormat() and resize() see to; the row methods find row
 * y at y times stride_. assignRows() and packedRows() convert between this layout and rows without
 * padding. pixel() reads a colour back through the palette or the byte order of the format, and
 * sourceFor() chooses between this bitmap and its double-size picture.
 */
#include "platform/toolkit/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qorv::tk {

namespace {
// Adding 3 and clearing the two low bits rounds up to a multiple of 4: 5 pixels of 3 bytes are 15
// bytes, 18 after adding, and 16 as stride.
std::size_t strideOf(int width, int bpp) { return (std::size_t(width) * bpp + 3) & ~std::size_t(3); }
}  // namespace

Bitmap::Bitmap(int width, int height, Format format) : format_(format) {
    setGreyPalette();
    resize(width, height);
}

void Bitmap::setFormat(Format f) {
    format_ = f;
    stride_ = strideOf(width_, bytesPerPixel());
    pixels_.assign(stride_ * std::size_t(height_), 0);
}

void Bitmap::resize(int width, int height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("bitmap size " + std::to_string(width) + " x " + std::to_string(height));
    if (width == width_ && height == height_) return;
    const std::size_t newStride = strideOf(width, bytesPerPixel());
    // The rows move into a new block because a new width changes the stride, and with it the start
    // of every row after the first.
    std::vector<std::uint8_t> next(newStride * std::size_t(height), 0);
    const std::size_t keepBytes = std::size_t(std::min(width, width_)) * std::size_t(bytesPerPixel());
    const int keepRows = std::min(height, height_);
    for (int y = 0; y < keepRows; ++y)
        std::memcpy(next.data() + std::size_t(y) * newStride, pixels_.data() + std::size_t(y) * stride_, keepBytes);
    pixels_ = std::move(next);
    width_ = width;
    height_ = height;
    stride_ = newStride;
}

std::uint8_t* Bitmap::scanLine(int y) {
    if (y < 0 || y >= height_) throw std::out_of_range("scan line " + std::to_string(y) + " of " + std::to_string(height_));
    return pixels_.data() + std::size_t(y) * stride_;
}

// The cast is harmless, as the other overload only checks y and computes an address.
const std::uint8_t* Bitmap::scanLine(int y) const { return const_cast<Bitmap*>(this)->scanLine(y); }

void Bitmap::setPaletteEntry(int index, Color c) {
    if (index < 0 || index > 255) throw std::out_of_range("palette index " + std::to_string(index));
    palette_[std::size_t(index)] = c.rgbValue();
}

void Bitmap::setGreyPalette() {
    for (std::uint32_t i = 0; i < 256; ++i) palette_[i] = (i << 16) | (i << 8) | i;
}

bool Bitmap::hasGreyPalette() const {
    for (std::uint32_t i = 0; i < 256; ++i)
        if (palette_[i] != ((i << 16) | (i << 8) | i)) return false;
    return true;
}

void Bitmap::assignRows(std::span<const std::uint8_t> packed) {
    const std::size_t row = std::size_t(width_) * bytesPerPixel();
    if (packed.size() < row * std::size_t(height_))
        throw std::invalid_argument("assignRows: " + std::to_string(packed.size()) + " bytes for " +
                                    std::to_string(width_) + " x " + std::to_string(height_));
    // Without padding the two layouts are the same, so one copy does for the whole image.
    if (row == stride_) {
        std::memcpy(pixels_.data(), packed.data(), row * std::size_t(height_));
        return;
    }
    for (int y = 0; y < height_; ++y)
        std::memcpy(pixels_.data() + std::size_t(y) * stride_, packed.data() + std::size_t(y) * row, row);
}

std::vector<std::uint8_t> Bitmap::packedRows() const {
    const std::size_t row = std::size_t(width_) * bytesPerPixel();
    std::vector<std::uint8_t> out(row * std::size_t(height_));
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.data() + std::size_t(y) * row, pixels_.data() + std::size_t(y) * stride_, row);
    return out;
}

Bitmap Bitmap::copyRect(Rect r) const {
    // The right and bottom edges are clamped to no less than left and top, so a rectangle outside
    // gives an empty copy, not a negative size: in a width of 100, left 120 and right 130 both
    // become 100. The double-size picture is not carried over.
    const int l = std::clamp(r.left, 0, width_), t = std::clamp(r.top, 0, height_);
    const int rr = std::clamp(r.right(), l, width_), b = std::clamp(r.bottom(), t, height_);
    Bitmap out(rr - l, b - t, format_);
    out.palette_ = palette_;
    const std::size_t bytes = std::size_t(rr - l) * bytesPerPixel();
    for (int y = t; y < b; ++y)
        std::memcpy(out.scanLine(y - t), scanLine(y) + std::size_t(l) * bytesPerPixel(), bytes);
    return out;
}

Color Bitmap::pixel(int x, int y) const {
    if (x < 0 || x >= width_) throw std::out_of_range("pixel x " + std::to_string(x));
    const std::uint8_t* p = scanLine(y);
    if (format_ == Format::Indexed8) {
        const std::uint32_t v = palette_[p[x]];
        return Color::rgb(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
    }
    // 24-bit rows are stored blue, green, red, as every bitmap renderer expects.
    const std::uint8_t* q = p + std::size_t(x) * 3;
    return Color::rgb(q[2], q[1], q[0]);
}

// Padding bytes are filled too. The value is a palette index in an 8-bit bitmap and a grey level
// in a 24-bit one.
void Bitmap::fill(std::uint8_t value) { std::fill(pixels_.begin(), pixels_.end(), value); }

// One side being larger is enough: a 100 x 100 bitmap asked for 100 x 150 answers with its
// double-size picture.
const Bitmap& Bitmap::sourceFor(int width, int height) const {
    if (doubleSize_ && !doubleSize_->empty() && (width > width_ || height > height_)) return *doubleSize_;
    return *this;
}

}  // namespace qorv::tk
