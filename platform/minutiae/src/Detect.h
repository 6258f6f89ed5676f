#pragma once
// Minutiae on the ridge skeleton: ridge endings and bifurcations with their
// direction, and the ridge traces that the false-minutiae filter judges by.
#include <vector>

#include "Maps.h"

namespace qvminutiae {

// Where following a skeleton line stopped.
struct Trace {
    enum class Stop : uint8_t { Ending, Junction, Limit };
    int x = 0, y = 0;          // last pixel reached
    int length = 0;            // pixels walked
    int markX = 0, markY = 0;  // pixel reached after `markAt` steps (or the last one)
    Stop stop = Stop::Limit;
};

// Follows the skeleton from (x0, y0) through its neighbour (sx, sy) for at most
// `maxLength` pixels; `avoid` pixels (packed y * width + x) are never entered.
// Junctions within `ignoreJunctions` pixels of the start are walked through.
Trace traceLine(const ByteMap& skeleton, int x0, int y0, int sx, int sy, int maxLength, int markAt,
                const std::vector<int>& avoid = {}, double ignoreJunctions = 0);

struct Candidate {
    Minutia minutia;
    std::vector<Trace> traces;  // one per line leaving the minutia
    bool dropped = false;
};

// Every ending and bifurcation of the skeleton with its direction (taken
// `directionTrace` pixels along its lines, which are followed further for the
// filter): an ending
// points along its ridge into the ridge, a bifurcation along its two branches.
// Traced directions are snapped to the block orientation when they agree with
// it. Quality is left 0.
std::vector<Candidate> detect(const ByteMap& skeleton, const BlockFields& fields);

}  // namespace qvminutiae
