#pragma once
// The quality measure as one list of stages over a grey image.
#include <cstdint>

namespace qvnfiq {

class DebugSink;

struct GreyImage {
    const uint8_t* pixels;
    int width;
    int height;
};

struct QualityResult {
    int nfiq = 5;        // 1 best .. 5 worst
    double score = 0.0;  // 0 (unusable) .. 1 (excellent), before the class mapping
    int foregroundBlocks = 0;
    int totalBlocks = 0;
};

QualityResult rateImage(const GreyImage& image, DebugSink* sink = nullptr);

// Class 1..5 of an image score (higher score is better).
int nfiqClass(double score);

}  // namespace qvnfiq
