// Acquisitions through the C API against the scanner simulator: automatic
// acceptance of clean flat and rolled fingers in both modes, a listed
// diagnostic that leaves the decision to the operator, and a scanner failure.
#include "tests/e2e/evaluation_fixture.h"

namespace qorv::testing {
namespace {

constexpr const char* kFast = R"({"timeScale": 0.02})";

class EvaluationE2e : public SimulatorTest {};

// The ASSERTs here end only this helper, so a test that calls it goes on to its next lines after a
// bad size. The size checks come first because the guard index and the pixel loop are both derived
// from width and height.
void expectImage(const SimulatorTest::Result& r) {
    ASSERT_GT(r.width, 0);
    ASSERT_GT(r.height, 0);
    const std::size_t size = static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height);
    // This index is valid because acquire allocates one byte more than width times height and
    // fills the whole buffer with 0xA5; a changed last byte means the copy ran over.
    EXPECT_EQ(r.image[size], 0xA5) << "written past the clipping size";
    // a fingerprint: dark ridges and light valleys, not a blank buffer
    int dark = 0, light = 0;
    for (std::size_t i = 0; i < size; ++i) {
        dark += r.image[i] < 100;
        light += r.image[i] > 180;
    }
    // Each share must exceed 2 percent of the pixels: for 10,000 pixels at least 201 dark and 201
    // light ones. A buffer of one uniform grey fails at least one of the two checks.
    EXPECT_GT(dark, static_cast<int>(size / 50));
    EXPECT_GT(light, static_cast<int>(size / 50));
}

TEST_F(EvaluationE2e, SingleModeFlatFingerIsAcceptedAutomatically) {
    loadScenario(kFast);
    openSession(0);
    rateWithNfiq({2});
    const auto r = acquire(2, aoAutoAccept);
    ASSERT_EQ(r.code, 0) << QORVGUI_GetLastError();
    expectImage(r);
    // The range 1 to 2 follows from the thresholds 2 and 3 that rateWithNfiq sets for this object.
    const int nfiq = QORVGUI_GetFingerprintQuality(1);
    EXPECT_GE(nfiq, 1);
    EXPECT_LE(nfiq, 2);
    EXPECT_EQ(QORVGUI_GetFingerprintQuality(2), 254) << "the score was not evaluated";
}

TEST_F(EvaluationE2e, SequenceModeFlatAndRolledFingersAreAcceptedAutomatically) {
    loadScenario(kFast);
    openSession(1);
    rateWithNfiq({7, 17});
    const auto flat = acquire(7, aoAutoAccept);
    ASSERT_EQ(flat.code, 0) << QORVGUI_GetLastError();
    expectImage(flat);
    const int flatNfiq = QORVGUI_GetFingerprintQuality(1);
    EXPECT_GE(flatNfiq, 1);
    EXPECT_LE(flatNfiq, 2);

    const auto rolled = acquire(17, aoAutoAccept);
    ASSERT_EQ(rolled.code, 0) << QORVGUI_GetLastError();
    expectImage(rolled);
    const int rolledNfiq = QORVGUI_GetFingerprintQuality(1);
    EXPECT_GE(rolledNfiq, 1);
    EXPECT_LE(rolledNfiq, 2);
    EXPECT_EQ(simulatorState()["acquisitions"], 2);
}

TEST_F(EvaluationE2e, ListedDiagnosticEndsInReviewAndTheOperatorAccepts) {
    loadScenario(R"({"timeScale": 0.02, "objects": {"2": {"diagnostics": [{"from": 0, "bits": "0x20"}]}}})");
    openSession(0);
    rateWithNfiq({2});
    std::u16string lineWhenAccepted;
    // Waiting for the button as well as the message matters because the operator acts only once: a
    // click on a disabled button would not be tried again.
    operatorActs([](TfrmAcquisition& w) { return w.get<tk::ImageButton>("cmdNext").enabled() && w.get<tk::Label>("lblMessage").caption() == texts::acq(52); },
                 [&](TfrmAcquisition& w) {
                     lineWhenAccepted = w.get<tk::Label>("lblMessage").caption();
                     w.get<tk::ImageButton>("cmdNext").click();
                 });
    const auto r = acquire(2, aoAutoAccept);
    ASSERT_EQ(r.code, 0) << QORVGUI_GetLastError();
    EXPECT_TRUE(operatorActed()) << "accepted without the operator";
    EXPECT_EQ(lineWhenAccepted, texts::acq(52));
    expectImage(r);
}

TEST_F(EvaluationE2e, ScannerFailureReturnsOneNamingTheOperation) {
    loadScenario(R"({"timeScale": 0.02, "failures": [{"operation": "QORVAPI_StartAcquisition", "status": 35}]})");
    openSession(0);
    const auto r = acquire(2, aoAutoAccept);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(std::string(QORVGUI_GetLastError()).find("(QORVAPI_StartAcquisition)"), std::string::npos)
        << QORVGUI_GetLastError();
    // the session stays usable
    loadScenario(kFast);
    // No new session is opened here: only the scenario with the failure is replaced, so a success
    // shows that the failed call left the session working.
    EXPECT_EQ(acquire(2, aoAutoAccept).code, 0) << QORVGUI_GetLastError();
}

}  // namespace
}  // namespace qorv::testing
