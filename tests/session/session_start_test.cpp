// Session start and stop: the steps in order, each failure's report and the
// state it leaves, the refused starts, the image sizes of every start, the
// rotation buffer and the geometry kept by the stop.
#include <algorithm>

#include "windows/Acquisitionform.h"
#include "tests/session/SessionFixture.h"

namespace qorv::testing {
namespace {

// Fetches the pointer anew on each call, because a stop destroys the window. It is null whenever
// no window exists.
TfrmAcquisition* window() { return dataModule().acquisitionWindow.get(); }

// Follows one successful start from the stored settings to the window and then checks the order of
// the scanner calls. The window exists after the start, but is neither shown nor enabled.
TEST_F(SessionTest, StartOpensAHiddenDisabledWindowWithTheSessionsData) {
    // Set before the start, because the window takes its position and size from the stored
    // geometry when it is created.
    QORVGUI_SetWindowSizeAndPosition(40, 30, 1000, 900);
    scanner.modelNumber = 3;
    ASSERT_EQ(QORVGUI_StartAcquisitionSession(0, 1, "Doe, J\xC3\xB6rg", soHideAdvancedView), 0);
    EXPECT_TRUE(dm().sessionOpen);
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(window()->visible());
    EXPECT_FALSE(window()->enabled());
    EXPECT_EQ(window()->geometry(), (tk::Rect{40, 30, 1000, 900}));
    EXPECT_EQ(window()->personId, u"Doe, J\u00f6rg");
    EXPECT_EQ(window()->request().sessionOptions, uint32_t(soHideAdvancedView));
    EXPECT_FALSE(window()->request().singleAcquisition);
    EXPECT_EQ(dm().deviceModelName, u"ScannerModelC");
    for (int cursor = 1; cursor <= 6; ++cursor) EXPECT_TRUE(platform.hasCursor(cursor)) << cursor;
    EXPECT_EQ(beeper.calls(), (std::vector<fakes::FakeBeeper::Call>{{fakes::FakeBeeper::Op::Init, 2, 0}}));
    // The device queries come after the image sizes, in the order of the start.
    const auto ops = scanner.ops();
    // (The size step asks for the features too, so each search starts at the one before.)
    const auto device = std::find(ops.begin(), ops.end(), "QORVAPI_GetCurrentDevice");
    // Each search continues from the previous hit, so finding the name at all proves the order. If
    // an earlier search fails, the later ones start at the end and fail too.
    const auto features = std::find(device, ops.end(), "QORVAPI_GetDeviceFeatures");
    const auto equipment = std::find(features, ops.end(), "QORVAPI_GetOptionalExternalEquipment");
    EXPECT_LT(std::find(ops.begin(), ops.end(), "QORVAPI_GetImageSize"), device);
    EXPECT_NE(features, ops.end());
    EXPECT_NE(equipment, ops.end());
}

TEST_F(SessionTest, SingleModeWhenSequenceModeIsZero) {
    ASSERT_EQ(startSession(0), 0);
    EXPECT_TRUE(window()->request().singleAcquisition);
}

// Makes one scanner function fail with a given status and names the code and bracketed operation
// expected in the record.
struct StartFailure {
    const char* name;
    std::string op;
    int status;
    int code;
    std::string operation;  // in the text's brackets
};

class StartFailures : public SessionTest, public ::testing::WithParamInterface<StartFailure> {};

// Whichever step fails, the start must undo what came before it: no session flag, no window and no
// rotation buffer remain.
TEST_P(StartFailures, LeaveNoSessionAndNoWindow) {
    const auto& f = GetParam();
    scanner.failAlways(f.op, f.status);
    EXPECT_EQ(startSession(), 1);
    EXPECT_FALSE(dm().sessionOpen);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(dm().rotationBuffer, nullptr);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), f.code);
    const std::string text = lastError();
    // Compares just the end of the text. The 3 stands for the blank and the two brackets around
    // the operation name.
    EXPECT_EQ(text.substr(text.size() - f.operation.size() - 3), " (" + f.operation + ")") << text;
    // Nothing of the session: the acquisition call still finds none.
    EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0), 1);
    // Code 6 replaces the start's own error, which is why that one is read first.
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 6);
}

// The rows run through the scanner queries of a start. The codes follow the status mapping, so 5
// gives 105 and the unlisted 0x1234 gives 255.
INSTANTIATE_TEST_SUITE_P(
    EveryScannerStep, StartFailures,
    ::testing::Values(StartFailure{"ImageSize", "QORVAPI_GetImageSize", 5, 105, "QORVAPI_GetImageSize"},
                      // Without the offered areas every image would be 0 x 0.
                      StartFailure{"OfferedAreas", "QORVAPI_GetAvailableScanAreas", 5, 105,
                                   "QORVAPI_GetAvailableScanAreas"},
                      StartFailure{"Device", "QORVAPI_GetCurrentDevice", 2, 102, "QORVAPI_GetCurrentDevice"},
                      StartFailure{"Features", "QORVAPI_GetDeviceFeatures", 0x1234, 255, "QORVAPI_GetDeviceFeatures"},
                      StartFailure{"Equipment", "QORVAPI_GetOptionalExternalEquipment", 6, 106,
                                   "QORVAPI_GetOptionalExternalEquipment"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, FailedWindowPreparationReleasesTheRotationBuffer) {
    // This feature bit makes the start allocate a rotation buffer. The equipment query fails only
    // after the buffer has been handed over, so there is something to take back.
    scanner.features = 0x4;
    scanner.failAlways("QORVAPI_GetOptionalExternalEquipment", 6);
    ASSERT_EQ(startSession(), 1);
    EXPECT_EQ(dm().rotationBuffer, nullptr);
    // One call hands the buffer to the scanner and the second passes null, so the scanner no
    // longer holds a pointer to memory that is about to be freed.
    ASSERT_EQ(rotationCalls().size(), 2u);
    EXPECT_EQ(rotationCalls().back().buffer, nullptr);
}

TEST_F(SessionTest, OwnerMustBeAWindowAndIsCheckedBeforeTheOpenSession) {
    const auto host = platform.createHostWindow();
    ASSERT_EQ(startSession(0, 0, host), 0);
    EXPECT_EQ(dm().ownerWindow, host);
    EXPECT_EQ(window()->ownerHandle(), host);
    TfrmAcquisition* first = window();

    // A session is already open, yet the complaint is about the owner: that check comes first.
    EXPECT_EQ(startSession(0, 0, 0xBAD), 1);
    EXPECT_EQ(lastError(), paramText("OwnerHandle"));
    // Owner 0 means no owner and passes the check, so now the open session is the reason for
    // refusal, with code 5. By then the new owner has already been stored.
    EXPECT_EQ(startSession(0, 0, 0), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 5);
    EXPECT_EQ(lastError(), commonUtf8(25));
    // The open session stays as it was, apart from the stored owner.
    EXPECT_TRUE(dm().sessionOpen);
    EXPECT_EQ(window(), first);
    EXPECT_EQ(dm().ownerWindow, 0u);
}

// Both the size query and the owner are bad here. The record shows the scanner's error, which
// proves that the sizes are read first; the device is not queried and the beeper not initialised.
TEST_F(SessionTest, SizesAreReadBeforeTheOwnerIsChecked) {
    scanner.failAlways("QORVAPI_GetImageSize", 5);
    EXPECT_EQ(startSession(0, 0, 0xBAD), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 105);
    EXPECT_EQ(lastError(), commonUtf8(4) + " (QORVAPI_GetImageSize)");
    EXPECT_EQ(scanner.count("QORVAPI_GetCurrentDevice"), 0);
    EXPECT_TRUE(beeper.calls().empty());
}

// The sizes have been read by this point, but the refusal comes before the device query, the
// beeper and the window.
TEST_F(SessionTest, RefusedOwnerTouchesNoDevice) {
    EXPECT_EQ(startSession(0, 0, 0xBAD), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 4);
    EXPECT_EQ(scanner.count("QORVAPI_GetCurrentDevice"), 0);
    EXPECT_TRUE(beeper.calls().empty());
    EXPECT_EQ(window(), nullptr);
}

// Sizes set by the host last until the next start, even a refused one, because the recomputation
// comes before the check for an open session. A host must therefore set its sizes after each
// start.
TEST_F(SessionTest, EveryStartRecomputesTheImageSizes) {
    ASSERT_EQ(startSession(), 0);
    ASSERT_EQ(QORVGUI_SetImageSize(2, 400, 400), 0);
    int32_t w = 0, h = 0;
    EXPECT_EQ(startSession(), 1);  // already open, yet the sizes are the scanner's again
    ASSERT_EQ(QORVGUI_GetImageSize(2, &w, &h), 0);
    EXPECT_EQ(std::pair(w, h), std::pair(500, 500));
    ASSERT_EQ(QORVGUI_SetImageSize(2, 400, 400), 0);
    QORVGUI_StopAcquisitionSession();
    EXPECT_EQ(dm().settings.imageWidth[2], 400);  // survives the stop
    ASSERT_EQ(startSession(), 0);
    QORVGUI_GetImageSize(2, &w, &h);
    EXPECT_EQ(std::pair(w, h), std::pair(500, 500));
}

struct SizeRow {
    int id, width, height;
};

// Expected sizes for objects from each group. Single flat fingers are cut to at most 500 x 500 and
// flat thumbs to a width of 500, while the height of 750 is what the scanner offers. Rolled
// objects 11 and 20 keep the full 800 x 750.
TEST_F(SessionTest, DefaultImageSizesPerGroup) {
    // 500 ppi: area 2 answers 800 x 750, so flat thumbs are 500 x 750.
    ASSERT_EQ(startSession(), 0);
    const SizeRow rows[] = {{1, 500, 750}, {6, 500, 750}, {2, 500, 500}, {10, 500, 500}, {11, 800, 750},
                            {20, 800, 750}, {22, 1600, 1500}, {21, 1600, 1500}, {24, 800, 800}, {33, 800, 800},
                            {26, 2500, 2500}, {30, 900, 2500}};
    for (const auto& r : rows) {
        EXPECT_EQ(dm().settings.imageWidth[r.id], r.width) << r.id;
        EXPECT_EQ(dm().settings.imageHeight[r.id], r.height) << r.id;
    }
}

TEST_F(SessionTest, ThousandPpiDoublesTheCapsAndFlatOnRollUsesTheRollFlag) {
    scanner.features = 0x4;
    // The second argument is the flag: 1 for flat and 0 for rolled. The two answers differ, so the
    // resulting height shows which of them was used.
    scanner.setImageSize(2, 1, 0, 2000, 2000);
    scanner.setImageSize(2, 0, 0, 1500, 1800);
    ASSERT_EQ(startSession(), 0);
    // At 1000 ppi the cap of 500 becomes 1000. The thumb's height is not capped and takes the
    // scanner's 2000.
    EXPECT_EQ(dm().settings.imageWidth[1], 1000);
    EXPECT_EQ(dm().settings.imageHeight[1], 2000);
    EXPECT_EQ(dm().settings.imageHeight[2], 1000);
    QORVGUI_StopAcquisitionSession();

    // Takes effect with the next start, which computes the sizes again. The thumb's height then
    // drops from 2000 to 1800, the answer for flag 0, while the capped values stay at 1000.
    QORVGUI_SetFlatFingerOnRollArea(1);
    ASSERT_EQ(startSession(), 0);
    EXPECT_EQ(dm().settings.imageWidth[2], 1000);
    EXPECT_EQ(dm().settings.imageHeight[2], 1000);
    EXPECT_EQ(dm().settings.imageHeight[1], 1800);
}

TEST_F(SessionTest, AreaNotOfferedGivesZeroSizesAndCode200) {
    // Clears one bit, leaving 0x3F. The start still succeeds, and the objects that need the
    // missing area simply get the size 0 x 0.
    scanner.scanAreas = 0xBF & ~0x80u;
    ASSERT_EQ(startSession(), 0);
    EXPECT_EQ(dm().settings.imageWidth[30], 0);
    EXPECT_EQ(dm().settings.imageHeight[31], 0);
    int32_t w = -5, h = -5;
    EXPECT_EQ(QORVGUI_GetImageSize(30, &w, &h), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 200);
    EXPECT_EQ(lastError(), commonUtf8(74) + " (QORVGUI_GetImageSize)");
    // A failing getter does not write to its output arguments, so the caller's value is still
    // there.
    EXPECT_EQ(w, -5);
}

// The groups are computed and stored one after another, without a rollback. The 7 filled in
// beforehand marks the widths that the failing start did not reach.
TEST_F(SessionTest, FailingSizeQueryKeepsTheGroupsBeforeIt) {
    ASSERT_EQ(startSession(), 0);
    QORVGUI_StopAcquisitionSession();
    dm().settings.imageWidth.fill(7);
    // Areas 2 and 1 answer; the four-finger query fails.
    scanner.failAfter("QORVAPI_GetImageSize", 2, 7);
    EXPECT_EQ(startSession(), 1);
    // The third size query returns status 7, hence code 107. Objects 2 and 11 already have new
    // widths, 22 and 30 still have the marker.
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 107);
    EXPECT_EQ(dm().settings.imageWidth[2], 500);
    EXPECT_EQ(dm().settings.imageWidth[11], 800);
    EXPECT_EQ(dm().settings.imageWidth[22], 7);
    EXPECT_EQ(dm().settings.imageWidth[30], 7);
}

TEST_F(SessionTest, SetImageSizeCorrectionsAndScannerQueries) {
    ASSERT_EQ(startSession(), 0);
    scanner.setImageSize(2, 1, 0, 500, 750);
    // The result 1 does not mean that nothing was stored: the width of 150 is raised to 200, and
    // the valid height of 400 is taken as given.
    EXPECT_EQ(QORVGUI_SetImageSize(2, 150, 400), 1);
    EXPECT_EQ(lastError(), paramText("Width"));
    EXPECT_EQ(dm().settings.imageWidth[2], 200);
    EXPECT_EQ(dm().settings.imageHeight[2], 400);
    // Both values are wrong and both are replaced by the scanner's maximum, 500 x 750. The record
    // holds one failure at a time, so only the height remains visible.
    EXPECT_EQ(QORVGUI_SetImageSize(2, -1, 9000), 1);
    EXPECT_EQ(lastError(), paramText("Height"));  // the second report replaces the first
    EXPECT_EQ(dm().settings.imageWidth[2], 500);
    EXPECT_EQ(dm().settings.imageHeight[2], 750);
    // Object 32 has no image size of its own. Setter and getter both refuse it with code 7, and
    // the getter leaves its outputs unchanged.
    EXPECT_EQ(QORVGUI_SetImageSize(32, 300, 300), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 7);
    int32_t w = -5, h = -5;
    EXPECT_EQ(QORVGUI_GetImageSize(32, &w, &h), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 7);
    EXPECT_EQ(lastError(), commonUtf8(32));
    EXPECT_EQ(w, -5);

    // Rolled objects ask with flag 0.
    scanner.clearCalls();
    // The maximum is asked from the scanner exactly once per call, with the area first and the
    // flat or rolled flag second.
    EXPECT_EQ(QORVGUI_SetImageSize(12, 300, 300), 0);
    const auto sizeCalls = scanner.callsOf("QORVAPI_GetImageSize");
    ASSERT_EQ(sizeCalls.size(), 1u);
    EXPECT_EQ(sizeCalls[0].args[0], 1);
    EXPECT_EQ(sizeCalls[0].args[1], 0);

    // If the scanner cannot be asked for its limits, the call fails with the scanner's error and
    // the stored size keeps its earlier value.
    scanner.failOnce("QORVAPI_GetSupportedScanOptions", 8);
    EXPECT_EQ(QORVGUI_SetImageSize(2, 300, 300), 1);
    EXPECT_EQ(lastError(), commonUtf8(7) + " (QORVAPI_GetSupportedScanOptions)");
    scanner.failOnce("QORVAPI_GetImageSize", 3);
    EXPECT_EQ(QORVGUI_SetImageSize(2, 300, 300), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 103);
    EXPECT_EQ(dm().settings.imageWidth[2], 500);
}

// 1600 x 1500 is 2,400,000 pixels, and the expected 7,920,000 bytes are 3.3 times that. The
// scanner must receive the very pointer and size that the data module holds.
TEST_F(SessionTest, RotationBufferOnThousandPpiDevices) {
    scanner.features = 0x4;
    scanner.maxWidth = 1600;
    scanner.maxHeight = 1500;
    ASSERT_EQ(startSession(), 0);
    EXPECT_EQ(dm().rotationBufferSize, 7920000);
    ASSERT_EQ(rotationCalls().size(), 1u);
    EXPECT_EQ(rotationCalls()[0].size, 7920000);
    EXPECT_EQ(rotationCalls()[0].buffer, dm().rotationBuffer.get());
    EXPECT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    // A second stop also succeeds and releases the scanner again, but there is no longer a buffer
    // to take back. Hence two releases, yet still only two buffer calls.
    EXPECT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    EXPECT_EQ(dm().rotationBuffer, nullptr);
    // Handed back once, before it was freed.
    EXPECT_EQ(rotationCalls().size(), 2u);
    EXPECT_EQ(scanner.count("QORVAPI_Release"), 2);
}

// 100000 x 100000 is ten thousand million pixels, more than a 32-bit count can hold. The start
// reports insufficient memory with code 1 and ends before the scanner is given any buffer or a
// window is created.
TEST_F(SessionTest, RotationBufferSizeTheScannerCannotMeanIsOutOfMemory) {
    scanner.features = 0x4;
    scanner.maxWidth = 100000;
    scanner.maxHeight = 100000;
    EXPECT_EQ(startSession(), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 1);
    EXPECT_EQ(lastError(), "Insufficient memory for 1000 Dpi rotation buffer");
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(rotationCalls().empty());
}

// Without the feature bit the start does not even ask for the maximum image size.
TEST_F(SessionTest, NoRotationBufferOnFiveHundredPpi) {
    ASSERT_EQ(startSession(), 0);
    EXPECT_EQ(dm().rotationBuffer, nullptr);
    EXPECT_EQ(scanner.count("QORVAPI_GetMaxImageSize"), 0);
}

// The release does not depend on an open session, so a host may call stop at any time and gets 0.
TEST_F(SessionTest, StopWithoutSessionStillReleasesTheScanner) {
    EXPECT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    EXPECT_EQ(scanner.count("QORVAPI_Release"), 1);
}

TEST_F(SessionTest, StopKeepsTheWindowsGeometryUnclamped) {
    platform.setWorkArea({0, 0, 1280, 800});
    ASSERT_EQ(startSession(), 0);
    // Partly off the left edge and wider than the 1280 x 800 work area. The stop stores these
    // numbers as they are, so any fitting has to happen elsewhere.
    window()->setGeometry({-50, 700, 2000, 300});
    ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(dm().sessionOpen);
    int32_t l, t, w, h;
    QORVGUI_GetWindowSizeAndPosition(&l, &t, &w, &h);
    EXPECT_EQ(std::tuple(l, t, w, h), std::tuple(-50, 700, 2000, 300));
}

// With no geometry set by the host and a work area only 800 high, the window gets the compact
// layout at 896 x 724, placed in the corner of the work area.
TEST_F(SessionTest, UntouchedGeometryOnAShortWorkAreaStartsAtTheCompactMinimum) {
    platform.setWorkArea({0, 0, 1280, 800});
    ASSERT_EQ(startSession(), 0);
    EXPECT_EQ(window()->geometry(), (tk::Rect{0, 0, 896, 724}));
    EXPECT_TRUE(dm().compactLayout());
}

// The getter returns the stored values, not those of the open window, so the two may differ while
// a session runs.
TEST_F(SessionTest, SetWindowGeometryDuringASessionOnlyStores) {
    ASSERT_EQ(startSession(), 0);
    const tk::Rect before = window()->geometry();
    QORVGUI_SetWindowSizeAndPosition(100, 100, 900, 850);
    EXPECT_EQ(window()->geometry(), before);
    int32_t l, t, w, h;
    QORVGUI_GetWindowSizeAndPosition(&l, &t, &w, &h);
    EXPECT_EQ(std::tuple(l, t, w, h), std::tuple(100, 100, 900, 850));
}

// The marks and references belong to one session. Object 25 is marked as acquired in the first
// session, and the second one must not know of it.
TEST_F(SessionTest, EveryStartClearsTheSlapMarksAndReferences) {
    ASSERT_EQ(startSession(0, soSequenceCheck), 0);
    dm().slapMarks.markAcquired(25);
    int released = 0;
    // Stores a reference together with its release function, which counts its calls. The stop has
    // to run it exactly once.
    dm().referenceMinutiae.store(3, &released, [&](void*) { ++released; });
    QORVGUI_StopAcquisitionSession();
    EXPECT_EQ(released, 1);
    ASSERT_EQ(startSession(0, soSequenceCheck), 0);
    EXPECT_EQ(dm().slapMarks, SlapMarks{});
    // With the sequence check on, the mark from the earlier session would have counted here. As it
    // was cleared, the acquisition is refused with code 8.
    EXPECT_EQ(QORVGUI_AcquireImage(13, aoSegmentation, nullptr, nullptr, 0), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 8);
}

// A product name wins over the model name. An empty product name counts as none, and model number
// 11 has no name either, so the last caption is empty.
TEST_F(SessionTest, CaptionFromProductNameElseModelName) {
    scanner.modelNumber = 6;
    ASSERT_EQ(startSession(), 0);
    EXPECT_EQ(window()->caption(), u"ScannerModelA");
    QORVGUI_StopAcquisitionSession();
    QORVGUI_SetProductNameW(u"Booking station");
    ASSERT_EQ(startSession(), 0);
    EXPECT_EQ(window()->caption(), u"Booking station");
    QORVGUI_StopAcquisitionSession();
    QORVGUI_SetProductNameW(u"");
    scanner.modelNumber = 11;
    ASSERT_EQ(startSession(), 0);
    EXPECT_TRUE(window()->caption().empty());
}

TEST_F(SessionTest, UnloadStopsAnOpenSession) {
    scanner.features = 0x4;
    ASSERT_EQ(startSession(), 0);
    // Unloading with the session still open does the work of a stop: the scanner is released once,
    // and the second buffer call takes the rotation buffer back.
    TDataModuleMain::unload();
    EXPECT_EQ(scanner.count("QORVAPI_Release"), 1);
    EXPECT_EQ(rotationCalls().size(), 2u);
}

}  // namespace
}  // namespace qorv::testing
