// Every tuned number of the generator, in one place.
#pragma once

namespace qorv::fp::param {

constexpr double kMmPerInch = 25.4;
constexpr int kMinPpi = 250;
constexpr int kMaxPpi = 1500;

// Finger sizes (mm) by kind: thumb, index, middle, ring, little.
constexpr double kPadWidthMm[5] = {21.0, 16.5, 16.5, 15.5, 13.5};
constexpr double kPadLengthMm[5] = {27.0, 23.0, 24.0, 23.0, 20.0};
// The master covers the skin from nail to nail, a bit beyond the pad's length.
constexpr double kSurfaceWidthPerPad = 1.55;
constexpr double kSurfaceLengthPerPad = 1.25;

// Pattern class frequencies (cumulative): arch, tented arch, loops, whorl.
constexpr double kArchShare = 0.05;
constexpr double kTentedArchShare = 0.10;
constexpr double kLoopShare = 0.70;
// Loops open towards the little finger far more often than towards the thumb.
constexpr double kUlnarLoopShare = 0.85;
// Jitter of the singular points, as a fraction of the surface half-size.
constexpr double kSingularJitter = 0.07;
// Arch: how far the arch bulges and how fast it flattens away from its centre.
constexpr double kArchBulge = 0.9;
constexpr double kArchSpread = 0.55;

// Ridge period (mm) and its smooth variation over the finger.
constexpr double kRidgePeriodMm = 0.47;
constexpr double kRidgePeriodVariation = 0.10;

// Ridges grow at this resolution and are resampled to the master's ppi.
constexpr int kGrowthPpi = 250;
constexpr int kGrowthIterations = 12;
constexpr int kOrientationBins = 32;
constexpr int kPeriodBins = 6;
constexpr double kGaborSigmaPerPeriod = 0.45;
constexpr int kGaborRadius = 4;
// Seed impulses per square ridge period, and the amplitude the field is brought
// back to after each filtering pass before clipping.
constexpr double kSeedDensity = 0.05;
constexpr double kGrowthRms = 1.6;
// Extra border (growth pixels) so ridges at the surface edge are as strong as inside.
constexpr int kGrowthMargin = 8;
constexpr int kPyramidLevels = 4;

// Impressions: grey levels of a clean print.
constexpr double kBackgroundGrey = 255.0;
constexpr double kValleyGrey = 228.0;
constexpr double kRidgeGrey = 22.0;
// Ridge threshold on the 0..1 ridge value, and how pressure moves it.
constexpr double kRidgeThreshold = 0.5;
constexpr double kPressureThresholdSlope = 0.34;
constexpr double kRidgeEdgeSoftness = 0.10;
// Contact grows with pressure.
constexpr double kContactPerPressure = 0.15;
// Width (fraction of the half axes) over which the contact fades at its border.
constexpr double kContactFade = 0.12;
// Dry prints break ridges into dots: cell size (fraction of a ridge period) and strength.
constexpr double kDryCellPerPeriod = 0.35;
constexpr double kDryBreakStrength = 0.6;
// Sensor noise at noise = 1: deviation of pixel noise and amplitude of smudges (grey levels).
constexpr double kPixelNoise = 60.0;
constexpr double kSmudgeNoise = 70.0;
constexpr double kSmudgeCellMm = 1.2;
constexpr double kBackgroundNoise = 4.0;
// Elastic distortion at distortion = 1: displacement in pad widths, and its wavelength.
constexpr double kDistortionAmplitude = 0.05;
constexpr double kDistortionWavelength = 1.4;

// Rolled prints: fingertip curvature and where the first crease cuts the print.
constexpr double kRollTopPerLength = 0.55;
constexpr double kRollBottomPerLength = 0.50;

// Slaps: gap between fingers (mm), how much lower each finger sits than the
// middle finger (mm, by kind), the fan of one hand (degrees across the hand),
// and the inward tilt of thumbs and indexes taken from two hands.
constexpr double kSlapGapMm = 3.5;
constexpr double kSlapDropMm[5] = {0.0, 4.0, 0.0, 3.0, 13.0};
constexpr double kSlapTopMm = 6.0;
constexpr double kSlapFanDeg = 14.0;
constexpr double kTwoHandTiltDeg = 6.0;
constexpr double kSlapLengthPerPad = 1.0;

// Palms: ridge period variation, crease width (mm) and palm outline (mm).
constexpr double kPalmWidthMm = 90.0;
constexpr double kPalmLengthMm = 105.0;
constexpr double kCreaseWidthMm = 0.9;
constexpr double kCreaseJitterMm = 0.6;
constexpr double kWritersWidthMm = 40.0;

}  // namespace qorv::fp::param
