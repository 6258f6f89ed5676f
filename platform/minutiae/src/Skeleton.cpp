#include "Skeleton.h"

#include <algorithm>
#include <bit>

#include "Params.h"

namespace qvminutiae {

namespace {

constexpr int B = params::blockSize;
// Ring bit offsets: E, NE, N, NW, W, SW, S, SE.
constexpr int ringDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int ringDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

struct Tables {
    std::array<uint8_t, 256> crossings{};
    std::array<uint8_t, 256> removable{};  // simple and not a line end

    Tables() {
        for (int ring = 0; ring < 256; ++ring) {
            auto bit = [&](int k) { return (ring >> (k & 7)) & 1; };
            int changes = 0;
            for (int k = 0; k < 8; ++k) changes += !bit(k) && bit(k + 1);
            crossings[static_cast<size_t>(ring)] = static_cast<uint8_t>(changes);
            // Connectivity number for 8-connected foreground: the pixel is
            // simple (its removal keeps every connection) when it is 1.
            int connectivity = 0;
            for (int k = 0; k < 8; k += 2) {
                const int a = 1 - bit(k), b = 1 - bit(k + 1), c = 1 - bit(k + 2);
                connectivity += a - a * b * c;
            }
            removable[static_cast<size_t>(ring)] = connectivity == 1 && std::popcount(static_cast<unsigned>(ring)) >= 2;
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

// Replaces every region of `value` (through 8 or 4 neighbours) of at most
// `maxArea` pixels by `replace`; with `edgeIsLarge` a region that reaches the
// map's edge or a pixel marked in `large` counts as large whatever its size.
// A flood stops as soon as its region is known to be large, and marks what it
// reached, so every pixel is visited about once.
void replaceSmallRegions(ByteMap& map, uint8_t value, uint8_t replace, bool eightConnected, int maxArea,
                         bool edgeIsLarge, ByteMap& state) {
    constexpr uint8_t unknown = 0, visiting = 1, large = 2, done = 3;
    std::vector<int> region, stack;
    const int w = map.width, h = map.height;
    for (int i0 = 0; i0 < w * h; ++i0) {
        if (map.values[static_cast<size_t>(i0)] != value || state.values[static_cast<size_t>(i0)] != unknown) continue;
        region.assign(1, i0);
        stack.assign(1, i0);
        state.values[static_cast<size_t>(i0)] = visiting;
        bool isLarge = false;
        while (!stack.empty() && !isLarge) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            if (edgeIsLarge && (x == 0 || y == 0 || x == w - 1 || y == h - 1)) isLarge = true;
            for (int k = 0; k < 8 && !isLarge; k += eightConnected ? 1 : 2) {
                const int nx = x + ringDx[k], ny = y + ringDy[k];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const size_t n = static_cast<size_t>(ny) * w + nx;
                if (map.values[n] != value) continue;
                if (state.values[n] == large) {
                    isLarge = true;
                } else if (state.values[n] == unknown) {
                    state.values[n] = visiting;
                    region.push_back(static_cast<int>(n));
                    stack.push_back(static_cast<int>(n));
                    if (static_cast<int>(region.size()) > maxArea) isLarge = true;
                }
            }
        }
        for (int i : region) {
            state.values[static_cast<size_t>(i)] = isLarge ? large : done;
            if (!isLarge) map.values[static_cast<size_t>(i)] = replace;
        }
    }
}

}  // namespace

int neighbourRing(const ByteMap& map, int x, int y) {
    if (x > 0 && y > 0 && x < map.width - 1 && y < map.height - 1) {
        const uint8_t* up = &map.values[static_cast<size_t>(y - 1) * map.width + x];
        const uint8_t* mid = up + map.width;
        const uint8_t* down = mid + map.width;
        return (mid[1] != 0) | (up[1] != 0) << 1 | (up[0] != 0) << 2 | (up[-1] != 0) << 3 | (mid[-1] != 0) << 4 |
               (down[-1] != 0) << 5 | (down[0] != 0) << 6 | (down[1] != 0) << 7;
    }
    int ring = 0;
    for (int k = 0; k < 8; ++k) {
        const int nx = x + ringDx[k], ny = y + ringDy[k];
        if (map.inside(nx, ny) && map.at(nx, ny)) ring |= 1 << k;
    }
    return ring;
}

int crossingNumber(int ring) { return tables().crossings[static_cast<size_t>(ring & 255)]; }

ByteMap binarize(const FloatMap& enhanced, const BlockFields& f) {
    ByteMap ridges(enhanced.width, enhanced.height);
    // Outside the print the page is one large background region: it is never a pore.
    ByteMap background(enhanced.width, enhanced.height);
    for (int y = 0; y < enhanced.height; ++y) {
        const uint8_t* blocks = &f.foreground.at(0, y / B);
        const float* in = &enhanced.at(0, y);
        uint8_t* out = &ridges.at(0, y);
        uint8_t* page = &background.at(0, y);
        for (int x = 0; x < enhanced.width; ++x) {
            const bool print = blocks[x / B] != 0;
            out[x] = print && in[x] > 0 ? 1 : 0;
            page[x] = print ? 0 : 2;
        }
    }
    // Holes enclosed by a ridge are pores, unless they reach the image edge.
    replaceSmallRegions(ridges, 0, 1, false, params::maxPoreArea, true, background);
    ByteMap specks(enhanced.width, enhanced.height);
    replaceSmallRegions(ridges, 1, 0, true, params::minRidgeSpeckArea - 1, false, specks);
    return ridges;
}

void thin(ByteMap& m) {
    const Tables& t = tables();
    // Worked on a copy with a cleared frame of one pixel, so that neighbours are
    // plain index offsets.
    const int w = m.width + 2, h = m.height + 2;
    std::vector<uint8_t> p(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < m.height; ++y)
        std::copy_n(&m.values[static_cast<size_t>(y) * m.width], m.width, &p[static_cast<size_t>(y + 1) * w + 1]);
    const int offset[8] = {1, 1 - w, -w, -w - 1, -1, w - 1, w, w + 1};  // ring order
    auto ringAt = [&](int i) {
        int ring = 0;
        for (int k = 0; k < 8; ++k) ring |= (p[static_cast<size_t>(i + offset[k])] != 0) << k;
        return ring;
    };
    // Only pixels on a ridge's border can go; the inside joins them as the
    // border pixels next to it are removed.
    std::vector<uint8_t> listed(p.size(), 0);
    std::vector<int> border;
    for (int i = w; i < w * (h - 1); ++i)
        if (p[static_cast<size_t>(i)] && (!p[static_cast<size_t>(i + 1)] || !p[static_cast<size_t>(i - 1)] ||
                                          !p[static_cast<size_t>(i + w)] || !p[static_cast<size_t>(i - w)])) {
            border.push_back(i);
            listed[static_cast<size_t>(i)] = 1;
        }
    // Side checked per sub-pass: north, south, east, west (ring bits 2, 6, 0, 4).
    constexpr int sideBit[4] = {2, 6, 0, 4};
    std::vector<int> remove;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int side : sideBit) {
            remove.clear();
            const int toSide = offset[side];
            for (int i : border) {
                if (p[static_cast<size_t>(i + toSide)]) continue;
                if (t.removable[static_cast<size_t>(ringAt(i))]) remove.push_back(i);
            }
            if (remove.empty()) continue;
            changed = true;
            for (int i : remove) p[static_cast<size_t>(i)] = 0;
            for (int i : remove) {
                listed[static_cast<size_t>(i)] = 0;
                for (int k = 0; k < 8; ++k) {
                    const int n = i + offset[k];
                    if (!p[static_cast<size_t>(n)] || listed[static_cast<size_t>(n)]) continue;
                    listed[static_cast<size_t>(n)] = 1;
                    border.push_back(n);
                }
            }
            border.erase(std::remove_if(border.begin(), border.end(),
                                        [&](int i) { return p[static_cast<size_t>(i)] == 0; }),
                         border.end());
        }
    }
    for (int y = 0; y < m.height; ++y)
        std::copy_n(&p[static_cast<size_t>(y + 1) * w + 1], m.width, &m.values[static_cast<size_t>(y) * m.width]);
}

}  // namespace qvminutiae
