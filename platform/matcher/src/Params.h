#pragma once
// Every tuned number of the matcher. Lengths are pixels at 500 ppi; angles are
// degrees unless the name says otherwise.

namespace qvmatcher::params {

// Edges: minutia pairs of one set whose distance lies in this range. Short
// edges carry too little angle information, long ones too much skin stretch;
// the long ones still join the few minutiae of a sparse, dry or partial print.
inline constexpr double minEdgeLength = 12.0;
inline constexpr double maxEdgeLength = 90.0;

// An edge stays only when it is among the maxNeighbours nearest of at least one
// of its ends: a dense print keeps its near, reliable edges, and sets of
// different fingers find fewer chance agreements among the long ones.
inline constexpr int maxNeighbours = 8;

// Two edges are compatible when their lengths differ by at most
// lengthTolerance + lengthToleranceShare x length, and each end's direction,
// seen from the edge, differs by at most directionTolerance.
inline constexpr double lengthTolerance = 3.0;
inline constexpr double lengthToleranceShare = 0.05;
inline constexpr double directionTolerance = 14.0;

// Rotation: compatible edges vote in bins of this width; the strongest peaks
// are tried, each taking the edges within rotationTolerance of it.
inline constexpr int rotationBins = 64;
inline constexpr int rotationPeaks = 2;
inline constexpr double rotationTolerance = 8.0;

// Assignment: the best-supported minutia pairs each anchor one attempt; the
// others join when their displacement agrees with that of the nearest paired
// minutia among their neighbours within localTolerance + localToleranceShare x
// the distance between the two, and with the anchor's within
// translationTolerance + translationToleranceShare x distance from the anchor.
// The pairs are gone through assignmentPasses times, as a pair may fit only
// once its neighbours are paired.
inline constexpr int anchors = 4;
inline constexpr double localTolerance = 8.0;
inline constexpr double localToleranceShare = 0.08;
inline constexpr double translationTolerance = 30.0;
inline constexpr double translationToleranceShare = 0.15;
inline constexpr int assignmentPasses = 2;

// A connected group of consistent edge pairs counts when it has at least this
// many.
inline constexpr int minGroupEdges = 3;

// Score: edge pairs of the best placement's groups, scaled so that different
// fingers stay below 24 and the same finger lies well above 40.
inline constexpr double scorePerEdgePair = 1.45;

}  // namespace qvmatcher::params
