#include "Blocks.h"

#include <algorithm>
#include <cmath>

#include "Parameters.h"

namespace qvfinimg {

namespace {

constexpr int kSide = param::kBlock;
static_assert(kSide == 8, "the accumulation below indexes blocks by x >> 3");

struct Sums {
    int32_t* sum;
    int32_t* sq;
    int32_t* xx;
    int32_t* yy;
    int32_t* xy;
    int32_t* n;
};

// Grey level, its square and the gradient products of every pixel, summed per
// block of one block row.
void accumulateRow(const Grey& g, int y, const Sums& s) {
    const int w = g.width;
    const uint8_t* r = g.pixels + static_cast<size_t>(y) * w;
    const uint8_t* up = y > 0 ? r - w : r;
    const uint8_t* dn = y + 1 < g.height ? r + w : r;
    auto add = [&](int x, int gx) {
        const int v = r[x], gy = dn[x] - up[x], bx = x >> 3;
        s.sum[bx] += v;
        s.sq[bx] += v * v;
        s.xx[bx] += gx * gx;
        s.yy[bx] += gy * gy;
        s.xy[bx] += gx * gy;
        s.n[bx] += 1;
    };
    if (w == 1) {
        add(0, 0);
        return;
    }
    add(0, r[1] - r[0]);
    for (int x = 1; x + 1 < w; ++x) add(x, r[x + 1] - r[x - 1]);
    add(w - 1, r[w - 1] - r[w - 2]);
}

// Keeps a block when most of its 3 x 3 neighbourhood agrees: specks of dirt go,
// pinholes in the skin close.
void majority(const uint8_t* in, uint8_t* out, int cols, int rows) {
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            int count = 0, total = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= cols || yy >= rows) continue;
                    ++total;
                    count += in[yy * cols + xx];
                }
            out[y * cols + x] = 2 * count > total ? 1 : 0;
        }
}

// Background is what the image border reaches; enclosed background (a wet
// blot, a scar) belongs to the skin around it.
void fillHoles(uint8_t* mask, int cols, int rows, int32_t* queue) {
    const int n = cols * rows;
    int head = 0, tail = 0;
    auto seed = [&](int i) {
        if (mask[i] == 0) {
            mask[i] = 2;
            queue[tail++] = i;
        }
    };
    for (int x = 0; x < cols; ++x) seed(x), seed((rows - 1) * cols + x);
    for (int y = 0; y < rows; ++y) seed(y * cols), seed(y * cols + cols - 1);
    while (head < tail) {
        const int i = queue[head++], x = i % cols, y = i / cols;
        if (x > 0) seed(i - 1);
        if (x + 1 < cols) seed(i + 1);
        if (y > 0) seed(i - cols);
        if (y + 1 < rows) seed(i + cols);
    }
    for (int i = 0; i < n; ++i) mask[i] = mask[i] == 2 ? 0 : 1;
}

int labelBlobs(const uint8_t* mask, int32_t* label, int cols, int rows, int32_t* queue) {
    int count = 0;
    for (int start = 0; start < cols * rows; ++start) {
        if (!mask[start] || label[start]) continue;
        ++count;
        int head = 0, tail = 0;
        label[start] = count;
        queue[tail++] = start;
        while (head < tail) {
            const int i = queue[head++], x = i % cols, y = i / cols;
            const int next[4] = {x > 0 ? i - 1 : -1, x + 1 < cols ? i + 1 : -1, y > 0 ? i - cols : -1,
                                 y + 1 < rows ? i + cols : -1};
            for (int j : next)
                if (j >= 0 && mask[j] && !label[j]) {
                    label[j] = count;
                    queue[tail++] = j;
                }
        }
    }
    return count;
}

// Area, bounds, moments and size class of every blob from the labels.
void measureBlobs(Blocks& b, double minFingerBlocks) {
    const int cols = b.cols, rows = b.rows, count = b.blobCount;
    for (int k = 0; k < count; ++k) {
        b.blobs[k] = Blob{};
        b.blobs[k].x0 = cols;
        b.blobs[k].y0 = rows;
        b.blobs[k].x1 = b.blobs[k].y1 = -1;
    }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const int l = b.label[y * cols + x];
            if (!l) continue;
            Blob& o = b.blobs[l - 1];
            ++o.area;
            o.x0 = std::min(o.x0, x), o.x1 = std::max(o.x1, x);
            o.y0 = std::min(o.y0, y), o.y1 = std::max(o.y1, y);
            o.sx += x, o.sy += y, o.sxx += double(x) * x, o.syy += double(y) * y, o.sxy += double(x) * y;
        }
    for (int k = 0; k < count; ++k) b.blobs[k].finger = b.blobs[k].area >= minFingerBlocks;
}

// A dry finger's broken ridges stay under the skin's texture, or reach it only
// in spots too sparse to survive the cleaning. Weaker texture is skin too where
// its ridges flow clearly; a finger so found is added where the skin found at
// full strength has no finger, so the outlines of the fingers found already
// stay as they are. Texture alone (smudges, noise) does not flow, and the
// empty platen and a bandage stay under the weak level's floor.
void addDryFingers(Blocks& b, uint8_t* spare, int32_t* queue, double level, double minFingerBlocks, Arena& arena) {
    const int cols = b.cols, rows = b.rows, n = cols * rows;
    uint8_t* grown = arena.take<uint8_t>(n);
    int32_t* parts = arena.take<int32_t>(n);
    if (arena.failed()) return;
    const double weak = std::max(param::kMinTexture, param::kWeakTextureShare * level);
    auto weakSkin = [&](int i) { return b.smooth[i] > weak && b.coherence[i] > param::kWeakCoherence; };
    for (int i = 0; i < n; ++i) grown[i] = b.skin[i] || weakSkin(i);
    majority(grown, spare, cols, rows);
    majority(spare, grown, cols, rows);
    fillHoles(grown, cols, rows, queue);

    // The blocks of the fingers found at full strength.
    int count = labelBlobs(b.mask, parts, cols, rows, queue);
    std::fill(queue, queue + count + 1, 0);
    for (int i = 0; i < n; ++i) ++queue[parts[i]];
    for (int i = 0; i < n; ++i) spare[i] = parts[i] && queue[parts[i]] >= minFingerBlocks;
    std::fill(parts, parts + n, 0);

    // The grown parts that hold none of them and are large enough for a finger.
    count = labelBlobs(grown, parts, cols, rows, queue);
    std::fill(queue, queue + count + 1, 0);
    for (int i = 0; i < n; ++i) {
        if (!parts[i] || queue[parts[i]] < 0) continue;
        queue[parts[i]] = spare[i] ? -1 : queue[parts[i]] + 1;
    }
    for (int i = 0; i < n; ++i) {
        if (!parts[i] || queue[parts[i]] < minFingerBlocks) continue;
        b.mask[i] = 1;
        if (weakSkin(i)) b.skin[i] = 1;
    }
}

}  // namespace

double Blob::tiltDeg() const {

    if (area < 2) return 0;
    const double mx = sx / area, my = sy / area;
    const double mu20 = sxx / area - mx * mx, mu02 = syy / area - my * my, mu11 = sxy / area - mx * my;
    // Long axis against the x axis, turned to "against the vertical".
    double a = 0.5 * std::atan2(2 * mu11, mu20 - mu02) * 180.0 / 3.14159265358979323846 + 90.0;
    if (a > 90) a -= 180;
    return a;
}

double Blob::length() const {
    if (area < 2) return area;
    const double mx = sx / area, my = sy / area;
    const double mu20 = sxx / area - mx * mx, mu02 = syy / area - my * my, mu11 = sxy / area - mx * my;
    const double major = (mu20 + mu02) / 2 + std::sqrt((mu20 - mu02) * (mu20 - mu02) / 4 + mu11 * mu11);
    // An ellipse's semi-axis is twice the root of its variance along it.
    return 4 * std::sqrt(std::max(0.0, major));
}

size_t blocksNeed(int width, int height) {
    const size_t cols = (width + kSide - 1) / kSide, rows = (height + kSide - 1) / kSide, n = cols * rows;
    // Grids, the row sums, the histogram and the flood queue. The blobs are
    // counted before they get their records; an image of countless specks may
    // still run out, and the call then says so.
    return n * (6 * sizeof(float) + 4 + sizeof(int32_t) * 3) + cols * 6 * sizeof(int32_t) + 256 * sizeof(int) +
           (n / 64 + 16) * sizeof(Blob) + 64 * 8;
}

bool analyse(const Grey& g, Arena& arena, Blocks& b, double minFingerBlocks) {
    b.side = kSide;
    b.cols = (g.width + kSide - 1) / kSide;
    b.rows = (g.height + kSide - 1) / kSide;
    const int cols = b.cols, rows = b.rows, n = cols * rows;
    b.texture = arena.take<float>(n);
    b.smooth = arena.take<float>(n);
    b.coherence = arena.take<float>(n);
    b.skin = arena.take<uint8_t>(n);
    b.mask = arena.take<uint8_t>(n);
    uint8_t* spare = arena.take<uint8_t>(n);
    b.label = arena.take<int32_t>(n);
    int32_t* queue = arena.take<int32_t>(n);
    Sums s{arena.take<int32_t>(cols), arena.take<int32_t>(cols), arena.take<int32_t>(cols),
           arena.take<int32_t>(cols), arena.take<int32_t>(cols), arena.take<int32_t>(cols)};
    int* histogram = arena.take<int>(256);
    if (arena.failed()) return false;

    // The structure tensor of each block, summed over 3 x 3 blocks below.
    float* gxx = arena.take<float>(n);
    float* gyy = arena.take<float>(n);
    float* gxy = arena.take<float>(n);
    if (arena.failed()) return false;
    for (int by = 0; by < rows; ++by) {
        for (int32_t* a : {s.sum, s.sq, s.xx, s.yy, s.xy, s.n}) std::fill(a, a + cols, 0);
        for (int y = by * kSide; y < std::min(g.height, (by + 1) * kSide); ++y) accumulateRow(g, y, s);
        for (int bx = 0; bx < cols; ++bx) {
            const double count = s.n[bx], mean = s.sum[bx] / count;
            const int i = by * cols + bx;
            b.texture[i] = static_cast<float>(std::sqrt(std::max(0.0, s.sq[bx] / count - mean * mean)));
            gxx[i] = static_cast<float>(s.xx[bx] / count);
            gyy[i] = static_cast<float>(s.yy[bx] / count);
            gxy[i] = static_cast<float>(s.xy[bx] / count);
        }
    }
    // 3 x 3 sums of the tensor give the coherence; the texture is smoothed alike.
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            double sxx = 0, syy = 0, sxy = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = std::clamp(x + dx, 0, cols - 1), yy = std::clamp(y + dy, 0, rows - 1);
                    const int j = yy * cols + xx;
                    sxx += gxx[j], syy += gyy[j], sxy += gxy[j];
                }
            const double energy = sxx + syy;
            b.coherence[y * cols + x] =
                energy > 1e-6 ? static_cast<float>(std::sqrt((sxx - syy) * (sxx - syy) + 4 * sxy * sxy) / energy) : 0.f;
        }
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            double sum = 0;
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx < 0 || yy < 0 || xx >= cols || yy >= rows) continue;
                    sum += b.texture[yy * cols + xx];
                    ++count;
                }
            b.smooth[y * cols + x] = static_cast<float>(sum / count);
        }

    // Skin: ridge texture near the strong end of this image's, with flow.
    for (int i = 0; i < n; ++i) ++histogram[std::min(255, static_cast<int>(b.smooth[i]))];
    const int wanted = static_cast<int>(param::kTexturePercentile * n);
    int seen = 0, level = 0;
    while (level < 255 && seen + histogram[level] <= wanted) seen += histogram[level++];
    b.strongTexture = level;
    const double threshold = std::max(param::kMinTexture, param::kTextureShare * level);
    for (int i = 0; i < n; ++i)
        b.skin[i] = b.smooth[i] > threshold && b.coherence[i] > param::kMinCoherence ? 1 : 0;
    majority(b.skin, spare, cols, rows);
    majority(spare, b.mask, cols, rows);
    fillHoles(b.mask, cols, rows, queue);
    addDryFingers(b, spare, queue, level, minFingerBlocks, arena);
    if (arena.failed()) return false;

    const int count = labelBlobs(b.mask, b.label, cols, rows, queue);
    b.blobs = arena.take<Blob>(static_cast<size_t>(count) + 1);
    if (arena.failed()) return false;
    b.blobCount = count;
    measureBlobs(b, minFingerBlocks);
    return true;
}

size_t faintNeed(int width, int height) {
    const size_t cols = (width + kSide - 1) / kSide, rows = (height + kSide - 1) / kSide, n = cols * rows;
    // Skin, mask, the searchable and scratch maps, labels, the flood queue and
    // the blob areas, the histogram, the denoised tensor and flow, the blobs
    // kept, and the window's 3 x 3 sums with their column sums.
    const size_t reach = static_cast<size_t>(std::ceil(param::kFaintSearchMm * param::kWorkPpi / param::kMmPerInch / kSide));
    const size_t windowPixels = (2 * reach + 1) * kSide + 2;
    return n * (4 + 3 * sizeof(int32_t) + 4 * sizeof(float)) + sizeof(int32_t) + 256 * sizeof(int) +
           (n / 64 + 16) * sizeof(Blob) + windowPixels * windowPixels * sizeof(uint16_t) +
           (windowPixels + 2) * sizeof(int32_t) + 16 * 8;
}

int analyseFaint(const Grey& g, const Blocks& b, int cx, int cy, Arena& arena, Blocks& view, double minFingerBlocks) {
    const int cols = b.cols, rows = b.rows, n = cols * rows;
    view = b;
    view.skin = arena.take<uint8_t>(n);
    view.mask = arena.take<uint8_t>(n);
    view.label = arena.take<int32_t>(n);
    view.blobs = nullptr;
    view.blobCount = 0;
    uint8_t* searchable = arena.take<uint8_t>(n);
    uint8_t* spare = arena.take<uint8_t>(n);
    // The flood queue, later the parts' areas (one more than parts, which are at most n).
    int32_t* queue = arena.take<int32_t>(static_cast<size_t>(n) + 1);
    int* histogram = arena.take<int>(256);
    float* gxx = arena.take<float>(n);
    float* gyy = arena.take<float>(n);
    float* gxy = arena.take<float>(n);
    float* flow = arena.take<float>(n);
    if (arena.failed()) return -2;

    const double perMm = param::kWorkPpi / param::kMmPerInch / kSide;
    const int reach = static_cast<int>(std::ceil(param::kFaintSearchMm * perMm));
    const int x0 = std::max(0, cx - reach), x1 = std::min(cols - 1, cx + reach);
    const int y0 = std::max(0, cy - reach), y1 = std::min(rows - 1, cy + reach);
    const int m = param::kFaintMarginBlocks;
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            bool near = false;
            for (int yy = std::max(0, y - m); yy <= std::min(rows - 1, y + m) && !near; ++yy)
                for (int xx = std::max(0, x - m); xx <= std::min(cols - 1, x + m) && !near; ++xx)
                    near = b.mask[yy * cols + xx] != 0;
            if (near) continue;
            const int i = y * cols + x;
            searchable[i] = 1;
            ++histogram[std::min(255, static_cast<int>(b.smooth[i]))];
            ++count;
        }
    if (count == 0) return -1;
    // Ridge flow seen through the noise: the gradients of the 3 x 3 mean of the
    // image. Pale ridges drown in pixel noise at single pixels; a ridge period
    // (8 to 11 pixels) survives the mean almost whole while the noise falls to
    // a third.
    // Nine times the mean, over the window's pixels and one pixel around them,
    // the image's edge repeated.
    const int px0 = x0 * kSide - 1, py0 = y0 * kSide - 1;
    const int px1 = std::min(g.width, (x1 + 1) * kSide), py1 = std::min(g.height, (y1 + 1) * kSide);
    const int bw = px1 - px0 + 1, bh = py1 - py0 + 1;
    uint16_t* box = arena.take<uint16_t>(static_cast<size_t>(bw) * bh);
    int32_t* columns = arena.take<int32_t>(static_cast<size_t>(bw) + 2);  // 3-row sums, from column px0 - 1
    if (arena.failed()) return -2;
    auto clampX = [&](int x) { return std::clamp(x, 0, g.width - 1); };
    for (int r = 0; r < bh; ++r) {
        const int y = py0 + r;
        const uint8_t* up = g.pixels + static_cast<size_t>(std::clamp(y - 1, 0, g.height - 1)) * g.width;
        const uint8_t* at = g.pixels + static_cast<size_t>(std::clamp(y, 0, g.height - 1)) * g.width;
        const uint8_t* dn = g.pixels + static_cast<size_t>(std::clamp(y + 1, 0, g.height - 1)) * g.width;
        for (int c = 0; c < bw + 2; ++c) {
            const int x = clampX(px0 - 1 + c);
            columns[c] = up[x] + at[x] + dn[x];
        }
        // Column px0 - 1 + c holds the sums of pixel column clampX(px0 - 1 + c).
        auto column = [&](int x) { return columns[clampX(x) - (px0 - 1)]; };
        uint16_t* out = box + static_cast<size_t>(r) * bw;
        for (int c = 0; c < bw; ++c) {
            const int x = px0 + c;
            out[c] = static_cast<uint16_t>(column(x - 1) + column(x) + column(x + 1));
        }
    }
    auto boxAt = [&](int x, int y) { return static_cast<int>(box[static_cast<size_t>(y - py0) * bw + (x - px0)]); };
    for (int by = y0; by <= y1; ++by)
        for (int bx = x0; bx <= x1; ++bx) {
            double sxx = 0, syy = 0, sxy = 0;
            int pixels = 0;
            for (int y = by * kSide; y < std::min(g.height, (by + 1) * kSide); ++y)
                for (int x = bx * kSide; x < std::min(g.width, (bx + 1) * kSide); ++x) {
                    const int gx = boxAt(x + 1, y) - boxAt(x - 1, y);
                    const int gy = boxAt(x, y + 1) - boxAt(x, y - 1);
                    sxx += double(gx) * gx, syy += double(gy) * gy, sxy += double(gx) * gy;
                    ++pixels;
                }
            const int i = by * cols + bx;
            gxx[i] = static_cast<float>(sxx / std::max(1, pixels));
            gyy[i] = static_cast<float>(syy / std::max(1, pixels));
            gxy[i] = static_cast<float>(sxy / std::max(1, pixels));
        }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double sxx = 0, syy = 0, sxy = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int j = std::clamp(y + dy, y0, y1) * cols + std::clamp(x + dx, x0, x1);
                    sxx += gxx[j], syy += gyy[j], sxy += gxy[j];
                }
            const double energy = sxx + syy;
            flow[y * cols + x] =
                energy > 1e-6 ? static_cast<float>(std::sqrt((sxx - syy) * (sxx - syy) + 4 * sxy * sxy) / energy) : 0.f;
        }
    // The strong end of what is left near the point: the faint print's own ridges.
    const int wanted = static_cast<int>(param::kTexturePercentile * count);
    int seen = 0, level = 0;
    while (level < 255 && seen + histogram[level] <= wanted) seen += histogram[level++];
    const double threshold = std::max(param::kFaintMinTexture, param::kFaintTextureShare * level);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int i = y * cols + x;
            view.skin[i] = searchable[i] && b.smooth[i] > threshold && flow[i] > param::kFaintCoherence;
        }
    majority(view.skin, spare, cols, rows);
    majority(spare, view.mask, cols, rows);
    fillHoles(view.mask, cols, rows, queue);
    // Holes closed over the skin already found stay its own.
    for (int i = 0; i < n; ++i) view.mask[i] &= searchable[i];
    const int parts = labelBlobs(view.mask, view.label, cols, rows, queue);

    // The part at the point, or the nearest one within reach of it.
    const int near = static_cast<int>(std::ceil(param::kFaintReachMm * perMm));
    int seed = 0;
    long best = -1;
    for (int y = std::max(0, cy - near); y <= std::min(rows - 1, cy + near); ++y)
        for (int x = std::max(0, cx - near); x <= std::min(cols - 1, cx + near); ++x) {
            const int l = view.label[y * cols + x];
            const long d = long(x - cx) * (x - cx) + long(y - cy) * (y - cy);
            if (l && d <= long(near) * near && (best < 0 || d < best)) best = d, seed = l;
        }
    if (seed == 0) return -1;
    // Kept: that part and the finger-sized ones around it (a fingertip above a
    // point on its lower joint); specks go.
    int32_t* area = queue;
    std::fill(area, area + parts + 1, 0);
    for (int i = 0; i < n; ++i) ++area[view.label[i]];
    int kept = 0, seedBlob = -1;
    for (int l = 1; l <= parts; ++l) {
        const bool keep = l == seed || area[l] >= minFingerBlocks;
        if (l == seed) seedBlob = kept;
        area[l] = keep ? ++kept : 0;
    }
    area[0] = 0;
    for (int i = 0; i < n; ++i) {
        view.label[i] = area[view.label[i]];
        view.mask[i] = view.label[i] != 0;
    }
    view.blobs = arena.take<Blob>(static_cast<size_t>(kept) + 1);
    if (arena.failed()) return -2;
    view.blobCount = kept;
    measureBlobs(view, minFingerBlocks);
    return seedBlob;
}

void halve(const Grey& g, uint8_t* target) {
    const int w = g.width / 2, h = g.height / 2;
    for (int y = 0; y < h; ++y) {
        const uint8_t* a = g.pixels + static_cast<size_t>(2 * y) * g.width;
        const uint8_t* c = a + g.width;
        uint8_t* out = target + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + c[2 * x] + c[2 * x + 1] + 2) >> 2);
    }
}

}  // namespace qvfinimg
