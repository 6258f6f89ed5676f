#pragma once
// The scanned objects: which IDs exist, their kinds, the fingers each holds in
// segment order, masks, display names, scan areas and the scanner model names.
// Every module asks here instead of testing ID ranges of its own.
#include <cstdint>
#include <span>
#include <string>

namespace qorv {

class ScannerPort;

// Per-object arrays are indexed by object ID; 1..31 and 33 are used.
inline constexpr int kObjectSlots = 36;
inline constexpr uint32_t kAllFingersMask = 0x7FF;

// Object IDs by name, for code that means one particular object.
namespace objects {
inline constexpr int TwoThumbs = 21;
inline constexpr int LeftFour = 22;
inline constexpr int RightFour = 23;
inline constexpr int LeftTwo = 24;
inline constexpr int RightTwo = 25;
inline constexpr int TwoIndexes = 33;
}  // namespace objects

// Scan-area codes as the scanner library reports them.
namespace areas {
inline constexpr uint32_t Roll = 1;
inline constexpr uint32_t Flat = 2;
inline constexpr uint32_t FourFinger = 4;
inline constexpr uint32_t TwoFinger = 8;
inline constexpr uint32_t TwoThumbs = 16;
inline constexpr uint32_t Palm = 32;
inline constexpr uint32_t Palm64 = 64;
inline constexpr uint32_t WritersPalm = 128;
}  // namespace areas

bool isValidObject(int objectId);
bool isFlatSingleFinger(int objectId);
bool isRolledFinger(int objectId);
// The objects segmented into fingers: 21..25 and 33.
bool isMultiFinger(int objectId);
// 21, 24, 25, 33: finger index 0..1.
bool isTwoFinger(int objectId);
// 22, 23: finger index 0..3.
bool isFourFinger(int objectId);
bool isPalmObject(int objectId);
// Single objects: flat, rolled or palm (one unavailability reason, no segments).
inline bool isSingleObject(int objectId) {
    return isFlatSingleFinger(objectId) || isRolledFinger(objectId) || isPalmObject(objectId);
}

// Scan-area tests that ask the scanner for the object's area on every call.
bool isPalmArea(ScannerPort& scanner, int objectId);
bool isArea32(ScannerPort& scanner, int objectId);
bool isArea64(ScannerPort& scanner, int objectId);
bool isArea128(ScannerPort& scanner, int objectId);

// Finger numbers (1 right thumb .. 10 left little) in segment order; empty for
// palms and unknown IDs.
std::span<const int> fingersOf(int objectId);
inline uint32_t fingerMask(int fingerNumber) { return 1u << (fingerNumber - 1); }
uint32_t fingerMaskOf(int objectId);
// Number of host finger indexes the object has (4, 2, or 0 for single objects).
int fingerIndexCount(int objectId);
// Host finger index -> segment order: mirrored for objects 22 and 24.
int segmentOf(int objectId, int fingerIndex);
// Finger number of a segment (segment order), 0 when out of range.
int fingerOfSegment(int objectId, int segment);

// The scan area whose size gives the object's default image size.
uint32_t defaultScanArea(int objectId);

// "Flat thumb - Right", "Flat Two Thumbs", from the common text cache now.
std::u16string displayName(int objectId);

// "ScannerModelB" for 1 ..; empty for any unknown number.
std::u16string modelName(int modelNumber);

// Slaps accepted in this session under sequence check.
struct SlapMarks {
    bool leftFourAcquired = false;    // 22
    bool rightFourAcquired = false;   // 23
    bool twoThumbsAcquired = false;   // 21
    bool leftTwoAcquired = false;     // 24
    bool rightTwoAcquired = false;    // 25
    bool twoIndexesAcquired = false;  // 33

    void clear() { *this = SlapMarks{}; }
    // Sets the mark of a slap object; other objects change nothing.
    void markAcquired(int objectId);
    // The acquisition-order rule: may this object be acquired now? Objects
    // other than rolled fingers are always allowed.
    bool allows(int objectId) const;
    friend bool operator==(const SlapMarks&, const SlapMarks&) = default;
};

}  // namespace qorv
