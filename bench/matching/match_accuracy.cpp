// Accuracy of the minutiae extractor and matcher together on the simulator's
// synthetic subjects, through the two libraries' C calls.
//
// For every person, each finger is taken from a slap (right four, left four,
// thumbs) as the segment the segmentation library cuts (or, with
// --true-fingertips, a segment cut around the finger's true fingertip), and
// rolled on its own. Genuine pairs compare a segment with the rolled print of
// the same finger; impostor pairs compare it with the rolled prints of the
// person's other nine fingers, of the same finger of other persons and of other
// persons' fingers with the same pattern class. Every impression has its own
// placement and rotation, and its conditions drawn from the population a
// live-scan station sees (dry, wet, partial, smudged, distorted, ...), as the
// simulator's subjects have them.
//
// Prints the score distributions and the error rates at the low-score line:
//   match_accuracy [--persons N] [--first-person S] [--threads T]
//                  [--other-persons K] [--same-class K] [--threshold V]
//                  [--scores FILE] [--true-fingertips] [--harder] [--failures]
//                  [--dump DIR]
// --scores writes every pair as a line "kind score probe reference" (kind:
// genuine, same-person, other-person; probe and reference as person seed:finger;
// same-class pairs add " same-class"), then the two sets' minutiae counts.
// --failures lists every genuine pair below the line with its minutiae counts,
// the conditions of both impressions and whether the segmentation named the
// segment after another finger. --dump writes every segment and rolled print as
// DIR/<person>_<finger>_{segment,rolled}.pgm, with the minutiae beside them in
// .txt files (x y angle type quality), for a look at a few persons.
//
// A segment of the segmentation library that does not lie on the fingertip it is
// named after (its centre lies in another finger's fingertip, or in none, as the
// generator drew them) is counted: its genuine pair compares two different
// fingers or a finger with another part of the hand, which is the
// segmentation's fault, not the matcher's.
// Exit status 0 when the goals hold (at most 1 % of genuine pairs below the
// line; at most 0.1 % of impostor pairs, and 0.5 % of same-class ones, at or
// above it), 1 when they do not, 2 on a usage error.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/common/Parallel.h"
#include "platform/fingerprints/Fingerprints.h"
#include "platform/fingerprints/Fingertips.h"
#include "qvfinimg.h"
#include "qvmatcher.h"
#include "qvminutiae.h"

namespace {

constexpr double kPpmm = 19.68;
constexpr int kRolledWidth = 800, kRolledHeight = 750;
constexpr int kSlapWidth = 1600, kSlapHeight = 1500;
constexpr int kSegmentWidth = 400, kSegmentHeight = 500;
constexpr int kSegmentTopMargin = 20;  // segment rows above the fingertip
constexpr double kSegmentSideMargin = 12;  // pixels kept beside the fingertip's box

struct Options {
    int persons = 50;
    int firstPerson = 1;
    int threads = 8;
    int otherPersons = 10;
    int sameClass = 10;
    int threshold = 24;
    std::string scoresFile;
    bool trueFingertips = false;
    // Instead of the population's conditions, every impression varied widely:
    // dry to wet, noisy, faint and strongly distorted, rolled prints turned up
    // to 45 degrees.
    bool harder = false;
    bool failures = false;
    std::string dumpDir;
};

struct SetDeleter {
    void operator()(qvm_minutiae* s) const { free_minutiae(s); }
};
using Set = std::unique_ptr<qvm_minutiae, SetDeleter>;

struct Finger {
    qorv::fp::PatternClass pattern{};
    Set segment;  // from the slap
    Set rolled;
    qorv::fp::ImpressionParams slapConditions, rolledConditions;
    // When the segment does not lie on the fingertip it is named after: the
    // finger it shows instead, or -1 when it lies on no fingertip.
    int misnamedAs = 0;
};

struct Person {
    Finger fingers[10];  // finger numbers 1..10
    int unsegmented = 0;  // fingers the segmentation library did not find
};

// The variation of one impression, from its own seed.
qorv::fp::ImpressionParams vary(std::mt19937_64& rng, bool harder, qorv::fp::ImpressionKind kind) {
    if (!harder) return qorv::fp::populationConditions(rng(), kind);
    std::uniform_real_distribution<double> u(0, 1);
    qorv::fp::ImpressionParams p;
    p.pressure = 0.6 + 0.9 * u(rng);
    p.noise = 0.1 + 0.5 * u(rng);
    p.distortion = 0.3 + 0.7 * u(rng);
    p.contrast = 0.5 + 0.5 * u(rng);
    p.seed = rng();
    return p;
}

// Writes the image and its minutiae when --dump is given.
void dump(const Options& o, int person, int finger, const char* what, const std::vector<uint8_t>& pixels, int width,
          int height, const qvm_minutiae& set) {
    if (o.dumpDir.empty()) return;
    const std::string base = o.dumpDir + "/" + std::to_string(person) + "_" + std::to_string(finger) + "_" + what;
    if (FILE* f = std::fopen((base + ".pgm").c_str(), "wb")) {
        std::fprintf(f, "P5\n%d %d\n255\n", width, height);
        std::fwrite(pixels.data(), 1, pixels.size(), f);
        std::fclose(f);
    }
    if (FILE* f = std::fopen((base + ".txt").c_str(), "w")) {
        for (int i = 0; i < set.count; ++i)
            std::fprintf(f, "%d %d %d %d %d\n", set.list[i].x, set.list[i].y, set.list[i].angle, set.list[i].type,
                         set.list[i].quality);
        std::fclose(f);
    }
}

Set extract(const std::vector<uint8_t>& pixels, int width, int height) {
    qvm_minutiae* raw = nullptr;
    const int status = get_minutiae(&raw, pixels.data(), width, height, 8, kPpmm);
    if (status < 0) {
        std::fprintf(stderr, "get_minutiae failed: %s\n", qvm_status_text(status));
        std::exit(3);
    }
    return Set(raw);
}

// The finger whose true fingertip box holds (x, y), the nearest centre among
// several; 0 when none does.
int trueFingerAt(const std::vector<qorv::fp::FingertipBox>& boxes, double x, double y) {
    int finger = 0;
    double best = 1e18;
    for (const qorv::fp::FingertipBox& b : boxes) {
        if (x < b.left || x > b.right || y < b.top || y > b.bottom) continue;
        const double d = (x - b.cx) * (x - b.cx) + (y - b.cy) * (y - b.cy);
        if (d < best) {
            best = d;
            finger = b.finger;
        }
    }
    return finger;
}

// The segment of one slap finger around its true fingertip: the fingertip's box
// (with a small margin) in a segment-sized image, horizontally centred on the
// tip and top-aligned, white elsewhere.
std::vector<uint8_t> cutSegment(const qorv::fp::GreyImage& slap, const qorv::fp::FingertipBox& b) {
    std::vector<uint8_t> seg(static_cast<size_t>(kSegmentWidth) * kSegmentHeight, 255);
    const int left = static_cast<int>(std::lround(b.cx)) - kSegmentWidth / 2;
    const int top = static_cast<int>(std::lround(b.top)) - kSegmentTopMargin;
    for (int y = 0; y < kSegmentHeight; ++y)
        for (int x = 0; x < kSegmentWidth; ++x) {
            const int sx = left + x, sy = top + y;
            if (sx < 0 || sy < 0 || sx >= slap.width || sy >= slap.height) continue;
            if (sx < b.left - kSegmentSideMargin || sx > b.right + kSegmentSideMargin ||
                sy > b.bottom + kSegmentSideMargin)
                continue;
            seg[static_cast<size_t>(y) * kSegmentWidth + x] = slap.at(sx, sy);
        }
    return seg;
}

// The segments of a slap as the product gets them: cut by the segmentation
// library, each named by its finger and hand. Fingers it does not find keep no
// segment.
void segmentSlap(const qorv::fp::GreyImage& slap, int objectCode, const std::vector<qorv::fp::FingertipBox>& truth,
                 const Options& o, int personSeed, Person& person) {
    thread_local std::vector<uint8_t> work(QVFINIMG_WORK_BUFFER_SIZE);
    std::vector<uint8_t> image = slap.pixels;
    std::vector<std::vector<uint8_t>> segments(QVFINIMG_MAX_SEGMENTS,
                                               std::vector<uint8_t>(static_cast<size_t>(kSegmentWidth) * kSegmentHeight));
    QVFINIMG_SegmentRecord records[QVFINIMG_MAX_SEGMENTS] = {};
    for (int i = 0; i < QVFINIMG_MAX_SEGMENTS; ++i) records[i].image = segments[static_cast<size_t>(i)].data();
    int found = 0;
    uint32_t verdict = 0;
    const int status = QVFINIMG_ProcessImage(image.data(), slap.width, slap.height, objectCode, 0, records,
                                             kSegmentWidth, kSegmentHeight, &found, &verdict, nullptr, 0,
                                             work.data(), static_cast<int>(work.size()));
    if (status != QVFINIMG_OK) found = 0;
    for (int i = 0; i < found; ++i) {
        const QVFINIMG_SegmentRecord& r = records[i];
        if (r.finger < 1 || r.finger > 5 || (r.hand != QVFINIMG_HAND_LEFT && r.hand != QVFINIMG_HAND_RIGHT)) continue;
        int finger = r.hand == QVFINIMG_HAND_RIGHT ? r.finger : r.finger + 5;
        Finger& f = person.fingers[finger - 1];
        if (f.segment) continue;
        f.segment = extract(segments[static_cast<size_t>(i)], kSegmentWidth, kSegmentHeight);
        const int shown = trueFingerAt(truth, r.centerX, r.centerY);
        if (shown != finger) f.misnamedAs = shown != 0 ? shown : -1;
        dump(o, personSeed, finger, "segment", segments[static_cast<size_t>(i)], kSegmentWidth, kSegmentHeight,
             *f.segment);
    }
}

void acquirePerson(int personSeed, const Options& o, Person& person) {
    std::mt19937_64 rng(0x5EED0000ull + static_cast<uint64_t>(personSeed));
    std::uniform_real_distribution<double> u(-1, 1);
    std::shared_ptr<const qorv::fp::MasterPrint> masters[10];
    for (int f = 1; f <= 10; ++f) {
        masters[f - 1] = std::make_shared<const qorv::fp::MasterPrint>(
            qorv::fp::makeMaster(static_cast<uint64_t>(personSeed), f, 500));
        person.fingers[f - 1].pattern = masters[f - 1]->pattern;
    }
    // Slaps: right four, left four, the two thumbs.
    const std::vector<std::vector<int>> slaps = {{2, 3, 4, 5}, {10, 9, 8, 7}, {6, 1}};
    const int objectCodes[] = {QVFINIMG_RIGHT_FOUR, QVFINIMG_LEFT_FOUR, QVFINIMG_TWO_THUMBS};
    for (size_t s = 0; s < slaps.size(); ++s) {
        const std::vector<int>& order = slaps[s];
        std::vector<qorv::fp::SlapFinger> slots;
        for (int f : order) {
            qorv::fp::SlapFinger sf;
            sf.finger = f;
            sf.master = masters[f - 1];
            sf.params = vary(rng, o.harder, qorv::fp::ImpressionKind::Slap);
            person.fingers[f - 1].slapConditions = sf.params;
            slots.push_back(sf);
        }
        const qorv::fp::HandPose pose{30 * u(rng), 30 * u(rng), 15 * u(rng)};
        const qorv::fp::GreyImage slap = qorv::fp::slapImpression(slots, pose, {kSlapWidth, kSlapHeight, 0, 0});
        const std::vector<qorv::fp::FingertipBox> truth =
            qorv::fp::slapFingertips(slots, pose, {kSlapWidth, kSlapHeight, 0, 0});
        if (!o.trueFingertips) {
            segmentSlap(slap, objectCodes[s], truth, o, personSeed, person);
            continue;
        }
        for (const qorv::fp::FingertipBox& b : truth) {
            const std::vector<uint8_t> cut = cutSegment(slap, b);
            Finger& f = person.fingers[b.finger - 1];
            f.segment = extract(cut, kSegmentWidth, kSegmentHeight);
            dump(o, personSeed, b.finger, "segment", cut, kSegmentWidth, kSegmentHeight, *f.segment);
        }
    }
    for (const Finger& f : person.fingers) person.unsegmented += !f.segment;
    for (int f = 1; f <= 10; ++f) {
        qorv::fp::ImpressionParams p = vary(rng, o.harder, qorv::fp::ImpressionKind::Rolled);
        p.dx = 30 * u(rng);
        p.dy = 30 * u(rng);
        p.rotationDeg = (o.harder ? 45 : 20) * u(rng);
        const qorv::fp::GreyImage rolled =
            qorv::fp::rolledImpression(*masters[f - 1], p, {kRolledWidth, kRolledHeight, 0, 0}, 1.0, u(rng) < 0 ? -1 : 1);
        person.fingers[f - 1].rolledConditions = p;
        person.fingers[f - 1].rolled = extract(rolled.pixels, rolled.width, rolled.height);
        dump(o, personSeed, f, "rolled", rolled.pixels, rolled.width, rolled.height, *person.fingers[f - 1].rolled);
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

struct Distribution {
    std::vector<int> scores;

    double percentile(double p) const {
        if (scores.empty()) return 0;
        std::vector<int> s = scores;
        std::sort(s.begin(), s.end());
        const size_t i = std::min(s.size() - 1, static_cast<size_t>(std::floor(p / 100 * (s.size() - 1) + 0.5)));
        return s[i];
    }
    double shareBelow(int line) const {
        return scores.empty() ? 0 : 100.0 * std::count_if(scores.begin(), scores.end(), [&](int v) { return v < line; }) /
                                         static_cast<double>(scores.size());
    }
    void print(const char* name, int line) const {
        std::printf("%-22s %7zu pairs  median %5.0f  1st %5.0f  99th %5.0f  below %d: %6.3f %%  at or above: %6.3f %%\n",
                    name, scores.size(), percentile(50), percentile(1), percentile(99), line, shareBelow(line),
                    100.0 - shareBelow(line));
    }
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        auto value = [&](int& out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v < 0 || v > 100000) return false;
            out = static_cast<int>(v);
            return true;
        };
        const std::string a = argv[i];
        bool ok = false;
        if (a == "--persons") ok = value(o.persons) && o.persons >= 2;
        else if (a == "--first-person") ok = value(o.firstPerson);
        else if (a == "--threads") ok = value(o.threads) && o.threads >= 1;
        else if (a == "--other-persons") ok = value(o.otherPersons);
        else if (a == "--same-class") ok = value(o.sameClass);
        else if (a == "--threshold") ok = value(o.threshold);
        else if (a == "--true-fingertips") {
            o.trueFingertips = true;
            ok = true;
        } else if (a == "--harder") {
            o.harder = true;
            ok = true;
        }
        else if (a == "--failures") {
            o.failures = true;
            ok = true;
        } else if (a == "--scores" && i + 1 < argc) {
            o.scoresFile = argv[++i];
            ok = true;
        } else if (a == "--dump" && i + 1 < argc) {
            o.dumpDir = argv[++i];
            ok = true;
        }
        if (!ok) {
            std::fprintf(stderr, "usage: %s [--persons N>=2] [--first-person S] [--threads T] [--other-persons K] "
                                 "[--same-class K] [--threshold V] [--scores FILE] [--true-fingertips] [--harder] "
                                 "[--failures] [--dump DIR]\n", argv[0]);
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
                             [&](int i) { acquirePerson(o.firstPerson + i, o, persons[static_cast<size_t>(i)]); });
    const auto t1 = std::chrono::steady_clock::now();

    double segMinutiae = 0, rolledMinutiae = 0;
    int fewSegments = 0, unsegmented = 0, segmentCount = 0, misnamed = 0;
    for (const Person& p : persons) {
        unsegmented += p.unsegmented;
        for (const Finger& f : p.fingers) {
            rolledMinutiae += f.rolled->count;
            if (!f.segment) continue;
            ++segmentCount;
            misnamed += f.misnamedAs != 0;
            segMinutiae += f.segment->count;
            if (f.segment->count < 10) ++fewSegments;
        }
    }
    const double fingers = 10.0 * o.persons;

    FILE* dump = nullptr;
    if (!o.scoresFile.empty() && (dump = std::fopen(o.scoresFile.c_str(), "w")) == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", o.scoresFile.c_str());
        return 2;
    }
    // Pairs: (probe person, probe finger) x (reference person, reference finger).
    Distribution genuine, impostor, samePerson, otherPersons, sameClass;
    // Pairs whose probe segment lies on the fingertip it is named after.
    Distribution onTipImpostor, onTipSameClass;
    struct Failure {
        int person, finger, score;
        const Finger* finger_;
    };
    std::vector<Failure> failing;
    int misnamedFailing = 0;
    for (int p = 0; p < o.persons; ++p)
        for (int f = 0; f < 10; ++f) {
            const Finger& probe = persons[static_cast<size_t>(p)].fingers[f];
            if (!probe.segment) continue;  // the check has no reference to use
            genuine.scores.push_back(score(probe.segment.get(), probe.rolled.get()));
            if (genuine.scores.back() < o.threshold) {
                failing.push_back({o.firstPerson + p, f + 1, genuine.scores.back(), &probe});
                misnamedFailing += probe.misnamedAs != 0;
            }
            if (dump != nullptr)
                std::fprintf(dump, "genuine %d %d:%d %d:%d %d %d\n", genuine.scores.back(), o.firstPerson + p, f + 1,
                             o.firstPerson + p, f + 1, probe.segment->count, probe.rolled->count);
            std::set<std::pair<int, int>> refs;
            for (int g = 0; g < 10; ++g)
                if (g != f) refs.insert({p, g});
            for (int k = 1; k <= o.otherPersons && k < o.persons; ++k) refs.insert({(p + k) % o.persons, f});
            int found = 0;
            for (int k = 1; k < o.persons && found < o.sameClass; ++k)
                for (int g = 0; g < 10 && found < o.sameClass; ++g) {
                    const int q = (p + k) % o.persons;
                    if (persons[static_cast<size_t>(q)].fingers[g].pattern != probe.pattern) continue;
                    if (refs.insert({q, g}).second) ++found;
                }
            for (const auto& [q, g] : refs) {
                const Finger& ref = persons[static_cast<size_t>(q)].fingers[g];
                const int s = score(probe.segment.get(), ref.rolled.get());
                impostor.scores.push_back(s);
                if (probe.misnamedAs == 0) {
                    onTipImpostor.scores.push_back(s);
                    if (ref.pattern == probe.pattern) onTipSameClass.scores.push_back(s);
                }
                (q == p ? samePerson : otherPersons).scores.push_back(s);
                if (ref.pattern == probe.pattern) sameClass.scores.push_back(s);
                if (dump != nullptr)
                    std::fprintf(dump, "%s %d %d:%d %d:%d%s %d %d\n", q == p ? "same-person" : "other-person", s,
                                 o.firstPerson + p, f + 1, o.firstPerson + q, g + 1,
                                 ref.pattern == probe.pattern ? " same-class" : "", probe.segment->count,
                                 ref.rolled->count);
            }
        }
    const auto t2 = std::chrono::steady_clock::now();
    if (dump != nullptr) std::fclose(dump);

    const double acquireS = std::chrono::duration<double>(t1 - t0).count();
    const double matchS = std::chrono::duration<double>(t2 - t1).count();
    std::printf("persons %d (seeds %d..%d), fingers %.0f; %.1f s to acquire and extract (%d threads), %.1f s to match\n",
                o.persons, o.firstPerson, o.firstPerson + o.persons - 1, fingers, acquireS, o.threads, matchS);
    std::printf("segments: %s, %d of %.0f fingers not found (no pairs for them)\n",
                o.trueFingertips ? "cut around the true fingertips" : "cut by the segmentation library", unsegmented,
                fingers);
    if (!o.trueFingertips)
        std::printf("segments off the fingertip they are named after: %d (their genuine pairs compare another "
                    "finger or part of the hand)\n",
                    misnamed);
    std::printf("minutiae per segment %.1f, per rolled print %.1f; segments with fewer than 10: %d\n",
                segmentCount ? segMinutiae / segmentCount : 0.0, rolledMinutiae / fingers, fewSegments);
    genuine.print("genuine", o.threshold);
    impostor.print("impostor (all)", o.threshold);
    samePerson.print("impostor same person", o.threshold);
    otherPersons.print("impostor other persons", o.threshold);
    sameClass.print("impostor same class", o.threshold);

    if (!o.trueFingertips && !genuine.scores.empty()) {
        const size_t onTip = genuine.scores.size() - static_cast<size_t>(misnamed);
        const size_t onTipBelow = failing.size() - static_cast<size_t>(misnamedFailing);
        std::printf("without the %d segments off their fingertip: genuine below %d %.3f %% (%zu of %zu), impostor at "
                    "or above %.3f %%, same class %.3f %%\n",
                    misnamed, o.threshold, onTip ? 100.0 * static_cast<double>(onTipBelow) / static_cast<double>(onTip) : 0.0,
                    onTipBelow, onTip, 100 - onTipImpostor.shareBelow(o.threshold),
                    100 - onTipSameClass.shareBelow(o.threshold));
    }
    if (o.failures) {
        std::printf("genuine pairs below %d (person:finger score, segment/rolled minutiae; conditions "
                    "pressure/moisture/partial/uneven/smudge/noise/contrast/distortion):\n",
                    o.threshold);
        auto conditions = [](const qorv::fp::ImpressionParams& c) {
            char text[96];
            std::snprintf(text, sizeof text, "%.2f/%+.2f/%.2f/%.2f/%.2f/%.2f/%.2f/%.2f", c.pressure, c.moisture,
                          c.partial, c.unevenPressure, c.smudge, c.noise, c.contrast, c.distortion);
            return std::string(text);
        };
        for (const Failure& x : failing) {
            std::printf("  %d:%d %3d  %3d/%3d  slap %s  rolled %s", x.person, x.finger, x.score,
                        x.finger_->segment->count, x.finger_->rolled->count,
                        conditions(x.finger_->slapConditions).c_str(),
                        conditions(x.finger_->rolledConditions).c_str());
            if (x.finger_->misnamedAs > 0) std::printf("  segment shows finger %d", x.finger_->misnamedAs);
            if (x.finger_->misnamedAs < 0) std::printf("  segment on no fingertip");
            std::printf("\n");
        }
    }

    const double falseReject = genuine.shareBelow(o.threshold);
    const double falseAccept = 100 - impostor.shareBelow(o.threshold);
    const double falseAcceptClass = 100 - sameClass.shareBelow(o.threshold);
    const bool ok = falseReject <= 1.0 && falseAccept <= 0.1 && falseAcceptClass <= 0.5;
    std::printf("at %d: genuine below %.3f %% (goal <= 1 %%), impostor at or above %.3f %% (goal <= 0.1 %%), "
                "same class %.3f %% (goal <= 0.5 %%): %s\n",
                o.threshold, falseReject, falseAccept, falseAcceptClass, ok ? "goals met" : "goals NOT met");
    return ok ? 0 : 1;
}
