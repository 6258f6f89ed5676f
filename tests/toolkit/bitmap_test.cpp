// Bitmaps: formats, rows and stride, resizing, palettes and row copies.
#include <gtest/gtest.h>

#include <numeric>

#include "platform/toolkit/Bitmap.h"

using namespace qorv::tk;

namespace {

// sourceFor hands back a reference to one of two bitmaps, so the checks compare addresses. The
// double size is expected as soon as one requested side exceeds the bitmap's own: 196 x 100
// against 195 x 121 is lower but one pixel wider, and still takes the big one.
TEST(BitmapTest, ArtworkIsDrawnFromItsDoubleSizeWhereMorePixelsAreShown) {
    Bitmap small(195, 121, Bitmap::Format::Rgb24);
    EXPECT_EQ(&small.sourceFor(390, 242), &small);  // none given: the only picture
    auto big = std::make_shared<Bitmap>(390, 242, Bitmap::Format::Rgb24);
    small.setDoubleSize(big);
    struct Row {
        const char* name;
        int width, height;
        bool fromBig;
    } rows[] = {
        {"at its own size", 195, 121, false},
        {"smaller", 97, 60, false},
        {"one and a half times", 293, 182, true},
        {"twice", 390, 242, true},
        {"wider only", 196, 100, true},
    };
    for (const Row& r : rows)
        EXPECT_EQ(&small.sourceFor(r.width, r.height) == big.get(), r.fromBig) << r.name;
    small.setDoubleSize(std::make_shared<Bitmap>());
    EXPECT_EQ(&small.sourceFor(390, 242), &small) << "an empty double size is no picture";
}

// The row bytes are width times bytes per pixel, rounded up to a multiple of four: five Rgb24
// pixels are 15 bytes and give 16, while 1600 indexed pixels already fit.
TEST(BitmapTest, StrideIsRowBytesRoundedToFour) {
    struct Row {
        int width;
        Bitmap::Format format;
        std::size_t stride;
    } rows[] = {
        {1, Bitmap::Format::Indexed8, 4}, {4, Bitmap::Format::Indexed8, 4}, {5, Bitmap::Format::Indexed8, 8},
        {1, Bitmap::Format::Rgb24, 4},    {3, Bitmap::Format::Rgb24, 12},   {5, Bitmap::Format::Rgb24, 16},
        {1600, Bitmap::Format::Indexed8, 1600},
    };
    for (const auto& r : rows) EXPECT_EQ(Bitmap(r.width, 2, r.format).stride(), r.stride) << r.width;
}

// Packed rows carry no stride padding: 5 x 3 pixels are 15 bytes although each stored row takes 8.
// Row 1 therefore begins with the sixth packed byte, and row 2 ends with the fifteenth.
TEST(BitmapTest, RowsRoundTripThroughPackedBytes) {
    Bitmap b(5, 3);
    std::vector<std::uint8_t> packed(15);
    std::iota(packed.begin(), packed.end(), 1);
    b.assignRows(packed);
    EXPECT_EQ(b.scanLine(1)[0], 6);
    EXPECT_EQ(b.scanLine(2)[4], 15);
    EXPECT_EQ(b.packedRows(), packed);
    // One byte less than the bitmap needs is refused, not filled up.
    EXPECT_THROW(b.assignRows(std::span(packed).first(14)), std::invalid_argument);
    EXPECT_THROW(b.scanLine(3), std::out_of_range);
    EXPECT_THROW(b.scanLine(-1), std::out_of_range);
}

TEST(BitmapTest, ResizeKeepsTheCommonPartAndClearsTheRest) {
    Bitmap b(3, 2);
    b.fill(9);
    b.setWidth(6);
    b.setHeight(3);
    EXPECT_EQ(b.scanLine(0)[2], 9);
    EXPECT_EQ(b.scanLine(0)[3], 0);
    EXPECT_EQ(b.scanLine(2)[0], 0);
    // Shrinking keeps the top left corner, whose two pixels still hold the 9 from the fill.
    b.resize(2, 1);
    EXPECT_EQ(b.packedRows(), (std::vector<std::uint8_t>{9, 9}));
    EXPECT_THROW(b.resize(-1, 2), std::invalid_argument);
    Bitmap empty;
    EXPECT_TRUE(empty.empty());
}

TEST(BitmapTest, GreyPaletteAndPixelColours) {
    Bitmap b(2, 1);
    EXPECT_TRUE(b.hasGreyPalette());
    b.scanLine(0)[1] = 200;
    EXPECT_EQ(b.pixel(1, 0), Color::rgb(200, 200, 200));
    // The palette entry changes the pixel's colour while its stored byte stays 200.
    b.setPaletteEntry(200, colors::red);
    EXPECT_FALSE(b.hasGreyPalette());
    EXPECT_EQ(b.pixel(1, 0), colors::red);
    b.setGreyPalette();
    EXPECT_TRUE(b.hasGreyPalette());
    Bitmap rgb(1, 1, Bitmap::Format::Rgb24);
    rgb.scanLine(0)[0] = 3;  // blue, green, red
    rgb.scanLine(0)[2] = 7;
    // The green byte is never written, so this also relies on a new bitmap starting zeroed.
    EXPECT_EQ(rgb.pixel(0, 0), Color::rgb(7, 0, 3));
}

TEST(BitmapTest, CopyRectClipsToTheBitmap) {
    Bitmap b(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) b.scanLine(y)[x] = std::uint8_t(y * 4 + x);
    // Only columns 1 to 3 and rows 2 to 3 of the request lie inside, and the first pixel is 2 * 4
    // + 1 = 9.
    Bitmap part = b.copyRect({1, 2, 10, 10});
    EXPECT_EQ(part.width(), 3);
    EXPECT_EQ(part.height(), 2);
    EXPECT_EQ(part.packedRows(), (std::vector<std::uint8_t>{9, 10, 11, 13, 14, 15}));
    // A rectangle wholly outside gives an empty bitmap, not an exception.
    EXPECT_TRUE(b.copyRect({5, 5, 2, 2}).empty());
}

TEST(ColorTest, NamesRoundTrip) {
    for (const char* n : {"lime", "yellow", "red", "silver", "white", "navy", "aqua", "fuchsia", "blue", "black",
                          "window", "btnface"}) {
        auto c = Color::fromName(n);
        ASSERT_TRUE(c) << n;
        EXPECT_EQ(c->name(), n);
    }
    EXPECT_EQ(Color::fromName("clBtnFace"), colors::buttonFace);
    EXPECT_NE(colors::window, colors::white);  // same look, different meaning
    EXPECT_EQ(Color::fromName("#0a0B0c"), Color::rgb(10, 11, 12));
    // A hex colour needs all six digits; a malformed or unknown name yields no value and does not
    // throw.
    EXPECT_FALSE(Color::fromName("#12345"));
    EXPECT_FALSE(Color::fromName("mauve"));
}

// U+1F600 takes four bytes in UTF-8 and a surrogate pair in UTF-16, so it covers the longest form
// both ways.
TEST(TextTest, Utf8AndUtf16Convert) {
    EXPECT_EQ(fromUtf8("a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"), u"a\u00e4\u20ac\U0001F600");
    EXPECT_EQ(toUtf8(u"a\u00e4\u20ac\U0001F600"), "a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(fromUtf8("x\xc3"), u"x?");       // cut sequence
    // The literal is split because the b would otherwise be read as another digit of the hex
    // escape.
    EXPECT_EQ(fromUtf8("\xff" "b"), u"?b");     // not a lead byte
    // Half a surrogate pair has no UTF-8 form and becomes a question mark.
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "?");
}

}  // namespace
