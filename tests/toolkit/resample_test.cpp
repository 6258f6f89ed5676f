// Pictures of bitmaps at display size: averaging when shrinking, linear
// interpolation when enlarging, palettes, transparency and reuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/toolkit/Resample.h"

using namespace qorv::tk;

namespace {

Bitmap greyBitmap(int w, int h, const std::vector<int>& values) {
    Bitmap b(w, h);
    b.setGreyPalette();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.scanLine(y)[x] = std::uint8_t(values[std::size_t(y * w + x)]);
    return b;
}

std::vector<std::uint32_t> shown(Resampler& r, const Bitmap& b, int w, int h, bool transparent = false,
                                 Color key = colors::white) {
    // One spare pixel per row: the stride is honoured and nothing is written past a row.
    std::vector<std::uint32_t> out(std::size_t((w + 1) * h), 0xDEADBEEFu);
    r.render(b, w, h, out.data(), std::size_t(w + 1) * 4, transparent, key);
    std::vector<std::uint32_t> packed;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) packed.push_back(out[std::size_t(y * (w + 1) + x)]);
        EXPECT_EQ(out[std::size_t(y * (w + 1) + w)], 0xDEADBEEFu) << "row " << y << " overran";
    }
    return packed;
}

std::uint32_t grey(int v) { return 0xFF000000u | std::uint32_t(v) * 0x010101u; }

std::vector<std::uint32_t> greys(std::initializer_list<int> v) {
    std::vector<std::uint32_t> out;
    for (int g : v) out.push_back(grey(g));
    return out;
}

TEST(Resample, GreyFramesAverageOrInterpolate) {
    struct Row {
        const char* name;
        int w, h;
        std::vector<int> pixels;
        int shownW, shownH;
        std::vector<std::uint32_t> expected;
    };
    const Row rows[] = {
        // Fine ridges shrunk by two stay mid grey; picking pixels would show 0 or 200.
        {"checker halves", 4, 2, {0, 200, 0, 200, 200, 0, 200, 0}, 2, 1, greys({100, 100})},
        // Five pixels into two: each shown pixel takes the pixels it covers.
        {"uneven spans", 5, 1, {10, 20, 30, 40, 50}, 2, 1, greys({15, 40})},
        {"uneven rows", 1, 3, {30, 90, 150}, 1, 2, greys({30, 120})},
        {"single and double spans", 3, 1, {30, 90, 150}, 2, 1, greys({30, 120})},
        // Enlarged: between the neighbours, edges held.
        {"enlarge twice", 2, 1, {0, 200}, 4, 1, greys({0, 50, 150, 200})},
        {"enlarge rows", 1, 2, {0, 200}, 1, 4, greys({0, 50, 150, 200})},
        {"same size", 3, 1, {7, 99, 254}, 3, 1, greys({7, 99, 254})},
        // Shrunk one way, enlarged the other.
        {"mixed", 4, 1, {0, 100, 200, 100}, 2, 2, greys({50, 150, 50, 150})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Resampler r;
        EXPECT_EQ(shown(r, greyBitmap(row.w, row.h, row.pixels), row.shownW, row.shownH), row.expected);
    }
}

// The straightforward picture, in doubles: per axis, a shrunk pixel takes the
// bitmap pixels whose left edge falls into it, an enlarged one the two bitmap
// pixels whose centres enclose its centre, linearly (edges held).
std::vector<std::pair<int, double>> axisWeights(int source, int shown, int i) {
    if (shown <= source) {
        std::vector<std::pair<int, double>> w;
        for (int s = int(std::int64_t(i) * source / shown); s < int(std::int64_t(i + 1) * source / shown); ++s)
            w.emplace_back(s, 1.0);
        return w;
    }
    const double pos = (i + 0.5) * source / shown - 0.5;
    if (pos <= 0) return {{0, 1.0}};
    if (pos >= source - 1) return {{source - 1, 1.0}};
    const int s = int(std::floor(pos));
    return {{s, 1.0 - (pos - s)}, {s + 1, pos - s}};
}

std::vector<int> referencePicture(const Bitmap& b, int w, int h) {
    std::vector<int> out;
    for (int y = 0; y < h; ++y) {
        const auto wy = axisWeights(b.height(), h, y);
        for (int x = 0; x < w; ++x) {
            const auto wx = axisWeights(b.width(), w, x);
            double sum = 0, total = 0;
            for (const auto& [sy, fy] : wy)
                for (const auto& [sx, fx] : wx) {
                    sum += fx * fy * b.scanLine(sy)[sx];
                    total += fx * fy;
                }
            out.push_back(int(std::lround(sum / total)));
        }
    }
    return out;
}

// Random frames at many pairs of sizes: shrunk, enlarged, mixed, one axis kept,
// boxes too deep for 16-bit sums, and widths and heights that leave partial
// blocks of columns and rows. Every shown pixel is opaque grey within one level
// of the straightforward picture.
TEST(Resample, RandomFramesMatchStraightforwardPicture) {
    struct Case {
        int w, h, shownW, shownH;
    };
    const Case cases[] = {
        {800, 750, 643, 535}, {1600, 1500, 643, 535}, {37, 29, 17, 13},  {100, 61, 33, 40},  {13, 7, 40, 21},
        {19, 23, 19, 11},     {1000, 3, 7, 3},        {700, 5, 3, 5},    {5, 600, 5, 1},     {3, 2, 300, 200},
        {16, 16, 9, 16},      {20, 200, 50, 30},      {31, 33, 31, 33},  {500, 500, 1000, 1000},
        // Boxes of more than 65536 pixels.
        {700, 200, 2, 1},     {300, 300, 1, 1},
    };
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " shown " << c.shownW << "x" << c.shownH);
        std::vector<int> pixels(std::size_t(c.w) * std::size_t(c.h));
        for (int& p : pixels) p = int(random() % 256);
        const Bitmap b = greyBitmap(c.w, c.h, pixels);
        Resampler r;
        const std::vector<std::uint32_t> got = shown(r, b, c.shownW, c.shownH);
        const std::vector<int> want = referencePicture(b, c.shownW, c.shownH);
        int worst = 0, bad = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const std::uint32_t v = got[i] & 0xFFu;
            const bool greyOpaque = got[i] == grey(int(v));
            const int off = std::abs(int(v) - want[i]);
            worst = std::max(worst, off);
            if (!greyOpaque || off > 1) ++bad;
        }
        EXPECT_EQ(bad, 0) << "worst difference " << worst;
        // A second frame through the same resampler: nothing left over from the first.
        for (int& p : pixels) p = 255 - p;
        const Bitmap inverted = greyBitmap(c.w, c.h, pixels);
        const std::vector<std::uint32_t> again = shown(r, inverted, c.shownW, c.shownH);
        const std::vector<int> wantAgain = referencePicture(inverted, c.shownW, c.shownH);
        bad = 0;
        for (std::size_t i = 0; i < again.size(); ++i)
            if (std::abs(int(again[i] & 0xFFu) - wantAgain[i]) > 1) ++bad;
        EXPECT_EQ(bad, 0);
    }
}

// 600 white rows into one: a 16-bit sum would overflow and show dark grey.
TEST(Resample, DeepShrinkDoesNotOverflow) {
    Resampler r;
    EXPECT_EQ(shown(r, greyBitmap(1, 600, std::vector<int>(600, 255)), 1, 1), greys({255}));
    std::vector<int> half(600, 0);
    for (std::size_t i = 0; i < 300; ++i) half[i] = 200;
    EXPECT_EQ(shown(r, greyBitmap(1, 600, half), 1, 1), greys({100}));
}

TEST(Resample, ReusedResamplerFollowsNewSizes) {
    Resampler r;
    const Bitmap b = greyBitmap(6, 1, {0, 60, 120, 180, 240, 0});
    EXPECT_EQ(shown(r, b, 2, 1), greys({60, 140}));
    EXPECT_EQ(shown(r, b, 3, 1), greys({30, 150, 120}));
    EXPECT_EQ(shown(r, greyBitmap(2, 1, {10, 30}), 1, 1), greys({20}));
}

TEST(Resample, ColourPalettesAverageColoursNotIndices) {
    Bitmap b(2, 1);
    b.setPaletteEntry(0, Color::rgb(255, 0, 0));
    b.setPaletteEntry(1, Color::rgb(0, 0, 255));
    b.scanLine(0)[0] = 0;
    b.scanLine(0)[1] = 1;
    Resampler r;
    EXPECT_EQ(shown(r, b, 1, 1), (std::vector<std::uint32_t>{0xFF800080u}));
}

TEST(Resample, Rgb24ReadsBlueGreenRed) {
    Bitmap b(2, 1, Bitmap::Format::Rgb24);
    const std::uint8_t px[] = {10, 20, 30, 50, 60, 70};  // B G R, B G R
    std::copy(std::begin(px), std::end(px), b.scanLine(0));
    Resampler r;
    EXPECT_EQ(shown(r, b, 2, 1), (std::vector<std::uint32_t>{0xFF1E140Au, 0xFF463C32u}));
    EXPECT_EQ(shown(r, b, 1, 1), (std::vector<std::uint32_t>{0xFF32281Eu}));
}

TEST(Resample, TransparentKeyBecomesAlphaPremultiplied) {
    Bitmap b(4, 1);
    b.setGreyPalette();
    const std::uint8_t px[] = {255, 255, 255, 100};  // white is the key
    std::copy(std::begin(px), std::end(px), b.scanLine(0));
    Resampler r;
    // A half covered pixel: half alpha, colour premultiplied by it.
    EXPECT_EQ(shown(r, b, 2, 1, true, colors::white), (std::vector<std::uint32_t>{0x00000000u, 0x80323232u}));
    // Without transparency the same bitmap is opaque grey.
    EXPECT_EQ(shown(r, b, 2, 1), greys({255, 178}));
}

TEST(Resample, NothingToShowWritesNothing) {
    Resampler r;
    std::vector<std::uint32_t> out(4, 7u);
    r.render(Bitmap(), 2, 2, out.data(), 8);
    r.render(greyBitmap(1, 1, {5}), 0, 2, out.data(), 8);
    EXPECT_EQ(out, (std::vector<std::uint32_t>(4, 7u)));
}

}  // namespace
