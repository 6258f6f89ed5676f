#pragma once
// Every tuned number of the quality measure. Values are for 500 ppi images,
// where a ridge period is 7..13 pixels.

namespace qvnfiq::params {

// Block grid.
inline constexpr int blockSize = 16;       // pixels per block side
inline constexpr int minBlocksPerSide = 2; // smaller images are unusable

// Foreground: a block belongs to the print when its grey levels vary enough and
// it is not paper-white; the border ring of the print is dropped afterwards.
inline constexpr double foregroundMinStdDev = 10.0;   // grey levels
inline constexpr double foregroundMaxMean = 245.0;    // grey levels
inline constexpr double foregroundDarkMean = 160.0;   // darker blocks are print whatever their variation
inline constexpr int foregroundMinNeighbours = 6;     // of 8, to keep a block after cleaning

// Orientation: structure tensor summed over the block and its 8 neighbours.
inline constexpr double minGradientEnergy = 1e-6;

// Ridge profile across the ridges, in a window centred on the block.
inline constexpr int profileLength = 32;   // pixels across the ridges
inline constexpr int profileWidth = 16;    // pixels along the ridges
inline constexpr double fullContrast = 40.0; // profile standard deviation that counts as full contrast

// Ridge period limits and the allowed deviation from the neighbourhood's median.
inline constexpr double minPeriod = 4.0;
inline constexpr double maxPeriod = 20.0;
inline constexpr int minZeroCrossings = 3;
inline constexpr double periodTolerance = 0.25;  // relative
inline constexpr double inconsistentPeriodWeight = 0.5;

// Ridges' share of the ridge-valley cycle: full marks inside dryShareFull..
// wetShareFull, none at dryShareZero or wetShareZero and beyond.
inline constexpr double dryShareZero = 0.15;
inline constexpr double dryShareFull = 0.4;
inline constexpr double wetShareFull = 0.5;
inline constexpr double wetShareZero = 0.7;

// Block quality = certainty^certaintyExponent x clarity x contrast term x period
// term x balance term.
inline constexpr double certaintyExponent = 1.0;

// Image score = mean block quality x area term; the print needs a minimum area
// to be fully usable.
inline constexpr int fullAreaBlocks = 120;  // 120 blocks of 16 x 16 = a small flat finger
inline constexpr int minAreaBlocks = 12;    // fewer foreground blocks: unusable

// Score limits of the classes 1..4 (higher score is better); below the last, 5.
inline constexpr double classLimits[4] = {0.52, 0.40, 0.29, 0.17};

}  // namespace qvnfiq::params
