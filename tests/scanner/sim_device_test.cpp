// The simulated device through the C functions: its answers per scenario, the
// scripted failures, refused scenarios, equipment and the control timelines.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/scanner/SimSupport.h"

using namespace qorv::simtest;
using nlohmann::json;

namespace {

// Checks the simulated scanner's answers through its C functions, mostly without running an
// acquisition. A scenario text configures one device for the whole process, so each test loads its
// own before it relies on any answer. Queries are then compared with that scenario, while state()
// parses the library's JSON snapshot to show what the lights, panel and sound calls left behind.
// The control tests at the end depend on real time: a scenario's delays are multiplied by its
// timeScale, and the tests poll or sleep until a button or pedal change is due.
json state() { return json::parse(QorvSim_StateJson()); }

TEST(SimDevice, DefaultDeviceIsA500PpiTenPrintScannerWithAllEquipment) {
    load("{}");
    uint8_t model = 0;
    char name[20];
    // The buffer starts full of 'x', so the terminator checked in the last byte must have been
    // written by the call.
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(QORVAPI_GetCurrentDevice(&model, name), QORVAPI_OK);
    EXPECT_EQ(model, 6);
    EXPECT_STREQ(name, "QorvSim TP-500");
    EXPECT_EQ(name[19], '\0');

    uint32_t bits = 0;
    ASSERT_EQ(QORVAPI_GetDeviceFeatures(&bits), QORVAPI_OK);
    EXPECT_EQ(bits, 0x2u);
    ASSERT_EQ(QORVAPI_GetOptionalExternalEquipment(&bits), QORVAPI_OK);
    EXPECT_EQ(bits, 0xFu);
    ASSERT_EQ(QORVAPI_GetAvailableScanAreas(&bits), QORVAPI_OK);
    // 0xBF is the low eight bits without 0x40, which is why area 64 is refused further down.
    EXPECT_EQ(bits, 0xBFu);
    ASSERT_EQ(QORVAPI_GetSupportedScanOptions(&bits), QORVAPI_OK);
    // Just these two bits are compared, so the device may offer other scan options without failing
    // the test.
    EXPECT_EQ(bits & 0x30u, 0x30u);
    ASSERT_EQ(QORVAPI_GetScanAreaCapabilities(32, &bits), QORVAPI_OK);
    EXPECT_EQ(bits, 0x4u);
    ASSERT_EQ(QORVAPI_GetScanAreaCapabilities(4, &bits), QORVAPI_OK);
    EXPECT_EQ(bits, 0u);
    EXPECT_EQ(QORVAPI_GetScanAreaCapabilities(64, &bits), QORVAPI_ERR_SCAN_AREA_NOT_SUPPORTED);

    int32_t w = 0, h = 0;
    ASSERT_EQ(QORVAPI_GetMaxImageSize(&w, &h), QORVAPI_OK);
    EXPECT_EQ(w, 2000);
    EXPECT_EQ(h, 2000);
    // Starts at 1 so that the expected 0 can only come from the call.
    uint32_t detail = 1;
    ASSERT_EQ(QORVAPI_GetDriverDetail(&detail), QORVAPI_OK);
    EXPECT_EQ(detail, 0u);
}

TEST(SimDevice, ObjectsMapToTheCatalogueScanAreas) {
    load("{}");
    struct Row {
        int object, area;
    };
    // The rows take the ends of the runs of object numbers. 33 is valid although 32 is not, so one
    // upper limit would not be enough to tell objects apart. The function returns the area itself
    // and has no status, so 32, 0 and -1 are answered with 0.
    const Row rows[] = {{1, 2},   {10, 2},  {11, 1},  {20, 1},  {21, 16}, {22, 4}, {23, 4},  {24, 8},
                        {25, 8},  {33, 8},  {26, 32}, {29, 32}, {30, 128}, {31, 128}, {32, 0}, {0, 0}, {-1, 0}};
    for (const auto& r : rows) EXPECT_EQ(QORVAPI_GetObjectScanArea(r.object), r.area) << "object " << r.object;
}

TEST(SimDevice, ImageSizesPerAreaFlagAndVariant) {
    struct Row {
        const char* scenario;
        int area, flag, variant, status, width, height;
    };
    // Variant 0 is the full size and variant 1 the preview. The ratio between them depends on the
    // area: area 4 goes from 1600 to 400, a quarter, while area 1 at 1000 ppi goes from 1600 to
    // 800, a half. Area 3 is refused because it combines two area bits, and flag 2 and variant 2
    // lie just past the accepted values 0 and 1.
    const Row rows[] = {
        {"{}", 4, 1, 0, QORVAPI_OK, 1600, 1500},
        {"{}", 4, 1, 1, QORVAPI_OK, 400, 375},
        {"{}", 1, 0, 0, QORVAPI_OK, 800, 750},
        {"{}", 2, 1, 0, QORVAPI_OK, 800, 750},
        {"{}", 64, 1, 0, QORVAPI_ERR_SCAN_AREA_NOT_SUPPORTED, 0, 0},
        {"{}", 3, 1, 0, QORVAPI_ERR_SCAN_AREA_NOT_SUPPORTED, 0, 0},
        {"{}", 4, 2, 0, QORVAPI_ERR_PARAMETER, 0, 0},
        {"{}", 4, 1, 2, QORVAPI_ERR_PARAMETER, 0, 0},
        // The 1000 ppi model doubles every size.
        {R"({"device": {"ppi": 1000}})", 4, 1, 0, QORVAPI_OK, 3200, 3000},
        {R"({"device": {"ppi": 1000}})", 1, 0, 1, QORVAPI_OK, 800, 750},
        // A scenario's size for one flag leaves the other flag's.
        {R"({"device": {"sizes": [{"area": 2, "flag": 1, "full": [500, 500], "preview": [250, 250]}]}})", 2, 1, 0,
         QORVAPI_OK, 500, 500},
        {R"({"device": {"sizes": [{"area": 2, "flag": 1, "full": [500, 500], "preview": [250, 250]}]}})", 2, 0, 0,
         QORVAPI_OK, 800, 750},
    };
    for (const auto& r : rows) {
        load(r.scenario);
        int32_t w = 0, h = 0;
        EXPECT_EQ(QORVAPI_GetImageSize(r.area, r.flag, r.variant, &w, &h), r.status) << r.scenario << " area " << r.area;
        // Sizes are compared on success alone; the zeros in the refused rows are fillers, not
        // expected output.
        if (r.status == QORVAPI_OK) {
            EXPECT_EQ(w, r.width) << r.scenario << " area " << r.area;
            EXPECT_EQ(h, r.height) << r.scenario << " area " << r.area;
        }
    }
}

TEST(SimDevice, ThousandPpiModelAnnouncesItselfAndItsMaximum) {
    // The mask 0x1F leaves out areas 0x20 and 0x80, and with them the 2000 x 2000 maximum of the
    // default device. The largest area left is 1600 x 1500, which doubles to 3200 x 3000.
    load(R"({"device": {"ppi": 1000, "areas": "0x1F"}})");
    uint32_t features = 0;
    ASSERT_EQ(QORVAPI_GetDeviceFeatures(&features), QORVAPI_OK);
    // The 0x2 of the default device plus 0x4, the bit that must agree with a ppi of 1000.
    EXPECT_EQ(features, 0x6u);
    int32_t w = 0, h = 0;
    ASSERT_EQ(QORVAPI_GetMaxImageSize(&w, &h), QORVAPI_OK);
    EXPECT_EQ(w, 3200);
    EXPECT_EQ(h, 3000);
}

TEST(SimDevice, ScriptedFailuresAlwaysOnceAndAfterCalls) {
    struct Row {
        const char* when;
        int calls;
        std::vector<int> statuses;  // of five calls in a row
    };
    // For "once", calls is the number of good calls before the single failure, so 2 makes the
    // third call fail. For "after" it is the number of good calls before failures set in for good,
    // so 3 makes the fourth and fifth fail.
    const Row rows[] = {
        {"always", 0, {2, 2, 2, 2, 2}},
        {"once", 0, {2, 0, 0, 0, 0}},
        {"once", 2, {0, 0, 2, 0, 0}},
        {"after", 3, {0, 0, 0, 2, 2}},
    };
    for (const auto& r : rows) {
        // Each row is loaded anew, which starts the count of calls from zero again.
        load(std::string(R"({"failures": [{"operation": "QORVAPI_GetImageSize", "status": 2, "when": ")") + r.when +
             R"(", "calls": )" + std::to_string(r.calls) + "}]}");
        std::vector<int> got;
        for (int i = 0; i < 5; ++i) {
            // No image has a size of -7, so finding it afterwards proves the failed call left its
            // outputs alone.
            int32_t w = -7, h = -7;
            got.push_back(QORVAPI_GetImageSize(4, 1, 0, &w, &h));
            if (got.back() != 0) { EXPECT_EQ(w, -7) << "a failed call writes nothing"; }
        }
        EXPECT_EQ(got, r.statuses) << r.when << " " << r.calls;
        // Other operations are not touched.
        uint32_t f = 0;
        // A scripted failure is tied to its operation's name, and this query has none of its own.
        EXPECT_EQ(QORVAPI_GetDeviceFeatures(&f), QORVAPI_OK);
    }
}

TEST(SimDevice, UsbDriverFailureComesWithItsDriverDetail) {
    load(R"({"device": {"driverDetail": "0xE0001005"},
             "failures": [{"operation": "QORVAPI_GetCurrentDevice", "status": 1}]})");
    uint8_t model;
    char name[20];
    EXPECT_EQ(QORVAPI_GetCurrentDevice(&model, name), QORVAPI_ERR_USB_DRIVER);
    uint32_t detail = 0;
    // The detail is read by a call of its own, which must still answer while the device query
    // fails: status 1 says that the driver failed, and the detail says why.
    ASSERT_EQ(QORVAPI_GetDriverDetail(&detail), QORVAPI_OK);
    EXPECT_EQ(detail, QORVAPI_DRIVER_BUSY);
}

TEST(SimDevice, RefusedScenarioNamesTheFaultAndLeavesTheDeviceUnconfigured) {
    struct Row {
        const char* json;
        const char* message;
    };
    // Each message begins with the path of the faulty key, array index included, as in
    // "device.sizes[0].preview". The expected texts are searched for as substrings, so a message
    // may go on after the part listed here.
    const Row rows[] = {
        {"{", "not valid JSON"},
        {"[]", "must be an object"},
        {R"({"colour": 1})", "colour: unknown key"},
        {R"({"timeScale": 0})", "timeScale: must be between"},
        {R"({"device": {"ppi": 600}})", "device.ppi: must be 500 or 1000"},
        {R"({"device": {"features": 4}})", "device.features: bit 0x4 (1000 ppi) must agree with device.ppi"},
        {R"({"device": {"name": "a name of more than nineteen bytes"}})", "device.name: longer than 19 bytes"},
        {R"({"device": {"areas": "0x2G"}})", "device.areas: must be an integer or a \"0x...\" text"},
        {R"({"device": {"objectAreas": {"32": 1}}})", "device.objectAreas.32: object keys are object IDs"},
        {R"({"device": {"objectAreas": {"26": 3}}})", "device.objectAreas.26: must be one area bit"},
        {R"({"device": {"sizes": [{"area": 4, "full": [400, 375], "preview": [1600, 1500]}]}})",
         "device.sizes[0].preview: larger than the full size"},
        {R"({"failures": [{"operation": "QORVAPI_Nothing", "status": 2}]})",
         "failures[0].operation: unknown operation \"QORVAPI_Nothing\""},
        {R"({"failures": [{"operation": "QORVAPI_Sound", "status": 2, "when": "sometimes"}]})",
         "failures[0].when: must be \"always\", \"once\" or \"after\""},
        {R"({"subject": {"missingFingers": [11]}})", "subject.missingFingers[0]: must be between 1 and 10"},
        {R"({"subject": {"rollDirection": "up"}})", "subject.rollDirection: must be \"left\" or \"right\""},
        {R"({"objects": {"12": {"rollCompletion": 1.5}}})", "objects.12.rollCompletion: must be between 0 and 1"},
        {R"({"objects": {"12": {"personSeed": 3}}})", "objects.12.personSeed: unknown key"},
        {R"({"subject": {"diagnostics": [{"from": 5, "to": 2, "bits": 1}]}})",
         "subject.diagnostics[0]: \"to\" before \"from\""},
        {R"({"controls": [{"at": "ended", "button": 24, "pedal": true}]})",
         "controls[0]: needs exactly one of \"button\" and \"pedal\""},
        {R"({"controls": [{"at": "later", "button": 24}]})", "controls[0].at: must be"},
    };
    for (const auto& r : rows) {
        // The refused text also drops the configuration of any earlier load; it does not fall back
        // to the previous device.
        EXPECT_EQ(QorvSim_LoadScenario(r.json), QORVAPI_ERR_PARAMETER) << r.json;
        EXPECT_NE(std::string(QorvSim_LastScenarioError()).find(r.message), std::string::npos)
            << r.json << " gave: " << QorvSim_LastScenarioError();
        uint32_t f = 0;
        EXPECT_EQ(QORVAPI_GetDeviceFeatures(&f), QORVAPI_ERR_NOT_CONFIGURED);
        EventLog log;
        EXPECT_EQ(start(log, 2), QORVAPI_ERR_NOT_CONFIGURED);
        // This function cannot report a status, so without a configured device even the valid
        // object 2 gets area 0.
        EXPECT_EQ(QORVAPI_GetObjectScanArea(2), 0);
    }
    EXPECT_EQ(QorvSim_LoadScenario(nullptr), QORVAPI_ERR_PARAMETER);
    // An unreadable file gives the same status as a faulty text; the message alone tells the two
    // apart.
    EXPECT_EQ(QorvSim_LoadScenarioFile("/nonexistent/scenario.json"), QORVAPI_ERR_PARAMETER);
    EXPECT_NE(std::string(QorvSim_LastScenarioError()).find("cannot read"), std::string::npos);

    // A good load must also clear the message of the refused one, or a host would read a stale
    // fault.
    load("{}");
    EXPECT_STREQ(QorvSim_LastScenarioError(), "");
}

TEST(SimDevice, ScenarioFileIsReadLikeTheText) {
    const std::string path = ::testing::TempDir() + "/qorvsim_scenario.json";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the library opens the file.
    std::ofstream(path) << R"({"device": {"model": 9, "name": "From a file"}})";
    ASSERT_EQ(QorvSim_LoadScenarioFile(path.c_str()), QORVAPI_OK) << QorvSim_LastScenarioError();
    uint8_t model = 0;
    char name[20];
    ASSERT_EQ(QORVAPI_GetCurrentDevice(&model, name), QORVAPI_OK);
    EXPECT_EQ(model, 9);
    EXPECT_STREQ(name, "From a file");
}

TEST(SimDevice, ConversionTo500PpiIsATwoByTwoMean) {
    load("{}");
    // 5 x 3 source: the odd column and row are dropped.
    const uint8_t src[15] = {0, 4, 10, 11, 99,  //
                             8, 4, 20, 21, 99,  //
                             99, 99, 99, 99, 99};
    // 5 x 3 halves to 2 x 1 with the remainders dropped, so two bytes are enough.
    uint8_t dst[2] = {0, 0};
    ASSERT_EQ(QORVAPI_ConvertImageFrom1000to500DPI(src, dst, 5, 3), QORVAPI_OK);
    EXPECT_EQ(dst[0], 4);   // (0+4+8+4)/4
    EXPECT_EQ(dst[1], 16);  // (10+11+20+21)/4 = 15.5, rounded
    EXPECT_EQ(QORVAPI_ConvertImageFrom1000to500DPI(nullptr, dst, 4, 4), QORVAPI_ERR_PARAMETER);
    // A width of 1 holds no pair of columns, so it is refused instead of giving an image of width
    // 0.
    EXPECT_EQ(QORVAPI_ConvertImageFrom1000to500DPI(src, dst, 1, 4), QORVAPI_ERR_PARAMETER);
    // It needs no device.
    QorvSim_LoadScenario("{");
    EXPECT_EQ(QORVAPI_ConvertImageFrom1000to500DPI(src, dst, 5, 3), QORVAPI_OK);
}

TEST(SimDevice, EquipmentRecordsLightsPanelAndSounds) {
    load("{}");
    EXPECT_EQ(QORVAPI_SetFingerLeds(0x1E, 1, 0), QORVAPI_OK);
    // Bit i of the mask selects entry i of the list. 0x1E sets entries 1 to 4 to 1, then 0x4
    // changes entry 2 alone, so the state reads 0, 1, 2, 1, 1 and the other lights keep their
    // values.
    EXPECT_EQ(QORVAPI_SetFingerLeds(0x4, 2, 0), QORVAPI_OK);
    // Both refused calls select entry 0, which is still 0 in the state below: a refused call
    // changes no light.
    EXPECT_EQ(QORVAPI_SetFingerLeds(0x1, 3, 0), QORVAPI_ERR_PARAMETER);
    EXPECT_EQ(QORVAPI_SetFingerLeds(0x1, 1, 7), QORVAPI_ERR_PARAMETER);
    EXPECT_EQ(QORVAPI_SetCaptureBlockIndication(1), QORVAPI_OK);
    EXPECT_EQ(QORVAPI_Sound(12, 2, 1), QORVAPI_OK);
    // The refused sound must not be recorded either; the list below holds the first one alone.
    EXPECT_EQ(QORVAPI_Sound(13, 2, 1), QORVAPI_ERR_PARAMETER);
    EXPECT_EQ(QORVAPI_VUI_LCD_ShowScreen(29, 0), QORVAPI_OK);
    // With 1 as second argument the number goes to the detail field and the screen stays at 29.
    EXPECT_EQ(QORVAPI_VUI_LCD_ShowScreen(66, 1), QORVAPI_OK);
    EXPECT_EQ(QORVAPI_VUI_LCD_SetFingerStatus(1, 2, 3, 2), QORVAPI_OK);
    EXPECT_EQ(QORVAPI_VUI_LCD_SetFingerStatus(4, 0, 0, 0), QORVAPI_ERR_PARAMETER);
    EXPECT_EQ(QORVAPI_VUI_LCD_ShowPalmCompleteness(90, 95), QORVAPI_OK);
    EXPECT_EQ(QORVAPI_VUI_LCD_ShowQualityScale(3, 3), QORVAPI_OK);
    EXPECT_EQ(QORVAPI_VUI_LCD_ShowQuality(2), QORVAPI_OK);
    EXPECT_EQ(QORVAPI_VUI_LCD_ShowArtefactScale(7, 3), QORVAPI_OK);
    EXPECT_EQ(QORVAPI_VUI_LCD_ShowArtefactArea(5), QORVAPI_OK);
    EXPECT_EQ(QORVAPI_VUI_LCD_Refresh(), QORVAPI_OK);

    // This is a parsed copy, not a live view, so it has to be fetched again after the release.
    json s = state();
    EXPECT_EQ(s["fingerLeds"], json({0, 1, 2, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s["captureBlockIndication"], true);
    EXPECT_EQ(s["sounds"], json::parse("[[12, 2, 1]]"));
    EXPECT_EQ(s["lcd"]["screen"], 29);
    EXPECT_EQ(s["lcd"]["detail"], 66);
    EXPECT_EQ(s["lcd"]["fingerStatus"], json({1, 2, 3, 2}));
    EXPECT_EQ(s["lcd"]["palmCompleteness"], json({90, 95}));
    EXPECT_EQ(s["lcd"]["qualityScale"], json({3, 3}));
    EXPECT_EQ(s["lcd"]["artefactArea"], 5);
    EXPECT_EQ(s["lcd"]["refreshes"], 1);

    // The lights go out through this call, but the capture block indication is still on. Its false
    // further down is therefore the work of the release.
    EXPECT_EQ(QORVAPI_SetFingerLeds(0x7FF, 0, 0), QORVAPI_OK);
    EXPECT_EQ(QORVAPI_Release(), QORVAPI_OK);
    s = state();
    EXPECT_EQ(s["fingerLeds"], json({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s["captureBlockIndication"], false);
}

TEST(SimDevice, MissingEquipmentAnswersFeatureNotSupported) {
    // The argument values are ordinary ones, so the refusals come from the missing equipment and
    // not from a parameter check.
    load(R"({"device": {"equipment": 0}})");
    uint8_t b = 0;
    EXPECT_EQ(QORVAPI_CheckPedalState(&b), QORVAPI_ERR_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(QORVAPI_VUI_LCD_GetPressedButton(&b), QORVAPI_ERR_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(QORVAPI_SetFingerLeds(1, 1, 0), QORVAPI_ERR_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(QORVAPI_Sound(12, 1, 1), QORVAPI_ERR_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(QORVAPI_VUI_LCD_ShowScreen(19, 0), QORVAPI_ERR_FEATURE_NOT_SUPPORTED);
}

// Control timelines run on the wall clock. The delays are long next to any
// stall of a loaded machine, so "not yet" checks keep their margin, and the
// later states are polled for rather than expected after a fixed sleep.
template <class Pred>
bool pollUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    // The steady clock does not jump when the system time is set, so the timeout keeps its length.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The predicate runs before the first sleep and then again on each round, so it must cope with
    // many calls. It is also tried before the deadline is looked at, so a condition that is
    // already true succeeds at once.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(SimControls, PanelButtonAfterLoadIsReportedOnceWhenDue) {
    // 10 s and 20 s of scenario time are 500 ms and 1 s here.
    load(R"({"timeScale": 0.05, "controls": [{"at": "load", "delayMs": 20000, "button": 32},
                                              {"at": "load", "delayMs": 10000, "button": 24}]})");
    // 99 is no expected answer, so the 0 below must have been written by the call.
    uint8_t button = 99;
    ASSERT_EQ(QORVAPI_VUI_LCD_GetPressedButton(&button), QORVAPI_OK);
    EXPECT_EQ(button, 0) << "nothing is pressed before it is due";
    std::vector<int> presses;
    ASSERT_TRUE(pollUntil([&] {
        EXPECT_EQ(QORVAPI_VUI_LCD_GetPressedButton(&button), QORVAPI_OK);
        // Reading a press uses it up, so it has to be stored here or it is lost to the check after
        // the polling.
        if (button != 0) presses.push_back(button);
        return presses.size() >= 2;
    })) << "presses seen: " << presses.size();
    // The scenario lists button 32 first, but 24 is due after 10 s and 32 after 20 s: the delays
    // decide, not the order of the list.
    EXPECT_EQ(presses, (std::vector<int>{24, 32})) << "in the order they fall due, each once";
    ASSERT_EQ(QORVAPI_VUI_LCD_GetPressedButton(&button), QORVAPI_OK);
    EXPECT_EQ(button, 0) << "a press is reported once";
}

TEST(SimControls, PedalIsDownForItsHoldTime) {
    // Down from 300 ms to 900 ms after the load.
    const auto loaded = std::chrono::steady_clock::now();
    // The clock was read before this load, so the time measured at the end can only be longer than
    // the time since the load. Read afterwards, it could fall just short of 900 ms although the
    // hold time was kept.
    load(R"({"timeScale": 0.01, "controls": [{"at": "load", "delayMs": 30000, "pedal": true, "holdMs": 60000}]})");
    uint8_t down = 9;
    ASSERT_EQ(QORVAPI_CheckPedalState(&down), QORVAPI_OK);
    EXPECT_EQ(down, 0);
    auto pedal = [&] {
        EXPECT_EQ(QORVAPI_CheckPedalState(&down), QORVAPI_OK);
        return down != 0;
    };
    ASSERT_TRUE(pollUntil(pedal)) << "the pedal goes down";
    ASSERT_TRUE(pollUntil([&] { return !pedal(); })) << "and comes up again";
    // The release cannot come before the hold time has passed.
    EXPECT_GE(std::chrono::steady_clock::now() - loaded, std::chrono::milliseconds(900));
}

TEST(SimControls, AcceptButtonFollowsEachAcquisitionEnd) {
    // The demo's habit: the operator presses accept a few seconds after each end.
    load(fast(R"("controls": [{"at": "ended", "delayMs": 3000, "button": 24}])"));
    // Both rounds share one load, which shows that an "ended" control is armed again by each
    // acquisition and not used up by the first.
    for (int round = 0; round < 2; ++round) {
        EventLog log;
        ASSERT_EQ(start(log, 2), QORVAPI_OK);
        uint8_t button = 99;
        ASSERT_EQ(QORVAPI_VUI_LCD_GetPressedButton(&button), QORVAPI_OK);
        EXPECT_EQ(button, 0) << "no press before the end";
        ASSERT_TRUE(log.waitForEnd());
        // The press is due 3000 / 50 = 60 ms after the end, so 80 ms leaves 20 ms to spare.
        std::this_thread::sleep_for(std::chrono::milliseconds(80));  // 3 s at 1/50
        ASSERT_EQ(QORVAPI_VUI_LCD_GetPressedButton(&button), QORVAPI_OK);
        EXPECT_EQ(button, 24) << "round " << round;
        ASSERT_EQ(QORVAPI_VUI_LCD_GetPressedButton(&button), QORVAPI_OK);
        EXPECT_EQ(button, 0) << "a press is reported once";
    }
}

}  // namespace
