// Segmentation against the truth of the fingerprint generator: slaps of many
// persons and placements, run through QVFINIMG_ProcessImage, each finger found
// compared with where the generator put its fingertip.
//
//   segmenter_truth [slaps (default 320)] [threads (default 4)]
//
// SEGMENTER_TRUTH_CASES=1 lists every slap; SEGMENTER_TRUTH_DUMP=<case> draws
// that slap with the boxes found into the temporary folder.
//
// Prints fingers found and named correctly, the overlap (intersection over
// union) of their boxes with the true fingertip boxes, hand mix-ups flagged and
// flags raised on slaps of the right hand, per kind of slap and in total.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Fingertips.h"
#include "qvfinimg.h"
#include "qvnfiq.h"

namespace {

using namespace qorv::fp;

// Fingers are numbered 1 to 5 for the right hand and 6 to 10 for the left, thumb first. Both lists
// need the same length, because run puts one or the other into the same slots. Width and height
// are pixels at 500 ppi; run doubles them for 1000 ppi.
struct Kind {
    const char* name;
    int objectCode;
    std::vector<int> fingers;  // left to right in the image
    std::vector<int> swapped;  // the other hand in the same places
    int width, height;
    bool indexes;  // two index fingers, segmented as thumbs
};

// A row's position is its identity: makeCases picks it with i % 6, Outcome::kind stores it and
// main reports rows 0 to 5, so a new row needs both sixes changed. Two indexes are requested under
// the two-thumbs code, which is why that row sets the last flag.
const Kind kKinds[] = {
    {"right four", QVFINIMG_RIGHT_FOUR, {2, 3, 4, 5}, {10, 9, 8, 7}, 1600, 1500, false},
    {"left four", QVFINIMG_LEFT_FOUR, {10, 9, 8, 7}, {2, 3, 4, 5}, 1600, 1500, false},
    {"two thumbs", QVFINIMG_TWO_THUMBS, {6, 1}, {1, 6}, 1600, 1500, false},
    {"right two", QVFINIMG_RIGHT_TWO, {2, 3}, {8, 7}, 1600, 1500, false},
    {"left two", QVFINIMG_LEFT_TWO, {8, 7}, {2, 3}, 1600, 1500, false},
    {"two indexes", QVFINIMG_TWO_THUMBS, {7, 2}, {2, 7}, 1600, 1500, true},
};

// Missing takes the master print away from one slot, Bandaged leaves it almost without contrast,
// and Swapped shows the other hand under an unchanged object code. The per-case listing prints the
// numeric value, 0 to 3 in this order.
enum class Trouble { None, Missing, Bandaged, Swapped };

// dx and dy are pixels at 500 ppi and grow with the resolution in run, extraGapMm is converted
// through the ppi, and the rotation is used as it is. troubleSlot is drawn from 0 to 3 whatever
// the kind, and run folds it into the slots that exist.
struct Case {
    int index;
    int kind;
    uint64_t person;
    double rotation, dx, dy, pressure, extraGapMm, noise, contrast;
    Trouble trouble;
    int troubleSlot;
    int ppi;
};

// iou holds one entry per true fingertip, 0 where no free box overlapped it, so misses weigh on
// the quantiles. extra counts the boxes found that were matched to no fingertip.
struct Outcome {
    int kind = 0;
    Trouble trouble = Trouble::None;
    int ppi = 500;
    int truthFingers = 0, correct = 0, extra = 0;
    std::vector<double> iou;
    uint32_t verdict = 0;
    int status = 0;
    bool cut = false;  // a true fingertip reaches past the image border
    std::vector<std::pair<int, int>> scoreAndNfiq;  // per segment found (500 ppi)
};

// SplitMix64: advances the caller's state and scales the top 53 bits of the mixed value to [0, 1).
// Plain integer arithmetic keeps the sequence the same with every standard library.
double splitmix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) / static_cast<double>(1ull << 53);
}

// The seed is fixed and each case takes eight draws in a set order, so a longer run starts with
// the same cases as a shorter one and a case number means the same slap every time. Adding or
// reordering draws changes the cases.
std::vector<Case> makeCases(int count) {
    std::vector<Case> cases;
    uint64_t s = 2026;
    for (int i = 0; i < count; ++i) {
        Case c;
        c.index = i;
        c.kind = i % 6;
        // 37 persons, numbered 100 to 136. As 37 and 6 share no factor, every kind meets every
        // person within 222 slaps.
        c.person = 100 + static_cast<uint64_t>(i % 37);
        c.rotation = -20 + 40 * splitmix(s);
        c.dx = -50 + 100 * splitmix(s);
        c.dy = -60 + 120 * splitmix(s);
        c.pressure = 0.7 + 0.7 * splitmix(s);
        c.extraGapMm = -1 + 3.5 * splitmix(s);
        // Mostly clean prints, some noisy, faint or smudged ones.
        const double u = splitmix(s), v = splitmix(s);
        // Squaring pulls the draws towards clean prints: u = 0.5 gives noise 0.225 rather than
        // 0.45, and v = 0.5 gives contrast 0.85 rather than 0.7.
        c.noise = 0.9 * u * u;
        c.contrast = 1.0 - 0.6 * v * v;
        // Trouble changes once per block of six slaps, so all six kinds get the same one. Of 48
        // slaps in a row from the start, 6 have a missing finger, 6 a bandaged one, 12 are swapped
        // and 24 have no trouble. Case 20 is in block 3, hence swapped.
        const int t = (i / 6) % 8;
        c.trouble = t == 1 ? Trouble::Missing : t == 2 ? Trouble::Bandaged : (t == 3 || t == 6) ? Trouble::Swapped : Trouble::None;
        c.troubleSlot = static_cast<int>(splitmix(s) * 4);
        // Every fifth block is 1000 ppi, the first being cases 24 to 29. Five and eight share no
        // factor, so 240 slaps pair every trouble value with both resolutions.
        c.ppi = (i / 6) % 5 == 4 ? 1000 : 500;
        cases.push_back(c);
    }
    return cases;
}

// Turns a record's hand and finger into the generator's 1 to 10: left finger 1 becomes 6. For the
// two-indexes kind, finger 1 is first read as 2, so the left one becomes 7. Any other hand value
// gives 0, which equals no true finger.
int fingerOf(const QVFINIMG_SegmentRecord& r, bool indexes) {
    int finger = r.finger;
    if (indexes && finger == 1) finger = 2;
    return r.hand == QVFINIMG_HAND_RIGHT ? finger : r.hand == QVFINIMG_HAND_LEFT ? finger + 5 : 0;
}

// Intersection over union, 0 for boxes that only touch. Two 100 by 100 boxes shifted 20 pixels
// sideways share 8000 of 12000 pixels, which gives 0.67.
double iouOf(const FingertipBox& t, const QVFINIMG_SegmentRecord& r) {
    const double ix = std::min(t.right, double(r.right)) - std::max(t.left, double(r.left));
    const double iy = std::min(t.bottom, double(r.bottom)) - std::max(t.top, double(r.top));
    if (ix <= 0 || iy <= 0) return 0;
    const double inter = ix * iy;
    const double a = (t.right - t.left) * (t.bottom - t.top), b = double(r.right - r.left) * (r.bottom - r.top);
    return inter / (a + b - inter);
}

// Makes one slap, segments it and scores the result. The work buffer must belong to the calling
// thread alone, while the rotation buffer is the one shared by the process.
Outcome run(const Case& c, std::vector<unsigned char>& work, std::vector<unsigned char>& rotation) {
    const Kind& k = kKinds[c.kind];
    Outcome o;
    o.kind = c.kind;
    o.trouble = c.trouble;
    o.ppi = c.ppi;
    const int scale = c.ppi / 500;
    const int width = k.width * scale, height = k.height * scale;
    // The request keeps the kind's object code even when the other hand is shown. The truth then
    // holds the other hand's fingers, so a box counts as correct only if it is named after the
    // hand in the image.
    const std::vector<int>& order = c.trouble == Trouble::Swapped ? k.swapped : k.fingers;
    const int slot = c.troubleSlot % static_cast<int>(order.size());
    std::vector<SlapFinger> slots;
    const double gap = c.extraGapMm * c.ppi / 25.4;
    for (size_t i = 0; i < order.size(); ++i) {
        SlapFinger f{order[i], cachedMaster(c.person, order[i], c.ppi), {}};
        // The slot stays in the list without a print, so the seeds and offsets of the other
        // fingers, which depend on their index, do not move.
        if (c.trouble == Trouble::Missing && static_cast<int>(i) == slot) f.master = nullptr;
        f.params.pressure = c.pressure;
        f.params.noise = c.noise;
        f.params.contrast = c.contrast;
        f.params.distortion = 0.3;
        f.params.seed = c.person * 31 + i;
        // Spreads the slots evenly about the middle: four fingers with a gap of 10 pixels move by
        // -15, -5, 5 and 15. A negative gap pushes them together.
        f.params.dx = (i - (order.size() - 1) / 2.0) * gap;
        // Has to follow the general contrast setting above, which would otherwise overwrite it.
        if (c.trouble == Trouble::Bandaged && static_cast<int>(i) == slot) f.params.contrast = 0.04;
        slots.push_back(f);
    }
    const HandPose pose{c.dx * scale, c.dy * scale, c.rotation};
    GreyImage img = slapImpression(slots, pose, {width, height});
    std::vector<FingertipBox> truth = slapFingertips(slots, pose, {width, height});
    // A bandaged finger is not expected to be found, so it leaves the truth; a box reported there
    // counts as extra.
    if (c.trouble == Trouble::Bandaged) {
        const int finger = order[slot];
        truth.erase(std::remove_if(truth.begin(), truth.end(), [&](const FingertipBox& b) { return b.finger == finger; }),
                    truth.end());
    }
    // The records point into segs, so these vectors must neither be resized nor go away before the
    // quality measure below has read them.
    const int segW = 800 * scale, segH = 750 * scale;
    std::vector<std::vector<unsigned char>> segs(4, std::vector<unsigned char>(static_cast<size_t>(segW) * segH));
    QVFINIMG_SegmentRecord records[4]{};
    for (int i = 0; i < 4; ++i) records[i].image = segs[i].data();
    int found = 0;
    uint32_t verdict = 0;
    const uint32_t options = c.ppi == 1000 ? QVFINIMG_OPT_1000DPI : 0;
    if (c.ppi == 1000) QVFINIMG_SetRotationBuffer(rotation.data(), static_cast<int>(rotation.size()));
    o.status = QVFINIMG_ProcessImage(img.pixels.data(), width, height, k.objectCode, options, records, segW, segH,
                                     &found, &verdict, nullptr, 0, work.data(), static_cast<int>(work.size()));
    o.verdict = verdict;
    if (const char* dump = std::getenv("SEGMENTER_TRUTH_DUMP"); dump && std::atoi(dump) == c.index) {
        // The slap as a PGM picture with the found boxes drawn, for a look at one case.
        std::vector<uint8_t> px = img.pixels;
        // Draws the top and bottom edges only, on a copy, so the picture that was segmented stays
        // as it was. The bottom is exclusive, hence the last row at bottom - 1.
        for (int r = 0; r < found; ++r)
            for (int x = std::max(0, records[r].left); x < std::min(width, records[r].right); ++x)
                for (int y : {records[r].top, records[r].bottom - 1})
                    if (y >= 0 && y < height) px[static_cast<size_t>(y) * width + x] = 0;
        // Into the temporary folder, not wherever the program was started.
        const std::string name =
            (std::filesystem::temp_directory_path() / ("segmenter-case-" + std::to_string(c.index) + ".pgm")).string();
        std::printf("case %d drawn into %s\n", c.index, name.c_str());
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fprintf(f, "P5\n%d %d\n255\n", width, height);
            std::fwrite(px.data(), 1, px.size(), f);
            std::fclose(f);
        }
        for (int r = 0; r < found; ++r)
            std::printf("case %d record %d: hand %d finger %d box %d %d %d %d tilt %d\n", c.index, r, records[r].hand,
                        records[r].finger, records[r].left, records[r].top, records[r].right, records[r].bottom,
                        records[r].inclination);
        for (const FingertipBox& t : truth)
            std::printf("case %d truth finger %d box %.0f %.0f %.0f %.0f tilt %.1f\n", c.index, t.finger, t.left, t.top,
                        t.right, t.bottom, t.angleDeg);
    }
    o.truthFingers = static_cast<int>(truth.size());
    for (const FingertipBox& t : truth)
        if (t.left < 0 || t.top < 0 || t.right > width || t.bottom > height) o.cut = true;
    std::vector<bool> used(found, false);
    // Greedy matching: each fingertip in turn takes the free box that overlaps it most, and a box
    // serves one fingertip at most.
    for (const FingertipBox& t : truth) {
        int best = -1;
        double bestIou = 0;
        for (int r = 0; r < found; ++r)
            if (!used[r] && iouOf(t, records[r]) > bestIou) bestIou = iouOf(t, records[r]), best = r;
        o.iou.push_back(bestIou);
        // Above 0.3 the box is used up even if its name is wrong, so a misnamed finger is neither
        // correct nor extra. At or below it the box stays free for later fingertips.
        if (best >= 0 && bestIou > 0.3) {
            used[best] = true;
            if (fingerOf(records[best], k.indexes) == t.finger) ++o.correct;
        }
    }
    for (int r = 0; r < found; ++r) o.extra += used[r] ? 0 : 1;
    // The score is to rank segments as the NFIQ-style measure does.
    if (c.ppi == 500)
        for (int r = 0; r < found; ++r) {
            int nfiq = 0;
            if (QVNFIQ_GetImageQuality(segs[r].data(), segW, segH, &nfiq, 0) == QVNFIQ_OK)
                o.scoreAndNfiq.emplace_back(records[r].score, nfiq);
        }
    return o;
}

// Takes its own copy because it sorts. The index is rounded down: of ten values, q = 0.5 picks the
// fifth smallest and q = 0.05 the smallest.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * (v.size() - 1))];
}

// Prints one row for the outcomes that pick accepts; a slap can appear in several rows, for
// example under its kind, its trouble and the total.
void report(const char* name, const std::vector<Outcome>& all, auto pick) {
    int slaps = 0, truth = 0, correct = 0, extra = 0, swapped = 0, flagged = 0, clean = 0, falseFlags = 0,
        anyVerdict = 0, failed = 0, cut = 0, cutFlagged = 0;
    std::vector<double> iou;
    for (const Outcome& o : all) {
        if (!pick(o)) continue;
        ++slaps;
        failed += o.status != 0;
        truth += o.truthFingers, correct += o.correct, extra += o.extra;
        iou.insert(iou.end(), o.iou.begin(), o.iou.end());
        // Each slap falls into one group, tested in this order: a swapped slap that is also cut
        // off counts as swapped only. Slaps with a missing or bandaged finger can land in the
        // clean group, so a verdict raised for them shows under "any verdict".
        if (o.trouble == Trouble::Swapped) {
            ++swapped;
            flagged += (o.verdict & QVFINIMG_VERDICT_HAND_MIXUP) != 0;
        } else if (o.cut) {
            ++cut;
            cutFlagged += (o.verdict & QVFINIMG_VERDICT_INCOMPLETE) != 0;
        } else {
            ++clean;
            falseFlags += (o.verdict & QVFINIMG_VERDICT_HAND_MIXUP) != 0;
            anyVerdict += o.verdict != 0;
        }
    }
    // Short runs leave some groups empty; the first six slaps, for example, have no trouble at
    // all. Such rows are skipped.
    if (!slaps) return;
    std::printf("%-14s slaps %4d  fingers right %6.2f %% (%d of %d, %d extra)  IoU median %.3f p5 %.3f  "
                "mix-ups flagged %6.2f %% (%d)  false flags %5.2f %%  any verdict %5.2f %%  cut off flagged %d of %d  "
                "failed %d\n",
                name, slaps, truth ? 100.0 * correct / truth : 0, correct, truth, extra, quantile(iou, 0.5),
                quantile(iou, 0.05), swapped ? 100.0 * flagged / swapped : 100.0, swapped,
                clean ? 100.0 * falseFlags / clean : 0, clean ? 100.0 * anyVerdict / clean : 0, cutFlagged, cut, failed);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 320;
    const int threads = std::clamp(argc > 2 ? std::atoi(argv[2]) : 4, 1, 8);
    const std::vector<Case> cases = makeCases(count);
    // Sized before the threads start. Each worker writes only the elements whose index it drew, so
    // the results need no lock and their order does not depend on the thread count.
    std::vector<Outcome> outcomes(cases.size());
    std::atomic<size_t> next{0};
    // One rotation buffer serves the process; 1000 ppi requests take turns on it.
    std::vector<unsigned char> rotation(static_cast<size_t>(QVFINIMG_RotationBufferSize(3200, 3000)));
    auto worker = [&] {
        std::vector<unsigned char> work(QVFINIMG_WORK_BUFFER_SIZE);
        // The atomic increment hands out each index once; a worker stops at the first index past
        // the end.
        for (size_t i; (i = next++) < cases.size();) outcomes[i] = run(cases[i], work, rotation);
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    // Only after the join, when no request can still be using the buffer, and before the vector
    // behind it is freed.
    QVFINIMG_SetRotationBuffer(nullptr, 0);

    if (std::getenv("SEGMENTER_TRUTH_CASES"))
        for (size_t i = 0; i < cases.size(); ++i) {
            const Outcome& o = outcomes[i];
            const Case& c = cases[i];
            std::printf("case %3zu %-12s person %3llu rot %6.1f gap %5.1f trouble %d slot %d ppi %d: verdict %u right %d/%d "
                        "extra %d cut %d iou",
                        i, kKinds[c.kind].name, static_cast<unsigned long long>(c.person), c.rotation, c.extraGapMm,
                        static_cast<int>(c.trouble), c.troubleSlot, c.ppi, o.verdict, o.correct, o.truthFingers, o.extra,
                        o.cut);
            for (double v : o.iou) std::printf(" %.2f", v);
            std::printf("\n");
        }
    for (int k = 0; k < 6; ++k) report(kKinds[k].name, outcomes, [&](const Outcome& o) { return o.kind == k; });
    report("missing", outcomes, [](const Outcome& o) { return o.trouble == Trouble::Missing; });
    report("bandaged", outcomes, [](const Outcome& o) { return o.trouble == Trouble::Bandaged; });
    report("swapped", outcomes, [](const Outcome& o) { return o.trouble == Trouble::Swapped; });
    report("1000 ppi", outcomes, [](const Outcome& o) { return o.ppi == 1000; });
    report("all", outcomes, [](const Outcome&) { return true; });
    // Spearman's rank correlation of score and NFIQ class over all segments.
    std::vector<std::pair<int, int>> pairs;
    for (const Outcome& o : outcomes) pairs.insert(pairs.end(), o.scoreAndNfiq.begin(), o.scoreAndNfiq.end());
    // Ranks the pairs by one member, giving equal values the mean of their positions. This matters
    // for the NFIQ classes, where a handful of values covers all segments.
    auto ranks = [&](auto key) {
        std::vector<size_t> order(pairs.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(pairs[a]) < key(pairs[b]); });
        std::vector<double> rank(pairs.size());
        for (size_t i = 0; i < order.size();) {
            size_t j = i;
            while (j < order.size() && key(pairs[order[j]]) == key(pairs[order[i]])) ++j;
            // The run of equal values covers positions i to j - 1: for positions 2, 3 and 4, i is
            // 2 and j is 5, so each gets rank 3.
            for (size_t k = i; k < j; ++k) rank[order[k]] = (i + j - 1) / 2.0;
            i = j;
        }
        return rank;
    };
    const auto rs = ranks([](const std::pair<int, int>& p) { return p.first; });
    const auto rn = ranks([](const std::pair<int, int>& p) { return p.second; });
    double ms = 0, mn = 0;
    for (size_t i = 0; i < pairs.size(); ++i) ms += rs[i], mn += rn[i];
    // The divisor is at least 1, so a run without rated segments does not divide by zero.
    ms /= std::max<size_t>(1, pairs.size()), mn /= std::max<size_t>(1, pairs.size());
    // Pearson's correlation of the two rank lists is Spearman's coefficient. If either list has no
    // spread, 0 is printed instead of a division by zero.
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
        sab += (rs[i] - ms) * (rn[i] - mn), saa += (rs[i] - ms) * (rs[i] - ms), sbb += (rn[i] - mn) * (rn[i] - mn);
    int classes[6] = {0, 0, 0, 0, 0, 0};
    for (const auto& p : pairs) ++classes[std::clamp(p.second, 0, 5)];
    std::printf("NFIQ classes 1..5 of the segments: %d %d %d %d %d\n", classes[1], classes[2], classes[3], classes[4],
                classes[5]);
    std::printf("score against NFIQ over %zu segments: Spearman %.3f (negative: a higher score goes with a better "
                "class)\n",
                pairs.size(), saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0.0);
    // The goals are printed for the reader to compare; the exit status is 0 whatever the results.
    std::printf("goals: fingers right >= 99 %%, IoU median >= 0.8, mix-ups flagged >= 99 %%, false flags <= 1 %%\n");
    return 0;
}
