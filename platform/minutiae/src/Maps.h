#pragma once
// The values the extractor's stages hand each other: a grey image view, pixel
// and block maps, the minutiae list, and the optional sink that receives each
// stage's map by name.
#include <cstdint>
#include <string_view>
#include <vector>

namespace qvminutiae {

struct GreyView {
    const uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A row-major map of one value per pixel or per block.
template <typename T>
struct Map {
    int width = 0;
    int height = 0;
    std::vector<T> values;

    Map() = default;
    Map(int w, int h, T fill = T{}) : width(w), height(h), values(static_cast<size_t>(w) * h, fill) {}
    T& at(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
    const T& at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

using FloatMap = Map<float>;
using ByteMap = Map<uint8_t>;

// Per-block field estimates. Angles inside the extractor are radians in image
// coordinates (x right, y down), so a positive angle turns clockwise on screen;
// the C interface turns them into anticlockwise degrees. Orientation is the
// ridge direction, 0..pi.
struct BlockFields {
    int cols = 0;
    int rows = 0;
    ByteMap foreground;  // 1 = print
    FloatMap mean;       // grey mean of the block's neighbourhood
    FloatMap stdDev;     // grey deviation of the block's neighbourhood
    FloatMap orientation;
    FloatMap coherence;  // 0 (no flow) .. 1 (straight parallel ridges)
    FloatMap period;     // ridge period in pixels
    Map<int> borderDistance;  // blocks to the nearest background block
};

enum class MinutiaType : uint8_t { Ending = 1, Bifurcation = 2 };

struct Minutia {
    int x = 0;
    int y = 0;
    double angle = 0;  // radians in image coordinates, 0..2pi
    MinutiaType type = MinutiaType::Ending;
    int quality = 0;   // 1..99
};

// Receives intermediate results by stage name: "foreground", "orientation",
// "coherence", "period" (block maps), "enhanced" (pixel map), "ridges",
// "skeleton" (pixel maps of 0/1).
class DebugSink {
public:
    virtual ~DebugSink() = default;
    virtual void floatMap(std::string_view stage, const FloatMap& map) = 0;
    virtual void byteMap(std::string_view stage, const ByteMap& map) = 0;
};

}  // namespace qvminutiae
