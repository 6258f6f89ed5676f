// Every tuned number of the generator, in one place.
#pragma once

namespace qorv::fp::param {

constexpr double kMmPerInch = 25.4;
constexpr int kMinPpi = 250;
constexpr int kMaxPpi = 1500;

// Typical fingertip pad sizes (mm) by kind: thumb, index, middle, ring, little.
// A person's hand scales them all; each finger varies a little on its own.
constexpr double kPadWidthMm[5] = {21.0, 16.5, 16.5, 15.5, 13.5};
constexpr double kPadLengthMm[5] = {27.0, 23.0, 24.0, 23.0, 20.0};
constexpr double kHandScaleDeviation = 0.06;  // between people
constexpr double kFingerScaleDeviation = 0.035;
constexpr double kMinHandScale = 0.85, kMaxHandScale = 1.12;
// Outline of a flat contact: superellipse exponent (2 = ellipse) and how much
// wider the pad is towards the joint than at the tip.
constexpr double kMinRoundness = 2.0, kMaxRoundness = 2.7;
constexpr double kMaxEgg = 0.16;
// The master covers the skin from nail to nail, a bit beyond the pad's length.
constexpr double kSurfaceWidthPerPad = 1.55;
constexpr double kSurfaceLengthPerPad = 1.25;

// Pattern class shares by finger kind (thumb .. little), in percent; they add
// up to the real population's mix: about 62 % loops, 32 % whorls (a quarter of
// them double loops), 4 % plain and 2 % tented arches.
constexpr double kArchPct[5] = {2, 7, 6, 2, 2};
constexpr double kTentedPct[5] = {1, 5, 2, 1, 1};
constexpr double kRadialLoopPct[5] = {1, 17, 3, 1, 1};
constexpr double kWhorlPct[5] = {44, 31, 20, 44, 16};  // double loops included
constexpr double kDoubleLoopShareOfWhorls = 0.25;
// People differ in how whorl-rich their hands are (shift of the whorl share).
constexpr double kPersonWhorlDeviation = 0.12;

// Singular point placement (normalised surface coordinates, -1..1).
constexpr double kCoreJitterU = 0.12, kCoreJitterV = 0.13;
// Arch: how far the arch bulges and how fast it flattens away from its centre.
constexpr double kArchBulge = 0.9;
constexpr double kArchSpread = 0.55;
// Smooth random turn of the ridge flow (radians) and its scale (mm): no two
// loops of different people run alike.
constexpr double kFlowWarpRad = 0.16;
constexpr double kFlowWarpCellMm = 7.0;

// Ridge period: a person's mean lies in the natural 0.40..0.55 mm range; the
// fingers of one person and the places of one finger vary around it.
constexpr double kMinRidgePeriodMm = 0.40;
constexpr double kMaxRidgePeriodMm = 0.55;
constexpr double kFingerPeriodDeviation = 0.03;
constexpr double kRidgePeriodVariation = 0.08;
constexpr double kRidgePeriodMm = 0.47;  // the population's mean

// Scars and fine flexion creases, both bound to the skin.
constexpr double kScarShare = 0.04;   // of fingers
constexpr double kCreasedShare = 0.3; // of fingers with a few white lines across the pad
constexpr double kScarWidthMm = 0.45;
constexpr double kFineCreaseWidthMm = 0.12;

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

// Impressions: grey levels of a live scan. The platen outside the contact is
// an almost even white; inside, valleys are light grey and ridge crests dark.
constexpr double kBackgroundGrey = 254.0;
constexpr double kBackgroundNoise = 1.2;
constexpr double kValleyGrey = 214.0;
constexpr double kRidgeGrey = 38.0;
// Ridge threshold on the 0..1 ridge value, the width of a ridge's soft flank,
// and how much lower pressure at the edge of the contact thins the ridges.
constexpr double kRidgeThreshold = 0.5;
constexpr double kRidgeEdgeSoftness = 0.3;
constexpr double kLowPressureThinning = 0.22;
// Pressing harder widens the contact and the ridges.
constexpr double kContactPerPressure = 0.15;
constexpr double kPressureThresholdSlope = 0.12;
// Dry skin: thinner, paler ridges broken into pieces (cell sizes in ridge periods).
constexpr double kDryThinning = 0.17;
constexpr double kDryPaling = 0.45;
constexpr double kDryGapCellPerPeriod = 0.9;
constexpr double kDryPoreCellPerPeriod = 0.3;
// Wet skin: wider ridges, flooded valleys, dark blobs of this size (mm).
constexpr double kWetWidening = 0.16;
constexpr double kWetBlobCellMm = 1.6;
// Sensor noise at noise = 1 (grey levels).
constexpr double kPixelNoise = 50.0;
// Residue on the platen: blotches of this size (mm) and their grey.
constexpr double kSmudgeCellMm = 2.2;
constexpr double kSmudgeGrey = 165.0;  // the grey that residue pulls the print towards
// Plastic distortion at distortion = 1: the outer skin slides by this share of
// the pad width and turns by this angle while the middle sticks; a small
// wobble of this amplitude and wavelength (pad widths) rides on top.
constexpr double kDistortionShift = 0.07;
constexpr double kDistortionTurnDeg = 5.0;
constexpr double kDistortionWobble = 0.015;
constexpr double kDistortionWavelength = 1.4;
constexpr double kRolledDistortionFactor = 1.7;
// A flat contact presses the curved pad flat, which squeezes its sides.
constexpr double kFlatSideSqueeze = 0.12;
constexpr double kFlatTipSqueeze = 0.06;
// Partial contact: how far the contact shrinks towards one side at partial = 1.
constexpr double kPartialCut = 1.8;
// Uneven pressure at unevenPressure = 1: pressure change across the contact.
constexpr double kUnevenPressure = 0.8;

// Rolled prints: fingertip curvature and where the first crease ends the print.
constexpr double kRollTopPerLength = 0.6;
constexpr double kRollBottomPerLength = 0.52;

// Slaps: gaps between fingers (mm), how much lower each finger's tip sits than
// the middle finger's (mm, by kind), where the fingers of a hand point to (a
// point this many pad lengths below the tips), the thumbs' inward tilt.
constexpr double kSlapMinGapMm = 2.2, kSlapMaxGapMm = 4.0;
constexpr double kSlapDropMm[5] = {0.0, 4.0, 0.0, 3.0, 13.0};
constexpr double kSlapDropJitterMm = 1.0;
constexpr double kSlapTopMm = 6.0;
constexpr double kSlapFanMinLengths = 12.0, kSlapFanMaxLengths = 20.0;
constexpr double kSlapAngleJitterDeg = 1.0;
constexpr double kTwoHandTiltDeg = 8.0;
constexpr double kSlapLengthPerPad = 1.0;
// Below a slap's fingertip: the distal crease, then the middle phalanx, which
// touches more lightly (lengths in pad lengths, width in pad widths).
constexpr double kCreaseGapPerLength = 0.09;
constexpr double kPhalanxLengthPerPad = 0.95;
constexpr double kPhalanxWidthPerPad = 0.86;
constexpr double kPhalanxPressure = 0.62;

// Palms: ridge period scale, crease width (mm) and palm outline (mm).
constexpr double kPalmPeriodFactor = 1.08;
constexpr double kPalmWidthMm = 90.0;
constexpr double kPalmLengthMm = 105.0;
constexpr double kCreaseWidthMm = 0.9;
constexpr double kCreaseJitterMm = 0.6;
constexpr double kWritersWidthMm = 40.0;

}  // namespace qorv::fp::param
