#pragma once
// Object preparation on the request's side: what the scanner says about the
// object's image sizes and options, and what the request fixes from it and the
// settings before the window lays itself out. The rules are pure functions.
#include <cstdint>
#include <span>

#include "acquisition/Request.h"
#include "acquisition/RequestSession.h"
#include "objects/Settings.h"

namespace qorv {

// The scanner's start: the scan-option word and the image-size query's flag.
struct ScanOptionInput {
    uint32_t acquisitionOptions = 0;
    uint32_t supported = 0;  // the scanner's supported scan options
    bool flatSingleFinger = false;
    bool rolledFinger = false;
    bool flatFingerOnRollArea = false;
};
uint32_t scanOptionWord(const ScanOptionInput& in);
// The image-size query's option flag: 0 for rolled fingers and for flat fingers
// on the roll area, else 1.
int32_t imageSizeAreaFlag(const ScanOptionInput& in);

// Largest flat-finger image size over the fingers of a slap (0 x 0 otherwise).
struct SegmentSize {
    int32_t width = 0, height = 0;
    friend bool operator==(const SegmentSize&, const SegmentSize&) = default;
};
SegmentSize segmentImageSize(int objectId, std::span<const int32_t> imageWidth,
                             std::span<const int32_t> imageHeight);


// Asks the scanner for its supported scan options (into the request) and
// describes the object for the option rules; false after a reported failure.
bool readScanOptions(TAcquisitionRequest& request, TRequestSession& session, const TSessionSettings& settings,
                     ScanOptionInput& out);

// The object's full and preview sizes from the scanner, the clipping size and
// the thresholds from the settings. False after a reported failure: the
// request has failed.
bool prepareSizes(TAcquisitionRequest& request, TRequestSession& session, const TSessionSettings& settings,
                  int objectId);

// The four segment images of a slap at the largest flat size of its fingers.
// False after "Not enough memory": the request has failed.
bool reserveSegmentImages(TAcquisitionRequest& request, TRequestSession& session, const TSessionSettings& settings);

}  // namespace qorv
