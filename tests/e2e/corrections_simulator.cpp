// The operator's corrections through the C API against the scanner simulator
// and our segmentation library: a finger removed and placed again by hand, a slap with a bandaged finger is skipped through the
// unavailability dialog, and a host's preset shows in its reason box.
#include "tests/e2e/evaluation_fixture.h"

namespace qorv::testing {
namespace {

class CorrectionsE2e : public SimulatorTest {};

// The right ring finger is bandaged.
constexpr const char* kBandagedRing = R"({"timeScale": 0.02, "subject": {"bandagedFingers": [4]}})";

TEST_F(CorrectionsE2e, ARemovedFingerIsPlacedAgainFromTheImagesMenu) {
    loadScenario(R"({"timeScale": 0.02})");
    openSession();
    bool removed = false;
    operatorActs([](TfrmAcquisition& w) { return w.request().phase == Phase::Evaluating; },
                 [&](TfrmAcquisition& w) {
                     const SegmentState& ring = w.request().segments[2];
                     const ClipRect box = ring.box;
                     const int x = ring.centerX, y = ring.centerY;
                     // Remove the ring finger through its label's menu...
                     platform.choosePopupItem("popRemoveSegmMenu", "mnuRemove");
                     w.segmentSlot(2).findLabel->contextPopup({2, 2});
                     removed = !ring.present && w.request().segments[1].present && w.request().segments[3].present;
                     // ...and place it again with a right click where it was.
                     platform.choosePopupItem("popSegmMenu", "mnuSegm3");
                     const tk::Rect at = w.imageToScreenRect({x, y, x, y});
                     w.get<tk::Image>("imgImage").contextPopup({at.left, at.top});
                     EXPECT_TRUE(ring.present);
                     EXPECT_LT(std::abs(ring.box.left - box.left), 20);
                     w.get<tk::ImageButton>("cmdNext").click();
                 });
    const auto r = acquire(23, aoSegmentation);
    ASSERT_TRUE(operatorActed());
    EXPECT_TRUE(removed);
    ASSERT_EQ(r.code, 0) << QORVGUI_GetLastError();
    for (int index = 0; index < 4; ++index) {
        const HostFinger f = hostFinger(index);
        EXPECT_EQ(f.rc, 0);
        EXPECT_EQ(f.present, 1) << index;
        EXPECT_LT(f.left, f.right) << index;
    }
    EXPECT_GT(hostFinger(2).left, hostFinger(1).left);
    EXPECT_LT(hostFinger(2).right, hostFinger(3).right);
}

// A bandaged finger leaves too light a print for the segmentation to find.
TEST_F(CorrectionsE2e, ABandagedFingerIsSkippedThroughTheDialogWithItsReason) {
    loadScenario(kBandagedRing);
    openSession(0, soUnavailability);
    bool asked = false;
    platform.onModal("TfrmUnavailabilityReason", [&](tk::Form& f) {
        asked = true;
        for (int k = 0; k < 4; ++k) f.get<tk::ComboBox>("cmbReason" + std::to_string(k)).selectItem(1);
        f.get<tk::Button>("cmdOk").click();
    });
    operatorActs([](TfrmAcquisition& w) { return w.request().phase == Phase::Evaluating; },
                 [](TfrmAcquisition& w) { w.get<tk::ImageButton>("cmdSkip").click(); });
    const auto r = acquire(23, aoSegmentation);
    ASSERT_TRUE(operatorActed());
    EXPECT_TRUE(asked);
    EXPECT_EQ(r.code, 2) << QORVGUI_GetLastError();
    const HostFinger ring = hostFinger(2);
    EXPECT_EQ(ring.rc, 0);
    EXPECT_EQ(ring.reason, 2);
}

TEST_F(CorrectionsE2e, APresetReasonShowsInItsBoxAndComesBackWithoutTheOperator) {
    loadScenario(kBandagedRing);
    openSession();
    ASSERT_EQ(QORVGUI_SetFingerUnavailability(23, 2, 1), 0) << QORVGUI_GetLastError();
    bool shown = false;
    operatorActs([](TfrmAcquisition& w) { return w.request().phase == Phase::Evaluating; },
                 [&](TfrmAcquisition& w) {
                     const tk::ComboBox& box = *w.segmentSlot(2).reasonBox;
                     shown = box.itemIndex() == 0 && !box.enabled();
                     // The operator gives up on the slap (the question answered Yes).
                     w.get<tk::ImageButton>("cmdSkip").click();
                 });
    platform.answerBox(tk::MsgKind::Confirmation, tk::MsgButton::Yes);
    const auto r = acquire(23, aoSegmentation);
    ASSERT_TRUE(operatorActed());
    EXPECT_TRUE(shown);
    EXPECT_EQ(r.code, 2) << QORVGUI_GetLastError();
    const HostFinger ring = hostFinger(2);
    EXPECT_EQ(ring.present, 0);
    EXPECT_EQ(ring.reason, 1);
}

}  // namespace
}  // namespace qorv::testing
