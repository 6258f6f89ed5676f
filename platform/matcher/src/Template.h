#pragma once
// A minutiae set prepared for matching: the best minutiae, and the edges
// between near pairs described without reference to position or rotation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qvminutiae.h"

namespace qvmatcher {

// Angles are binary: 65536 units a turn, so differences wrap by themselves.
// They are image coordinates (y down): a positive angle turns clockwise.
using Angle = uint16_t;

inline int angleDifference(Angle a, Angle b) {
    const int d = static_cast<int16_t>(static_cast<uint16_t>(a - b));
    return d < 0 ? -d : d;
}

Angle angleFromDegrees(double degrees);  // anticlockwise degrees of qvminutiae.h
Angle angleFromRadians(double radians);  // image coordinates
Angle lineAngle(double dx, double dy);   // of the vector (dx, dy), image coordinates
double angleToRadians(Angle a);

struct Point {
    float x = 0, y = 0;
    Angle direction = 0;
};

struct Edge {
    float length = 0;
    Angle angle = 0;         // of the line from a to b
    Angle betaA = 0, betaB = 0;  // directions of a and b relative to that line
    uint16_t a = 0, b = 0;   // point indices, a < b
};

struct Template {
    std::vector<Point> points;
    std::vector<Edge> edges;  // by length
    // Each point's nearest points within an edge's reach, nearest first:
    // `neighbourCount[i]` entries from `neighbours[i * maxNeighbours]`.
    std::vector<uint16_t> neighbours;
    std::vector<uint8_t> neighbourCount;

    const uint16_t* neighboursOf(std::size_t i) const;
};

// At most `maxMinutiae` minutiae of the highest quality (the earlier entry
// first among equals), and their edges. The set must have been validated.
// The second form fills `out`, keeping its storage, so repeated comparisons on
// one thread allocate nothing once it has grown.
Template makeTemplate(const qvm_minutiae& set, int maxMinutiae);
void makeTemplate(const qvm_minutiae& set, int maxMinutiae, Template& out);

}  // namespace qvmatcher
