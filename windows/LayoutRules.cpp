/*
 * Computes the positions, sizes, colours, symbols and texts that the acquisition window puts on
 * its elements. The functions keep no state between calls and work from their arguments; only
 * userDecimalSeparator looks at the environment. Image fitting and the conversions between image
 * and screen share roundHalfUp, so the same fraction rounds the same way throughout. A window
 * resize passes through layoutImageArea, whose result gives the window the scale that
 * imageToScreen and screenToImage expect as s.
 */
#include "windows/LayoutRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <locale>

#include "objects/ObjectCatalogue.h"
#include "texts/Commonstringsform.h"

namespace qorv {

// 2.5 becomes 3 and -2.5 becomes -2, where std::round would give -3.
int roundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// Each half is cut separately, so 100 and 51 give 50 - 25 = 25, while (100 - 51) / 2 would give
// 24.
int centredOffset(int outer, int inner) { return outer / 2 - inner / 2; }

ImageAreaLayout layoutImageArea(const ImageAreaInput& in) {
    ImageAreaLayout out;
    // The top margin is repeated at the bottom.
    out.spaceHeight = in.containerHeight - 2 * in.spaceTop;
    out.spaceWidth = in.containerWidth - 8;
    const int w = out.spaceWidth - 2;
    const int h = out.spaceHeight - 2;
    if (!in.hasObject) {
        // centred stays false, which tells the window to take over only the width and height.
        out.image = {0, 0, w, h};
        return out;
    }
    int iw = 0, ih = 0;
    // Unsigned comparison: a negative space never counts as larger than the frame.
    if (static_cast<uint32_t>(h) > in.frameHeight && static_cast<uint32_t>(w) > in.frameWidth) {
        // A frame smaller than the space in both directions is shown at its own size, never
        // enlarged. A frame of 0 by 0 gives an empty image, for which the window leaves its scale
        // alone.
        iw = static_cast<int>(in.frameWidth);
        ih = static_cast<int>(in.frameHeight);
    } else if (in.scanAspect > 1) {
        // Wide images fill the width first and fall back to the height. In 798 by 598, aspect 1.25
        // gives a height of 638, which is too tall, so the height becomes 598 and the width 747.5,
        // rounded to 748.
        iw = w;
        ih = roundHalfUp(w / in.scanAspect);
        if (ih > h) {
            ih = h;
            iw = roundHalfUp(h * in.scanAspect);
        }
    } else {
        // Tall and square images start from the height. In a space that is not negative the
        // division below is reached only with an aspect above zero, since an aspect of 0 gives
        // width 0.
        ih = h;
        iw = roundHalfUp(h * in.scanAspect);
        if (iw > w) {
            iw = w;
            ih = roundHalfUp(w / in.scanAspect);
        }
    }
    // Centring uses the full space, not w and h, so an image of the largest size keeps a one-pixel
    // border: 800 / 2 - 798 / 2 = 1.
    out.image = {centredOffset(out.spaceWidth, iw), centredOffset(out.spaceHeight, ih), iw, ih};
    out.centred = true;
    return out;
}

tk::Rect imageToScreen(const ClipRect& r, double s) {
    // Position and size are rounded separately, so a rectangle keeps its screen size wherever it
    // stands. Left 1 and right 4 at s = 2 give left 1 and width 2. s must not be zero.
    const int left = roundHalfUp(r.left / s);
    const int top = roundHalfUp(r.top / s);
    return {left, top, roundHalfUp((r.right - r.left) / s), roundHalfUp((r.bottom - r.top) / s)};
}

ClipRect screenToImage(const tk::Rect& r, double s) {
    const int left = roundHalfUp(r.left * s);
    const int top = roundHalfUp(r.top * s);
    // The far edges are built from the rounded left and top: left 1 and width 3 at s = 2.5 give 3
    // and 3 + 8 = 11, not 10.
    return {left, top, left + roundHalfUp(r.width * s), top + roundHalfUp(r.height * s)};
}

tk::Rect dragShape(const tk::Rect& shape, tk::Point delta, int containerWidth, int containerHeight) {
    tk::Rect r = shape;
    // A shape 30 wide in a container of 100 stops at left 70. If it is wider than the container,
    // max keeps the upper bound at 0, as std::clamp needs bounds in order, and the shape stays at
    // 0.
    r.left = std::clamp(shape.left + delta.x, 0, std::max(0, containerWidth - shape.width));
    r.top = std::clamp(shape.top + delta.y, 0, std::max(0, containerHeight - shape.height));
    return r;
}

tk::Color barColor(Band band) {
    switch (band) {
    case Band::Unrated: return tk::colors::silver;
    case Band::Bad: return tk::colors::red;
    case Band::Medium: return tk::colors::yellow;
    case Band::Good: return tk::colors::lime;
    case Band::Blank:
    case Band::Start: break;
    }
    return tk::colors::silver;
}

tk::Color labelColor(Band band) {
    switch (band) {
    case Band::Good: return tk::colors::lime;
    case Band::Medium: return tk::colors::yellow;
    case Band::Bad: return tk::colors::red;
    case Band::Start: return tk::colors::white;
    case Band::Blank: return tk::colors::buttonFace;
    case Band::Unrated: break;
    }
    // Unrated labels take the window colour, unlike bars, which turn silver.
    return tk::colors::window;
}

tk::Cue bandCue(Band band) {
    switch (band) {
    case Band::Good: return tk::Cue::Tick;
    case Band::Medium: return tk::Cue::Exclamation;
    case Band::Bad: return tk::Cue::Cross;
    case Band::Start:
    case Band::Blank:
    case Band::Unrated: break;
    }
    return tk::Cue::None;
}

int limitMarkLeft(int barLeft, int barWidth, int threshold, int divisor) {
    // Multiplying first keeps the precision: 200 * 128 / 255 is 100, while 128 / 255 alone would
    // be 0. divisor must not be zero.
    return barWidth * threshold / divisor + barLeft;
}

int limitLabelLeft(int markLeft, int labelWidth) { return markLeft - labelWidth / 2; }

LimitLabelLefts limitLabelLefts(int mark1Left, int width1, int mark2Left, int width2, int minLeft, int maxRight,
                                int gap) {
    // Work on the label that stands left as a and the other as b.
    const bool swapped = mark2Left < mark1Left;
    const int wa = swapped ? width2 : width1, wb = swapped ? width1 : width2;
    int a = limitLabelLeft(swapped ? mark2Left : mark1Left, wa);
    int b = limitLabelLeft(swapped ? mark1Left : mark2Left, wb);
    // Marks at 100 and 110 with labels 30 wide and gap 4 give a = 85, b = 95 and an overlap of 24,
    // so the labels move to 73 and 107.
    if (const int overlap = a + wa + gap - b; overlap > 0) {
        a -= overlap / 2;
        // b takes the odd pixel, so that the two moves add up to the whole overlap: 7 splits into
        // 3 and 4.
        b += overlap - overlap / 2;
    }
    if (a < minLeft) {
        a = minLeft;
        b = std::max(b, a + wa + gap);
    }
    // The right limit is applied last and takes precedence, so both limits hold only if the range
    // has room for wa + gap + wb.
    if (b + wb > maxRight) {
        b = maxRight - wb;
        a = std::min(a, b - gap - wa);
    }
    // Back to the caller's order: first belongs to mark 1 even when it stands on the right.
    return swapped ? LimitLabelLefts{b, a} : LimitLabelLefts{a, b};
}

std::u16string formatRate(double rate, char16_t decimalSeparator) {
    // NaN and infinity are caught here because llround has no defined result for them.
    if (!std::isfinite(rate)) return u"0";
    // Tenths, halves away from zero, as the "0.#" picture rounds.
    const long long tenths = std::llround(rate * 10.0);
    const bool negative = tenths < 0;
    // The magnitude is taken in unsigned arithmetic, since negating the smallest long long would
    // overflow.
    const unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(tenths)
                                          : static_cast<unsigned long long>(tenths);
    std::u16string out;
    if (negative) out += u'-';
    for (char c : std::to_string(a / 10)) out += static_cast<char16_t>(c);
    // 7.46 becomes 75 tenths and reads 7.5; 25.04 becomes 250 and reads 25.
    if (a % 10 != 0) {
        out += decimalSeparator;
        out += static_cast<char16_t>(u'0' + a % 10);
    }
    return out;
}

std::u16string frameRateText(double current, double nominal, char16_t decimalSeparator) {
    return formatRate(current, decimalSeparator) + u"/" + formatRate(nominal, decimalSeparator);
}

// The negated comparison makes a NaN rate count as low. With nominal 25 the limit is 20, and 20
// itself is not low.
bool frameRateLow(double current, double nominal) { return !(current >= 0.8 * nominal); }

char16_t userDecimalSeparator() {
    try {
        const std::locale user("");
        const char c = std::use_facet<std::numpunct<char>>(user).decimal_point();
        // Going through unsigned char keeps a byte above 127 from being sign-extended into a
        // different character.
        return c ? static_cast<char16_t>(static_cast<unsigned char>(c)) : u'.';
    } catch (...) {
        // No usable locale in the environment.
        return u'.';
    }
}

tk::Rect applyMinimumSize(tk::SizingEdge edge, tk::Rect proposed, int minWidth, int minHeight) {
    using E = tk::SizingEdge;
    tk::Rect r = proposed;
    if (r.width < minWidth) {
        if (edge == E::Left || edge == E::TopLeft || edge == E::BottomLeft) {
            // The right edge stays put: left 200 and width 600 with a minimum of 896 give left
            // -96, and the right edge remains 800. Dragging only the top or bottom leaves the
            // width as proposed.
            r.left = proposed.right() - minWidth;
            r.width = minWidth;
        } else if (edge == E::Right || edge == E::TopRight || edge == E::BottomRight) {
            r.width = minWidth;
        }
    }
    if (r.height < minHeight) {
        if (edge == E::Top || edge == E::TopLeft || edge == E::TopRight) {
            r.top = proposed.bottom() - minHeight;
            r.height = minHeight;
        } else if (edge == E::Bottom || edge == E::BottomLeft || edge == E::BottomRight) {
            r.height = minHeight;
        }
    }
    return r;
}

std::array<std::u16string, kObjectItemCount> objectCaptions(const texts::TextCache& t) {
    std::array<std::u16string, kObjectItemCount> c;
    const std::u16string sep = u" - ";
    const std::u16string* flat[5] = {&t.txtFlatThumb, &t.txtFlatIndex, &t.txtFlatMiddle, &t.txtFlatRing,
                                     &t.txtFlatLittle};
    const std::u16string* rolled[5] = {&t.txtRolledThumb, &t.txtRolledIndex, &t.txtRolledMiddle,
                                       &t.txtRolledRing, &t.txtRolledLittle};
    for (int i = 0; i < 5; ++i) {
        // Each finger fills four entries five apart: i = 2, the middle finger, goes to 3, 8, 13
        // and 18.
        c[1 + i] = *flat[i] + sep + t.txtRight;
        c[6 + i] = *flat[i] + sep + t.txtLeft;
        c[11 + i] = *rolled[i] + sep + t.txtRight;
        c[16 + i] = *rolled[i] + sep + t.txtLeft;
    }
    c[21] = t.txtFlatTwoThumbs;
    // From here on left comes before right, the reverse of the single fingers above.
    c[22] = t.txtFlatFourFingers + sep + t.txtLeft;
    c[23] = t.txtFlatFourFingers + sep + t.txtRight;
    c[24] = t.txtFlatTwoFingers + sep + t.txtLeft;
    c[25] = t.txtFlatTwoFingers + sep + t.txtRight;
    c[26] = t.txtUpperPalm + sep + t.txtLeft;
    c[27] = t.txtUpperPalm + sep + t.txtRight;
    c[28] = t.txtLowerPalm + sep + t.txtLeft;
    c[29] = t.txtLowerPalm + sep + t.txtRight;
    c[30] = t.txtWritersPalm + sep + t.txtLeft;
    c[31] = t.txtWritersPalm + sep + t.txtRight;
    c[33] = t.txtFlatTwoIndexes;
    return c;
}

}  // namespace qorv
