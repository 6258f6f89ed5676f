#include "Process.h"

#include <algorithm>
#include <cmath>

#include "Blocks.h"
#include "Fingers.h"
#include "Hand.h"
#include "Parameters.h"

namespace qvfinimg {

namespace {

constexpr double kPi = 3.14159265358979323846;

// What the records say about a region of blocks.
struct Region {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // block bounds, inclusive
    int area = 0, skin = 0, valid = 0, chord = 0;
    double clarity = 0, tiltDeg = 0;
    double nominal = 0;  // blocks the region should cover when whole and in contact
};

Region regionOf(const Finger& f) {
    Region r;
    r.x0 = f.x0, r.y0 = f.y0, r.x1 = f.x1, r.y1 = f.y1;
    r.area = f.area, r.skin = f.skin, r.valid = f.valid, r.chord = f.edgeChord;
    // The finger's inclination: its joint and fingertip give its axis; the
    // pad's outline alone turns with a partial or one-sided contact.
    r.clarity = f.clarity, r.tiltDeg = f.leanFromJoint ? f.leanDeg : f.tiltDeg;
    return r;
}

// Blocks of the mask that `inside(x, y)` selects.
template <typename Inside>
Region measure(const Blocks& b, int x0, int y0, int x1, int y1, Inside inside) {
    Region r;
    r.x0 = b.cols, r.y0 = b.rows;
    Blob moments;
    for (int y = std::max(0, y0); y <= std::min(b.rows - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(b.cols - 1, x1); ++x) {
            const int i = b.index(x, y);
            if (!b.mask[i] || !inside(x, y, i)) continue;
            ++r.area;
            r.x0 = std::min(r.x0, x), r.x1 = std::max(r.x1, x);
            r.y0 = std::min(r.y0, y), r.y1 = std::max(r.y1, y);
            moments.sx += x, moments.sy += y, moments.sxx += double(x) * x, moments.syy += double(y) * y,
                moments.sxy += double(x) * y;
            if (b.skin[i]) ++r.skin;
            const double coh = b.coherence[i], tex = b.texture[i];
            if (coh >= param::kValidCoherence && tex >= param::kValidTextureShare * b.strongTexture) ++r.valid;
            r.clarity += std::min(1.0, coh / param::kClearCoherence) * std::min(1.0, tex / param::kClearTexture);
            if (x == 0 || y == 0 || x == b.cols - 1 || y == b.rows - 1) ++r.chord;
        }
    moments.area = r.area;
    r.tiltDeg = moments.tiltDeg();
    return r;
}

int percent(double share) { return static_cast<int>(std::lround(100 * std::clamp(share, 0.0, 1.0))); }

// Fills the record's box, centre and measures (not its image, hand or finger).
void fillRecord(const Request& q, const Region& g, int scale, bool rate, QVFINIMG_SegmentRecord& rec) {
    const int side = param::kBlock * scale;
    rec.left = g.x0 * side;
    rec.top = g.y0 * side;
    rec.right = std::min(q.width, (g.x1 + 1) * side);
    rec.bottom = std::min(q.height, (g.y1 + 1) * side);
    rec.centerX = (rec.left + rec.right) / 2;
    rec.centerY = (rec.top + rec.bottom) / 2;
    // A region cut by the image border misses about a half disc over its cut.
    const double whole = std::max(g.nominal, g.area + kPi * g.chord * g.chord / 8.0);
    rec.patternCompleteness = static_cast<uint32_t>(percent(g.skin / std::max(1.0, whole)));
    rec.patternValidity = static_cast<uint32_t>(percent(g.valid / std::max(1.0, double(g.area))));
    rec.score = rate ? percent(g.clarity / std::max(1.0, whole)) : 0;
    rec.inclination = static_cast<int32_t>(std::lround(g.tiltDeg));
}

// The segment image: the caller's size centred on the fingertip; what lies
// outside the image, and other fingers' skin, is white.
void writeSegment(const Request& q, const Blocks& b, const uint8_t* owner, int mine, int scale,
                  QVFINIMG_SegmentRecord& rec) {
    if (rec.image == nullptr) return;
    const int side = param::kBlock * scale;
    const int ox = rec.centerX - q.segmentWidth / 2, oy = rec.centerY - q.segmentHeight / 2;
    for (int y = 0; y < q.segmentHeight; ++y) {
        uint8_t* out = rec.image + static_cast<size_t>(y) * q.segmentWidth;
        const int sy = oy + y;
        if (sy < 0 || sy >= q.height) {
            std::fill(out, out + q.segmentWidth, 255);
            continue;
        }
        const uint8_t* row = q.image + static_cast<size_t>(sy) * q.width;
        const int by = std::min(b.rows - 1, sy / side);
        for (int x = 0; x < q.segmentWidth; ++x) {
            const int sx = ox + x;
            if (sx < 0 || sx >= q.width) {
                out[x] = 255;
                continue;
            }
            const int o = owner ? owner[b.index(std::min(b.cols - 1, sx / side), by)] : 0;
            out[x] = o != 0 && o != mine ? 255 : row[sx];
        }
    }
}

// Option 0x1: the platen around the skin (and the blocks `keep` marks, when
// given) is set to white, which takes latent prints and dirt off the image the
// operator accepts.
void cleanBackground(const Request& q, const Blocks& b, const uint8_t* keep, int scale, Arena& arena) {
    uint8_t* near = arena.take<uint8_t>(static_cast<size_t>(b.cols) * b.rows);
    if (!near) return;
    const int m = param::kCleanMargin;
    for (int y = 0; y < b.rows; ++y)
        for (int x = 0; x < b.cols; ++x) {
            if (!b.mask[b.index(x, y)] && !(keep && keep[b.index(x, y)])) continue;
            for (int yy = std::max(0, y - m); yy <= std::min(b.rows - 1, y + m); ++yy)
                for (int xx = std::max(0, x - m); xx <= std::min(b.cols - 1, x + m); ++xx) near[b.index(xx, yy)] = 1;
        }
    const int side = param::kBlock * scale;
    for (int y = 0; y < q.height; ++y) {
        uint8_t* row = q.image + static_cast<size_t>(y) * q.width;
        const int by = std::min(b.rows - 1, y / side);
        for (int x = 0; x < q.width; ++x)
            if (!near[b.index(std::min(b.cols - 1, x / side), by)]) row[x] = 255;
    }
}

double blockArea(double mm2) { return mm2 * blocksPerMm() * blocksPerMm(); }

// Extent of the image across the hand, in hand-frame blocks.
void acrossImage(const Blocks& b, const HandFrame& frame, double& low, double& high) {
    low = 1e30, high = -1e30;
    for (double x : {0.0, double(b.cols)})
        for (double y : {0.0, double(b.rows)}) low = std::min(low, frame.u(x, y)), high = std::max(high, frame.u(x, y));
}

double nominalOf(const Finger& f, double referenceWidth) {
    const double w = std::max(f.width, 0.75 * referenceWidth);
    return kPi / 4 * w * std::max(f.length, param::kTipLengthPerWidth * 0.93 * w);
}

// A finger that lies mostly beyond the border leaves too little for a finger
// of its own, but still a cut along the border.
bool cutFingerRemains(const Blocks& b) {
    const double minArea = blockArea(param::kMinCutAreaMm2), minChord = param::kCutChordMm * blocksPerMm();
    for (int k = 0; k < b.blobCount; ++k) {
        const Blob& o = b.blobs[k];
        if (o.finger || o.area < minArea) continue;
        int chord = 0;
        for (int y = o.y0; y <= o.y1; ++y)
            for (int x = o.x0; x <= o.x1; ++x)
                if ((x == 0 || y == 0 || x == b.cols - 1 || y == b.rows - 1) && b.label[b.index(x, y)] == k + 1) ++chord;
        if (chord >= minChord) return true;
    }
    return false;
}

// A fingertip too light for the automatic pass around the operator's point
// (block bx, by): the faint skin there followed to its tip like any finger.
// False when there is none (the empty platen, noise, a smooth blot, or faint
// skin too small or too wide for a finger); `ok` false when the arena ran out.
bool faintFingertip(const Grey& work, const Blocks& b, const HandFrame& frame, Arena& arena, bool thumbs, int bx,
                    int by, Finger& out, bool& ok) {
    const size_t mark = arena.used();
    Blocks view;
    Finger parts[kMaxCandidates];
    const int seed = analyseFaint(work, b, bx, by, arena, view, blockArea(param::kMinFingerAreaMm2));
    const int total = seed >= 0 ? findFingers(view, frame, arena, thumbs, parts) : seed == -2 ? -1 : 0;
    arena.rewind(mark);
    ok = total >= 0;
    // The fingertip whose columns hold the point: on the part at the point, or
    // the one above a point on the lower joint.
    const double u = frame.u(bx + 0.5, by + 0.5), v = frame.v(bx + 0.5, by + 0.5);
    int best = -1;
    for (int i = 0; i < std::min(total, kMaxCandidates); ++i) {
        const Finger& f = parts[i];
        if (u < f.bin0 || u >= f.bin1 + 1 || f.area == 0) continue;
        const bool onSeed = f.blob == seed, above = f.tipV <= v;
        if (!onSeed && !above) continue;
        if (best < 0 || (onSeed && parts[best].blob != seed)) best = i;
    }
    if (best < 0 || parts[best].tooWide || parts[best].skin < param::kFaintSkinShare * parts[best].area) return false;
    out = parts[best];
    return true;
}

// Manual placement: each point is settled first (the finger it lies on, a
// faint fingertip, or a fingertip of common size), then the background is
// cleaned around the skin and the faint fingertips the operator placed, and
// the records are written.
Result manualSlap(const Request& q, const Grey& work, const Blocks& b, const HandFrame& frame, Arena& arena,
                  bool thumbs, const Finger* fingers, int count, const uint8_t* owner, int scale,
                  double referenceWidth) {
    const int side = param::kBlock * scale;
    const double perMm = blocksPerMm();
    auto blockOf = [&](const QVFINIMG_ExpectedFinger& want, int& bx, int& by) {
        bx = std::clamp(want.x / side, 0, b.cols - 1);
        by = std::clamp(want.y / side, 0, b.rows - 1);
    };
    // A finger a point lies on belongs to that point, whatever point comes
    // first near it.
    bool hit[kMaxCandidates] = {};
    for (int e = 0; e < q.expectedCount; ++e) {
        int bx, by;
        blockOf(q.expected[e], bx, by);
        if (const int k = owner[b.index(bx, by)] - 1; k >= 0) hit[k] = true;
    }
    struct Placed {
        Region g;
        int expected = 0;
        int owner = 0;  // the finger's owner mark, 0 = none
        bool faint = false;
    };
    Placed placed[QVFINIMG_MAX_SEGMENTS];
    int found = 0;
    bool used[kMaxCandidates] = {};
    for (int e = 0; e < q.expectedCount && found < QVFINIMG_MAX_SEGMENTS; ++e) {
        int bx, by;
        blockOf(q.expected[e], bx, by);
        int k = owner[b.index(bx, by)] - 1;
        if (k < 0)
            for (int j = 0; j < count && k < 0; ++j)
                if (!hit[j] && bx >= fingers[j].x0 - 2 && bx <= fingers[j].x1 + 2 && by >= fingers[j].y0 - 2 &&
                    by <= fingers[j].y1 + 2)
                    k = j;
        Placed& p = placed[found];
        p = Placed{};
        p.expected = e;
        Finger faint;
        bool ok = true;
        if (k >= 0 && !used[k]) {
            used[k] = true;
            p.g = regionOf(fingers[k]);
            p.g.nominal = nominalOf(fingers[k], referenceWidth);
            p.owner = k + 1;
        } else if (k < 0 && faintFingertip(work, b, frame, arena, thumbs, bx, by, faint, ok)) {
            // A print too light for the automatic pass where the operator sees a finger.
            p.g = regionOf(faint);
            p.g.nominal = nominalOf(faint, referenceWidth > 0 ? referenceWidth : faint.width);
            p.faint = true;
        } else {
            if (!ok) return {QVFINIMG_INSUFFICIENT_MEMORY, 0, 0};
            // No finger found there: a fingertip of common size around the point.
            const int hw = static_cast<int>(8 * perMm), hl = static_cast<int>(11 * perMm);
            p.g = measure(b, bx - hw, by - hl, bx + hw, by + hl, [](int, int, int) { return true; });
            if (p.g.area < blockArea(param::kMinFingerAreaMm2) / 2) continue;
            p.g.nominal = kPi / 4 * (2 * hw) * (2 * hl);
        }
        ++found;
    }
    if (q.options & QVFINIMG_OPT_ENHANCE) {
        // The faint fingertips are skin too: cleaning must not whiten them away.
        uint8_t* keep = arena.take<uint8_t>(static_cast<size_t>(b.cols) * b.rows);
        if (!keep) return {QVFINIMG_INSUFFICIENT_MEMORY, 0, 0};
        for (int i = 0; i < found; ++i)
            if (placed[i].faint)
                for (int y = placed[i].g.y0; y <= placed[i].g.y1; ++y)
                    for (int x = placed[i].g.x0; x <= placed[i].g.x1; ++x) keep[b.index(x, y)] = 1;
        cleanBackground(q, b, keep, scale, arena);
    }
    Result res;
    for (int i = 0; i < found; ++i) {
        const QVFINIMG_ExpectedFinger& want = q.expected[placed[i].expected];
        QVFINIMG_SegmentRecord& rec = q.records[i];
        fillRecord(q, placed[i].g, scale, true, rec);
        rec.hand = want.hand;
        rec.finger = want.finger;
        writeSegment(q, b, owner, placed[i].owner, scale, rec);
    }
    res.found = found;
    return res;
}

Result slap(const Request& q, const Grey& work, const Blocks& b, Arena& arena, int scale) {
    Result res;
    const SlapModel model = slapModel(q.objectCode);
    const HandFrame frame = handFrameOf(b, !model.thumbs);
    Finger fingers[kMaxCandidates];
    const int total = findFingers(b, frame, arena, model.thumbs, fingers);
    uint8_t* owner = arena.take<uint8_t>(static_cast<size_t>(b.cols) * b.rows);
    if (total < 0 || !owner) return {QVFINIMG_INSUFFICIENT_MEMORY, 0, 0};
    const int count = std::min(total, kMaxCandidates);
    std::sort(fingers, fingers + count, [](const Finger& a, const Finger& c) { return a.tipU < c.tipU; });
    markOwners(b, frame, fingers, count, owner);
    double widths[kMaxCandidates];
    for (int i = 0; i < count; ++i) widths[i] = fingers[i].width;
    std::sort(widths, widths + count);
    const double referenceWidth = count ? widths[count / 2] : 0;

    if (q.expected)
        return manualSlap(q, work, b, frame, arena, model.thumbs, fingers, count, owner, scale, referenceWidth);
    if (q.options & QVFINIMG_OPT_ENHANCE) cleanBackground(q, b, nullptr, scale, arena);

    if (total > model.slots) res.verdict |= QVFINIMG_VERDICT_AMBIGUOUS;
    const int named = std::min(count, model.slots);
    for (int i = 0; i < named; ++i) {
        if (fingers[i].tooWide) res.verdict |= QVFINIMG_VERDICT_AMBIGUOUS;
        if (fingers[i].edgeChord >= param::kCutChordMm * blocksPerMm()) res.verdict |= QVFINIMG_VERDICT_INCOMPLETE;
    }
    if (cutFingerRemains(b)) res.verdict |= QVFINIMG_VERDICT_INCOMPLETE;
    double low, high;
    acrossImage(b, frame, low, high);
    const Naming naming = nameFingers(model, fingers, named, low, high);
    // Fingers that cannot be told apart say nothing reliable about the hand.
    if (naming.otherHand && !(res.verdict & QVFINIMG_VERDICT_AMBIGUOUS)) res.verdict |= QVFINIMG_VERDICT_HAND_MIXUP;
    for (int i = 0; i < named && i < QVFINIMG_MAX_SEGMENTS; ++i) {
        QVFINIMG_SegmentRecord& rec = q.records[i];
        Region g = regionOf(fingers[i]);
        g.nominal = nominalOf(fingers[i], referenceWidth);
        fillRecord(q, g, scale, true, rec);
        rec.hand = naming.labels[i].hand;
        rec.finger = naming.labels[i].finger;
        writeSegment(q, b, owner, i + 1, scale, rec);
        ++res.found;
    }
    return res;
}

bool isPalm(int objectCode) { return objectCode >= QVFINIMG_PALM_7 && objectCode <= QVFINIMG_PALM_10; }

Result single(const Request& q, const Blocks& b, Arena& arena, int scale) {
    Result res;
    const bool palm = isPalm(q.objectCode);
    // A finger is its largest blob; a palm is all of its skin, which creases cut
    // into pieces.
    int main = -1;
    for (int k = 0; k < b.blobCount; ++k)
        if (b.blobs[k].finger && (main < 0 || b.blobs[k].area > b.blobs[main].area)) main = k;
    if (main < 0) return res;
    if (q.options & QVFINIMG_OPT_ENHANCE) cleanBackground(q, b, nullptr, scale, arena);
    Region g = measure(b, 0, 0, b.cols - 1, b.rows - 1, [&](int, int, int i) {
        const int l = b.label[i] - 1;
        return palm ? b.blobs[l].finger : l == main;
    });
    g.nominal = palm ? 0 : blockArea(kPi / 4 * param::kMinPadWidthMm * param::kMinPadLengthMm);
    QVFINIMG_SegmentRecord& rec = q.records[0];
    const bool rate = !palm || (q.options & QVFINIMG_OPT_PALM_QUALITY);
    fillRecord(q, g, scale, rate, rec);
    if (palm) rec.inclination = 0;  // a palm has no finger axis
    rec.hand = QVFINIMG_HAND_NONE;
    rec.finger = QVFINIMG_FINGER_NONE;
    writeSegment(q, b, nullptr, 0, scale, rec);
    res.found = 1;
    return res;
}

}  // namespace

size_t workNeed(int workWidth, int workHeight, bool manual) {
    const size_t cols = (workWidth + param::kBlock - 1) / param::kBlock;
    const size_t rows = (workHeight + param::kBlock - 1) / param::kBlock;
    // The grids, the finger search's columns and rows, the owner and cleaning maps.
    const size_t fingerSearch = (cols + rows + 4) * (sizeof(float) + sizeof(int)) + 4 * 256 * sizeof(float);
    const size_t need = blocksNeed(workWidth, workHeight) + fingerSearch + 2 * cols * rows + 256;
    // Manual placement may look for a faint fingertip at a point, one point at
    // a time, and keeps the placed ones from cleaning.
    return manual ? need + faintNeed(workWidth, workHeight) + fingerSearch + cols * rows + 256 : need;
}

Result process(const Request& q, const uint8_t* work, int workWidth, int workHeight, int scale) {
    Arena arena(q.workBuffer, static_cast<size_t>(q.workBufferSize));
    Blocks b;
    if (!analyse({work, workWidth, workHeight}, arena, b, blockArea(param::kMinFingerAreaMm2)))
        return {QVFINIMG_INSUFFICIENT_MEMORY, 0, 0};
    return isSlap(q.objectCode) ? slap(q, {work, workWidth, workHeight}, b, arena, scale) : single(q, b, arena, scale);
}

}  // namespace qvfinimg
