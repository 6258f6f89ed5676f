// The sequence check through the C API against the scanner simulator and our
// own segmentation, minutiae and matcher libraries: a right four-finger slap and
// then the rolled right index pass silently; a rolled finger that is another
// finger of the subject warns and needs review; of a slap accepted twice the
// second acceptance is the one the roll is compared with.
#include "tests/e2e/evaluation_fixture.h"

namespace qorv::testing {
namespace {

constexpr const char* kFast = R"({"timeScale": 0.02})";
// The rolled right index shows the right middle finger.
constexpr const char* kWrongFinger = R"({"timeScale": 0.02, "objects": {"12": {"fingers": [3]}}})";
// The right four slap with index and middle finger changing places.
constexpr const char* kSwappedSlap = R"({"timeScale": 0.02, "objects": {"23": {"fingers": [3, 2, 4, 5]}}})";

class SequenceE2e : public SimulatorTest {
public:
    void SetUp() override {
        SimulatorTest::SetUp();
        // The operator accepts whatever the window lets him, noting what the
        // message line said and whether review was asked for.
        timer_ = platform.startTimer(20, [this] {
            auto& dm = dataModule();
            if (!dm.acquisitionWindow) return;
            TfrmAcquisition& w = *dm.acquisitionWindow;
            if (w.request().phase != Phase::Evaluating || !w.get<tk::ImageButton>("cmdNext").enabled()) return;
            seen.push_back({w.request().currentObjectId, w.get<tk::Label>("lblMessage").caption(), w.request().reviewRequired});
            w.get<tk::ImageButton>("cmdNext").click();
        });
    }
    void TearDown() override {
        platform.stopTimer(timer_);
        SimulatorTest::TearDown();
    }

    struct Seen {
        int objectId;
        std::u16string message;
        bool review;
    };

    // Accepted by the operator; the last thing the operator saw of it.
    Seen accept(int objectId, int options) {
        const auto r = acquire(objectId, options);
        EXPECT_EQ(r.code, 0) << "object " << objectId << ": " << QORVGUI_GetLastError();
        if (seen.empty() || seen.back().objectId != objectId) {
            ADD_FAILURE() << "object " << objectId << " was not accepted by the operator";
            return {};
        }
        return seen.back();
    }

    std::vector<Seen> seen;

private:
    int timer_ = 0;
};

TEST_F(SequenceE2e, RolledIndexAfterItsSlapPassesSilently) {
    loadScenario(kFast);
    openSession(0, soSequenceCheck);
    accept(23, aoSegmentation);
    EXPECT_NE(dataModule().referenceMinutiae.get(2), nullptr) << "no reference of the right index";
    EXPECT_EQ(dataModule().referenceMinutiae.count(), 4);
    const Seen roll = accept(12, 0);
    EXPECT_NE(roll.message, texts::acq(27));
    EXPECT_FALSE(roll.review);
    EXPECT_TRUE(platform.plainErrors().empty());
}

TEST_F(SequenceE2e, AnotherFingerRolledWarnsAndNeedsReview) {
    loadScenario(kWrongFinger);
    openSession(0, soSequenceCheck);
    accept(23, aoSegmentation);
    const Seen roll = accept(12, 0);
    EXPECT_EQ(roll.message, texts::acq(27));
    EXPECT_TRUE(roll.review);
    EXPECT_TRUE(platform.plainErrors().empty());
}

TEST_F(SequenceE2e, TheRollMeetsTheSecondAcceptanceOfItsSlap) {
    // A slap whose index slot shows the middle finger, then a correct one: the
    // roll of the right index passes.
    loadScenario(kSwappedSlap);
    openSession(0, soSequenceCheck);
    accept(23, aoSegmentation);
    loadScenario(kFast);
    accept(23, aoSegmentation);
    Seen roll = accept(12, 0);
    EXPECT_NE(roll.message, texts::acq(27));
    EXPECT_FALSE(roll.review);

    // The other way round, the second slap's wrong index decides.
    loadScenario(kFast);
    accept(23, aoSegmentation);
    loadScenario(kSwappedSlap);
    accept(23, aoSegmentation);
    loadScenario(kFast);
    roll = accept(12, 0);
    EXPECT_EQ(roll.message, texts::acq(27));
    EXPECT_TRUE(roll.review);
}

}  // namespace
}  // namespace qorv::testing
