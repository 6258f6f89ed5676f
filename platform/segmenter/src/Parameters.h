// Every tuned number of the segmentation, in one place. Lengths are in
// millimetres and converted with the image's resolution where they are used.
#pragma once

namespace qvfinimg::param {

constexpr double kMmPerInch = 25.4;
// The analysis runs at 500 ppi; a 1000 ppi image is reduced 2 x 2 first.
constexpr int kWorkPpi = 500;
// Side of an analysis block at 500 ppi (about 0.4 mm, close to one ridge period).
constexpr int kBlock = 8;

// Ridge texture: the grey deviation a block needs to count as skin in contact,
// as a share of the strong end of the image's deviations, and never below a
// floor that sensor noise on an empty platen stays under.
constexpr double kTextureShare = 0.30;
constexpr double kTexturePercentile = 0.97;
constexpr double kMinTexture = 12.0;
// Ridges flow: below this orientation coherence (3 x 3 blocks) a textured block
// is noise or smudge, not ridges.
constexpr double kMinCoherence = 0.18;

// Weaker texture is skin too where its ridges flow clearly (the broken ridges
// of a dry finger), where the skin at full strength has no finger.
constexpr double kWeakTextureShare = 0.15;
constexpr double kWeakCoherence = 0.45;

// A blob smaller than this is dirt or a finger barely touching, not a finger.
constexpr double kMinFingerAreaMm2 = 70.0;
// Fingers of one hand: a notch this deep between two tips separates two fingers.
constexpr double kNotchMm = 3.5;
// Two fingertips side by side have their highest points at least this far
// apart (the narrowest finger's width); closer, the notch is a dent in one pad.
constexpr double kMinTipsApartMm = 7.0;
// A finger is at most this wide; wider is several fingers that cannot be told apart.
constexpr double kMaxFingerWidthMm = 25.0;
constexpr double kMaxThumbWidthMm = 32.0;
// A thumb, or an index finger in a two-thumb slap, is at least this wide.
constexpr double kMinThumbWidthMm = 12.0;
// A fingertip meets the image border along at least this much when it is cut
// off there; less is a pad grazing the border.
constexpr double kCutChordMm = 2.0;
// Skin this large on the image border, too small for a finger, is the rest of
// a finger that lies beyond the border.
constexpr double kMinCutAreaMm2 = 20.0;
// The narrowest finger part worth its own record.
constexpr double kMinFingerWidthMm = 7.0;

// The distal phalanx: the crease below it is looked for between these multiples
// of the finger's width from the tip, as a dip of ridge texture to this share of
// the pad's own; without one the pad ends where the contact ends, and at most
// this many widths from the tip.
constexpr double kCreaseFromWidths = 0.85;
constexpr double kCreaseToWidths = 1.9;
constexpr double kCreaseDip = 0.62;
constexpr double kMaxTipWidths = 1.6;
// A finger's lower joint lies on the finger's axis below its fingertip, at
// most this many fingertip widths to either side of it.
constexpr double kJointAcrossWidths = 0.3;
// Or its lower joint starts within this many fingertip widths below the end of
// the fingertip, in at least this share of the narrower one's columns (a pad
// touching with an edge lies to one side of its finger's axis).
constexpr double kJointGapWidths = 0.25;
constexpr double kJointSharedColumns = 0.25;
// A thumb of a two-thumb slap leans at most this far (degrees) from the axis
// the two thumbs share.
constexpr double kMaxThumbLeanDeg = 45.0;
// Where the width of a pad is measured: this share of its length from the tip.
constexpr double kWidthRowsWidths = 1.0;
// Expected fingertip length for a pad known only by its width.
constexpr double kTipLengthPerWidth = 1.4;

// Hand geometry, tip drops (mm, further from the wrist = smaller) against the
// middle finger, and how far a real hand strays from them.
constexpr double kDropIndexMm = 5.0;
constexpr double kDropMiddleMm = 0.0;
constexpr double kDropRingMm = 3.5;
constexpr double kDropLittleMm = 14.0;
constexpr double kDropSpreadMm = 4.5;
// Spacing of neighbouring fingers in finger widths, and its spread.
constexpr double kPitchPerWidth = 1.2;
constexpr double kPitchSpread = 0.35;
// A finger beside another lies within this many finger pitches of it (one
// missing finger between them).
constexpr double kBesidePitches = 2.0;
// The little finger is the narrowest.
constexpr double kLittleWidthShare = 0.84;
constexpr double kWidthSpread = 0.10;
// The other hand is named only when it fits the geometry this much better.
constexpr double kMixUpMargin = 2.0;
// Two fingers of one hand have only the index's lower tip to tell the hand by;
// any clear difference counts.
constexpr double kMixUpMarginTwo = 0.2;
// Thumbs of two hands lean towards each other; leaning apart by more than this
// (degrees) says the hands are crossed.
constexpr double kThumbsApartDeg = 3.0;
// A fingertip without its lower joint in view shows its finger's lean by its
// outline only when it is at least this large (mm2, half the smallest whole
// pad); less is a fragment of the pad.
constexpr double kMinLeanPadMm2 = 90.0;
// The hand's axis is not searched beyond this tilt (degrees).
constexpr double kMaxHandTiltDeg = 35.0;

// Pattern measures: a block holds a valid ridge pattern above this coherence
// and this share of the image's ridge texture.
constexpr double kValidCoherence = 0.40;
constexpr double kValidTextureShare = 0.45;
// Score: block clarity, the ridge-flow coherence weighed by ridge contrast up
// to this deviation; so weighed the score ranks segments as the quality
// library's classes do (the truth measurement in bench/segmenter prints it).
constexpr double kClearCoherence = 1.0;
constexpr double kClearTexture = 30.0;
// A fingertip seen alone (a single image) is expected at least this large.
constexpr double kMinPadWidthMm = 13.0;
constexpr double kMinPadLengthMm = 17.0;

// Manual placement on a print too light for the automatic pass (pale, faint
// ridges): around the operator's point skin is looked for again with a lower
// threshold. The search reaches this far from the point, a fingertip's length,
// so the tip lies inside wherever on the pad the operator clicked.
constexpr double kFaintSearchMm = 20.0;
// Faint skin: this share of the strong end of the texture near the point (the
// skin already found left out), and never below a floor that the empty
// platen's noise (about 1) and a smooth blot such as a bandage (about 5) stay
// under; a print at an eighth of the usual contrast still gives about 9.
constexpr double kFaintTextureShare = 0.30;
constexpr double kFaintMinTexture = 6.0;
// Faint ridges still flow: their orientation coherence, taken on the image's
// 3 x 3 mean so that pixel noise does not hide it, stays above this through
// moderate sensor noise, while noise alone and smooth blots (a bandage at a
// third of that contrast) stay under it.
constexpr double kFaintCoherence = 0.35;
// The skin already found and this margin around it (blocks) are not searched:
// the soft rim of a neighbour is not a finger of its own.
constexpr int kFaintMarginBlocks = 2;
// Most of a faint fingertip is faint skin itself; the closed outline of
// something else (the sharp edge of a smudge or a blot) is not a fingertip.
constexpr double kFaintSkinShare = 0.6;
// The operator's point lies on the faint print or at most this far beside it.
constexpr double kFaintReachMm = 2.5;

// Background cleaning (option 0x1): blocks this far (blocks) from any skin are
// set to white.
constexpr int kCleanMargin = 2;

}  // namespace qvfinimg::param
