#pragma once
// The band of a shown value (quality, artefact area, contrast, palm
// completeness): what the decisions read. Colours are chosen from it only where
// the value is drawn.
#include <cstdint>

namespace qorv {

enum class Band : uint8_t {
    Blank,    // nothing rated: empty, in the button-face colour
    Start,    // the start of an acquisition: "0" on white
    Unrated,  // a value without thresholds to rate it against
    Good,
    Medium,
    Bad,      // includes a value that could not be computed ("--")
};

// A band that lets an image through without the operator's look: good, or a
// value that had nothing to be rated against. A blank or start value is not.
constexpr bool isClean(Band b) { return b == Band::Good || b == Band::Unrated; }

// A band that lights the finger red: medium or bad.
constexpr bool isRedOrYellow(Band b) { return b == Band::Medium || b == Band::Bad; }

// Contrast and palm-completeness bars: silver without limits, else red below
// the first, yellow below the second, lime from there on.
Band barBand(int value, int threshold1, int threshold2);

// The artefact area of a rolled image against its two thresholds.
Band artefactBand(uint32_t area, int32_t threshold1, int32_t threshold2);

}  // namespace qorv
