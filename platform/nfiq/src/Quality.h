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

// What predicts how well a print will match: how much usable print there is,
// how clear it is on average, and how much of it is clear.
struct QualityFeatures {
    double usableArea = 0;   // sum of the block qualities, in blocks
    double meanQuality = 0;  // over the foreground blocks
    double highShare = 0;    // share of foreground blocks of high quality
};

struct QualityResult {
    int nfiq = 5;        // 1 best .. 5 worst
    double score = 0.0;  // predicted match utility: ln(1 + the genuine score our matcher is expected to give)
    int foregroundBlocks = 0;
    int totalBlocks = 0;
    QualityFeatures features;
};

QualityResult rateImage(const GreyImage& image, DebugSink* sink = nullptr);

// The predicted match utility of a print's features.
double utilityOf(const QualityFeatures& f);

// Class 1..5 of an image score (higher score is better).
int nfiqClass(double score);

}  // namespace qvnfiq
