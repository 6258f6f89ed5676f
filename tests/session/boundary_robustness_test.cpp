// What a careless or hostile host can hand the boundary: null out pointers,
// extreme numbers, and calls from a thread that does not own the windows. None
// may crash, write through a null pointer or touch the session.
#include <climits>
#include <functional>
#include <string>
#include <thread>

#include "platform/toolkit/Elements.h"
#include "platform/toolkit/Form.h"
#include "tests/session/SessionFixture.h"

namespace qorv::testing {
namespace {

// Starting value for the out fields, so that a getter which writes before it refuses the call
// shows up as a changed field. The one-byte present field uses 0x5A, the same byte pattern.
constexpr int32_t kUnwritten = 0x5A5A5A5A;

// Targets for the pointers that are not null in a row. The loops below build a fresh one for each
// row, so a write made by one call cannot be blamed on another.
struct Outs {
    int32_t a = kUnwritten, b = kUnwritten, c = kUnwritten, d = kUnwritten, e = kUnwritten, f = kUnwritten;
    uint8_t present = 0x5A;
    // Compares all seven fields, including the ones a row does not pass, so a row need not say
    // which fields it used.
    bool untouched() const {
        return a == kUnwritten && b == kUnwritten && c == kUnwritten && d == kUnwritten && e == kUnwritten &&
               f == kUnwritten && present == 0x5A;
    }
};

// One refused call. The lambda gets the Outs from the loop and decides which fields stand behind
// the remaining pointers, so getters with one to seven out pointers fit the same table.
struct NullRow {
    const char* name;
    std::function<int32_t(Outs&)> call;
    const char* param;  // the name the record must carry
};

// Every getter with an out pointer, one null at a time; the others point at
// values that must stay as they were.
std::vector<NullRow> nullRows() {
    // The other arguments must be valid, because the object and index checks run before the
    // pointer checks. The quality rows therefore use 1 and 11, since a multi-finger id such as 22
    // would be refused as ScannedObjectID, and the segmentation rows keep the index within 0 to 3.
    return {
        {"WindowLeft", [](Outs& o) { return QORVGUI_GetWindowSizeAndPosition(nullptr, &o.a, &o.b, &o.c); }, "Left"},
        {"WindowTop", [](Outs& o) { return QORVGUI_GetWindowSizeAndPosition(&o.a, nullptr, &o.b, &o.c); }, "Top"},
        {"WindowWidth", [](Outs& o) { return QORVGUI_GetWindowSizeAndPosition(&o.a, &o.b, nullptr, &o.c); },
         "Width"},
        {"WindowHeight", [](Outs& o) { return QORVGUI_GetWindowSizeAndPosition(&o.a, &o.b, &o.c, nullptr); },
         "Height"},
        {"ImageWidth", [](Outs& o) { return QORVGUI_GetImageSize(1, nullptr, &o.a); }, "Width"},
        {"ImageHeight", [](Outs& o) { return QORVGUI_GetImageSize(1, &o.a, nullptr); }, "Height"},
        {"QualityFirst", [](Outs& o) { return QORVGUI_GetFingerprintQualityThresholds(1, nullptr, &o.a); },
         "Threshold1"},
        {"QualitySecond", [](Outs& o) { return QORVGUI_GetFingerprintQualityThresholds(11, &o.a, nullptr); },
         "Threshold2"},
        {"ContrastFirst", [](Outs& o) { return QORVGUI_GetContrastThresholds(23, nullptr, &o.a); }, "Threshold1"},
        {"ContrastSecond", [](Outs& o) { return QORVGUI_GetContrastThresholds(23, &o.a, nullptr); }, "Threshold2"},
        {"ArtefactsFirst", [](Outs& o) { return QORVGUI_GetArtefactsThresholds(nullptr, &o.a); }, "Threshold1"},
        {"ArtefactsSecond", [](Outs& o) { return QORVGUI_GetArtefactsThresholds(&o.a, nullptr); }, "Threshold2"},
        {"PatternValidity", [](Outs&) { return QORVGUI_GetPatternValidityThreshold(nullptr); }, "Threshold"},
        {"PatternCompleteness", [](Outs&) { return QORVGUI_GetPatternCompletenessThreshold(nullptr); }, "Threshold"},
        {"Inclination", [](Outs&) { return QORVGUI_GetInclinationThreshold(nullptr); }, "Threshold"},
        {"LowerPalmFirst", [](Outs& o) { return QORVGUI_GetLowerHalfPalmCompletenessThresholds(nullptr, &o.a); },
         "Threshold1"},
        {"LowerPalmSecond", [](Outs& o) { return QORVGUI_GetLowerHalfPalmCompletenessThresholds(&o.a, nullptr); },
         "Threshold2"},
        {"BlockMask", [](Outs&) { return QORVGUI_GetBlockAutoCaptureMask(nullptr); }, "Mask"},
        {"SegmentPresent",
         [](Outs& o) {
             // The last argument, the image buffer, is null in each segmentation row while the
             // expected record names a different parameter. A null image must therefore not be
             // reported ahead of the pointer under test.
             return QORVGUI_GetSegmentationResult(0, 1, nullptr, &o.a, &o.b, &o.c, &o.d, &o.e, &o.f, nullptr);
         },
         "Present"},
        {"SegmentLeft",
         [](Outs& o) {
             return QORVGUI_GetSegmentationResult(0, 1, &o.present, nullptr, &o.b, &o.c, &o.d, &o.e, &o.f, nullptr);
         },
         "Left"},
        {"SegmentBottom",
         [](Outs& o) {
             return QORVGUI_GetSegmentationResult(3, 2, &o.present, &o.a, &o.b, &o.c, nullptr, &o.e, &o.f, nullptr);
         },
         "Bottom"},
        {"SegmentReason",
         [](Outs& o) {
             return QORVGUI_GetSegmentationResult(1, 1, &o.present, &o.a, &o.b, &o.c, &o.d, nullptr, &o.f, nullptr);
         },
         "Reason"},
        {"SegmentQuality",
         [](Outs& o) {
             return QORVGUI_GetSegmentationResult(2, 1, &o.present, &o.a, &o.b, &o.c, &o.d, &o.e, nullptr, nullptr);
         },
         "Quality"},
        {"SegmentAllNull",
         [](Outs&) {
             // With several nulls at once the record must name Present, the first out pointer in
             // the argument list. This pins which check comes first.
             return QORVGUI_GetSegmentationResult(0, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr);
         },
         "Present"},
    };
}

class BoundaryTest : public SessionTest {
protected:
    // Runs the whole table and checks four things per row: the result 1, the parameter code, the
    // text naming the null argument, and that nothing was written. It needs an open session,
    // because the two image size rows would otherwise stop at the session check.
    void expectNullRowsRefused() {
        // The vector is a temporary that lives until the loop ends, so r must not be kept beyond
        // it.
        for (const NullRow& r : nullRows()) {
            // The rows share the same EXPECT lines, so the trace is what tells which row failed.
            SCOPED_TRACE(r.name);
            Outs outs;
            EXPECT_EQ(r.call(outs), 1);
            EXPECT_EQ(QORVGUI_GetLastErrorCode(), QORVGUI_ERR_PARAMETER);
            EXPECT_EQ(lastError(), paramText(r.param));
            EXPECT_TRUE(outs.untouched());
        }
    }
};

TEST_F(BoundaryTest, NullOutPointersAreRefusedByNameWithASession) {
    // ASSERT rather than EXPECT: without a session the image size rows would fail for the wrong
    // reason.
    ASSERT_EQ(startSession(), 0);
    expectNullRowsRefused();
}

TEST_F(BoundaryTest, NullOutPointersAreRefusedByNameWithoutASession) {
    // Without a session the image size still fails first on the session check.
    Outs outs;
    // Both pointers are null, yet the code must be the session one, which shows that the session
    // check precedes the pointer checks.
    EXPECT_EQ(QORVGUI_GetImageSize(1, nullptr, nullptr), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), QORVGUI_ERR_SESSION_NOT_OPEN);
    for (const NullRow& r : nullRows()) {
        // rfind with position 0 is a prefix test. It drops ImageWidth and ImageHeight, whose
        // session error was covered above; the remaining getters must name the null pointer even
        // without a session.
        if (std::string(r.name).rfind("Image", 0) == 0) continue;
        SCOPED_TRACE(r.name);
        Outs o;
        EXPECT_EQ(r.call(o), 1);
        EXPECT_EQ(QORVGUI_GetLastErrorCode(), QORVGUI_ERR_PARAMETER);
        EXPECT_EQ(lastError(), paramText(r.param));
        EXPECT_TRUE(o.untouched());
    }
}

// Each call breaks two rules at once, and the record tells which was checked first. Object 0 is
// unknown, 22 is a known object but has no quality thresholds of its own, and index 4 lies just
// past the last valid index 3.
TEST_F(BoundaryTest, EarlierArgumentChecksComeBeforeTheOutPointers) {
    EXPECT_EQ(QORVGUI_GetContrastThresholds(0, nullptr, nullptr), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), QORVGUI_ERR_UNKNOWN_OBJECT);
    EXPECT_EQ(QORVGUI_GetFingerprintQualityThresholds(22, nullptr, nullptr), 1);
    EXPECT_EQ(lastError(), paramText("ScannedObjectID"));
    EXPECT_EQ(QORVGUI_GetSegmentationResult(4, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr),
              1);
    EXPECT_EQ(lastError(), paramText("Index"));
}

// Unlike NullRow, this carries the expected code, because extreme values fail in different checks:
// language, object or parameter. The text is not compared.
struct ExtremeRow {
    const char* name;
    std::function<int32_t()> call;
    int32_t result;
    int32_t code;
};

TEST_F(BoundaryTest, ExtremeNumbersFailTheirChecks) {
    // The session has to be open for the AcquireImage and image size rows to reach their object
    // check; without one they would end with the session error.
    ASSERT_EQ(startSession(), 0);
    // The lambdas marked [&] write to these by reference, so they have to stay in scope until the
    // loop over the rows is done.
    int32_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    uint8_t present = 0;
    const ExtremeRow rows[] = {
        {"LanguageMin", [] { return QORVGUI_SetLanguage(INT32_MIN); }, 1, QORVGUI_ERR_LANGUAGE_ID},
        {"LanguageMax", [] { return QORVGUI_SetLanguage(INT32_MAX); }, 1, QORVGUI_ERR_LANGUAGE_ID},
        {"AcquireObjectMin", [] { return QORVGUI_AcquireImage(INT32_MIN, -1, nullptr, nullptr, 0); }, 1,
         QORVGUI_ERR_UNKNOWN_OBJECT},
        {"AcquireObjectMax", [] { return QORVGUI_AcquireImage(INT32_MAX, -1, nullptr, nullptr, 0); }, 1,
         QORVGUI_ERR_UNKNOWN_OBJECT},
        {"SetImageSizeObjectMin", [] { return QORVGUI_SetImageSize(INT32_MIN, 500, 500); }, 1,
         QORVGUI_ERR_UNKNOWN_OBJECT},
        {"GetImageSizeObjectMax", [&] { return QORVGUI_GetImageSize(INT32_MAX, &a, &b); }, 1,
         QORVGUI_ERR_UNKNOWN_OBJECT},
        {"ContrastObjectMin", [] { return QORVGUI_SetContrastThresholds(INT32_MIN, 1, 2); }, 1,
         QORVGUI_ERR_UNKNOWN_OBJECT},
        {"GetContrastObjectMax", [&] { return QORVGUI_GetContrastThresholds(INT32_MAX, &a, &b); }, 1,
         QORVGUI_ERR_UNKNOWN_OBJECT},
        {"QualityObjectMax", [] { return QORVGUI_SetFingerprintQualityThresholds(INT32_MAX, 1, 2); }, 1,
         QORVGUI_ERR_UNKNOWN_OBJECT},
        {"ContrastThresholdsMin", [] { return QORVGUI_SetContrastThresholds(1, INT32_MIN, INT32_MAX); }, 1,
         QORVGUI_ERR_PARAMETER},
        {"PatternMax", [] { return QORVGUI_SetPatternValidityThreshold(INT32_MAX); }, 1, QORVGUI_ERR_PARAMETER},
        {"InclinationMin", [] { return QORVGUI_SetInclinationThreshold(INT32_MIN); }, 1, QORVGUI_ERR_PARAMETER},
        {"SegmentIndexMin",
         [&] { return QORVGUI_GetSegmentationResult(INT32_MIN, 1, &present, &a, &b, &c, &d, &e, &f, nullptr); }, 1,
         QORVGUI_ERR_PARAMETER},
        {"SegmentIndexMax",
         [&] { return QORVGUI_GetSegmentationResult(INT32_MAX, 1, &present, &a, &b, &c, &d, &e, &f, nullptr); }, 1,
         QORVGUI_ERR_PARAMETER},
        {"UnavailabilityObjectMin", [] { return QORVGUI_SetFingerUnavailability(INT32_MIN, 0, 1); }, 1,
         QORVGUI_ERR_PARAMETER},
        {"UnavailabilityIndexMax", [] { return QORVGUI_SetFingerUnavailability(23, INT32_MAX, 1); }, 1,
         QORVGUI_ERR_PARAMETER},
        {"UnavailabilityReasonMin", [] { return QORVGUI_SetFingerUnavailability(23, 0, INT32_MIN); }, 1,
         QORVGUI_ERR_PARAMETER},
        // A negative size compares as huge and is cut to the scanner's maximum.
        {"ImageSizeExtremes", [] { return QORVGUI_SetImageSize(1, INT32_MAX, INT32_MIN); }, 1,
         QORVGUI_ERR_PARAMETER},
    };
    // Rows run in table order within one session. The image size row comes last and concerns
    // object 1, whose size is read back below.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.call(), r.result);
        EXPECT_EQ(QORVGUI_GetLastErrorCode(), r.code);
    }
    // This getter returns its answer directly instead of a success flag, so an impossible object
    // yields the not-evaluated value rather than 1. That is why it stands outside the table.
    EXPECT_EQ(QORVGUI_GetFingerprintQuality(INT32_MIN), QORVGUI_QUALITY_NOT_EVALUATED);
    int32_t w = 0, h = 0;
    // Follows up the ImageSizeExtremes row: although that call returned 1, the size now in force
    // for object 1 must be usable, between 200 and 2000 on each side.
    ASSERT_EQ(QORVGUI_GetImageSize(1, &w, &h), 0);
    EXPECT_GE(w, 200);
    EXPECT_GE(h, 200);
    EXPECT_LE(w, 2000);
    EXPECT_LE(h, 2000);
}

TEST_F(BoundaryTest, WindowGeometryStaysOnTheWorkArea) {
    // The area starts at 0,0, so 1280 and 800 are both its size and its right and bottom edges.
    // The bounds checked below rely on that.
    platform.setWorkArea({0, 0, 1280, 800});
    // The rows mix positions far off the area with sizes that are huge, zero or negative. The
    // third has a valid position with a width that is too large and a height of 0.
    const int32_t extremes[][4] = {
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {0, 0, INT32_MAX, 0},
        {-5000, 9000, 100000, -1},
    };
    for (const auto& g : extremes) {
        SCOPED_TRACE(std::to_string(g[0]) + "," + std::to_string(g[1]) + " " + std::to_string(g[2]) + "x" +
                     std::to_string(g[3]));
        // Bad geometry is corrected, not refused: the setter must return 0 for each row, and the
        // getter then shows what was made of it. No session is needed for either.
        EXPECT_EQ(QORVGUI_SetWindowSizeAndPosition(g[0], g[1], g[2], g[3]), 0);
        int32_t l = 0, t = 0, w = 0, h = 0;
        ASSERT_EQ(QORVGUI_GetWindowSizeAndPosition(&l, &t, &w, &h), 0);
        EXPECT_GE(l, 0);
        EXPECT_GE(t, 0);
        EXPECT_GT(w, 0);
        EXPECT_GT(h, 0);
        // The sum is widened to 64 bits because a wrong result such as left 2147483647 with width
        // 1 would overflow int32_t and might slip under the limit.
        EXPECT_LE(int64_t(l) + w, 1280);
        EXPECT_LE(int64_t(t) + h, 800);
    }
}

// --- calls from another thread ---------------------------------------------------

struct ForeignCall {
    // The value -99 matches none of the results or codes expected below, so a call that did not
    // run cannot pass for a refused one.
    int32_t result = -99;
    int32_t code = -99;
    std::string text;
};

// Runs the call on a new thread and waits for it. Code and text are fetched on that same thread,
// right after the call, because a refusal must be recorded for the caller while the UI thread's
// own record stays as it was.
template <class F>
ForeignCall fromAnotherThread(F&& call) {
    ForeignCall out;
    std::thread t([&] {
        out.result = call();
        out.code = QORVGUI_GetLastErrorCode();
        // Assigning to a std::string copies the text while the thread that produced it is still
        // alive.
        out.text = QORVGUI_GetLastError();
    });
    // The join must come before the return: the lambda writes into out by reference, and only
    // after the join may this thread read it.
    t.join();
    return out;
}

TEST_F(BoundaryTest, AnotherThreadIsTurnedAwayAndChangesNothing) {
    ASSERT_EQ(startSession(), 0);
    // Takes the reference point for recordUntouched below, so it must stand after startSession and
    // before the foreign calls.
    markRecord();
    const int32_t heightBefore = dm().settings.windowHeight;
    struct Row {
        // Serves twice: as the trace label and as the text with which the error message must
        // begin.
        const char* exportName;
        std::function<int32_t()> call;
        // Most exports here report failure as 1, but GetFingerprintQuality has to answer with its
        // not-evaluated value.
        int32_t failure;
    };
    const Row rows[] = {
        {"QORVGUI_StopAcquisitionSession", [] { return QORVGUI_StopAcquisitionSession(); }, 1},
        {"QORVGUI_StartAcquisitionSessionW",
         [] { return QORVGUI_StartAcquisitionSessionW(0, 0, u"x", 0); }, 1},
        {"QORVGUI_AcquireImage", [] { return QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0); }, 1},
        {"QORVGUI_SetWindowSizeAndPosition", [] { return QORVGUI_SetWindowSizeAndPosition(0, 0, 900, 900); }, 1},
        {"QORVGUI_SetLanguage", [] { return QORVGUI_SetLanguage(1033); }, 1},
        {"QORVGUI_GetFingerprintQuality", [] { return QORVGUI_GetFingerprintQuality(1); },
         QORVGUI_QUALITY_NOT_EVALUATED},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.exportName);
        const ForeignCall c = fromAnotherThread(r.call);
        EXPECT_EQ(c.result, r.failure);
        EXPECT_EQ(c.code, QORVGUI_ERR_WRONG_THREAD);
        // A prefix test: the message has to start with the name of the refused export, and further
        // on mention the thread.
        EXPECT_EQ(c.text.rfind(r.exportName, 0), 0u) << c.text;
        EXPECT_NE(c.text.find("thread"), std::string::npos);
    }
    // The UI thread's record, the session and the settings are as they were.
    EXPECT_TRUE(recordUntouched());
    // Checked before the stop below, because StopAcquisitionSession also returns 0 when no session
    // is open and so could not reveal that one had been lost.
    EXPECT_TRUE(dm().sessionOpen);
    EXPECT_EQ(dm().settings.windowHeight, heightBefore);
    // The AcquireImage row must be turned away before it reaches the scanner.
    EXPECT_EQ(scanner.count("QORVAPI_StartAcquisition"), 0);
    EXPECT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    EXPECT_FALSE(dm().sessionOpen);
}

TEST_F(BoundaryTest, AStopFromAnotherThreadDuringAnAcquisitionLeavesItRunning) {
    ASSERT_EQ(startSession(1, 0), 0);
    // The answer is arranged in advance, because this thread is busy inside AcquireImage once the
    // acquisition runs.
    platform.answerBox(tk::MsgKind::Confirmation, tk::MsgButton::Yes);
    ForeignCall stop;
    bool stillRunning = false;
    // Set up before AcquireImage and run while that call is still in progress, so the captured
    // locals are alive and the flags show a running acquisition.
    platform.after(20, [&] {
        // The helper joins, so this thread stands still until the foreign call returns. The export
        // must therefore refuse at once; if it waited for the UI thread, both would hang.
        stop = fromAnotherThread([] { return QORVGUI_StopAcquisitionSession(); });
        // Sampled between the refused stop and the click, as the click itself ends the
        // acquisition.
        stillRunning = dm().acquisitionInProgress && dm().sessionOpen;
        // Ends the acquisition the regular way, so that AcquireImage returns. The STOPPED result
        // below then stems from this button and not from the foreign call.
        for (tk::Form* f : platform.shownForms())
            if (auto* b = f->find<tk::ImageButton>("cmdStopSeq")) b->click();
    });
    EXPECT_EQ(QORVGUI_AcquireImage(1, 0, nullptr, nullptr, 0), QORVGUI_STOPPED);
    EXPECT_EQ(stop.result, 1);
    EXPECT_EQ(stop.code, QORVGUI_ERR_WRONG_THREAD);
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(dm().sessionOpen);
}

}  // namespace
}  // namespace qorv::testing
