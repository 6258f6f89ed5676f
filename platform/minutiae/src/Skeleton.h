#pragma once
// From ridge strength to a one-pixel-wide ridge skeleton.
#include <array>

#include "Maps.h"

namespace qvminutiae {

// 1 where the enhanced image shows a ridge inside the print. Pores (small
// background holes inside a ridge) are filled and ridge specks removed.
ByteMap binarize(const FloatMap& enhanced, const BlockFields& fields);

// Thins the ridge map in place to 8-connected lines one pixel wide, keeping
// every ridge's ends and connections: border pixels are removed from the four
// sides in turn while their removal changes no connectivity.
void thin(ByteMap& ridges);

// The 8 neighbours of (x, y) as bits: east, north-east, north, north-west,
// west, south-west, south, south-east (bit 0..7). Outside the map counts as 0.
int neighbourRing(const ByteMap& map, int x, int y);

// Number of 0-to-1 changes going once around a neighbour ring: 1 at a line's
// end, 2 along a line, 3 or more at a junction.
int crossingNumber(int ring);

}  // namespace qvminutiae
