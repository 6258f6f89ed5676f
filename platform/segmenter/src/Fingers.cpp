#include "Fingers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Parameters.h"

namespace qvfinimg {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr float kEmpty = std::numeric_limits<float>::max();

struct Segment {
    int a, b;
};

// Where columns a..b of the skyline are highest: the middle of those within a
// block of their top.
double crownOf(const float* top, int a, int b) {
    const float highest = *std::min_element(top + a, top + b + 1);
    double sum = 0;
    int count = 0;
    for (int i = a; i <= b; ++i)
        if (top[i] <= highest + 1.0f) sum += i, ++count;
    return sum / count;
}

// Splits the skyline of one blob into fingers: two tips with a notch deep
// enough between them are two fingers. Each fingertip is highest near its
// middle, so two tips lie at least `tipsApart` columns from each other; highest
// points closer than that on both sides of a notch are one pad whose outline a
// wet blot or a smudge dents from above. Each of two fingers holds at least
// `minArea` blocks of the blob (`area` per column): a notch with less on one
// side breaks the outline of one finger (a dry one's broken skin).
int splitSkyline(const float* top, const int* area, int n, double notch, int minBins, double tipsApart, int minArea,
                 Segment* out, int max) {
    auto areaOf = [&](int a, int b) {
        int sum = 0;
        for (int i = a; i <= b; ++i) sum += area[i];
        return sum;
    };
    Segment stack[2 * kMaxCandidates + 2];
    int depth = 0, count = 0;
    stack[depth++] = {0, n - 1};
    while (depth > 0) {
        const Segment s = stack[--depth];
        int best = -1;
        double bestDepth = notch;
        float leftMin = kEmpty;
        // Suffix minima from the right, computed on the fly per candidate j
        // would be quadratic; the segment is short (a hand is ~200 columns).
        for (int j = s.a; j <= s.b; ++j) {
            leftMin = std::min(leftMin, top[j]);
            if (j - s.a < minBins || s.b - j < minBins) continue;
            float rightMin = kEmpty;
            for (int k = j; k <= s.b; ++k) rightMin = std::min(rightMin, top[k]);
            const double d = static_cast<double>(top[j]) - std::max(leftMin, rightMin);
            if (d > bestDepth && crownOf(top, j + 1, s.b) - crownOf(top, s.a, j - 1) >= tipsApart &&
                areaOf(s.a, j - 1) >= minArea && areaOf(j + 1, s.b) >= minArea)
                bestDepth = d, best = j;
        }
        if (best < 0 || depth + 2 > static_cast<int>(sizeof stack / sizeof stack[0])) {
            if (count < max) out[count] = s;
            ++count;
            continue;
        }
        // Right part first on the stack so the fingers come out left to right.
        stack[depth++] = {best + 1, s.b};
        stack[depth++] = {s.a, best - 1};
    }
    return count;
}

double median3(double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

}  // namespace

HandFrame handFrameOf(const Blocks& b, bool oneHand) {
    double sum = 0, weight = 0;
    for (int k = 0; k < b.blobCount; ++k) {
        const Blob& o = b.blobs[k];
        if (!o.finger) continue;
        // A blob lying across the platen is not one finger along the hand
        // (crossed thumbs joined at their bases, fingers pressed together): it
        // says nothing about the hand's axis.
        // Nor does the part of a finger below its crease, under another blob.
        bool below = false;
        for (int j = 0; j < b.blobCount && !below; ++j) {
            const Blob& p = b.blobs[j];
            if (j == k || !p.finger) continue;
            const int overlap = std::min(o.x1, p.x1) - std::max(o.x0, p.x0) + 1;
            below = overlap > 0.3 * std::min(o.x1 - o.x0 + 1, p.x1 - p.x0 + 1) &&
                    p.y0 < o.y0 - param::kMinPadLengthMm / 2 * blocksPerMm();
        }
        if (below) continue;
        // A fingertip's own outline leans with how it was pressed (an edge of
        // the pad, more weight on one side); with its lower joint in view the
        // finger's axis runs from that joint to the tip. Fingers of two hands
        // (thumbs, index fingers) lean with their own hands, which their
        // outlines tell better; fingers pressed together are one blob whose
        // parts below need not be one finger's joint.
        // A blob much longer than a fingertip holds the finger's lower part
        // itself, and its own outline already runs along the finger; a joint
        // below it would be another finger's.
        double t = o.tiltDeg();
        int joint = -1, jointOverlap = 0;
        const double oneFinger = param::kMaxFingerWidthMm * blocksPerMm();
        const bool single = oneHand && o.x1 - o.x0 + 1 <= oneFinger &&
                            o.length() <= param::kMaxTipWidths * param::kMaxFingerWidthMm * blocksPerMm();
        for (int j = 0; single && j < b.blobCount; ++j) {
            const Blob& p = b.blobs[j];
            if (j == k || !p.finger || p.x1 - p.x0 + 1 > oneFinger ||
                p.y0 < o.y0 + param::kMinPadLengthMm / 2 * blocksPerMm())
                continue;
            const int overlap = std::min(o.x1, p.x1) - std::max(o.x0, p.x0) + 1;
            if (overlap > 0.5 * std::min(o.x1 - o.x0 + 1, p.x1 - p.x0 + 1) && overlap > jointOverlap)
                joint = j, jointOverlap = overlap;
        }
        if (joint >= 0) {
            const Blob& p = b.blobs[joint];
            const double dx = o.sx / o.area - p.sx / p.area, dy = p.sy / p.area - o.sy / o.area;
            if (dy > 0) t = std::atan2(dx, dy) / kDeg;
        }
        if (std::abs(t) > param::kMaxHandTiltDeg) continue;
        sum += t * o.area;
        weight += o.area;
    }
    HandFrame f;
    f.angleDeg = weight > 0 ? sum / weight : 0;
    f.c = std::cos(f.angleDeg * kDeg);
    f.s = std::sin(f.angleDeg * kDeg);
    return f;
}

int findFingers(const Blocks& b, const HandFrame& frame, Arena& arena, bool thumbs, Finger* out) {
    const double perMm = blocksPerMm();
    const double maxWidth = (thumbs ? param::kMaxThumbWidthMm : param::kMaxFingerWidthMm) * perMm;
    const int widthRows = static_cast<int>(std::ceil(maxWidth * param::kWidthRowsWidths));
    const int maxRows = static_cast<int>(std::ceil(maxWidth * param::kCreaseToWidths)) + 4;
    const int span = b.cols + b.rows + 4;
    float* top = arena.take<float>(span);
    int* binArea = arena.take<int>(span);
    int* rowCount = arena.take<int>(maxRows);
    float* rowLo = arena.take<float>(maxRows);
    float* rowHi = arena.take<float>(maxRows);
    float* rowTexture = arena.take<float>(maxRows);
    if (arena.failed()) return -1;

    int total = 0;
    for (int k = 0; k < b.blobCount; ++k) {
        const Blob& o = b.blobs[k];
        if (!o.finger) continue;
        // The blob's skyline: the highest block of every column along the hand.
        double uMin = 1e30, uMax = -1e30;
        for (int y = o.y0; y <= o.y1; ++y)
            for (int x = o.x0; x <= o.x1; ++x)
                if (b.label[b.index(x, y)] == k + 1) {
                    const double u = frame.u(x + 0.5, y + 0.5);
                    uMin = std::min(uMin, u), uMax = std::max(uMax, u);
                }
        const int base = static_cast<int>(std::floor(uMin));
        const int bins = std::min(span, static_cast<int>(std::floor(uMax)) - base + 1);
        std::fill(top, top + bins, kEmpty);
        std::fill(binArea, binArea + bins, 0);
        for (int y = o.y0; y <= o.y1; ++y)
            for (int x = o.x0; x <= o.x1; ++x)
                if (b.label[b.index(x, y)] == k + 1) {
                    const int bin = std::min(bins - 1, static_cast<int>(std::floor(frame.u(x + 0.5, y + 0.5))) - base);
                    top[bin] = std::min(top[bin], static_cast<float>(frame.v(x + 0.5, y + 0.5)));
                    ++binArea[bin];
                }
        // A column the rotation skipped takes its neighbours' height.
        for (int i = 0; i < bins; ++i)
            if (top[i] == kEmpty) {
                const float l = i > 0 ? top[i - 1] : kEmpty, r = i + 1 < bins ? top[i + 1] : kEmpty;
                top[i] = std::min(l, r);
            }
        for (int i = 1; i + 1 < bins; ++i) top[i] = static_cast<float>(median3(top[i - 1], top[i], top[i + 1]));

        Segment parts[kMaxCandidates];
        // A notch that would leave a part narrower than any thumb is the broken
        // outline of a dry or partial thumb, not a gap between two.
        const int minBins = static_cast<int>((thumbs ? param::kMinThumbWidthMm : param::kMinFingerWidthMm / 2) * perMm);
        const int n = splitSkyline(top, binArea, bins, param::kNotchMm * perMm, minBins, param::kMinTipsApartMm * perMm,
                                    static_cast<int>(param::kMinFingerAreaMm2 * perMm * perMm), parts, kMaxCandidates);
        for (int p = 0; p < n; ++p, ++total) {
            if (total >= kMaxCandidates) continue;
            const Segment s = p < kMaxCandidates ? parts[p] : Segment{0, bins - 1};
            Finger& f = out[total];
            f = Finger{};
            f.blob = k;
            f.binBase = base;
            f.bin0 = s.a + base;
            f.bin1 = s.b + base;
            float tip = kEmpty;
            for (int i = s.a; i <= s.b; ++i) tip = std::min(tip, top[i]);
            double tipSum = 0;
            int tipCount = 0;
            for (int i = s.a; i <= s.b; ++i)
                if (top[i] <= tip + 1.0f) tipSum += i + base + 0.5, ++tipCount;
            f.tipV = tip - 0.5;
            f.tipU = tipSum / std::max(1, tipCount);

            // Rows below the tip: width, ridge texture.
            std::fill(rowCount, rowCount + maxRows, 0);
            std::fill(rowLo, rowLo + maxRows, 1e30f);
            std::fill(rowHi, rowHi + maxRows, -1e30f);
            std::fill(rowTexture, rowTexture + maxRows, 0.f);
            for (int y = o.y0; y <= o.y1; ++y)
                for (int x = o.x0; x <= o.x1; ++x) {
                    const int i = b.index(x, y);
                    if (b.label[i] != k + 1) continue;
                    const double u = frame.u(x + 0.5, y + 0.5);
                    const int bin = static_cast<int>(std::floor(u));
                    if (bin < f.bin0 || bin > f.bin1) continue;
                    const int r = static_cast<int>(std::floor(frame.v(x + 0.5, y + 0.5) - f.tipV));
                    if (r < 0 || r >= maxRows) continue;
                    ++rowCount[r];
                    rowLo[r] = std::min(rowLo[r], static_cast<float>(u));
                    rowHi[r] = std::max(rowHi[r], static_cast<float>(u));
                    rowTexture[r] += b.texture[i];
                }
            double width = 0;
            for (int r = 0; r < std::min(widthRows, maxRows); ++r)
                if (rowCount[r]) width = std::max(width, static_cast<double>(rowHi[r] - rowLo[r] + 1));
            f.width = width;
            f.tooWide = width > maxWidth;
            for (int r = 0; r < maxRows; ++r)
                if (rowCount[r]) rowTexture[r] /= rowCount[r];

            // The end of the contact below the tip (a one-row gap is bridged).
            int extent = 0;
            for (int r = 0; r < maxRows; ++r) {
                if (rowCount[r]) extent = r + 1;
                else if (r + 1 < maxRows && !rowCount[r + 1]) break;
            }
            double length = std::min<double>(extent, param::kMaxTipWidths * width);
            // The crease below the distal pad: the weakest ridge texture well
            // below the tip, clearly under the pad's own.
            const int from = static_cast<int>(param::kCreaseFromWidths * width);
            const int to = std::min(extent - 1, static_cast<int>(param::kCreaseToWidths * width));
            if (to > from + 2) {
                double reference = 0;
                int refRows = 0;
                for (int r = static_cast<int>(0.2 * width); r < from; ++r)
                    if (rowCount[r] >= 0.4 * width) reference += rowTexture[r], ++refRows;
                reference = refRows ? reference / refRows : 0;
                double weakest = 1e30;
                int at = -1;
                for (int r = from; r <= to; ++r) {
                    if (rowCount[r] < 0.4 * width) continue;
                    const double t = (rowTexture[r - 1] + rowTexture[r] + rowTexture[std::min(r + 1, maxRows - 1)]) / 3;
                    if (t < weakest) weakest = t, at = r;
                }
                if (at > 0 && reference > 0 && weakest < param::kCreaseDip * reference && at < length + width) {
                    length = at;
                    f.crease = true;
                }
            }
            f.length = std::max(1.0, length);

            // The fingertip's blocks.
            f.x0 = b.cols, f.y0 = b.rows, f.x1 = f.y1 = -1;
            double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
            for (int y = o.y0; y <= o.y1; ++y)
                for (int x = o.x0; x <= o.x1; ++x) {
                    const int i = b.index(x, y);
                    if (b.label[i] != k + 1) continue;
                    const int bin = static_cast<int>(std::floor(frame.u(x + 0.5, y + 0.5)));
                    const double dv = frame.v(x + 0.5, y + 0.5) - f.tipV;
                    if (bin < f.bin0 || bin > f.bin1 || dv < 0 || dv >= f.length) continue;
                    ++f.area;
                    f.x0 = std::min(f.x0, x), f.x1 = std::max(f.x1, x);
                    f.y0 = std::min(f.y0, y), f.y1 = std::max(f.y1, y);
                    sx += x, sy += y, sxx += double(x) * x, syy += double(y) * y, sxy += double(x) * y;
                    if (b.skin[i]) ++f.skin;
                    const double coh = b.coherence[i], tex = b.texture[i];
                    if (coh >= param::kValidCoherence && tex >= param::kValidTextureShare * b.strongTexture) ++f.valid;
                    f.clarity += std::min(1.0, coh / param::kClearCoherence) * std::min(1.0, tex / param::kClearTexture);
                    if (x == 0 || y == 0 || x == b.cols - 1 || y == b.rows - 1) {
                        f.atEdge = true;
                        ++f.edgeChord;
                    }
                }
            if (f.area > 0) {
                Blob region;
                region.area = f.area;
                region.sx = sx, region.sy = sy, region.sxx = sxx, region.syy = syy, region.sxy = sxy;
                f.tiltDeg = region.tiltDeg();
                f.leanDeg = f.tiltDeg;
                f.cx = sx / f.area + 0.5;
                f.cy = sy / f.area + 0.5;
            }
        }
    }

    // The lower phalanx of a finger, parted from its tip by a crease, sits in
    // the same columns below that finger's fingertip.
    // A finger that leans away from the hand's axis (a thumb of a two-thumb
    // slap leans with its own hand) has that joint beside its columns rather
    // than under them, but still on its own axis. A pad touching with an edge
    // only lies to one side of its finger's axis: its joint then starts right
    // where the fingertip ends, in some of its columns.
    // A part belongs to the nearest fingertip it may be the lower part of (the
    // joint of one thumb can lie on the axis of the other, leaning, thumb too),
    // and a fingertip leans towards its nearest lower part.
    const int kept = std::min(total, kMaxCandidates);
    int upperOf[kMaxCandidates], jointOf[kMaxCandidates];
    double jointDistance[kMaxCandidates];
    std::fill(upperOf, upperOf + kept, -1);
    std::fill(jointOf, jointOf + kept, -1);
    for (int i = 0; i < kept; ++i) {
        const Finger& f = out[i];
        double nearest = 1e30;
        for (int j = 0; j < kept; ++j) {
            const Finger& upper = out[j];
            if (i == j || f.area == 0 || upper.area == 0) continue;
            const double overlap = std::min(f.bin1, upper.bin1) - std::max(f.bin0, upper.bin0) + 1;
            const double narrower = std::min(f.bin1 - f.bin0 + 1, upper.bin1 - upper.bin0 + 1);
            const bool below = f.tipV > upper.tipV + 0.8 * upper.length;
            bool onAxis = false;
            for (double t : {f.tiltDeg, upper.tiltDeg}) {
                // Up the axis from the part's centre to the fingertip's.
                const double ux = std::sin(t * kDeg), uy = -std::cos(t * kDeg);
                const double dx = upper.cx - f.cx, dy = upper.cy - f.cy;
                const double along = dx * ux + dy * uy, across = std::abs(dx * uy - dy * ux);
                onAxis = onAxis || (along > 0.8 * upper.length && across < param::kJointAcrossWidths * upper.width);
            }
            const bool adjacent = overlap >= param::kJointSharedColumns * narrower &&
                                  f.tipV <= upper.tipV + upper.length + param::kJointGapWidths * upper.width;
            // A thumb of a two-thumb slap leans with its own hand, up to some
            // tens of degrees, and neither its partial pad's outline nor its
            // short, round joint need show that lean: below it, within that
            // lean, lies its joint. The thumbs' shared axis comes from their
            // outlines and may be as wrong; the platen's vertical is the
            // other guess.
            const double du = frame.u(upper.cx, upper.cy) - frame.u(f.cx, f.cy);
            const double dv = frame.v(f.cx, f.cy) - frame.v(upper.cx, upper.cy);
            const double dx = upper.cx - f.cx, dy = f.cy - upper.cy;
            const double reach = std::tan(param::kMaxThumbLeanDeg * kDeg);
            const bool underThumb =
                thumbs && ((dv > 0 && std::abs(du) < dv * reach) || (dy > 0 && std::abs(dx) < dy * reach));
            if (!below || (overlap <= 0.5 * narrower && !onAxis && !adjacent && !underThumb)) continue;
            const double d = std::hypot(upper.cx - f.cx, upper.cy - f.cy);
            if (d < nearest) nearest = d, upperOf[i] = j;
        }
        if (upperOf[i] < 0) continue;
        const int j = upperOf[i];
        if (jointOf[j] < 0 || nearest < jointDistance[j]) jointOf[j] = i, jointDistance[j] = nearest;
    }
    for (int i = 0; i < kept; ++i) {
        out[i].lowerPart = upperOf[i] >= 0;
        if (jointOf[i] < 0) continue;
        const Finger& joint = out[jointOf[i]];
        const double dx = out[i].cx - joint.cx, dy = joint.cy - out[i].cy;
        if (dy > 0) out[i].leanDeg = std::atan2(dx, dy) / kDeg, out[i].leanFromJoint = true;
    }
    // The fingers of one hand have their tips within a fingertip's length of
    // each other (the little finger's drops least below its neighbour's whole
    // fingertip): a part whose top lies below the whole fingertip of a finger
    // beside it is the lower joint of a finger whose fingertip was not found
    // (too dry, or beyond the border). It gives no lean to any finger.
    for (int i = 0; i < kept && !thumbs; ++i) {
        const Finger& f = out[i];
        for (int j = 0; j < kept && !out[i].lowerPart; ++j) {
            const Finger& beside = out[j];
            if (i == j || beside.lowerPart || beside.area == 0) continue;
            out[i].lowerPart = f.tipV > beside.tipV + beside.length &&
                               std::abs(f.tipU - beside.tipU) < param::kBesidePitches * param::kPitchPerWidth * beside.width;
        }
    }
    int w = 0;
    for (int i = 0; i < kept; ++i)
        if (!out[i].lowerPart) out[w++] = out[i];
    return total - (kept - w);
}

void markOwners(const Blocks& b, const HandFrame& frame, const Finger* fingers, int count, uint8_t* owner) {
    for (int y = 0; y < b.rows; ++y)
        for (int x = 0; x < b.cols; ++x) {
            const int i = b.index(x, y);
            owner[i] = 0;
            if (!b.label[i]) continue;
            const int bin = static_cast<int>(std::floor(frame.u(x + 0.5, y + 0.5)));
            for (int k = 0; k < count; ++k)
                if (fingers[k].blob == b.label[i] - 1 && bin >= fingers[k].bin0 && bin <= fingers[k].bin1) {
                    owner[i] = static_cast<uint8_t>(k + 1);
                    break;
                }
        }
}

}  // namespace qvfinimg
