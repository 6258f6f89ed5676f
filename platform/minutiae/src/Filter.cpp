#include "Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Params.h"

namespace qvminutiae {

namespace {

constexpr double pi = std::numbers::pi;
constexpr int B = params::blockSize;

double angleBetween(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 2 * pi);
    return std::min(d, 2 * pi - d);
}

// Candidates by grid cell, for the searches near a point: every radius used
// here is at most one cell, so a point's own and its 8 neighbouring cells hold
// all it can reach. Keeps the filter linear however many candidates noise makes.
class Grid {
public:
    static constexpr int cell = 16;

    Grid(const std::vector<Candidate>& cs, int width, int height)
        : cols_(width / cell + 1), rows_(height / cell + 1), cells_(static_cast<size_t>(cols_) * rows_) {
        for (size_t i = 0; i < cs.size(); ++i)
            cells_[index(cs[i].minutia.x / cell, cs[i].minutia.y / cell)].push_back(static_cast<int>(i));
    }

    // Calls f(j) for every candidate in the cells around (x, y).
    template <typename F>
    void near(int x, int y, F&& f) const {
        const int cx = x / cell, cy = y / cell;
        for (int gy = std::max(0, cy - 1); gy <= std::min(rows_ - 1, cy + 1); ++gy)
            for (int gx = std::max(0, cx - 1); gx <= std::min(cols_ - 1, cx + 1); ++gx)
                for (int j : cells_[index(gx, gy)]) f(j);
    }

private:
    size_t index(int gx, int gy) const { return static_cast<size_t>(gy) * cols_ + gx; }
    int cols_, rows_;
    std::vector<std::vector<int>> cells_;
};

static_assert(Grid::cell >= params::brokenGap && Grid::cell >= params::clusterRadius &&
              Grid::cell >= params::junctionMerge + 2);

// The candidate of `type` nearest to (x, y) within `radius`, or -1.
int nearest(const std::vector<Candidate>& cs, const Grid& grid, MinutiaType type, int x, int y, double radius) {
    int best = -1;
    double bestD = radius;
    grid.near(x, y, [&](int j) {
        const Minutia& m = cs[static_cast<size_t>(j)].minutia;
        if (m.type != type) return;
        const double d = std::hypot(m.x - x, m.y - y);
        if (d < bestD || (d == bestD && (best < 0 || j < best))) {
            bestD = d;
            best = j;
        }
    });
    return best;
}

int blockOf(int v, int limit) { return std::min(v / B, limit - 1); }

}  // namespace

void filterFalseMinutiae(std::vector<Candidate>& cs, const ByteMap& skeleton, const BlockFields& f) {
    const size_t n = cs.size();
    std::vector<bool> drop(n, false);
    const Grid grid(cs, skeleton.width, skeleton.height);
    // A junction reached by a trace is the bifurcation detected there.
    const double junctionRadius = params::junctionMerge + 2;

    for (size_t i = 0; i < n; ++i) {
        const Candidate& c = cs[i];
        if (c.minutia.type == MinutiaType::Ending) {
            const Trace& t = c.traces.front();
            if (t.length > params::shortRidgeLength) continue;
            if (t.stop == Trace::Stop::Ending) {
                // A short ridge: both of its ends go.
                drop[i] = true;
                const int j = nearest(cs, grid, MinutiaType::Ending, t.x, t.y, 1.5);
                if (j >= 0) drop[static_cast<size_t>(j)] = true;
            } else if (t.stop == Trace::Stop::Junction) {
                // A spur off a ridge: the ending and the fork it makes.
                drop[i] = true;
                const int j = nearest(cs, grid, MinutiaType::Bifurcation, t.x, t.y, junctionRadius);
                if (j >= 0) drop[static_cast<size_t>(j)] = true;
            }
        } else {
            for (const Trace& t : c.traces) {
                if (t.stop != Trace::Stop::Junction || t.length > params::bridgeLength) continue;
                // A bridge between two ridges, or the two forks around a hole.
                const int j = nearest(cs, grid, MinutiaType::Bifurcation, t.x, t.y, junctionRadius);
                if (j == static_cast<int>(i)) continue;
                drop[i] = true;
                if (j >= 0) drop[static_cast<size_t>(j)] = true;
            }
        }
    }

    // Broken ridges: two endings whose ridges point away from each other along
    // the line between them.
    for (size_t i = 0; i < n; ++i) {
        if (cs[i].minutia.type != MinutiaType::Ending) continue;
        grid.near(cs[i].minutia.x, cs[i].minutia.y, [&](int k) {
            const size_t j = static_cast<size_t>(k);
            if (j <= i || cs[j].minutia.type != MinutiaType::Ending) return;
            const Minutia &a = cs[i].minutia, &b = cs[j].minutia;
            const double dx = b.x - a.x, dy = b.y - a.y;
            if (std::hypot(dx, dy) > params::brokenGap) return;
            const double towardB = std::atan2(dy, dx);
            const double limit = params::brokenFacingDeg * pi / 180;
            if (angleBetween(a.angle, towardB + pi) < limit && angleBetween(b.angle, towardB) < limit) {
                drop[i] = true;
                drop[j] = true;
            }
        });
    }

    // The edge of the print, unclear flow, and the image's own edge where the
    // enhancement had no surroundings.
    const int margin = params::gaborRadius + 2;
    for (size_t i = 0; i < n; ++i) {
        const Minutia& m = cs[i].minutia;
        const int bx = blockOf(m.x, f.cols), by = blockOf(m.y, f.rows);
        if (f.borderDistance.at(bx, by) <= params::borderBlocks) drop[i] = true;
        if (f.coherence.at(bx, by) < params::minCoherence) drop[i] = true;
        if (m.x < margin || m.y < margin || m.x >= skeleton.width - margin || m.y >= skeleton.height - margin)
            drop[i] = true;
    }

    // Clusters: many minutiae close together are noise, not ridges.
    std::vector<bool> crowded(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (drop[i]) continue;
        int near = 0;
        grid.near(cs[i].minutia.x, cs[i].minutia.y, [&](int k) {
            const size_t j = static_cast<size_t>(k);
            if (j != i && !drop[j] &&
                std::hypot(cs[j].minutia.x - cs[i].minutia.x, cs[j].minutia.y - cs[i].minutia.y) <
                    params::clusterRadius)
                ++near;
        });
        crowded[i] = near > params::clusterMaxNeighbours;
    }

    for (size_t i = 0; i < n; ++i) {
        Candidate& c = cs[i];
        c.dropped = drop[i] || crowded[i];
        if (c.dropped) continue;
        const int bx = blockOf(c.minutia.x, f.cols), by = blockOf(c.minutia.y, f.rows);
        const double flow = std::min(1.0, f.coherence.at(bx, by) / params::fullQualityCoherence);
        const double contrast = std::min(1.0, f.stdDev.at(bx, by) / params::fullQualityStdDev);
        const double inside =
            std::min(1.0, static_cast<double>(f.borderDistance.at(bx, by)) / (params::borderBlocks + 3));
        c.minutia.quality = std::clamp(static_cast<int>(std::lround(99 * flow * contrast * inside)), 1, 99);
    }
}

std::vector<Minutia> survivors(const std::vector<Candidate>& cs) {
    std::vector<Minutia> out;
    for (const Candidate& c : cs)
        if (!c.dropped) out.push_back(c.minutia);
    return out;
}

}  // namespace qvminutiae
