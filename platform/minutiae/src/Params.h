#pragma once
// Every tuned number of the extractor. Lengths are in pixels at the working
// resolution of 19.68 pixels per millimetre (500 ppi), where a ridge period is
// about 7..12 pixels; images at other resolutions are resampled to it first.

namespace qvminutiae::params {

inline constexpr double workingPpmm = 19.68;
// Resolutions accepted by get_minutiae (250 .. 1000 ppi).
inline constexpr double minPpmm = 9.8;
inline constexpr double maxPpmm = 39.5;

// Block grid of the field estimates.
inline constexpr int blockSize = 8;

// Foreground: a block is print when its grey levels vary enough and it is not
// paper-white. Block statistics are taken over the block and its 8 neighbours.
inline constexpr double foregroundMinStdDev = 9.0;
inline constexpr double foregroundMaxMean = 248.0;
// Cleaning: a block keeps its state unless at least this many of its 8
// neighbours disagree; repeated a few times.
inline constexpr int foregroundFlipNeighbours = 5;
inline constexpr int foregroundCleanPasses = 3;
// Foreground islands smaller than this (blocks) are dropped.
inline constexpr int foregroundMinIslandBlocks = 40;

// Orientation: block structure tensors summed over a (2r+1)^2 block window, then
// the doubled-angle field averaged over a (2s+1)^2 window.
inline constexpr int tensorRadiusBlocks = 1;
inline constexpr int smoothRadiusBlocks = 2;
// Coherence below this marks a block whose ridge flow cannot be trusted.
inline constexpr double minCoherence = 0.22;

// Ridge period: a window across the ridges (length) and along them (width).
inline constexpr int periodWindowLength = 40;
inline constexpr int periodWindowWidth = 12;
inline constexpr double minPeriod = 5.0;
inline constexpr double maxPeriod = 15.0;
inline constexpr double defaultPeriod = 9.0;
inline constexpr int periodSmoothRadiusBlocks = 2;

// Contextual enhancement: a Gabor kernel per orientation and period step.
inline constexpr int gaborRadius = 5;
inline constexpr int gaborOrientations = 24;
inline constexpr double gaborPeriodStep = 0.5;
// Envelope widths as fractions of the period: across the ridges and along them.
inline constexpr double gaborSigmaAcross = 0.42;
inline constexpr double gaborSigmaAlong = 0.55;
// Before the filter the grey is smoothed along the ridge flow, over
// 2 flowSmoothRadius + 1 pixels with a Gaussian of flowSmoothSigma: a dry
// finger breaks its ridges into dashes whose gaps run wider than the kernel
// reaches, and a line along the flow bridges them without blurring across.
inline constexpr int flowSmoothRadius = 7;
inline constexpr double flowSmoothSigma = 4.0;
inline constexpr int flowSmoothOrientations = 48;

// Binary ridge map cleaning: background holes inside ridges (pores) and ridge
// specks below these areas are filled or removed.
inline constexpr int maxPoreArea = 24;
inline constexpr int minRidgeSpeckArea = 40;

// Minutia direction: how far the ridge is followed from the minutia.
inline constexpr int directionTrace = 10;
// Skeleton junction pixels closer than this belong to one bifurcation.
inline constexpr double junctionMerge = 3.0;

// False minutiae.
// Ridges followed from an ending that meet another minutia within this length
// are short ridges or spurs.
inline constexpr int shortRidgeLength = 16;
// Bifurcations joined by a skeleton path this short form a bridge or a hole.
inline constexpr int bridgeLength = 16;
// Two endings facing each other across a gap this wide are one broken ridge.
inline constexpr double brokenGap = 14.0;
inline constexpr double brokenFacingDeg = 40.0;
// Minutiae nearer than this to the edge of the print (blocks of the mask).
inline constexpr int borderBlocks = 2;
// A minutia with more than this many others within clusterRadius lies in noise.
inline constexpr double clusterRadius = 14.0;
inline constexpr int clusterMaxNeighbours = 3;

// Quality of a minutia: coherence and ridge contrast of its block; full marks at
// these values.
inline constexpr double fullQualityCoherence = 0.75;
inline constexpr double fullQualityStdDev = 45.0;

}  // namespace qvminutiae::params
