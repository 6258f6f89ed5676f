// The synthetic subjects under the population of conditions a live-scan
// station meets, measured with our own minutiae detector, matcher and quality
// measure.
//
// Every person gives each finger three times: as a segment cut from a slap
// (right four, left four, thumbs) around the finger's true fingertip, and as
// two rolled prints, each impression under conditions drawn from the
// population (dry, wet, partial, smudged, distorted, ...). Genuine pairs
// compare a segment with the rolled prints of its finger; impostor pairs
// compare it with rolled prints of other people's fingers of the same pattern
// class, and with the person's other fingers. Each print's quality is set
// against the mean of its two genuine scores.
//
// Prints minutiae counts, the quality classes, the score distributions, and
// how well each quality class predicts matching:
//   subjects_measure [--persons N] [--first-person S] [--threads T] [--same-class K] [--calibrate]
// --calibrate fits the quality measure's utility weights to the genuine scores
// and cuts the corpus into fifths by predicted utility, and prints both as the
// constants of platform/nfiq/src/Params.h. Exit status 0, or 2 on a usage error.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Quality.h"
#include "bench/common/Parallel.h"
#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Fingertips.h"
#include "qvmatcher.h"
#include "qvminutiae.h"

namespace {

constexpr double kPpmm = 19.68;
constexpr int kLowScore = 24;  // the sequence check's line
constexpr int kSegmentMargin = 16;

struct Options {
    int persons = 50;
    int firstPerson = 1;
    int threads = 8;
    int sameClass = 10;
    bool calibrate = false;
};

struct SetDeleter {
    void operator()(qvm_minutiae* s) const { free_minutiae(s); }
};
using Set = std::unique_ptr<qvm_minutiae, SetDeleter>;

struct Impression {
    Set minutiae;
    qvnfiq::QualityResult quality;
};

struct Finger {
    qorv::fp::PatternClass pattern{};
    Impression segment, rolled;
    Impression secondRolled;  // a second roll, so each impression has two genuine partners
};

struct Person {
    std::array<Finger, 10> fingers;  // finger numbers 1..10
};

Impression measure(const std::vector<uint8_t>& pixels, int width, int height) {
    Impression m;
    qvm_minutiae* raw = nullptr;
    if (get_minutiae(&raw, pixels.data(), width, height, 8, kPpmm) < 0 || raw == nullptr) {
        std::fprintf(stderr, "get_minutiae failed\n");
        std::exit(3);
    }
    m.minutiae.reset(raw);
    m.quality = qvnfiq::rateImage({pixels.data(), width, height});
    return m;
}

// The slap cut to one fingertip's box and a margin, as a segmentation hands it on.
std::vector<uint8_t> cut(const qorv::fp::GreyImage& slap, const qorv::fp::FingertipBox& b, int& width, int& height) {
    const int x0 = std::max(0, static_cast<int>(b.left) - kSegmentMargin);
    const int y0 = std::max(0, static_cast<int>(b.top) - kSegmentMargin);
    const int x1 = std::min(slap.width, static_cast<int>(b.right) + kSegmentMargin);
    const int y1 = std::min(slap.height, static_cast<int>(b.bottom) + kSegmentMargin);
    width = std::max(1, x1 - x0), height = std::max(1, y1 - y0);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height, 255);
    for (int y = 0; y < height && y0 + y < slap.height; ++y)
        for (int x = 0; x < width && x0 + x < slap.width; ++x)
            out[static_cast<size_t>(y) * width + x] = slap.at(x0 + x, y0 + y);
    return out;
}

void acquire(int personSeed, Person& person) {
    const auto seed = static_cast<uint64_t>(personSeed);
    std::mt19937_64 rng(0x5B7EC75ull ^ seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::shared_ptr<const qorv::fp::MasterPrint> masters[10];
    for (int f = 1; f <= 10; ++f) {
        masters[f - 1] = std::make_shared<const qorv::fp::MasterPrint>(qorv::fp::makeMaster(seed, f, 500));
        person.fingers[static_cast<size_t>(f - 1)].pattern = masters[f - 1]->pattern;
    }
    const std::vector<std::vector<int>> slaps = {{2, 3, 4, 5}, {10, 9, 8, 7}, {6, 1}};
    for (const auto& order : slaps) {
        std::vector<qorv::fp::SlapFinger> slots;
        for (int f : order)
            slots.push_back({f, masters[f - 1], qorv::fp::populationConditions(rng(), qorv::fp::ImpressionKind::Slap)});
        const qorv::fp::HandPose pose{20 * u(rng), 20 * u(rng), 8 * u(rng)};
        const qorv::fp::Canvas canvas{1600, order.size() == 2 ? 1000 : 1500};
        const qorv::fp::GreyImage slap = qorv::fp::slapImpression(slots, pose, canvas);
        for (const qorv::fp::FingertipBox& b : qorv::fp::slapFingertips(slots, pose, canvas)) {
            int w = 0, h = 0;
            const std::vector<uint8_t> seg = cut(slap, b, w, h);
            person.fingers[static_cast<size_t>(b.finger - 1)].segment = measure(seg, w, h);
        }
    }
    for (int f = 1; f <= 10; ++f)
        for (Impression* to : {&person.fingers[static_cast<size_t>(f - 1)].rolled,
                               &person.fingers[static_cast<size_t>(f - 1)].secondRolled}) {
            qorv::fp::ImpressionParams p = qorv::fp::populationConditions(rng(), qorv::fp::ImpressionKind::Rolled);
            p.dx = 25 * u(rng), p.dy = 25 * u(rng), p.rotationDeg = 10 * u(rng);
            const qorv::fp::GreyImage rolled =
                qorv::fp::rolledImpression(*masters[f - 1], p, {800, 750}, 1.0, u(rng) < 0 ? -1 : 1);
            *to = measure(rolled.pixels, rolled.width, rolled.height);
        }
}

int score(const qvm_minutiae* probe, const qvm_minutiae* reference) {
    const int s = boz_direct_call(200, probe, reference);
    if (s < 0) {
        std::fprintf(stderr, "boz_direct_call failed: %s\n", qvb_status_text(s));
        std::exit(3);
    }
    return s;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(std::floor(p / 100 * (v.size() - 1) + 0.5)))];
}

double shareBelow(const std::vector<double>& v, double line) {
    if (v.empty()) return 0;
    return 100.0 * std::count_if(v.begin(), v.end(), [&](double s) { return s < line; }) / v.size();
}

void printDistribution(const char* name, const std::vector<double>& v) {
    std::printf("%-24s %6zu  median %5.0f  5th %5.0f  95th %5.0f  below %d: %6.2f %%  at or above: %6.2f %%\n", name,
                v.size(), percentile(v, 50), percentile(v, 5), percentile(v, 95), kLowScore, shareBelow(v, kLowScore),
                100 - shareBelow(v, kLowScore));
}

std::vector<double> ranks(const std::vector<double>& v) {
    std::vector<size_t> order(v.size());
    for (size_t i = 0; i < v.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return v[a] < v[b]; });
    std::vector<double> r(v.size());
    for (size_t i = 0; i < order.size();) {
        size_t j = i;
        while (j + 1 < order.size() && v[order[j + 1]] == v[order[i]]) ++j;
        for (size_t k = i; k <= j; ++k) r[order[k]] = (i + j) / 2.0;
        i = j + 1;
    }
    return r;
}

double spearman(const std::vector<double>& a, const std::vector<double>& b) {
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    double ma = 0, mb = 0;
    for (size_t i = 0; i < ra.size(); ++i) ma += ra[i] / ra.size(), mb += rb[i] / rb.size();
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < ra.size(); ++i)
        sab += (ra[i] - ma) * (rb[i] - mb), saa += (ra[i] - ma) * (ra[i] - ma), sbb += (rb[i] - mb) * (rb[i] - mb);
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

// Least squares for four unknowns (normal equations, Gauss-Jordan).
std::array<double, 4> fit(const std::vector<std::array<double, 4>>& x, const std::vector<double>& y) {
    double a[4][5] = {};
    for (size_t k = 0; k < x.size(); ++k)
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) a[i][j] += x[k][i] * x[k][j];
            a[i][4] += x[k][i] * y[k];
        }
    for (int i = 0; i < 4; ++i) a[i][i] += 1e-9;
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
        for (int j = 0; j < 5; ++j) std::swap(a[c][j], a[pivot][j]);
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[c][c] == 0) continue;
            const double f = a[r][c] / a[c][c];
            for (int j = 0; j < 5; ++j) a[r][j] -= f * a[c][j];
        }
    }
    std::array<double, 4> w{};
    for (int i = 0; i < 4; ++i) w[i] = a[i][i] == 0 ? 0 : a[i][4] / a[i][i];
    return w;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        auto value = [&](int& out, int lo) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v < lo || v > 100000) return false;
            out = static_cast<int>(v);
            return true;
        };
        const std::string a = argv[i];
        bool ok = false;
        if (a == "--persons") ok = value(o.persons, 2);
        else if (a == "--first-person") ok = value(o.firstPerson, 0);
        else if (a == "--threads") ok = value(o.threads, 1);
        else if (a == "--same-class") ok = value(o.sameClass, 0);
        else if (a == "--calibrate") ok = o.calibrate = true;
        if (!ok) {
            std::fprintf(stderr, "usage: %s [--persons N>=2] [--first-person S] [--threads T] [--same-class K] "
                                 "[--calibrate]\n", argv[0]);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 2;
    std::vector<Person> persons(static_cast<size_t>(o.persons));
    const auto t0 = std::chrono::steady_clock::now();
    qorv::bench::parallelFor(o.persons, o.threads,
                             [&](int i) { acquire(o.firstPerson + i, persons[static_cast<size_t>(i)]); });
    const double acquireS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    // Genuine and impostor scores; each impression takes its genuine pair's score.
    std::vector<double> genuine, sameClass, samePerson, segMinutiae, rolledMinutiae;
    struct Rated {
        const qvnfiq::QualityResult* quality;
        double genuineScore;
        bool rolled;
    };
    std::vector<Rated> rated;
    for (int p = 0; p < o.persons; ++p)
        for (int f = 0; f < 10; ++f) {
            const Finger& probe = persons[static_cast<size_t>(p)].fingers[static_cast<size_t>(f)];
            const int g = score(probe.segment.minutiae.get(), probe.rolled.minutiae.get());
            const int g2 = score(probe.segment.minutiae.get(), probe.secondRolled.minutiae.get());
            const int rr = score(probe.secondRolled.minutiae.get(), probe.rolled.minutiae.get());
            genuine.push_back(g);
            genuine.push_back(g2);
            // Each impression's utility: the mean of its two genuine scores.
            rated.push_back({&probe.segment.quality, (g + g2) / 2.0, false});
            rated.push_back({&probe.rolled.quality, (g + rr) / 2.0, true});
            rated.push_back({&probe.secondRolled.quality, (g2 + rr) / 2.0, true});
            segMinutiae.push_back(probe.segment.minutiae->count);
            rolledMinutiae.push_back(probe.rolled.minutiae->count);
            rolledMinutiae.push_back(probe.secondRolled.minutiae->count);
            for (int h = 0; h < 10; ++h)
                if (h != f)
                    samePerson.push_back(score(probe.segment.minutiae.get(),
                                               persons[static_cast<size_t>(p)].fingers[static_cast<size_t>(h)].rolled.minutiae.get()));
            int found = 0;
            for (int k = 1; k < o.persons && found < o.sameClass; ++k)
                for (int h = 0; h < 10 && found < o.sameClass; ++h) {
                    const Finger& ref = persons[static_cast<size_t>((p + k) % o.persons)].fingers[static_cast<size_t>(h)];
                    if (ref.pattern != probe.pattern) continue;
                    sameClass.push_back(score(probe.segment.minutiae.get(), ref.rolled.minutiae.get()));
                    ++found;
                }
        }

    std::printf("persons %d (seeds %d..%d), %d fingers, each as a slap segment and two rolled prints under the "
                "population of conditions; %.1f s (%d threads)\n",
                o.persons, o.firstPerson, o.firstPerson + o.persons - 1, 10 * o.persons, acquireS, o.threads);
    std::printf("minutiae per segment:      median %.0f, 5th %.0f, 95th %.0f\n", percentile(segMinutiae, 50),
                percentile(segMinutiae, 5), percentile(segMinutiae, 95));
    std::printf("minutiae per rolled print: median %.0f, 5th %.0f, 95th %.0f\n", percentile(rolledMinutiae, 50),
                percentile(rolledMinutiae, 5), percentile(rolledMinutiae, 95));
    printDistribution("genuine segment/rolled", genuine);
    printDistribution("impostor same class", sameClass);
    printDistribution("impostor same person", samePerson);

    // Quality classes, and what each class says about matching.
    std::vector<double> utility, label;
    // (Rated entries carry the mean of two genuine scores.)
    std::array<std::vector<double>, 6> byClass;
    std::array<int, 6> segClasses{}, rolledClasses{};
    for (const Rated& r : rated) {
        byClass[static_cast<size_t>(r.quality->nfiq)].push_back(r.genuineScore);
        (r.rolled ? rolledClasses : segClasses)[static_cast<size_t>(r.quality->nfiq)]++;
        utility.push_back(r.quality->score);
        label.push_back(r.genuineScore);
    }
    std::printf("quality classes 1..5, segments:      %d %d %d %d %d\n", segClasses[1], segClasses[2], segClasses[3],
                segClasses[4], segClasses[5]);
    std::printf("quality classes 1..5, rolled prints: %d %d %d %d %d\n", rolledClasses[1], rolledClasses[2],
                rolledClasses[3], rolledClasses[4], rolledClasses[5]);
    for (int c = 1; c <= 5; ++c)
        std::printf("  class %d: %4zu prints, their genuine scores median %5.0f, below %d: %6.2f %%\n", c,
                    byClass[static_cast<size_t>(c)].size(), percentile(byClass[static_cast<size_t>(c)], 50), kLowScore,
                    shareBelow(byClass[static_cast<size_t>(c)], kLowScore));
    std::printf("Spearman (quality utility, genuine score of the print's pair): %.3f\n", spearman(utility, label));

    if (o.calibrate) {
        // The utility is the genuine score the print's features predict, fitted
        // in log units: ln(1 + score).
        std::vector<std::array<double, 4>> x;
        std::vector<double> y, flatScores;
        for (const Rated& r : rated) {
            if (!r.rolled) flatScores.push_back(std::log1p(r.genuineScore));
            if (r.quality->foregroundBlocks < 12) continue;
            const auto& f = r.quality->features;
            x.push_back({1.0, std::log1p(f.usableArea), f.meanQuality, f.highShare});
            y.push_back(std::log1p(r.genuineScore));
        }
        // Every feature may only raise the utility: a feature whose weight comes
        // out negative (they overlap) is dropped and the rest fitted again.
        std::array<bool, 4> used{true, true, true, true};
        std::array<double, 4> w{};
        for (int round = 0; round < 4; ++round) {
            std::vector<std::array<double, 4>> xs = x;
            for (auto& row : xs)
                for (int k = 1; k < 4; ++k)
                    if (!used[static_cast<size_t>(k)]) row[static_cast<size_t>(k)] = 0;
            w = fit(xs, y);
            bool dropped = false;
            for (int k = 1; k < 4; ++k)
                if (used[static_cast<size_t>(k)] && w[static_cast<size_t>(k)] < 0) used[static_cast<size_t>(k)] = false, dropped = true;
            if (!dropped) break;
        }
        for (int k = 1; k < 4; ++k)
            if (!used[static_cast<size_t>(k)]) w[static_cast<size_t>(k)] = 0;
        std::vector<double> predicted;
        for (const auto& row : x) predicted.push_back(w[0] + w[1] * row[1] + w[2] * row[2] + w[3] * row[3]);
        std::printf("calibration on %zu prints: Spearman (predicted, genuine) %.3f\n", predicted.size(),
                    spearman(predicted, y));
        for (int k = 1; k < 4; ++k) {
            std::vector<double> col;
            for (const auto& row : x) col.push_back(row[static_cast<size_t>(k)]);
            std::printf("  feature %d alone: Spearman %.3f\n", k, spearman(col, y));
        }
        // Class limits by how far the predicted genuine score stands above the
        // line at which our matcher's scores tell a finger from another (the
        // sequence check's 24; same-class impostors stay below it): class 5
        // under the line, 4 under twice it, 3 under three times, 2 under four
        // times, 1 above. The fifths of the flat prints' genuine scores are
        // printed beside them for comparison.
        std::printf("inline constexpr double utilityWeights[4] = {%.4f, %.4f, %.4f, %.4f};\n", w[0], w[1], w[2], w[3]);
        std::printf("inline constexpr double classLimits[4] = {%.4f, %.4f, %.4f, %.4f};  // predicted scores %d %d %d %d\n",
                    std::log1p(4.0 * kLowScore), std::log1p(3.0 * kLowScore), std::log1p(2.0 * kLowScore),
                    std::log1p(1.0 * kLowScore), 4 * kLowScore, 3 * kLowScore, 2 * kLowScore, kLowScore);
        std::printf("fifths of the flat prints' genuine scores: %.0f %.0f %.0f %.0f; same-class impostors' 99.5th "
                    "percentile %.0f\n",
                    std::expm1(percentile(flatScores, 80)), std::expm1(percentile(flatScores, 60)),
                    std::expm1(percentile(flatScores, 40)), std::expm1(percentile(flatScores, 20)),
                    percentile(sameClass, 99.5));
    }
    return 0;
}
