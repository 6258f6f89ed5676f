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

// Regions of `value` reached through `neighbours` from each pixel, relabelled
// to `replace` when `small` says so.
template <typename Small>
void replaceRegions(ByteMap& map, uint8_t value, uint8_t replace, bool eightConnected, const Small& small) {
    Map<uint8_t> seen(map.width, map.height);
    std::vector<int> region, stack;
    for (int y0 = 0; y0 < map.height; ++y0)
        for (int x0 = 0; x0 < map.width; ++x0) {
            if (seen.at(x0, y0) || map.at(x0, y0) != value) continue;
            region.clear();
            stack.assign(1, y0 * map.width + x0);
            seen.at(x0, y0) = 1;
            bool edge = false;
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                region.push_back(i);
                const int x = i % map.width, y = i / map.width;
                if (x == 0 || y == 0 || x == map.width - 1 || y == map.height - 1) edge = true;
                for (int k = 0; k < 8; k += eightConnected ? 1 : 2) {
                    const int nx = x + ringDx[k], ny = y + ringDy[k];
                    if (!map.inside(nx, ny) || seen.at(nx, ny) || map.at(nx, ny) != value) continue;
                    seen.at(nx, ny) = 1;
                    stack.push_back(ny * map.width + nx);
                }
            }
            if (small(static_cast<int>(region.size()), edge))
                for (int i : region) map.values[static_cast<size_t>(i)] = replace;
        }
}

}  // namespace

int neighbourRing(const ByteMap& map, int x, int y) {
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
    for (int y = 0; y < enhanced.height; ++y)
        for (int x = 0; x < enhanced.width; ++x)
            ridges.at(x, y) = f.foreground.at(x / B, y / B) && enhanced.at(x, y) > 0 ? 1 : 0;
    // Holes enclosed by a ridge are pores, unless they reach the image edge.
    replaceRegions(ridges, 0, 1, false,
                   [](int area, bool edge) { return !edge && area <= params::maxPoreArea; });
    replaceRegions(ridges, 1, 0, true, [](int area, bool) { return area < params::minRidgeSpeckArea; });
    return ridges;
}

void thin(ByteMap& m) {
    const Tables& t = tables();
    std::vector<int> live;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.at(x, y)) live.push_back(y * m.width + x);
    // Side checked per sub-pass: north, south, east, west (ring bits 2, 6, 0, 4).
    constexpr int sideBit[4] = {2, 6, 0, 4};
    std::vector<int> remove;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int side : sideBit) {
            remove.clear();
            for (int i : live) {
                const int x = i % m.width, y = i / m.width;
                const int ring = neighbourRing(m, x, y);
                if (!((ring >> side) & 1) && t.removable[static_cast<size_t>(ring)]) remove.push_back(i);
            }
            for (int i : remove) m.values[static_cast<size_t>(i)] = 0;
            if (!remove.empty()) changed = true;
            live.erase(std::remove_if(live.begin(), live.end(),
                                      [&](int i) { return m.values[static_cast<size_t>(i)] == 0; }),
                       live.end());
        }
    }
}

}  // namespace qvminutiae
