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
inline constexpr double fullContrast = 30.0; // profile standard deviation that counts as full contrast

// Ridge period limits and the allowed deviation from the neighbourhood's median.
inline constexpr double minPeriod = 4.0;
inline constexpr double maxPeriod = 20.0;
inline constexpr int minZeroCrossings = 3;
inline constexpr double periodTolerance = 0.25;  // relative
inline constexpr double inconsistentPeriodWeight = 0.5;

// Block quality = certainty^certaintyExponent x clarity x contrast term x period
// term; a block without a believable period weighs noPeriodWeight. A pale dry
// print keeps most of its contrast term: only ridges too faint to trace lose it.
inline constexpr double certaintyExponent = 1.0;
inline constexpr double noPeriodWeight = 0.3;
// Blocks at or above this quality count as high-quality blocks.
inline constexpr double highBlockQuality = 0.5;

// Fewer foreground blocks than this, or less usable area (the sum of block
// qualities, about 26 mm^2), cannot hold enough minutiae to match.
inline constexpr int minAreaBlocks = 12;
inline constexpr double minUsableBlocks = 40.0;

// Predicted match utility = w0 + w1 ln(1 + usable area) + w2 mean quality + w3
// high-quality share: the genuine score our matcher is expected to give the
// print against a rolled print of its finger, as ln(1 + score). The weights
// come from bench/subjects' calibration run (subjects_measure --calibrate)
// over the synthetic subjects under the population of conditions: 50 people,
// every finger as a slap segment and two rolled prints, each print labelled
// with the mean of its two genuine scores. No feature may lower the utility;
// the mean quality adds nothing once area and the high-quality share are known.
inline constexpr double utilityWeights[4] = {2.6830, 0.2788, 0.0000, 0.3279};
// Class limits 1..4 (below the last, 5): where the predicted score reaches 4,
// 3, 2 and 1 times the line at which our matcher tells a finger from another
// (24): class 5 is a print expected not to be told from an impostor.
inline constexpr double classLimits[4] = {4.5747, 4.2905, 3.8918, 3.2189};

}  // namespace qvnfiq::params
