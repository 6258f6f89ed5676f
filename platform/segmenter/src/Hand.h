#pragma once
// Naming the fingers of a slap from the hand's geometry: which finger each one
// is, and whether the geometry belongs to the other hand.
#include "Fingers.h"

namespace qvfinimg {

struct Label {
    int hand = 0;
    int finger = 0;
};

// What one object shows left to right in the image, and its other hand.
struct SlapModel {
    int slots = 0;
    Label expected[4];
    Label other[4];
    bool thumbs = false;
};

// The model of a slap object code; slots 0 for any other code.
SlapModel slapModel(int objectCode);

struct Naming {
    Label labels[kMaxCandidates];
    bool otherHand = false;
};

// Names `count` fingers (sorted left to right along the hand). `imageWidthU`
// is the image's extent across the hand, for where a lone finger sits.
Naming nameFingers(const SlapModel& model, const Finger* fingers, int count, double uLow, double uHigh);

}  // namespace qvfinimg
