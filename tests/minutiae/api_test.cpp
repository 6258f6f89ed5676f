// get_minutiae and free_minutiae as a host calls them, on the generator's prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/fingerprints/Fingerprints.h"
#include "qvminutiae.h"

namespace {

// Checks the extraction interface from outside: which arguments it refuses, what a set must look
// like, and whether turning, rescaling or repeating an image gives matching minutiae. Most tests
// take their pixels from rolled(), one image built on first use and shared, and pass them through
// extract(), whose Set calls free_minutiae when it goes out of scope. The turning and rescaling
// tests extract from two related images and count the minutiae that find a partner within a few
// pixels, so they ask for a share of matches, not equality.
struct SetDeleter {
    void operator()(qvm_minutiae* s) const { free_minutiae(s); }
};
using Set = std::unique_ptr<qvm_minutiae, SetDeleter>;

// The static image is built by the first caller and lives until the program ends, so the tests
// must treat it as read only. Its fixed parameters and seed give them all the same ridges.
const qorv::fp::GreyImage& rolled() {
    static const qorv::fp::GreyImage image = [] {
        qorv::fp::ImpressionParams p;
        p.noise = 0.15;
        p.distortion = 0.2;
        p.seed = 3;
        return qorv::fp::rolledImpression(*qorv::fp::cachedMaster(5, 7, 500), p, {800, 750, 0, 0});
    }();
    return image;
}

// Returns whatever pointer the call left, even when the status check fails, because EXPECT does
// not stop the test; callers that need a set assert it themselves. The default of 19.68 pixels per
// millimetre is 500 ppi (19.68 * 25.4 = 499.9).
Set extract(const std::vector<uint8_t>& px, int w, int h, double ppmm = 19.68) {
    qvm_minutiae* s = nullptr;
    EXPECT_EQ(get_minutiae(&s, px.data(), w, h, 8, ppmm), QVM_OK);
    return Set(s);
}

TEST(GetMinutiae, RejectsBadArgumentsWithoutASet) {
    // The buffer holds 4096 bytes whatever size a case claims. Depth 24 would need 12288, so bad
    // arguments have to be refused before any pixel is read.
    const std::vector<uint8_t> px(64 * 64, 128);
    struct Case {
        const char* name;
        const unsigned char* image;
        int width, height, depth;
        double ppmm;
        int expected;
    };
    const Case cases[] = {
        {"null image", nullptr, 64, 64, 8, 19.68, QVM_ERR_NULL_ARGUMENT},
        {"zero width", px.data(), 0, 64, 8, 19.68, QVM_ERR_IMAGE_SIZE},
        {"negative height", px.data(), 64, -1, 8, 19.68, QVM_ERR_IMAGE_SIZE},
        {"too wide", px.data(), QVM_MAX_SIDE + 1, 1, 8, 19.68, QVM_ERR_IMAGE_SIZE},
        {"depth 24", px.data(), 64, 64, 24, 19.68, QVM_ERR_DEPTH},
        {"resolution 0", px.data(), 64, 64, 8, 0.0, QVM_ERR_RESOLUTION},
        {"resolution too high", px.data(), 64, 64, 8, 40.0, QVM_ERR_RESOLUTION},
        {"resolution not a number", px.data(), 64, 64, 8, std::nan(""), QVM_ERR_RESOLUTION},
    };
    for (const Case& c : cases) {
        // Starting from a non-null pointer shows that a failing call clears the output. It stays a
        // raw pointer because a Set would pass this stack object to free_minutiae if the call left
        // it in place.
        qvm_minutiae dummy{};
        qvm_minutiae* s = &dummy;  // must be overwritten
        EXPECT_EQ(get_minutiae(&s, c.image, c.width, c.height, c.depth, c.ppmm), c.expected) << c.name;
        EXPECT_EQ(s, nullptr) << c.name;
        EXPECT_STRNE(qvm_status_text(c.expected), qvm_status_text(QVM_OK)) << c.name;
    }
    EXPECT_EQ(get_minutiae(nullptr, px.data(), 64, 64, 8, 19.68), QVM_ERR_NULL_ARGUMENT);
    free_minutiae(nullptr);
}

TEST(GetMinutiae, ImagesWithoutAPrintGiveAnEmptySet) {
    for (int side : {1, 7, 300}) {
        const std::vector<uint8_t> white(static_cast<size_t>(side) * side, 255);
        const Set s = extract(white, side, side);
        // A page without a print is a success with a count of 0, not a null set.
        ASSERT_NE(s, nullptr) << side;
        EXPECT_EQ(s->count, 0) << side;
    }
}

TEST(GetMinutiae, AnyImageGivesAValidSet) {
    // Odd sizes around the block and kernel sizes, noise and pieces of print
    // cut anywhere: every set is well formed and inside its image.
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> side(1, 90), grey(0, 255);
    const auto& print = rolled();
    for (int round = 0; round < 40; ++round) {
        const int w = round < 20 ? side(rng) : side(rng) * 4, h = round < 20 ? side(rng) : side(rng) * 4;
        std::vector<uint8_t> px(static_cast<size_t>(w) * h);
        // The upper bound is held at 0 because the distribution needs its minimum not to exceed
        // its maximum. A cut larger than the print would then start at 0 and repeat the last
        // column or row.
        const int ox = std::uniform_int_distribution<int>(0, std::max(0, print.width - w))(rng);
        const int oy = std::uniform_int_distribution<int>(0, std::max(0, print.height - h))(rng);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[static_cast<size_t>(y) * w + x] =
                    round % 2 ? static_cast<uint8_t>(grey(rng)) : print.at(std::min(ox + x, print.width - 1), std::min(oy + y, print.height - 1));
        // Odd rounds are noise and even rounds print, while every third round claims 12 pixels per
        // millimetre, so both kinds of image meet both resolutions.
        const Set s = extract(px, w, h, round % 3 ? 19.68 : 12.0);
        ASSERT_NE(s, nullptr) << w << "x" << h;
        for (int i = 0; i < s->count; ++i) {
            const qvm_minutia& m = s->list[i];
            EXPECT_TRUE(m.x >= 0 && m.x < w && m.y >= 0 && m.y < h) << w << "x" << h;
            EXPECT_TRUE(m.angle >= 0 && m.angle < 360 && m.quality >= 1 && m.quality <= 99);
        }
    }
}

TEST(GetMinutiae, FindsAPlausibleSetInARolledPrint) {
    const auto& img = rolled();
    const Set s = extract(img.pixels, img.width, img.height);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->count, 30);
    EXPECT_LE(s->count, 160);
    int endings = 0;
    for (int i = 0; i < s->count; ++i) {
        const qvm_minutia& m = s->list[i];
        EXPECT_GE(m.x, 0);
        EXPECT_LT(m.x, img.width);
        EXPECT_GE(m.y, 0);
        EXPECT_LT(m.y, img.height);
        EXPECT_GE(m.angle, 0);
        EXPECT_LE(m.angle, 359);
        EXPECT_GE(m.quality, 1);
        EXPECT_LE(m.quality, 99);
        // Every minutia lies among ridges, never on the white page.
        int darkest = 255;
        // The 9 x 9 window is clipped to the image: a minutia at x = 2 scans columns 0 to 6.
        for (int y = std::max(0, m.y - 4); y <= std::min(img.height - 1, m.y + 4); ++y)
            for (int x = std::max(0, m.x - 4); x <= std::min(img.width - 1, m.x + 4); ++x)
                darkest = std::min<int>(darkest, img.at(x, y));
        EXPECT_LT(darkest, 150) << m.x << "," << m.y;
        if (m.type == QVM_RIDGE_ENDING) ++endings;
        else EXPECT_EQ(m.type, QVM_BIFURCATION);
        // The strict order also rules out two minutiae on the same pixel.
        if (i > 0) { EXPECT_TRUE(s->list[i - 1].y < m.y || (s->list[i - 1].y == m.y && s->list[i - 1].x < m.x)); }
    }
    // Both kinds are common in real ridges.
    EXPECT_GT(endings, s->count / 5);
    // Both limits use integer division: of 47 minutiae, 10 to 36 may be endings.
    EXPECT_LT(endings, s->count * 4 / 5);
}

// The image turned a quarter turn anticlockwise on screen: pixel (x, y) moves to
// (y, width - 1 - x). Minutiae must move with it and turn by 90 degrees.
TEST(GetMinutiae, TurnsWithTheImage) {
    const auto& img = rolled();
    std::vector<uint8_t> turned(img.pixels.size());
    const int tw = img.height, th = img.width;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            turned[static_cast<size_t>(img.width - 1 - x) * tw + y] = img.at(x, y);
    const Set a = extract(img.pixels, img.width, img.height);
    const Set b = extract(turned, tw, th);
    // With no minutiae the required share below would be 0 and the test would pass without
    // comparing anything.
    ASSERT_GT(a->count, 0);
    int matched = 0;
    for (int i = 0; i < a->count; ++i) {
        const qvm_minutia& m = a->list[i];
        const int x = m.y, y = img.width - 1 - m.x;
        for (int j = 0; j < b->count; ++j) {
            const qvm_minutia& n = b->list[j];
            // Wraps the error of the expected quarter turn into -180 to 179. For angles 300 and 32
            // the difference is -358, adding 540 gives 182, and the result is 2 degrees.
            const int turn = ((n.angle - m.angle - 90) % 360 + 540) % 360 - 180;
            if (std::abs(n.x - x) <= 3 && std::abs(n.y - y) <= 3 && std::abs(turn) <= 15) {
                ++matched;
                break;
            }
        }
    }
    EXPECT_GE(matched, a->count * 7 / 10) << matched << " of " << a->count;
    (void)th;
}

TEST(GetMinutiae, ResamplesOtherResolutionsAndReportsInTheImagesPixels) {
    // The same print scanned at 1000 ppi: twice the pixels in each direction.
    const auto& img = rolled();
    std::vector<uint8_t> fine(img.pixels.size() * 4);
    for (int y = 0; y < img.height * 2; ++y)
        for (int x = 0; x < img.width * 2; ++x)
            fine[static_cast<size_t>(y) * img.width * 2 + x] = img.at(x / 2, y / 2);
    const Set a = extract(img.pixels, img.width, img.height);
    // Each pixel became a 2 x 2 square, so positions double, and the tolerance of 4 fine pixels
    // equals 2 in the first image.
    const Set b = extract(fine, img.width * 2, img.height * 2, 39.37);
    ASSERT_GT(a->count, 0);
    int matched = 0;
    for (int i = 0; i < a->count; ++i)
        for (int j = 0; j < b->count; ++j)
            if (std::abs(b->list[j].x - 2 * a->list[i].x) <= 4 && std::abs(b->list[j].y - 2 * a->list[i].y) <= 4) {
                ++matched;
                break;
            }
    EXPECT_GE(matched, a->count * 8 / 10) << matched << " of " << a->count;

    // At 250 ppi two rows of the working resolution fall into one row of the
    // image; the set still comes in row, then column order.
    std::vector<uint8_t> coarse(img.pixels.size() / 4);
    const int cw = img.width / 2, ch = img.height / 2;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            coarse[static_cast<size_t>(y) * cw + x] = static_cast<uint8_t>(
                (img.at(2 * x, 2 * y) + img.at(2 * x + 1, 2 * y) + img.at(2 * x, 2 * y + 1) + img.at(2 * x + 1, 2 * y + 1)) / 4);
    const Set c = extract(coarse, cw, ch, 9.84);
    ASSERT_GT(c->count, 10);
    for (int j = 1; j < c->count; ++j) {
        // Equal positions are allowed here, unlike in the rolled print test, since two minutiae
        // can fall on one coarse pixel.
        const qvm_minutia &p = c->list[j - 1], &q = c->list[j];
        EXPECT_TRUE(p.y < q.y || (p.y == q.y && p.x <= q.x)) << "entry " << j << " out of order";
    }
}

// Compares entry by entry, so the same minutiae in another order count as different. The count
// check comes first to keep the index within both lists.
bool sameSet(const qvm_minutiae& a, const qvm_minutiae& b) {
    if (a.count != b.count) return false;
    for (int i = 0; i < a.count; ++i) {
        const qvm_minutia &m = a.list[i], &n = b.list[i];
        if (m.x != n.x || m.y != n.y || m.angle != n.angle || m.type != n.type || m.quality != n.quality) return false;
    }
    return true;
}

TEST(GetMinutiae, IsDeterministicAndSafeFromManyThreads) {
    const auto& img = rolled();
    const Set first = extract(img.pixels, img.width, img.height);
    // Sized before the threads start and never resized, so each thread writes its own slot without
    // a lock. A failed call leaves its slot null, which the main thread reports after joining.
    std::vector<Set> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            qvm_minutiae* s = nullptr;
            if (get_minutiae(&s, img.pixels.data(), img.width, img.height, 8, 19.68) == QVM_OK) results[t].reset(s);
        });
    for (auto& t : threads) t.join();
    for (const Set& r : results) {
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(sameSet(*first, *r));
    }
}

}  // namespace
