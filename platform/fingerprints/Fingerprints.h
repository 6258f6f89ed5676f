// Synthetic fingerprints for the scanner simulator.
//
// A subject's fingers differ like real people's: pad size and outline, pattern
// class (drawn with the population's frequencies), where cores and deltas sit,
// ridge period, scars and creases. A master print is the ridge pattern of one
// finger's whole skin surface (nail to nail), grown once per (person, finger)
// and cached. Impressions press a master onto a platen: flat, rolled, in a slap
// with the other fingers of a hand (tips above their middle joints), each with
// its own placement, plastic distortion, pressure, skin moisture, partial
// contact, smudges, sensor noise and contrast. Palms are ridge fields over the
// palm outline, cut by flexion creases.
//
// Everything is deterministic: the same seeds and parameters give the same bytes.
// The only shared state is the master cache, which is thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace qorv::fp {

// 8-bit grey, row-major, top row first, no padding; 255 = white background,
// ridges dark.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A float field of a stage (orientation in radians, ridge period in pixels,
// ridge values in -1..1), handed to a debug sink.
struct FloatImage {
    int width = 0;
    int height = 0;
    std::vector<float> values;
};

// Receives intermediate results by stage name: "orientation", "period",
// "seeds", "ridges".
using DebugSink = std::function<void(std::string_view stage, const FloatImage&)>;

enum class PatternClass { Arch, TentedArch, LeftLoop, RightLoop, Whorl, DoubleLoop };

std::string_view patternName(PatternClass pattern);

struct SingularPoint {
    double x, y;   // master pixels
    bool core;     // false: delta
};

// What a person's finger is like, before any ridge is grown.
struct FingerTraits {
    PatternClass pattern = PatternClass::Arch;
    double padWidthMm = 0, padLengthMm = 0;  // flat contact of the fingertip
    double roundness = 2;                    // outline exponent, 2 = ellipse
    double egg = 0;                          // how much wider towards the joint
    double ridgePeriodMm = 0.47;             // mean over the finger
};

// Throws std::invalid_argument for a finger outside 1..10.
FingerTraits fingerTraits(uint64_t personSeed, int finger);

// The ridge pattern of one finger's surface at `ppi`. `levels[0]` holds the
// ridge value at full resolution (0 = deepest valley, 255 = ridge crest); each
// further level halves the previous one so small renderings (preview frames)
// sample without aliasing.
struct MasterPrint {
    uint64_t personSeed = 0;
    int finger = 0;  // 1..10, right thumb .. left little
    int ppi = 500;
    PatternClass pattern = PatternClass::Arch;
    std::vector<SingularPoint> singularPoints;
    double padWidth = 0;   // width of a flat contact, in master pixels
    double padLength = 0;  // length of the fingertip pad, in master pixels
    double roundness = 2, egg = 0;  // outline of a flat contact (see FingerTraits)
    double ridgePeriod = 0;         // mean ridge period, master pixels
    struct Level {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> ridge;
        // Averaging fine ridges down weakens them; sampling multiplies the
        // ridge swing by this so a preview still shows them.
        float gain = 1.0f;
    };
    std::vector<Level> levels;

    int width() const { return levels.empty() ? 0 : levels[0].width; }
    int height() const { return levels.empty() ? 0 : levels[0].height; }
};

// The pattern class a master of (person, finger) will have, without growing it.
// Throws std::invalid_argument for a finger outside 1..10.
PatternClass patternOf(uint64_t personSeed, int finger);

// Builds a master (no cache). Throws std::invalid_argument for a finger outside
// 1..10 or a ppi outside 250..1500.
MasterPrint makeMaster(uint64_t personSeed, int finger, int ppi, const DebugSink& sink = {});

// Same master through a bounded, thread-safe cache: repeated impressions of one
// finger do not grow it again.
std::shared_ptr<const MasterPrint> cachedMaster(uint64_t personSeed, int finger, int ppi);
void clearMasterCache();

struct ImpressionParams {
    double dx = 0, dy = 0;      // displacement of the finger from its place, full-image pixels
    double rotationDeg = 0;     // clockwise as seen in the image
    double distortion = 0;      // 0 none .. 1 strong plastic skin distortion
    double pressure = 1.0;      // 0.3 barely touching .. 1 normal .. 2 pressed hard
    double moisture = 0;        // -1 very dry .. 0 normal .. 1 very wet skin
    double partial = 0;         // 0 whole pad .. 1 only an edge of it touches
    double unevenPressure = 0;  // 0 even .. 1 pressed mostly on one side
    double smudge = 0;          // 0 clean platen .. 1 heavy residue
    double noise = 0;           // 0 clean .. 1 heavy sensor noise
    double contrast = 1.0;      // 0 no ridge contrast .. 1 full grey range
    double contact = 1.0;       // 0 just touching .. 1 fully placed (preview frames)
    uint64_t seed = 0;          // what varies from one impression to the next
};

enum class ImpressionKind { Flat, Rolled, Slap };

// Conditions drawn from the population a live-scan station sees: most
// impressions are normal, some dry, wet, partial, smudged, pressed unevenly or
// distorted, a few several at once. Deterministic in `seed`; placement (dx, dy,
// rotation) is left at 0.
ImpressionParams populationConditions(uint64_t seed, ImpressionKind kind);

// The geometry of the image to produce: the full image size at the master's ppi,
// and the size actually rendered (0 = full size). A smaller output renders the
// same scene scaled down, which is how live preview frames are made cheaply.
struct Canvas {
    int width = 0;
    int height = 0;
    int outWidth = 0;
    int outHeight = 0;
};

// One finger pressed flat, centred in the canvas (plus dx, dy).
GreyImage flatImpression(const MasterPrint& master, const ImpressionParams& params, const Canvas& canvas);

// A rolled finger, nail to nail, centred in the canvas. `rollFraction` < 1 gives
// the composite so far (the roll starts at the left edge of the finger when
// `direction` > 0, at the right edge otherwise), for preview frames while rolling.
GreyImage rolledImpression(const MasterPrint& master, const ImpressionParams& params, const Canvas& canvas,
                           double rollFraction = 1.0, int direction = 1);

// Where a finger of a slap sits: centre, half width and half length of its contact
// (full-image pixels), and its tilt (degrees, clockwise).
struct FingerPlacement {
    int finger = 0;
    double cx = 0, cy = 0;
    double halfWidth = 0, halfLength = 0;
    double angleDeg = 0;
};

// Displacement and rotation (about the canvas centre) of the whole hand.
struct HandPose {
    double dx = 0, dy = 0;
    double rotationDeg = 0;
};

// Hand geometry of a slap: `fingers` are finger numbers in their left-to-right
// order in the image (right four: 2 3 4 5, left four: 10 9 8 7, thumbs: 6 1,
// indexes: 7 2, two fingers: 2 3 or 8 7). Middle fingers reach highest, little
// fingers sit lower, the fingers of one hand point towards the palm; sizes,
// gaps and tilts are those of `personSeed`'s hands. The placements are the
// fingertips' contacts; each finger's middle joint lies below its tip, along its
// axis. Throws std::invalid_argument for an empty list or a finger outside 1..10.
std::vector<FingerPlacement> slapLayout(std::span<const int> fingers, const HandPose& pose, int width, int height,
                                        int ppi, uint64_t personSeed = 0);

// Where a slap finger's middle phalanx touches, by the same measures as its tip.
FingerPlacement phalanxPlacement(const FingerPlacement& tip);

// A finger slot of a slap. A null master leaves the slot empty (a missing
// finger); the others keep their place.
struct SlapFinger {
    int finger = 0;
    std::shared_ptr<const MasterPrint> master;
    ImpressionParams params;
};

// Fingers placed by slapLayout() for the person of the masters; the slots' own
// dx, dy and rotation move each finger from its place. All masters must share
// one ppi and one person.
GreyImage slapImpression(std::span<const SlapFinger> fingers, const HandPose& pose, const Canvas& canvas);

enum class PalmKind { Upper, Lower, Writers };

// Ridge texture over the palm area with flexion creases. One pattern per
// (person, hand); `rightHand` mirrors the outline.
GreyImage palmImpression(PalmKind kind, uint64_t personSeed, bool rightHand, const ImpressionParams& params,
                         const Canvas& canvas, int ppi);

// Box-filter reduction of an image to width x height (each output pixel the mean
// of the source pixels it covers).
GreyImage downscale(const GreyImage& image, int width, int height);

}  // namespace qorv::fp
