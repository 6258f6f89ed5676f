// The pedal and the panel buttons of the simulated scanner drive acquisitions
// through the C API: the scenario's control timeline plays the operator.
#include "tests/e2e/evaluation_fixture.h"

namespace qorv::testing {
namespace {

class ControlsE2e : public SimulatorTest {
protected:
    // Control delays and holds scale with the scenario's time; 0.05 turns 20 ms of
    // scenario time into 1 ms.
    static std::string scenario(const std::string& controls, const std::string& extra = "") {
        return R"({"timeScale": 0.05, "controls": )" + controls + extra + "}";
    }
    // Screen numbers in the order shown (each entry is screen and detail).
    static std::vector<int> screensShown() {
        std::vector<int> out;
        const auto state = simulatorState();
        for (const auto& s : state["lcd"]["shown"]) out.push_back(s.at(0).get<int>());
        return out;
    }
    static bool shown(int screen) {
        const auto s = screensShown();
        return std::find(s.begin(), s.end(), screen) != s.end();
    }
};

TEST_F(ControlsE2e, PanelAcceptButtonAcceptsTheImage) {
    loadScenario(scenario(R"([{"at": "ended", "delayMs": 4000, "button": 24}])"));
    openSession(0);
    const auto r = acquire(2, 0);
    ASSERT_EQ(r.code, 0) << QORVGUI_GetLastError();
    EXPECT_TRUE(shown(70));
    EXPECT_EQ(simulatorState()["acquisitions"], 1);
}

TEST_F(ControlsE2e, PedalPressAndReleaseAccepts) {
    loadScenario(scenario(R"([{"at": "ended", "delayMs": 4000, "pedal": true, "holdMs": 6000}])"));
    openSession(0);
    const auto r = acquire(2, 0);
    ASSERT_EQ(r.code, 0) << QORVGUI_GetLastError();
    EXPECT_EQ(simulatorState()["acquisitions"], 1);
}

TEST_F(ControlsE2e, PedalHeldTwoSecondsRepeatsAndTheNextStartWaitsForTheRelease) {
    // held 5 s from 0.1 s after the first acquisition: the repeat comes at 2 s,
    // the new start complains from 4 s on and goes on at the release
    loadScenario(scenario(R"([{"at": "ended", "delayMs": 2000, "pedal": true, "holdMs": 100000, "acquisition": 1},
                              {"at": "ended", "delayMs": 4000, "button": 24, "acquisition": 2}])"));
    openSession(0);
    const auto r = acquire(2, 0);
    ASSERT_EQ(r.code, 0) << QORVGUI_GetLastError();
    EXPECT_EQ(simulatorState()["acquisitions"], 2);
    EXPECT_TRUE(shown(69)) << "repeating";
    EXPECT_TRUE(shown(27)) << "release the pedal";
}

struct ReadFailure {
    const char* name;
    const char* op;
};

class ControlsE2eReadFailure : public ControlsE2e, public ::testing::WithParamInterface<ReadFailure> {};

TEST_P(ControlsE2eReadFailure, EndsTheRequestWithTheOperationName) {
    loadScenario(scenario("[]", std::string(R"(, "failures": [{"operation": ")") + GetParam().op +
                                     R"(", "status": 7}])"));
    openSession(0);
    const auto r = acquire(2, 0);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(std::string(QORVGUI_GetLastError()).find(std::string("(") + GetParam().op + ")"), std::string::npos)
        << QORVGUI_GetLastError();
}

INSTANTIATE_TEST_SUITE_P(Reads, ControlsE2eReadFailure,
                         ::testing::Values(ReadFailure{"pedal", "QORVAPI_CheckPedalState"},
                                           ReadFailure{"panel", "QORVAPI_VUI_LCD_GetPressedButton"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorv::testing
