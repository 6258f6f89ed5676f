/*
 * Turns a thinned ridge skeleton into minutia candidates with a position, a type and a direction.
 * The scan in detect classifies each set pixel by the ring of its eight neighbours, takes the
 * first pixel of the lines leaving it from lineStarts and walks along them with traceLine. The
 * pixel marked part of the way along a walk gives the direction, which refine compares with the
 * orientation field. The walks stay attached to the candidate for the filtering that follows, so
 * the skeleton and the block fields must be complete before detect runs.
 */
#include "Detect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Params.h"
#include "Skeleton.h"

namespace qvminutiae {

namespace {

constexpr double pi = std::numbers::pi;
constexpr int B = params::blockSize;
// Ring position k runs from the right-hand neighbour anticlockwise on screen. Even positions are
// the 4-neighbours and odd ones the diagonals, which lineStarts and traceLine rely on. The bits of
// the neighbour ring must follow the same order.
constexpr int ringDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int ringDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
// The longest distance needed, so that one walk per line serves both the direction and the later
// tests.
constexpr int followLength = std::max({params::directionTrace, params::shortRidgeLength, params::bridgeLength});

// fmod keeps the sign of its argument, so a negative remainder is shifted up: -pi / 2 becomes 3 pi
// / 2.
double wrap(double a) {
    a = std::fmod(a, 2 * pi);
    return a < 0 ? a + 2 * pi : a;
}

// Takes the shorter way round the circle: 0.1 and 2 pi - 0.1 are 0.2 apart.
double angleBetween(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 2 * pi);
    return std::min(d, 2 * pi - d);
}

// The first pixels of the lines leaving (x, y): one per run of set bits in the
// ring, a 4-neighbour preferred within a run.
std::vector<std::pair<int, int>> lineStarts(int ring, int x, int y) {
    std::vector<std::pair<int, int>> starts;
    if (ring == 0) return starts;
    // A full ring has no cleared bit, and the search below would never end.
    if (ring == 255) return starts;
    // Begin at a cleared bit so runs do not wrap.
    int begin = 0;
    while ((ring >> begin) & 1) ++begin;
    // With bits 7, 0 and 1 set, begin is 2 and the run is met at i = 5. Position 0 is its
    // 4-neighbour, so the one start is (x + 1, y).
    for (int i = 1; i <= 8; ++i) {
        const int k = (begin + i) & 7;
        if (!((ring >> k) & 1)) continue;
        int best = k;
        int j = i;
        while (j <= 8 && ((ring >> ((begin + j) & 7)) & 1)) {
            if (((begin + j) & 1) == 0) best = (begin + j) & 7;
            ++j;
        }
        starts.emplace_back(x + ringDx[best], y + ringDy[best]);
        // j stands on the cleared bit that ended the run, so the loop's own increment may skip it.
        i = j;
    }
    return starts;
}

// The traced direction, snapped to the ridge orientation of the block when the
// two are within 45 degrees.
double refine(double traced, const BlockFields& f, int x, int y) {
    const double o = f.orientation.at(std::min(x / B, f.cols - 1), std::min(y / B, f.rows - 1));
    // An orientation has no sense of direction, so the nearer of its two opposite headings is
    // used. A traced 3.0 with orientation 0.2 picks 0.2 + pi, about 3.34, which is close enough to
    // replace it.
    const double a = angleBetween(traced, o) <= angleBetween(traced, o + pi) ? o : o + pi;
    return angleBetween(traced, a) <= pi / 4 ? wrap(a) : wrap(traced);
}

}  // namespace

Trace traceLine(const ByteMap& s, int x0, int y0, int sx, int sy, int maxLength, int markAt,
                const std::vector<int>& avoid, double ignoreJunctions) {
    // Pixels in path count as visited. Seeding it with the start and the avoided pixels keeps the
    // walk from turning back or entering another branch.
    std::vector<int> path{y0 * s.width + x0};
    path.insert(path.end(), avoid.begin(), avoid.end());
    Trace t;
    int x = sx, y = sy;
    t.length = 1;
    for (;;) {
        t.x = x;
        t.y = y;
        // The mark moves along until markAt pixels are walked, so a shorter line leaves it on its
        // last pixel.
        if (t.length <= markAt) {
            t.markX = x;
            t.markY = y;
        }
        const int ring = neighbourRing(s, x, y);
        const int cn = crossingNumber(ring);
        if (cn <= 1 && t.length > 0) {
            // A line end: no continuation except the pixel we came from.
            int next = 0;
            for (int k = 0; k < 8; ++k)
                if ((ring >> k) & 1) {
                    const int p = (y + ringDy[k]) * s.width + (x + ringDx[k]);
                    // An unvisited neighbour means the line goes on despite the low crossing
                    // number, as where two neighbouring pixels form one run.
                    if (std::find(path.begin(), path.end(), p) == path.end()) ++next;
                }
            if (next == 0) {
                t.stop = Trace::Stop::Ending;
                return t;
            }
        }
        // Tested before the length limit, so a junction met on the last allowed pixel is reported
        // as a junction.
        if (cn >= 3 && std::hypot(x - x0, y - y0) > ignoreJunctions) {
            t.stop = Trace::Stop::Junction;
            return t;
        }
        if (t.length >= maxLength) {
            t.stop = Trace::Stop::Limit;
            return t;
        }
        path.push_back(y * s.width + x);
        int nx = -1, ny = -1;
        // The first pass tries the 4-neighbours and the second the diagonals. Going diagonally
        // first would cut a corner and leave its pixel unvisited beside the path.
        for (int pass = 0; pass < 2 && nx < 0; ++pass)
            for (int k = pass; k < 8; k += 2) {
                const int cx = x + ringDx[k], cy = y + ringDy[k];
                if (!s.inside(cx, cy) || !s.at(cx, cy)) continue;
                if (std::find(path.begin(), path.end(), cy * s.width + cx) != path.end()) continue;
                nx = cx;
                ny = cy;
                break;
            }
        // Every set neighbour has been visited or is avoided, as on a closed loop, and this also
        // counts as an ending.
        if (nx < 0) {
            t.stop = Trace::Stop::Ending;
            return t;
        }
        x = nx;
        y = ny;
        ++t.length;
    }
}

std::vector<Candidate> detect(const ByteMap& s, const BlockFields& f) {
    std::vector<Candidate> out;
    // Pixels near a junction already taken, so its neighbours do not count again.
    ByteMap claimed(s.width, s.height);
    const int reach = static_cast<int>(params::junctionMerge);
    // The outermost pixels are left out, so each pixel examined has all eight neighbours inside
    // the map.
    for (int y = 1; y < s.height - 1; ++y)
        for (int x = 1; x < s.width - 1; ++x) {
            if (!s.at(x, y)) continue;
            const int ring = neighbourRing(s, x, y);
            const int cn = crossingNumber(ring);
            // Crossing number 2 is the inside of a line and 0 has no separate line to follow.
            if (cn != 1 && cn < 3) continue;
            Candidate c;
            c.minutia.x = x;
            c.minutia.y = y;
            const auto starts = lineStarts(ring, x, y);
            if (cn == 1) {
                c.minutia.type = MinutiaType::Ending;
                const Trace t = traceLine(s, x, y, starts[0].first, starts[0].second, followLength,
                                          params::directionTrace);
                c.traces.push_back(t);
                c.minutia.angle = refine(std::atan2(t.markY - y, t.markX - x), f, x, y);
            } else {
                // Pixels of one junction lie side by side; the first one found stands for it.
                if (claimed.at(x, y)) continue;
                // Claims a disc around this junction. Endings neither claim pixels nor look at the
                // claims.
                for (int dy = -reach; dy <= reach; ++dy)
                    for (int dx = -reach; dx <= reach; ++dx)
                        if (claimed.inside(x + dx, y + dy) && dx * dx + dy * dy <= params::junctionMerge * params::junctionMerge)
                            claimed.at(x + dx, y + dy) = 1;
                c.minutia.type = MinutiaType::Bifurcation;
                std::vector<int> packedStarts;
                for (const auto& [px, py] : starts) packedStarts.push_back(py * s.width + px);
                std::vector<double> dirs;
                for (size_t i = 0; i < starts.size(); ++i) {
                    // The first pixels of the other lines are barred, because they may touch this
                    // one and the walk could slip into the wrong branch.
                    std::vector<int> avoid;
                    for (size_t j = 0; j < starts.size(); ++j)
                        if (j != i) avoid.push_back(packedStarts[j]);
                    // Junction pixels within the merge radius belong to this same junction and
                    // would otherwise stop the walk at once.
                    const Trace t = traceLine(s, x, y, starts[i].first, starts[i].second, followLength,
                                              params::directionTrace, avoid, params::junctionMerge);
                    c.traces.push_back(t);
                    dirs.push_back(std::atan2(t.markY - y, t.markX - x));
                }
                // The two branches are the closest pair of directions; the
                // minutia points between them.
                double best = 1e9, angle = 0;
                for (size_t i = 0; i < dirs.size(); ++i)
                    for (size_t j = i + 1; j < dirs.size(); ++j) {
                        const double d = angleBetween(dirs[i], dirs[j]);
                        if (d < best) {
                            best = d;
                            // Adding unit vectors gives the middle direction even across the wrap:
                            // 10 and 350 degrees give 0, where a plain mean gives 180.
                            angle = std::atan2(std::sin(dirs[i]) + std::sin(dirs[j]),
                                               std::cos(dirs[i]) + std::cos(dirs[j]));
                        }
                    }
                c.minutia.angle = refine(angle, f, x, y);
            }
            out.push_back(std::move(c));
        }
    return out;
}

}  // namespace qvminutiae
