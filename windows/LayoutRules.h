#pragma once
// Pure rules of the acquisition window's layout and live displays: the image
// area's fit and centring, conversions between image and screen rectangles, the
// clipping rectangle's placement, the limit marks of the bars, the frame-rate
// text, the minimum window size, the scan-option word and the object captions.
// The window applies their results to its elements.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "acquisition/Preparation.h"
#include "acquisition/ScannerEvents.h"
#include "evaluation/Bands.h"
#include "objects/Codes.h"
#include "objects/Geometry.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Types.h"

namespace qorv {

namespace texts {
struct TextCache;
}

// Object items: index = object ID 0..33.
inline constexpr int kObjectItemCount = 34;
// The contrast bar's full scale.
inline constexpr int kContrastFull = 255;
inline constexpr int kMinWindowWidth = 896;
inline constexpr int kScanningInfoHeight = 170;
inline constexpr int kScanningInfoAdvancedHeight = 210;


// floor(x + 0.5): halves round up, also for negative values.
int roundHalfUp(double x);

// --- image area ---------------------------------------------------------------------

struct ImageAreaInput {
    int containerWidth = 0;   // panImageContainer
    int containerHeight = 0;
    int spaceTop = 0;         // panImageSpace's top inside the container
    bool hasObject = false;   // a request has been prepared (currentObjectId != 0)
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
    double scanAspect = 1.0;
};
struct ImageAreaLayout {
    int spaceWidth = 0, spaceHeight = 0;  // panImageSpace
    tk::Rect image;                       // panImage inside panImageSpace
    bool centred = false;                 // false before the first request
};
ImageAreaLayout layoutImageArea(const ImageAreaInput& in);

// Left (or top) that centres an inner extent in an outer one: each half an
// integer division rounding toward zero.
int centredOffset(int outer, int inner);

// s = image pixels per screen pixel.
tk::Rect imageToScreen(const ClipRect& r, double s);
ClipRect screenToImage(const tk::Rect& r, double s);

// --- clipping rectangle --------------------------------------------------------------

// The scanner's positions (scalePreviewPosition, centredClipOrigin) are the
// request's: acquisition/ScannerEvents.h.
// Where a dragged shape ends up: moved by delta, kept inside the container.
tk::Rect dragShape(const tk::Rect& shape, tk::Point delta, int containerWidth, int containerHeight);

// --- bars and marks --------------------------------------------------------------------

// Colour of the contrast or completeness bar in a band: silver when unrated.
tk::Color barColor(Band band);
// Colour of a value label (quality, artefact area) in a band.
tk::Color labelColor(Band band);
// The symbol drawn beside a band's colour, so that good, medium and bad differ
// in shape too: a tick, an exclamation mark, a cross; none where nothing is rated.
tk::Cue bandCue(Band band);
// Left of a limit mark: bar width * t / divisor + bar left (integer division).
int limitMarkLeft(int barLeft, int barWidth, int threshold, int divisor);
// Left of a value label centred over its mark.
int limitLabelLeft(int markLeft, int labelWidth);
// Lefts of the two limit labels: each centred over its mark, pushed apart
// evenly where they would come closer than gap pixels (close or equal
// thresholds), and held inside minLeft..maxRight so that both stay readable.
struct LimitLabelLefts {
    int first, second;
};
LimitLabelLefts limitLabelLefts(int mark1Left, int width1, int mark2Left, int width2, int minLeft, int maxRight,
                                int gap = 4);


// --- frame rate ------------------------------------------------------------------------

// "0.#": at least one integer digit, at most one decimal, no trailing zero.
std::u16string formatRate(double rate, char16_t decimalSeparator);
// "current/nominal".
std::u16string frameRateText(double current, double nominal, char16_t decimalSeparator);
// Red below 0.8 x nominal.
bool frameRateLow(double current, double nominal);
// The decimal separator of the user's locale ('.' when none is set).
char16_t userDecimalSeparator();

// --- window ------------------------------------------------------------------------------

// The dragged edge stops at the minimum size; the opposite edge stays.
tk::Rect applyMinimumSize(tk::SizingEdge edge, tk::Rect proposed, int minWidth, int minHeight);

// --- object captions -----------------------------------------------------------------------

// Caption per object ID; entries 0 and 32 are empty.
std::array<std::u16string, kObjectItemCount> objectCaptions(const texts::TextCache& names);

}  // namespace qorv
