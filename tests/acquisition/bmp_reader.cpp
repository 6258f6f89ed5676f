/*
 * Checks decodeBmp against BMP files built in memory and against the embedded resources. The
 * helper takes rows top first and stores them bottom-up, so the two-row test passes only if the
 * decoder turns them back. The refusal test starts from one good file and spoils a single property
 * of it for each case, apart from the empty input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "windows/BmpReader.h"
#include "resources/Resources.h"

namespace qorv {
namespace {

// A BMP in the file layout: header, info, optional palette, rows bottom-up.
std::vector<uint8_t> bmp(int w, int h, int bpp, const std::vector<uint8_t>& rowsTopDown) {
    // Each file row is padded to a multiple of 4 bytes: 3 pixels at 8 bits take 4 bytes, 2 pixels
    // at 24 bits take 8.
    const int row = ((w * bpp / 8) + 3) & ~3;
    const int pal = bpp == 8 ? 1024 : 0;
    // The zero fill leaves the row padding at 0, and also the header fields not set below, such as
    // the compression at offset 30.
    std::vector<uint8_t> b(54 + pal + row * h, 0);
    auto put32 = [&](int at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [&](int at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, uint32_t(54 + pal));
    put32(14, 40);
    put32(18, uint32_t(w));
    // A positive height declares the rows bottom-up, which the copy loop below follows.
    put32(22, uint32_t(h));
    put16(26, 1);
    put16(28, uint16_t(bpp));
    for (int i = 0; i < pal / 4; ++i) {
        b[54 + 4 * i] = uint8_t(i);          // blue
        b[54 + 4 * i + 1] = uint8_t(255 - i);  // green
        b[54 + 4 * i + 2] = 7;               // red
    }
    const int bytesPerRow = w * bpp / 8;
    for (int y = 0; y < h; ++y)
        std::memcpy(&b[54 + pal + (h - 1 - y) * row], &rowsTopDown[y * bytesPerRow], bytesPerRow);
    return b;
}

TEST(BmpReader, EightBitRowsComeTopFirstWithThePalette) {
    const auto file = bmp(3, 2, 8, {1, 2, 3, 4, 5, 6});
    const auto img = decodeBmp(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width(), 3);
    EXPECT_EQ(img->height(), 2);
    EXPECT_EQ(img->scanLine(0)[0], 1);
    EXPECT_EQ(img->scanLine(1)[2], 6);
    // Index 1 selects palette entry 1, which the helper wrote as blue 1, green 254, red 7.
    EXPECT_EQ(img->pixel(0, 0), tk::Color::rgb(7, 254, 1));
}

TEST(BmpReader, TwentyFourBitPixelsKeepTheirColours) {
    // One row: blue pixel, then red pixel (file order blue, green, red).
    const auto file = bmp(2, 1, 24, {255, 0, 0, 0, 0, 255});
    const auto img = decodeBmp(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixel(0, 0), tk::Color::rgb(0, 0, 255));
    EXPECT_EQ(img->pixel(1, 0), tk::Color::rgb(255, 0, 0));
}

TEST(BmpReader, RefusesWhatItCannotRead) {
    // 1094 bytes: 54 of headers, 1024 of palette and four rows of 4.
    auto file = bmp(4, 4, 8, std::vector<uint8_t>(16, 9));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"cut short", std::vector<uint8_t>(file.begin(), file.end() - 5)});
    auto compressed = file;
    compressed[30] = 1;
    cases.push_back({"compressed", compressed});
    auto fourBit = file;
    fourBit[28] = 4;
    cases.push_back({"4 bits per pixel", fourBit});
    auto notBmp = file;
    notBmp[0] = 'X';
    cases.push_back({"no signature", notBmp});
    auto huge = file;
    // Byte 19 is the second byte of the width, so 4 becomes 0x7F04 = 32516 pixels, far more than
    // the file holds.
    huge[19] = 0x7F;
    cases.push_back({"absurd width", huge});
    cases.push_back({"empty", {}});
    for (const auto& c : cases) EXPECT_FALSE(decodeBmp(c.bytes)) << c.name;
}

TEST(BmpReader, EveryEmbeddedPictureAndGlyphDecodes) {
    for (int id = 0; id <= 33; ++id) {
        auto bytes = res::find("pictures/object" + std::to_string(id) + ".bmp");
        ASSERT_TRUE(bytes) << id;
        auto img = decodeBmp(*bytes);
        ASSERT_TRUE(img) << id;
        EXPECT_EQ(img->width(), 195);
        EXPECT_EQ(img->height(), 121);
    }
    // Each glyph needs both an enabled and a disabled picture.
    for (const char* g : {"Stop", "Ok", "Repeat", "Skip", "Cancel"}) {
        for (const char* suffix : {"", "Disabled"}) {
            auto bytes = res::find(std::string("glyphs/img") + g + suffix + ".bmp");
            ASSERT_TRUE(bytes) << g << suffix;
            auto img = decodeBmp(*bytes);
            ASSERT_TRUE(img);
            EXPECT_EQ(img->width(), 32);
            EXPECT_EQ(img->height(), 32);
        }
    }
}

}  // namespace
}  // namespace qorv
