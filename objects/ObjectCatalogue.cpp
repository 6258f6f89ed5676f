/*
 * Answers what a scanned-object ID stands for: its fingers, default scan area, display name and
 * whether a rolled finger may follow the slaps taken so far. The ID range tests are the base for
 * most of the other lookups. The finger lists also fix the segment order, on which segmentOf,
 * fingerOfSegment and the finger mask rely. The isArea functions and isPalmArea ask the scanner
 * instead of going by the ID. SlapMarks holds the only changing state here: markAcquired sets the
 * flags that allows reads.
 */
#include "objects/ObjectCatalogue.h"

#include <array>

#include "platform/ports/ScannerPort.h"
#include "texts/Commonstringsform.h"

namespace qorv {

namespace {

// One-element arrays, so that fingersOf can return a span over static storage for single fingers
// too.
constexpr std::array<int, 1> kSingle[] = {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}};
constexpr std::array<int, 2> kTwoThumbs = {6, 1};
// The order is the segment order. The left hand starts at the little finger (10) and ends at the
// index finger (7), the reverse of the right hand; segmentOf depends on this.
constexpr std::array<int, 4> kLeftFour = {10, 9, 8, 7};
constexpr std::array<int, 4> kRightFour = {2, 3, 4, 5};
constexpr std::array<int, 2> kLeftTwo = {8, 7};
constexpr std::array<int, 2> kRightTwo = {2, 3};
constexpr std::array<int, 2> kTwoIndexes = {7, 2};

bool isArea(ScannerPort& scanner, int objectId, uint32_t area) {
    // The ID is tested first, so an unknown one never reaches the scanner.
    return isValidObject(objectId) && static_cast<uint32_t>(scanner.getObjectScanArea(objectId)) == area;
}

}  // namespace

// 32 is a gap in the numbering and is not valid.
bool isValidObject(int id) { return (id >= 1 && id <= 31) || id == 33; }
bool isFlatSingleFinger(int id) { return id >= 1 && id <= 10; }
bool isRolledFinger(int id) { return id >= 11 && id <= 20; }
bool isMultiFinger(int id) { return (id >= 21 && id <= 25) || id == 33; }
bool isTwoFinger(int id) { return id == 21 || id == 24 || id == 25 || id == 33; }
bool isFourFinger(int id) { return id == 22 || id == 23; }
bool isPalmObject(int id) { return id >= 26 && id <= 31; }

// Goes by the area the scanner reports for the object, whereas isPalmObject looks only at the ID.
bool isPalmArea(ScannerPort& scanner, int id) {
    if (!isValidObject(id)) return false;
    const auto area = static_cast<uint32_t>(scanner.getObjectScanArea(id));
    return area == areas::Palm || area == areas::Palm64 || area == areas::WritersPalm;
}
bool isArea32(ScannerPort& scanner, int id) { return isArea(scanner, id, areas::Palm); }
bool isArea64(ScannerPort& scanner, int id) { return isArea(scanner, id, areas::Palm64); }
bool isArea128(ScannerPort& scanner, int id) { return isArea(scanner, id, areas::WritersPalm); }

// The span views static arrays, so it stays valid after the call. Rolled IDs map to the same
// fingers as flat ones: 12 gives kSingle[1], finger 2. Palms and unknown IDs give an empty span,
// hence a zero mask in fingerMaskOf.
std::span<const int> fingersOf(int id) {
    if (isFlatSingleFinger(id)) return kSingle[id - 1];
    if (isRolledFinger(id)) return kSingle[id - 11];
    switch (id) {
    case objects::TwoThumbs: return kTwoThumbs;
    case objects::LeftFour: return kLeftFour;
    case objects::RightFour: return kRightFour;
    case objects::LeftTwo: return kLeftTwo;
    case objects::RightTwo: return kRightTwo;
    case objects::TwoIndexes: return kTwoIndexes;
    default: return {};
    }
}

uint32_t fingerMaskOf(int id) {
    uint32_t mask = 0;
    for (int f : fingersOf(id)) mask |= fingerMask(f);
    return mask;
}

// Counts the indexes of multi-finger objects only; a single finger gives 0 although fingersOf
// lists one.
int fingerIndexCount(int id) {
    if (isFourFinger(id)) return 4;
    if (isTwoFinger(id)) return 2;
    return 0;
}

// Converts the host's index, which starts at the index finger, to a position in the finger list.
// For LeftFour, index 0 becomes segment 3, finger 7; for RightFour it stays 0, finger 2. The range
// is not checked: index 4 of LeftFour gives -1, which fingerOfSegment answers with 0.
int segmentOf(int id, int index) {
    if (id == objects::LeftFour) return 3 - index;
    if (id == objects::LeftTwo) return 1 - index;
    return index;
}

int fingerOfSegment(int id, int segment) {
    const auto fingers = fingersOf(id);
    if (segment < 0 || segment >= static_cast<int>(fingers.size())) return 0;
    return fingers[segment];
}

// Depends on the ID alone, without a scanner; 0 means that the ID has no area.
uint32_t defaultScanArea(int id) {
    if (isFlatSingleFinger(id)) return areas::Flat;
    if (isRolledFinger(id)) return areas::Roll;
    switch (id) {
    case objects::TwoThumbs: return areas::TwoThumbs;
    case objects::LeftFour:
    case objects::RightFour: return areas::FourFinger;
    case objects::LeftTwo:
    case objects::RightTwo:
    case objects::TwoIndexes: return areas::TwoFinger;
    case 26: case 27: case 28: case 29: return areas::Palm;
    case 30: case 31: return areas::WritersPalm;
    default: return 0;
    }
}

std::u16string displayName(int id) {
    const auto& t = texts::textCache();
    const std::u16string sep = u" - ";
    if (isFlatSingleFinger(id) || isRolledFinger(id)) {
        const bool flat = isFlatSingleFinger(id);
        const int finger = flat ? id : id - 10;
        // Fingers 1 to 5 are the right hand and 6 to 10 the left, each starting at the thumb. ID
        // 17 becomes finger 7 and digit 1, the rolled left index.
        const int digit = (finger - 1) % 5;
        const std::u16string* flatNames[] = {&t.txtFlatThumb, &t.txtFlatIndex, &t.txtFlatMiddle, &t.txtFlatRing,
                                             &t.txtFlatLittle};
        const std::u16string* rolledNames[] = {&t.txtRolledThumb, &t.txtRolledIndex, &t.txtRolledMiddle,
                                               &t.txtRolledRing, &t.txtRolledLittle};
        const std::u16string& name = flat ? *flatNames[digit] : *rolledNames[digit];
        return name + sep + (finger <= 5 ? t.txtRight : t.txtLeft);
    }
    switch (id) {
    case 21: return t.txtFlatTwoThumbs;
    case 22: return t.txtFlatFourFingers + sep + t.txtLeft;
    case 23: return t.txtFlatFourFingers + sep + t.txtRight;
    case 24: return t.txtFlatTwoFingers + sep + t.txtLeft;
    case 25: return t.txtFlatTwoFingers + sep + t.txtRight;
    case 26: return t.txtUpperPalm + sep + t.txtLeft;
    case 27: return t.txtUpperPalm + sep + t.txtRight;
    case 28: return t.txtLowerPalm + sep + t.txtLeft;
    case 29: return t.txtLowerPalm + sep + t.txtRight;
    case 30: return t.txtWritersPalm + sep + t.txtLeft;
    case 31: return t.txtWritersPalm + sep + t.txtRight;
    case 33: return t.txtFlatTwoIndexes;
    default: return {};
    }
}

std::u16string modelName(int model) {
    static constexpr const char16_t* kNames[] = {u"ScannerModelB", u"ScannerModelD", u"ScannerModelC",
                                                 u"ScannerModelF", u"ScannerModelE", u"ScannerModelA",
                                                 u"ScannerModelG", u"ScannerModelH", u"ScannerModelJ",
                                                 u"ScannerModelK"};
    // Models count from 1, so the bound must grow with the table; other numbers give an empty
    // name.
    if (model < 1 || model > 10) return {};
    return kNames[model - 1];
}

// Flags are only set here, never cleared; objects that are not slaps leave them unchanged.
void SlapMarks::markAcquired(int id) {
    switch (id) {
    case objects::LeftFour: leftFourAcquired = true; break;
    case objects::RightFour: rightFourAcquired = true; break;
    case objects::TwoThumbs: twoThumbsAcquired = true; break;
    case objects::LeftTwo: leftTwoAcquired = true; break;
    case objects::RightTwo: rightTwoAcquired = true; break;
    case objects::TwoIndexes: twoIndexesAcquired = true; break;
    default: break;
    }
}

// A rolled finger is allowed once a slap containing it was marked. The right index (12) is in
// three slaps, the right middle (13) in two and the right ring (14) only in the four-finger one.
// IDs that are not rolled fingers are always allowed.
bool SlapMarks::allows(int id) const {
    switch (id) {
    case 11:
    case 16: return twoThumbsAcquired;
    case 12: return rightFourAcquired || rightTwoAcquired || twoIndexesAcquired;
    case 13: return rightFourAcquired || rightTwoAcquired;
    case 14:
    case 15: return rightFourAcquired;
    case 17: return leftFourAcquired || leftTwoAcquired || twoIndexesAcquired;
    case 18: return leftFourAcquired || leftTwoAcquired;
    case 19:
    case 20: return leftFourAcquired;
    default: return true;
    }
}

}  // namespace qorv
