// Raw images <-> bitmaps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "session/Rawutil.h"

namespace qorv::testing {
namespace {

using tk::Bitmap;

// Three pixels occupy four bytes per bitmap row, but the raw buffer has exactly 2 x 3 = 6 bytes.
// Copying the padding would shift the second row and run past the end.
TEST(Rawutil, RowsTopFirstWithoutPadding) {
    // Width 3 pads each bitmap row to 4 bytes; the raw image must not show it.
    Bitmap bmp(3, 2);
    const uint8_t rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) bmp.scanLine(y)[x] = rows[y][x];
    std::vector<uint8_t> raw(6, 0xEE);
    EXPECT_EQ(BitmapToRaw(bmp, raw.data()), raw.data());
    EXPECT_EQ(raw, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

// Width 5 needs padding in both formats: 5 bytes grow to 8 and 15 to 16. The fill values are
// distinct over the at most 45 bytes, so a shifted or swapped byte cannot go unnoticed.
TEST(Rawutil, RoundTripForBothFormats) {
    for (int bpp : {8, 24}) {
        const int w = 5, h = 3, bytes = bpp == 8 ? 1 : 3;
        std::vector<uint8_t> src(size_t(w * h * bytes));
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7 + 1);
        Bitmap bmp;
        RawToBitmap(src.data(), bmp, w, h, bpp);
        EXPECT_EQ(bmp.width(), w);
        EXPECT_EQ(bmp.height(), h);
        EXPECT_EQ(bmp.format(), bpp == 8 ? Bitmap::Format::Indexed8 : Bitmap::Format::Rgb24);
        if (bpp == 8) {
            EXPECT_TRUE(bmp.hasGreyPalette());
        }
        std::vector<uint8_t> back(src.size(), 0);
        BitmapToRaw(bmp, back.data());
        EXPECT_EQ(back, src) << bpp;
    }
}

// With a null target the function allocates the buffer itself, here 2 pixels x 3 bytes. The caller
// releases it with std::free, not delete.
TEST(Rawutil, NullBufferAllocatesWhatTheCallerOwns) {
    const uint8_t src[] = {9, 8, 7, 6, 5, 4};
    Bitmap bmp;
    RawToBitmap(src, bmp, 2, 1, 24);
    uint8_t* raw = BitmapToRaw(bmp, nullptr);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + 6), std::vector<uint8_t>(src, src + 6));
    std::free(raw);
}

// With a height of 0 there are no rows to copy, and the given pointer still comes back.
TEST(Rawutil, EmptyBitmapLeavesTheBufferAlone) {
    Bitmap bmp(4, 0);
    uint8_t buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(BitmapToRaw(bmp, buf), buf);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[3], 4);
}

TEST(Rawutil, GreyPaletteEntries) {
    Bitmap bmp(1, 1);
    // Spoils one entry first, so the check on entry 7 proves that it is overwritten. Entry i
    // becomes i in all three channels: 7 gives 0x070707.
    bmp.setPaletteEntry(7, tk::colors::red);
    SetGreyPalette(bmp);
    EXPECT_EQ(bmp.palette()[0], 0x000000u);
    EXPECT_EQ(bmp.palette()[7], 0x070707u);
    EXPECT_EQ(bmp.palette()[255], 0xFFFFFFu);
}

}  // namespace
}  // namespace qorv::testing
