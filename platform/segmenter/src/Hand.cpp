#include "Hand.h"

#include <algorithm>
#include <cmath>

#include "Parameters.h"
#include "qvfinimg.h"

namespace qvfinimg {

namespace {

constexpr int kThumb = 1, kIndex = 2, kMiddle = 3, kRing = 4, kLittle = 5;
constexpr int kLeft = QVFINIMG_HAND_LEFT, kRight = QVFINIMG_HAND_RIGHT;

double dropOf(int finger) {
    switch (finger) {
        case kIndex: return param::kDropIndexMm;
        case kMiddle: return param::kDropMiddleMm;
        case kRing: return param::kDropRingMm;
        case kLittle: return param::kDropLittleMm;
        default: return 0;
    }
}

double square(double v) { return v * v; }

// How badly fingers at `slot[i]` of `seq` fit what the image shows: tip
// heights against the hand's drops, spacing against the slots skipped, the
// little finger's width, and where the fingers sit across the image.
double cost(const Label* seq, int slots, const int* slot, const Finger* f, int count, double uLow, double uHigh) {
    const double perMm = blocksPerMm();
    double widths[kMaxCandidates];
    for (int i = 0; i < count; ++i) widths[i] = f[i].width;
    std::sort(widths, widths + count);
    const double width = widths[count / 2];
    double c = 0;
    if (count >= 2) {
        double mean = 0;
        for (int i = 0; i < count; ++i) mean += f[i].tipV / perMm - dropOf(seq[slot[i]].finger);
        mean /= count;
        for (int i = 0; i < count; ++i)
            c += square((f[i].tipV / perMm - dropOf(seq[slot[i]].finger) - mean) / param::kDropSpreadMm);
        const double pitch = param::kPitchPerWidth * width;
        for (int i = 0; i + 1 < count; ++i) {
            const double d = (f[i + 1].tipU - f[i].tipU) / pitch;
            c += square((d - (slot[i + 1] - slot[i])) / param::kPitchSpread);
        }
        for (int i = 0; i < count; ++i) {
            if (seq[slot[i]].finger != kLittle) continue;
            double others = 0;
            int n = 0;
            for (int j = 0; j < count; ++j)
                if (j != i) others += f[j].width, ++n;
            c += square((f[i].width / (others / n) - param::kLittleWidthShare) / param::kWidthSpread);
        }
    }
    // A weak pull towards the slot's share of the platen, which decides where a
    // finger alone belongs.
    const double extent = std::max(1.0, uHigh - uLow);
    for (int i = 0; i < count; ++i) {
        const double at = (f[i].tipU - uLow) / extent, nominal = (slot[i] + 0.5) / slots;
        c += 0.25 * square((at - nominal) / 0.2);
    }
    return c;
}

// The best increasing choice of slots for the fingers, by exhaustive search
// (at most 4 slots).
double bestFit(const Label* seq, int slots, const Finger* f, int count, double uLow, double uHigh, int* best) {
    double bestCost = 1e300;
    int slot[4];
    for (int mask = 0; mask < (1 << slots); ++mask) {
        if (__builtin_popcount(mask) != count) continue;
        int n = 0;
        for (int s = 0; s < slots; ++s)
            if (mask & (1 << s)) slot[n++] = s;
        const double c = cost(seq, slots, slot, f, count, uLow, uHigh);
        if (c < bestCost) {
            bestCost = c;
            std::copy(slot, slot + count, best);
        }
    }
    return bestCost;
}

}  // namespace

SlapModel slapModel(int objectCode) {
    SlapModel m;
    auto set = [&](std::initializer_list<Label> e, std::initializer_list<Label> o) {
        m.slots = static_cast<int>(e.size());
        std::copy(e.begin(), e.end(), m.expected);
        std::copy(o.begin(), o.end(), m.other);
    };
    const Label rightFour[] = {{kRight, kIndex}, {kRight, kMiddle}, {kRight, kRing}, {kRight, kLittle}};
    const Label leftFour[] = {{kLeft, kLittle}, {kLeft, kRing}, {kLeft, kMiddle}, {kLeft, kIndex}};
    switch (objectCode) {
        case QVFINIMG_RIGHT_FOUR:
            set({rightFour[0], rightFour[1], rightFour[2], rightFour[3]}, {leftFour[0], leftFour[1], leftFour[2], leftFour[3]});
            break;
        case QVFINIMG_LEFT_FOUR:
            set({leftFour[0], leftFour[1], leftFour[2], leftFour[3]}, {rightFour[0], rightFour[1], rightFour[2], rightFour[3]});
            break;
        case QVFINIMG_RIGHT_TWO:
            set({{kRight, kIndex}, {kRight, kMiddle}}, {{kLeft, kMiddle}, {kLeft, kIndex}});
            break;
        case QVFINIMG_LEFT_TWO:
            set({{kLeft, kMiddle}, {kLeft, kIndex}}, {{kRight, kIndex}, {kRight, kMiddle}});
            break;
        case QVFINIMG_TWO_THUMBS:
            set({{kLeft, kThumb}, {kRight, kThumb}}, {{kRight, kThumb}, {kLeft, kThumb}});
            m.thumbs = true;
            break;
        default:
            break;
    }
    return m;
}

Naming nameFingers(const SlapModel& model, const Finger* f, int count, double uLow, double uHigh) {
    Naming out;
    if (count <= 0 || model.slots == 0) return out;
    const int n = std::min(count, model.slots);
    int mine[4] = {0, 1, 2, 3}, theirs[4] = {0, 1, 2, 3};
    const Label* seq = model.expected;
    if (model.thumbs) {
        // Thumbs of two hands lean towards each other; crossed hands lean apart.
        // A fragment of a pad (smudged or pale around it) has an outline that
        // says nothing of its finger's lean: then the crossing cannot be told.
        bestFit(model.expected, model.slots, f, n, uLow, uHigh, mine);
        const double minPad = param::kMinLeanPadMm2 * blocksPerMm() * blocksPerMm();
        auto showsLean = [&](const Finger& t) { return t.leanFromJoint || t.area >= minPad; };
        out.otherHand = n == 2 && showsLean(f[0]) && showsLean(f[1]) &&
                        f[0].leanDeg - f[1].leanDeg < -param::kThumbsApartDeg;
    } else {
        const double own = bestFit(model.expected, model.slots, f, n, uLow, uHigh, mine);
        const double other = bestFit(model.other, model.slots, f, n, uLow, uHigh, theirs);
        // Fewer fingers say less about the hand: the margin shrinks with them.
        const double margin = model.slots == 2 ? param::kMixUpMarginTwo : param::kMixUpMargin * (n - 1) / 3.0;
        out.otherHand = n >= 2 && other + margin < own;
    }
    if (out.otherHand) {
        seq = model.other;
        if (!model.thumbs) std::copy(theirs, theirs + n, mine);
    }
    for (int i = 0; i < n; ++i) out.labels[i] = seq[mine[i]];
    return out;
}

}  // namespace qvfinimg
