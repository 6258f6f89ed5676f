#pragma once
// Pictures of bitmaps at the size they are shown. A shown pixel averages the
// bitmap pixels it covers when the bitmap is shrunk (ridges stay ridges instead
// of turning into moire), and interpolates linearly between the two nearest
// bitmap pixels in each direction when it is enlarged. Every bitmap pixel
// belongs to exactly one shown pixel of a shrinking axis, so a frame is read
// once, row by row, and nothing is converted at full size.
//
// A Resampler keeps its tables and row buffers between calls: showing frames
// of one size at one display size allocates nothing after the first frame.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/toolkit/Bitmap.h"
#include "platform/toolkit/Types.h"

namespace qorv::tk {

class Resampler {
public:
    // Writes width x height pixels 0xAARRGGBB into target, rows strideBytes apart.
    // Opaque pictures have alpha 255. With transparent, bitmap pixels of the key
    // colour are transparent and the result is premultiplied by its alpha, so an
    // edge against transparency blends instead of fringing.
    void render(const Bitmap& source, int width, int height, std::uint32_t* target, std::size_t strideBytes,
                bool transparent = false, Color key = colors::white);

private:
    static constexpr int kStrip = 16;
    // How one axis maps shown pixels to bitmap pixels: shown pixel i sums
    // count[i] bitmap pixels from first[i] on, weighted, and divides by total[i].
    struct Axis {
        int source = -1, shown = -1;
        std::vector<int> first, count, weightAt;
        std::vector<std::uint16_t> weights;
        std::vector<std::uint32_t> total;
        std::uint32_t maxTotal = 0;
        int taps = 1;                        // the longest span
        int minCount = 1;                    // the shortest span
        std::vector<std::uint16_t> dense;    // taps weights per shown pixel
        std::vector<std::size_t> windowAt;   // where a shrunk pixel's sum is in the running sums
        void build(int sourceSize, int shownSize);
    };
    template <class Acc>
    void renderGrey(const Bitmap& source, std::uint32_t* target, std::size_t strideBytes);
    // Frames in strips of kStrip shown rows: the rows' column sums are turned so
    // that one shown row's sums lie side by side per bitmap column, and the
    // columns are then summed kStrip rows at a time with whole-vector operations
    // (no per-pixel look-ups), the result turned back into the picture's rows.
    void renderGreyStrips(const Bitmap& source, std::uint32_t* target, std::size_t strideBytes);
    void renderColour(const Bitmap& source, std::uint32_t* target, std::size_t strideBytes, bool transparent,
                      std::uint32_t key);

    template <class Acc>
    void shownRowFast(const Acc* a, std::size_t sourceWidth, std::uint32_t* out, std::uint32_t totalY);
    // 2^32 / (column total x row total) for each shown column; the same as floats.
    const std::uint32_t* reciprocals(std::uint32_t totalY);
    const float* floatScales(std::uint32_t totalY);
    // Sums of 1 .. taps neighbouring column sums; each shrunk pixel reads the one
    // of its span's length at its span's start.
    template <class Acc, class Sum>
    void runningSums(const Acc* a, std::size_t sourceWidth, std::vector<Sum>& store, std::uint32_t* totals);

    Axis x_, y_;
    std::vector<double> inverseX_;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> reciprocals_;
    std::vector<std::pair<std::uint32_t, std::vector<float>>> floatScales_;
    std::vector<std::uint32_t> totals_, windows32_;
    std::vector<std::uint16_t> windows16_;
    std::vector<std::uint16_t> acc16_;
    std::vector<std::uint32_t> acc32_;
    std::vector<std::uint8_t> expanded_;  // one bitmap row as premultiplied A, R, G, B
    std::vector<std::uint16_t> stripRows_;     // column sums of a strip's shown rows
    std::vector<std::uint16_t> stripColumns_;  // the same per bitmap column, the strip's rows side by side
    std::vector<std::uint8_t> stripLevels_;    // the strip's grey levels per shown column
    std::vector<float> scaleX_;                // 1 / column total
};

}  // namespace qorv::tk
