// Slaps through the C API against the scanner simulator and our segmentation
// library: the fingers found where the simulator put them, an absent finger
// handed back with the host's reason, a hand mix-up refused.
#include "tests/e2e/SlapTruth.h"
#include "tests/e2e/evaluation_fixture.h"

namespace qorv::testing {
namespace {

class SegmentationE2e : public SimulatorTest {
public:

    struct Finger {
        uint8_t present = 0;
        int32_t left = 0, top = 0, right = 0, bottom = 0, reason = 0, quality = 0;
        std::vector<uint8_t> image;
    };
    // Call this only after an acquisition, while the acquisition window still exists: the image
    // buffer takes its size from the segment maximums in that window's request. A failed getter is
    // reported but the finger is still returned.
    static Finger result(int index) {
        Finger f;
        f.image.assign(static_cast<std::size_t>(window().request().segmentMaxWidth) *
                           static_cast<std::size_t>(window().request().segmentMaxHeight),
                       0);
        EXPECT_EQ(QORVGUI_GetSegmentationResult(index, 2, &f.present, &f.left, &f.top, &f.right, &f.bottom, &f.reason,
                                                &f.quality, f.image.data()),
                  0)
            << QORVGUI_GetLastError();
        return f;
    }
    // Only the centre of the true fingertip has to lie in the box, edges included; how well the
    // two areas match is checked separately through overlapWithTip.
    static bool holds(const Finger& f, const fp::FingertipBox& t) {
        return f.left <= t.cx && t.cx <= f.right && f.top <= t.cy && t.cy <= f.bottom;
    }
    // The divisor is at least 1, so an empty image gives 0 instead of a division by zero.
    static double darkShare(const std::vector<uint8_t>& image) {
        return static_cast<double>(std::count_if(image.begin(), image.end(), [](uint8_t v) { return v < 100; })) /
               std::max<std::size_t>(1, image.size());
    }
    // Scores above 20 are good for the right hand's fingers.
    static void rateWithScores() {
        ASSERT_EQ(QORVGUI_SetFingerprintQualityAlgorithm(2), 0) << QORVGUI_GetLastError();
        // The good band starts above the second threshold, which is why the slap test expects a
        // quality over 20.
        for (int id = 1; id <= 10; ++id)
            ASSERT_EQ(QORVGUI_SetFingerprintQualityThresholds(id, 10, 20), 0) << QORVGUI_GetLastError();
    }
};

constexpr const char* kFast = R"({"timeScale": 0.02})";

TEST_F(SegmentationE2e, ARightSlapGivesFourFingersWhereTheyLie) {
    loadScenario(kFast);
    openSession(0);
    rateWithScores();
    const auto r = acquire(23, aoSegmentation | aoAutoAccept);
    ASSERT_EQ(r.code, 0) << QORVGUI_GetLastError();
    // The truth is computed from the same scenario string the simulator loaded; with another
    // string the boxes would be compared with the wrong places.
    const auto tips = slapTruth(kFast, 23);
    ASSERT_EQ(tips.size(), 4u);
    for (int index = 0; index < 4; ++index) {
        const Finger f = result(index);
        EXPECT_EQ(f.present, 1) << index;
        EXPECT_TRUE(holds(f, tips[static_cast<std::size_t>(index)])) << index;
        EXPECT_GT(overlapWithTip(f, tips[static_cast<std::size_t>(index)]), 0.7) << index;
        EXPECT_EQ(f.reason, -1);
        EXPECT_GT(f.quality, 20);
        EXPECT_LE(f.quality, 100);
        EXPECT_GT(darkShare(f.image), 0.05) << index;
    }
}

TEST_F(SegmentationE2e, AMissingFingerComesBackAbsentWithTheHostsReason) {
    const std::string scenario = R"({"timeScale": 0.02, "subject": {"missingFingers": [4]}})";
    loadScenario(scenario);
    openSession(0);
    rateWithScores();
    // Segments count from 0 and a right slap starts at finger 2, so segment 2 is finger 4, the one
    // missing in the scenario. The reason has to be set before the acquisition starts.
    ASSERT_EQ(QORVGUI_SetFingerUnavailability(23, 2, 1), 0) << QORVGUI_GetLastError();
    const auto tips = slapTruth(scenario, 23);
    ASSERT_EQ(tips.size(), 3u);
    // The declared finger sends the operator to place the others; he clicks on
    // each and accepts.
    operatorActs([](TfrmAcquisition& w) { return w.request().phase == Phase::Evaluating; },
                 [&tips](TfrmAcquisition& w) {
                     // The truth has no entry for the absent finger, so its position k and the
                     // window's slot differ after the gap: tips[2] belongs to slot 3.
                     const int slots[3] = {0, 1, 3};
                     for (int k = 0; k < 3; ++k) {
                         // The operator's click is imitated by setting the state directly: button
                         // down, finger marked as placed, and the expected position at the true
                         // centre. segmentSlap then runs on these values.
                         w.segmentSlot(slots[k]).findButton->setDown(true);
                         w.request().segments[static_cast<std::size_t>(slots[k])].placed = true;
                         w.request().expectedFingers[static_cast<std::size_t>(slots[k])].x = static_cast<int>(tips[k].cx);
                         w.request().expectedFingers[static_cast<std::size_t>(slots[k])].y = static_cast<int>(tips[k].cy);
                     }
                     w.request().segmentsExpected = 3;
                     // The slap is accepted only if segmentation succeeds. The operator does not
                     // act a second time, so after a failure nothing here ends the request and the
                     // watchdog stops the process.
                     if (w.segmentSlap(true)) w.cmdNextClick();
                 });
    const auto r = acquire(23, aoSegmentation);
    ASSERT_TRUE(operatorActed());
    ASSERT_EQ(r.code, 0) << QORVGUI_GetLastError();
    const Finger ring = result(2);
    EXPECT_EQ(ring.present, 0);
    EXPECT_EQ(ring.reason, 1);
    // An absent finger is recognised by its values too: -1 for the left edge and 254 for the
    // quality.
    EXPECT_EQ(ring.left, -1);
    EXPECT_EQ(ring.quality, 254);
    const int present[3] = {0, 1, 3};
    for (int k = 0; k < 3; ++k) {
        const Finger f = result(present[k]);
        EXPECT_EQ(f.present, 1) << present[k];
        EXPECT_TRUE(holds(f, tips[static_cast<std::size_t>(k)])) << present[k];
    }
}

TEST_F(SegmentationE2e, TheOtherHandIsRefusedAndNamed) {
    loadScenario(R"({"timeScale": 0.02, "subject": {"swappedHands": true}})");
    openSession(0);
    rateWithScores();
    uint32_t verdict = 0;
    std::u16string line;
    operatorActs([](TfrmAcquisition& w) { return w.request().phase == Phase::Evaluating; },
                 [&](TfrmAcquisition& w) {
                     // Verdict and message are copied before finish ends the request, since the
                     // checks run only after acquire has returned. The 3 passed to finish is the
                     // code that acquire hands back.
                     verdict = w.request().segmentationVerdict;
                     line = w.get<tk::Label>("lblMessage").caption();
                     w.finish(3);
                 });
    const auto r = acquire(23, aoSegmentation | aoAutoAccept);
    ASSERT_TRUE(operatorActed()) << "the slap was accepted without the operator";
    EXPECT_EQ(r.code, 3);
    // Only the lowest bit is tested, so other verdict bits may be set without failing the test.
    EXPECT_EQ(verdict & 0x1u, 0x1u);
    EXPECT_EQ(line, texts::acq(62));
}

}  // namespace
}  // namespace qorv::testing
