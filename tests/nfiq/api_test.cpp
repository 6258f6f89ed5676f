// The C call's contract: statuses for bad arguments, 5 for unusable images,
// same answer on every call and from every thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Stripes.h"
#include "qvnfiq.h"

namespace {

// One row of the bad-argument table. The two booleans swap a pointer for null at the call, and
// status is the exact code the call must return.
struct BadCall {
    const char* name;
    bool nullImage, nullQuality;
    int width, height, flags;
    int status;
};

TEST(GetImageQuality, RejectsBadArgumentsAndLeavesTheValueAlone) {
    const std::vector<uint8_t> px(64 * 64, 128);
    // Each row breaks one argument and keeps the others valid, so the expected status doesn't
    // depend on the order in which the library checks them. Keep new rows that way.
    const BadCall cases[] = {
        {"null image", true, false, 64, 64, 0, QVNFIQ_ERR_NULL_ARGUMENT},
        {"null quality", false, true, 64, 64, 0, QVNFIQ_ERR_NULL_ARGUMENT},
        {"zero width", false, false, 0, 64, 0, QVNFIQ_ERR_IMAGE_SIZE},
        {"negative height", false, false, 64, -1, 0, QVNFIQ_ERR_IMAGE_SIZE},
        {"too wide", false, false, QVNFIQ_MAX_SIDE + 1, 1, 0, QVNFIQ_ERR_IMAGE_SIZE},
        {"non-zero flags", false, false, 64, 64, 1, QVNFIQ_ERR_FLAGS},
    };
    for (const BadCall& c : cases) {
        // 77 is no quality class, so a write by a refused call shows up below. In the null-quality
        // row the variable isn't passed at all, and its check holds by itself.
        int quality = 77;
        const int status = QVNFIQ_GetImageQuality(c.nullImage ? nullptr : px.data(), c.width,
                                                  c.height, c.nullQuality ? nullptr : &quality,
                                                  c.flags);
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(quality, 77) << c.name;
        // Compares the text, not the pointer: a refusal must not read like success. Two error
        // texts may still be equal as far as this check goes.
        EXPECT_STRNE(QVNFIQ_StatusText(status), QVNFIQ_StatusText(QVNFIQ_OK)) << c.name;
    }
}

struct UnusableCase {
    const char* name;
    int width, height;
    std::vector<uint8_t> pixels;
};

TEST(GetImageQuality, UnusableImagesRateWorst) {
    const UnusableCase cases[] = {
        {"white", 300, 300, std::vector<uint8_t>(300 * 300, 255)},
        {"black", 300, 300, std::vector<uint8_t>(300 * 300, 0)},
        {"mid grey", 300, 300, std::vector<uint8_t>(300 * 300, 128)},
        {"random noise", 300, 300, qvnfiq::test::uniformNoise(300, 300, 9)},
        {"smaller than the block grid", 20, 500, qvnfiq::test::stripes(20, 500, 9.0, 0.0)},
        {"one pixel", 1, 1, std::vector<uint8_t>(1, 0)},
        // Ridges, but on too small an area to be a usable print.
        {"tiny print", 48, 48, qvnfiq::test::stripes(48, 48, 9.0, 0.0)},
    };
    for (const UnusableCase& c : cases) {
        // Zero is no class either, so a call that returned OK without writing a rating would fail
        // the check for the worst class.
        int quality = 0;
        ASSERT_EQ(QVNFIQ_GetImageQuality(c.pixels.data(), c.width, c.height, &quality, 0), QVNFIQ_OK)
            << c.name;
        EXPECT_EQ(quality, QVNFIQ_WORST) << c.name;
    }
}

TEST(GetImageQuality, IdealRidgesRateBest) {
    const auto px = qvnfiq::test::stripes(400, 400, 9.0, 1.1);
    int quality = 0;
    ASSERT_EQ(QVNFIQ_GetImageQuality(px.data(), 400, 400, &quality, 0), QVNFIQ_OK);
    EXPECT_EQ(quality, QVNFIQ_BEST);
}

// Weakening the ridges step by step never improves the rating, and finally ruins it.
TEST(GetImageQuality, FadingRidgesRateNoBetter) {
    // Higher classes are worse. Starting from the best makes the first comparison a formality; the
    // ordering is really tested from amplitude 40 on.
    int previous = QVNFIQ_BEST;
    // The amplitude is the swing around grey 128: 100 gives greys 28 to 228, while 2 leaves only
    // 126 to 130.
    for (double amplitude : {100.0, 40.0, 20.0, 10.0, 5.0, 2.0}) {
        const auto px = qvnfiq::test::stripes(400, 400, 9.0, 0.5, amplitude);
        int quality = 0;
        ASSERT_EQ(QVNFIQ_GetImageQuality(px.data(), 400, 400, &quality, 0), QVNFIQ_OK);
        EXPECT_GE(quality, previous) << amplitude;
        previous = quality;
    }
    EXPECT_EQ(previous, QVNFIQ_WORST);
}

// Property: the library keeps no state, so concurrent calls on different
// images give exactly the answers of calls made one at a time.
TEST(GetImageQuality, ConcurrentCallsGiveTheSerialAnswers) {
    std::vector<std::vector<uint8_t>> images;
    // The images differ in period (6 to 13 pixels), angle and amplitude (10 to 94), so an answer
    // computed from another thread's image has a chance to differ.
    for (int i = 0; i < 8; ++i)
        images.push_back(qvnfiq::test::stripes(256, 256, 6.0 + i, 0.3 * i, 10.0 + 12 * i));
    std::vector<int> serial(images.size());
    for (size_t i = 0; i < images.size(); ++i)
        ASSERT_EQ(QVNFIQ_GetImageQuality(images[i].data(), 256, 256, &serial[i], 0), QVNFIQ_OK);

    // Sized before the threads start, so no element moves while they write. Each thread fills only
    // its own row and therefore needs no lock. A slot left at 0 can't equal a serial rating.
    std::vector<std::vector<int>> parallel(4, std::vector<int>(images.size(), 0));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < parallel.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < images.size(); ++i)
                    QVNFIQ_GetImageQuality(images[i].data(), 256, 256, &parallel[t][i], 0);
        });
    // The joins must come before the comparison: they end the writes and make them visible to this
    // thread.
    for (auto& th : threads) th.join();
    for (const auto& answers : parallel) EXPECT_EQ(answers, serial);
}

}  // namespace
