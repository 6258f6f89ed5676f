#pragma once
// Per-block values of a stage, and the optional sink that receives them by name.
#include <string_view>
#include <vector>

namespace qvnfiq {

struct BlockMap {
    int cols = 0;
    int rows = 0;
    std::vector<float> values;

    BlockMap() = default;
    BlockMap(int c, int r, float fill = 0.f)
        : cols(c), rows(r), values(static_cast<size_t>(c) * static_cast<size_t>(r), fill) {}
    float& at(int col, int row) { return values[static_cast<size_t>(row) * cols + col]; }
    float at(int col, int row) const { return values[static_cast<size_t>(row) * cols + col]; }
};

// Stages hand their maps here by name: "foreground", "orientation", "certainty",
// "clarity", "contrast", "period", "consistency", "blockQuality".
class DebugSink {
public:
    virtual ~DebugSink() = default;
    virtual void stage(std::string_view name, const BlockMap& map) = 0;
};

inline void report(DebugSink* sink, std::string_view name, const BlockMap& map) {
    if (sink != nullptr) sink->stage(name, map);
}

}  // namespace qvnfiq
