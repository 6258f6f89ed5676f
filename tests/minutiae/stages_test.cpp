// The field estimates and the enhancement on inputs whose answer is known.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "Enhance.h"
#include "Extract.h"
#include "Fields.h"
#include "Images.h"
#include "Params.h"

namespace qvminutiae {
namespace {

constexpr double pi = std::numbers::pi;

double axisDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), pi);
    return std::min(d, pi - d);
}

BlockFields fieldsOf(const GreyView& image) {
    BlockFields f;
    computeForeground(image, f);
    computeOrientation(image, f);
    computePeriod(image, f);
    computeBorderDistance(f);
    return f;
}

TEST(SignaturePeriod, MeasuresSinesAndRejectsWhatIsNoRidge) {
    const int n = params::periodWindowLength;
    std::vector<float> sig(static_cast<size_t>(n));
    for (double period : {6.0, 8.5, 10.0, 13.0}) {
        for (int i = 0; i < n; ++i) sig[static_cast<size_t>(i)] = static_cast<float>(100 * std::sin(2 * pi * i / period + 0.4));
        EXPECT_NEAR(signaturePeriod(sig.data(), n), period, 0.3) << period;
    }
    std::fill(sig.begin(), sig.end(), 90.f);
    EXPECT_EQ(signaturePeriod(sig.data(), n), 0.0);
    // Two-pixel alternation: finer than any ridge.
    for (int i = 0; i < n; ++i) sig[static_cast<size_t>(i)] = (i % 2) ? 200.f : 50.f;
    EXPECT_EQ(signaturePeriod(sig.data(), n), 0.0);
}

TEST(Foreground, IsThePrintAreaOnly) {
    // Stripes in the middle of a white page, with the page's sensor noise.
    const int w = 160, h = 160, margin = 48;
    std::vector<uint8_t> px = test::stripes(w, h, 9, 0.3, margin);
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (auto& p : px)
        if (p == 255) p = static_cast<uint8_t>(252 + noise(rng));
    const BlockFields f = fieldsOf({px.data(), w, h});
    const int B = params::blockSize;
    for (int by = 0; by < f.rows; ++by)
        for (int bx = 0; bx < f.cols; ++bx) {
            const bool inside = bx * B >= margin + B && (bx + 1) * B <= w - margin - B && by * B >= margin + B &&
                                (by + 1) * B <= h - margin - B;
            const bool outside = (bx + 1) * B <= margin - B || bx * B >= w - margin + B ||
                                 (by + 1) * B <= margin - B || by * B >= h - margin + B;
            if (inside) { EXPECT_EQ(f.foreground.at(bx, by), 1) << bx << "," << by; }
            if (outside) { EXPECT_EQ(f.foreground.at(bx, by), 0) << bx << "," << by; }
        }
    // The print is surrounded by background: the centre is farthest from it.
    EXPECT_GT(f.borderDistance.at(f.cols / 2, f.rows / 2), params::borderBlocks);
    EXPECT_EQ(f.borderDistance.at(0, 0), 0);
}

TEST(Foreground, BlankAndSmallSpotsAreNoPrint) {
    std::vector<uint8_t> px(200 * 200, 250);
    // A dark spot of 3 x 3 blocks is dirt on the platen, not a finger.
    for (int y = 80; y < 104; ++y)
        for (int x = 80; x < 104; ++x) px[static_cast<size_t>(y) * 200 + x] = (x + y) % 2 ? 20 : 200;
    BlockFields f;
    computeForeground({px.data(), 200, 200}, f);
    for (uint8_t v : f.foreground.values) EXPECT_EQ(v, 0);
}

TEST(Orientation, FollowsTheRidgesWithHighCoherence) {
    for (double angle : {0.0, 0.4, pi / 2, 2.3}) {
        const std::vector<uint8_t> px = test::stripes(128, 128, 9, angle);
        const BlockFields f = fieldsOf({px.data(), 128, 128});
        for (int by = 3; by < f.rows - 3; ++by)
            for (int bx = 3; bx < f.cols - 3; ++bx) {
                EXPECT_LT(axisDistance(f.orientation.at(bx, by), angle), 3 * pi / 180) << angle;
                EXPECT_GT(f.coherence.at(bx, by), 0.8) << angle;
                EXPECT_NEAR(f.period.at(bx, by), 9.0, 0.5) << angle;
            }
    }
}

TEST(Orientation, NoiseHasLowCoherence) {
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> grey(0, 255);
    std::vector<uint8_t> px(128 * 128);
    for (auto& p : px) p = static_cast<uint8_t>(grey(rng));
    BlockFields f;
    computeForeground({px.data(), 128, 128}, f);
    computeOrientation({px.data(), 128, 128}, f);
    for (int by = 2; by < f.rows - 2; ++by)
        for (int bx = 2; bx < f.cols - 2; ++bx) EXPECT_LT(f.coherence.at(bx, by), params::minCoherence);
}

TEST(GaborKernel, IgnoresFlatGreyAndPassesItsOwnRidges) {
    const int r = params::gaborRadius, k = 2 * r + 1;
    for (double theta : {0.0, 0.7, 2.0})
        for (double period : {6.0, 9.0, 12.0}) {
            const float* w = gaborKernel(theta, period);
            double sum = 0, matched = 0, across = 0;
            for (int v = -r; v <= r; ++v)
                for (int u = -r; u <= r; ++u) {
                    const double wt = w[(v + r) * k + (u + r)];
                    sum += wt;
                    const double d = -u * std::sin(theta) + v * std::cos(theta);
                    const double along = u * std::cos(theta) + v * std::sin(theta);
                    matched += wt * std::cos(2 * pi * d / period);
                    // Ridges running across the kernel's own direction.
                    across += wt * std::cos(2 * pi * along / period);
                }
            EXPECT_NEAR(sum, 0, 1e-4);
            // The bank is quantised in orientation and period, so near 1.
            EXPECT_NEAR(matched, 1, 0.1) << theta << " " << period;
            // Well below its own ridges; at the longest periods the window holds
            // less than a period along the ridges, so not near 0.
            EXPECT_LT(std::abs(across), 0.45) << theta << " " << period;
        }
}

TEST(Enhance, RidgesArePositiveAndTheBackgroundZero) {
    const int w = 160, h = 160, margin = 40;
    const std::vector<uint8_t> px = test::stripes(w, h, 10, 1.1, margin);
    const GreyView image{px.data(), w, h};
    const BlockFields f = fieldsOf(image);
    const FloatMap e = enhance(image, f);
    int agree = 0, total = 0;
    for (int y = margin + 16; y < h - margin - 16; ++y)
        for (int x = margin + 16; x < w - margin - 16; ++x) {
            const int grey = image.at(x, y);
            if (std::abs(grey - 128) < 40) continue;  // near the ridge edge
            ++total;
            if ((grey < 128) == (e.at(x, y) > 0)) ++agree;
        }
    EXPECT_GT(agree, total * 99 / 100);
    EXPECT_EQ(e.at(2, 2), 0.f);
}

// Ridges of a dry finger: dark dashes with paper-white gaps, the gaps of
// neighbouring ridges staggered. `gap` pixels of every `dash + gap` along each
// ridge are white.
std::vector<uint8_t> dashedRidges(int w, int h, double period, double angle, int margin, int dash, int gap) {
    std::vector<uint8_t> px = test::stripes(w, h, period, angle, margin);
    const double nx = -std::sin(angle), ny = std::cos(angle), ax = std::cos(angle), ay = std::sin(angle);
    const int cycle = dash + gap;
    for (int y = margin; y < h - margin; ++y)
        for (int x = margin; x < w - margin; ++x) {
            // Dark ridges lie half a period off the stripes' bright lines.
            const long ridge = std::lround((x * nx + y * ny) / period - 0.5);
            const double along = x * ax + y * ay + static_cast<double>((ridge * 13) % cycle + cycle);
            if (std::fmod(along, cycle) < gap) px[static_cast<size_t>(y) * w + x] = 228;
        }
    return px;
}

TEST(Enhance, JoinsTheDashesOfADryFingersRidges) {
    const int w = 240, h = 240, margin = 30;
    const double period = 9, angle = 0.4;
    const double nx = -std::sin(angle), ny = std::cos(angle), ax = std::cos(angle), ay = std::sin(angle);
    for (int gap : {8, 11, 13}) {
        const int dash = 24, cycle = dash + gap;
        const std::vector<uint8_t> px = dashedRidges(w, h, period, angle, margin, dash, gap);
        const GreyView image{px.data(), w, h};
        const BlockFields f = fieldsOf(image);
        const FloatMap e = enhance(image, f);
        // On the ridges' centre lines, inside the gaps: still ridge.
        int ridge = 0, total = 0;
        for (int y = margin + 24; y < h - margin - 24; ++y)
            for (int x = margin + 24; x < w - margin - 24; ++x) {
                const double across = (x * nx + y * ny) / period - 0.5;
                const long n = std::lround(across);
                if (std::abs(across - n) * period > 0.7) continue;
                const double along = x * ax + y * ay + static_cast<double>((n * 13) % cycle + cycle);
                const double inGap = std::fmod(along, cycle);
                if (inGap < 2 || inGap > gap - 2) continue;  // the gap's ends
                ++total;
                ridge += e.at(x, y) > 0;
            }
        ASSERT_GT(total, 100) << gap;
        EXPECT_GT(ridge, total * 95 / 100) << "gap " << gap << ": " << ridge << " of " << total;
        // The ridges run unbroken through the print: the gaps' ends are no
        // ridge endings.
        EXPECT_LE(extract(image).size(), 2u) << "gap " << gap;
    }
}

}  // namespace
}  // namespace qvminutiae
