// The scenario named by QORVSIM_SCENARIO is read at the library's first use.
// A program of its own, so that no earlier call has configured the device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "qorvapi.h"

extern "C" int qorvsimCHostAreaOfObject(int32_t objectId);

namespace {

TEST(SimEnvironment, FirstUseReadsTheNamedScenarioFile) {
    const std::string path = ::testing::TempDir() + "/qorvsim_env_scenario.json";
    std::ofstream(path) << R"({"device": {"model": 4, "equipment": 1}})";
    ASSERT_EQ(setenv("QORVSIM_SCENARIO", path.c_str(), 1), 0);
    uint8_t model = 0;
    char name[20];
    ASSERT_EQ(QORVAPI_GetCurrentDevice(&model, name), QORVAPI_OK) << QorvSim_LastScenarioError();
    EXPECT_EQ(model, 4);
    uint32_t equipment = 0;
    ASSERT_EQ(QORVAPI_GetOptionalExternalEquipment(&equipment), QORVAPI_OK);
    EXPECT_EQ(equipment, 1u);
    EXPECT_EQ(qorvsimCHostAreaOfObject(22), 4) << "through a C caller";
}

}  // namespace
