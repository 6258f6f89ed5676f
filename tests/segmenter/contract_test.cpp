/*
 * Pins the binary layout and the request contract of the QVFINIMG C interface, without judging how
 * well fingers are found. Request holds a valid call whose arguments are plain fields; a table row
 * alters some of them through its lambda, then run() passes them to QVFINIMG_ProcessImage and the
 * status, found count and verdict are compared. The images are one flat shade, so a request that
 * is accepted finds nothing. The rotation buffer is state shared by the whole process: tests that
 * register one must release it before later tests run, because some of them expect that none is
 * set.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "qvfinimg.h"

namespace {

TEST(SegmentRecord, KeepsItsExchangedLayout) {
    EXPECT_EQ(sizeof(QVFINIMG_SegmentRecord), 56u);
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, image), 0u);
    // Everything after the pointer in the documented order, the box as left,
    // right, top, bottom, and the inclination last.
    const size_t p = sizeof(void*);
    // With 8-byte pointers patternValidity lands at 8 + 36 = 44 and inclination at 52. The size 56
    // and the offset 52 are absolute and do not follow p, so a changed pointer size or an inserted
    // field shows up here.
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, centerX), p);
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, score), p + 8);
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, hand), p + 12);
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, finger), p + 16);
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, left), p + 20);
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, right), p + 24);
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, top), p + 28);
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, bottom), p + 32);
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, patternValidity), p + 36);
    EXPECT_EQ(offsetof(QVFINIMG_SegmentRecord, inclination), 52u);
    EXPECT_EQ(sizeof(QVFINIMG_ExpectedFinger), 16u);
    EXPECT_EQ(offsetof(QVFINIMG_ExpectedFinger, finger), 12u);
}

// A valid four-finger request; each case below breaks one thing.
struct Request {
    std::vector<unsigned char> image = std::vector<unsigned char>(400 * 300, 200);
    // One buffer per record, each exactly segmentWidth x segmentHeight = 100 x 120 = 12000 bytes.
    // Raising the segment size in a case means enlarging these too.
    std::vector<std::vector<unsigned char>> segments =
        std::vector<std::vector<unsigned char>>(4, std::vector<unsigned char>(100 * 120));
    QVFINIMG_SegmentRecord records[4]{};
    std::vector<unsigned char> work = std::vector<unsigned char>(QVFINIMG_WORK_BUFFER_SIZE);
    QVFINIMG_ExpectedFinger expectedFingers[4] = {{10, 10, 2, 2}, {20, 10, 2, 3}, {30, 10, 2, 4}, {40, 10, 2, 5}};

    // Pointers are kept apart from the storage they refer to, so a case can pass null while the
    // buffers stay alive. They point into this same object, so a copied Request would still refer
    // to the original's members; pass it by reference.
    unsigned char* imagePtr;
    int width = 400, height = 300, objectCode = QVFINIMG_RIGHT_FOUR;
    uint32_t options = 0;
    QVFINIMG_SegmentRecord* recordPtr = records;
    int segmentWidth = 100, segmentHeight = 120;
    // Starts at a value no test expects, so a later 0 proves that the call wrote the output. The
    // same holds for verdict.
    int found = 99;
    uint32_t verdict = 99;
    const QVFINIMG_ExpectedFinger* expected = nullptr;
    // Left at 4 although expected is null: the count matters only once points are given, and the
    // unchanged request must succeed.
    int expectedCount = 4;
    void* workPtr;
    int workSize;

    Request() {
        imagePtr = image.data();
        for (int i = 0; i < 4; ++i) records[i].image = segments[i].data();
        workPtr = work.data();
        workSize = static_cast<int>(work.size());
    }
    // Reads the fields at the time of the call, so a test may change them and run again. The
    // outputs are not reset between runs.
    int run() {
        return QVFINIMG_ProcessImage(imagePtr, width, height, objectCode, options, recordPtr,
                                     segmentWidth, segmentHeight, &found, &verdict, expected,
                                     expectedCount, workPtr, workSize);
    }
};

struct Case {
    const char* name;
    std::function<void(Request&)> change;
    int status;
};

TEST(ProcessImage, AnswersEachBadRequestWithItsStatus) {
    // Several rows describe more data than exists, so they must be refused before it is touched:
    // the huge height exceeds the 400 x 300 pixels, and an expected count of 5 exceeds the array
    // of four points.
    const Case cases[] = {
        {"null image", [](Request& r) { r.imagePtr = nullptr; }, QVFINIMG_PARAMETER_ERROR},
        {"null records", [](Request& r) { r.recordPtr = nullptr; }, QVFINIMG_PARAMETER_ERROR},
        {"zero width", [](Request& r) { r.width = 0; }, QVFINIMG_PARAMETER_ERROR},
        {"huge height", [](Request& r) { r.height = QVFINIMG_MAX_SIDE + 1; }, QVFINIMG_PARAMETER_ERROR},
        {"object code 0", [](Request& r) { r.objectCode = 0; }, QVFINIMG_PARAMETER_ERROR},
        {"object code 11", [](Request& r) { r.objectCode = 11; }, QVFINIMG_PARAMETER_ERROR},
        {"unknown option", [](Request& r) { r.options = 0x20; }, QVFINIMG_UNAVAILABLE_OPTION},
        {"zero segment width", [](Request& r) { r.segmentWidth = 0; }, QVFINIMG_PARAMETER_ERROR},
        {"slap record without buffer", [](Request& r) { r.records[3].image = nullptr; },
         QVFINIMG_PARAMETER_ERROR},
        {"expected count 0", [](Request& r) { r.expected = r.expectedFingers; r.expectedCount = 0; },
         QVFINIMG_PARAMETER_ERROR},
        {"expected count 5", [](Request& r) { r.expected = r.expectedFingers; r.expectedCount = 5; },
         QVFINIMG_PARAMETER_ERROR},
        {"expected hand 3", [](Request& r) { r.expected = r.expectedFingers; r.expectedFingers[1].hand = 3; },
         QVFINIMG_PARAMETER_ERROR},
        {"expected finger 0", [](Request& r) { r.expected = r.expectedFingers; r.expectedFingers[2].finger = 0; },
         QVFINIMG_PARAMETER_ERROR},
        {"expected fingers for a single image",
         [](Request& r) { r.objectCode = QVFINIMG_SINGLE; r.expected = r.expectedFingers; },
         QVFINIMG_PARAMETER_ERROR},
        {"null work buffer", [](Request& r) { r.workPtr = nullptr; }, QVFINIMG_PARAMETER_ERROR},
        {"tiny work buffer", [](Request& r) { r.workSize = 1000; }, QVFINIMG_INSUFFICIENT_MEMORY},
    };
    for (const Case& c : cases) {
        // A fresh request for each row keeps one row's damage from hiding the next one's.
        Request r;
        c.change(r);
        EXPECT_EQ(r.run(), c.status) << c.name;
        // Refused requests must still clear both outputs, so a caller that ignores the status
        // reads no stale count.
        EXPECT_EQ(r.found, 0) << c.name;
        EXPECT_EQ(r.verdict, 0u) << c.name;
    }
}

// An empty platen is a valid request: it finds nothing and says nothing.
TEST(ProcessImage, ValidRequestsOnAnEmptyPlatenFindNothing) {
    const Case cases[] = {
        {"automatic four fingers", [](Request&) {}, QVFINIMG_OK},
        {"manual placement", [](Request& r) { r.expected = r.expectedFingers; }, QVFINIMG_OK},
        {"two thumbs with all slap options",
         [](Request& r) { r.objectCode = QVFINIMG_TWO_THUMBS; r.options = 0x3; }, QVFINIMG_OK},
        // A single image needs no segment buffer.
        {"single image", [](Request& r) { r.objectCode = QVFINIMG_SINGLE; r.options = 0x5; r.records[0].image = nullptr; },
         QVFINIMG_OK},
        {"palm score", [](Request& r) { r.objectCode = QVFINIMG_PALM_9; r.options = 0x8; }, QVFINIMG_OK},
    };
    for (const Case& c : cases) {
        Request r;
        c.change(r);
        EXPECT_EQ(r.run(), c.status) << c.name;
        EXPECT_EQ(r.found, 0) << c.name;
        EXPECT_EQ(r.verdict, 0u) << c.name;
    }
}

// The caller reserves one fixed buffer; the largest images of a 1000 ppi
// ten-print scanner are served inside it.
TEST(ProcessImage, TheFixedWorkBufferServesTheLargestImages) {
    struct Size {
        int width, height, objectCode;
        uint32_t options;
        // Last and defaulted, so rows for automatic segmentation can leave it out.
        bool manual = false;
    };
    // Shared by both manual rows. In the 1600-wide image the points at x 1800 and 2400 lie past
    // the right edge, and the call is still expected to return OK.
    const QVFINIMG_ExpectedFinger expected[4] = {{600, 700, 2, 2}, {1200, 600, 2, 3}, {1800, 700, 2, 4}, {2400, 900, 2, 5}};
    const Size sizes[] = {{1600, 1500, QVFINIMG_RIGHT_FOUR, 0},
                          {3200, 3000, QVFINIMG_RIGHT_FOUR, QVFINIMG_OPT_1000DPI},
                          // The operator's points are searched for faint skin too.
                          {3200, 3000, QVFINIMG_RIGHT_FOUR, QVFINIMG_OPT_1000DPI, true},
                          {1600, 1500, QVFINIMG_RIGHT_FOUR, 0, true},
                          {2000, 2500, QVFINIMG_PALM_7, QVFINIMG_OPT_PALM_QUALITY},
                          {4000, 5000, QVFINIMG_PALM_7, QVFINIMG_OPT_PALM_QUALITY | QVFINIMG_OPT_1000DPI},
                          {4000, 5000, QVFINIMG_PALM_7, QVFINIMG_OPT_PALM_QUALITY}};
    std::vector<unsigned char> work(QVFINIMG_WORK_BUFFER_SIZE);
    // Sized for the largest row: 4000 x 5000 x 3.3 = 66000000 bytes, which also covers the smaller
    // ones.
    std::vector<unsigned char> rotation(static_cast<size_t>(QVFINIMG_RotationBufferSize(4000, 5000)));
    ASSERT_EQ(QVFINIMG_SetRotationBuffer(rotation.data(), static_cast<int>(rotation.size())), QVFINIMG_OK);
    for (const Size& s : sizes) {
        std::vector<unsigned char> image(static_cast<size_t>(s.width) * s.height, 255);
        std::vector<unsigned char> segments(4 * 100 * 100);
        QVFINIMG_SegmentRecord records[4]{};
        // Four consecutive slices of 100 x 100 = 10000 bytes, matching the segment size passed
        // below.
        for (int i = 0; i < 4; ++i) records[i].image = segments.data() + i * 10000;
        int found = -1;
        uint32_t verdict = 7;
        EXPECT_EQ(QVFINIMG_ProcessImage(image.data(), s.width, s.height, s.objectCode, s.options, records, 100, 100,
                                        &found, &verdict, s.manual ? expected : nullptr, s.manual ? 4 : 0,
                                        work.data(), QVFINIMG_WORK_BUFFER_SIZE),
                  QVFINIMG_OK)
            << s.width << " x " << s.height;
        EXPECT_EQ(found, 0);
    }
    // The library would otherwise keep the address of a vector about to be destroyed. The loop
    // uses only EXPECT checks, so a failing row still reaches this line.
    QVFINIMG_SetRotationBuffer(nullptr, 0);
}

TEST(ProcessImage, NullOutputsAreParameterErrors) {
    Request r;
    uint32_t verdict = 0;
    int found = 0;
    // Calls the function directly because Request::run() always supplies both output addresses.
    EXPECT_EQ(QVFINIMG_ProcessImage(r.imagePtr, 400, 300, 2, 0, r.records, 100, 120, nullptr, &verdict,
                                    nullptr, 4, r.workPtr, r.workSize),
              QVFINIMG_PARAMETER_ERROR);
    EXPECT_EQ(QVFINIMG_ProcessImage(r.imagePtr, 400, 300, 2, 0, r.records, 100, 120, &found, nullptr,
                                    nullptr, 4, r.workPtr, r.workSize),
              QVFINIMG_PARAMETER_ERROR);
}

TEST(RotationBufferSize, IsCeilOfThreePointThreeBytesPerPixel) {
    EXPECT_EQ(QVFINIMG_RotationBufferSize(1600, 1500), 7920000);
    EXPECT_EQ(QVFINIMG_RotationBufferSize(1, 1), 4);
    EXPECT_EQ(QVFINIMG_RotationBufferSize(3, 1), 10);  // 9.9 rounds up
    // A side that is zero or too large gives size 0, not a negative status.
    EXPECT_EQ(QVFINIMG_RotationBufferSize(0, 100), 0);
    EXPECT_EQ(QVFINIMG_RotationBufferSize(100, QVFINIMG_MAX_SIDE + 1), 0);
}

// The buffer is process-wide; each test leaves none behind.
class RotationBuffer : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test body early.
    void TearDown() override { QVFINIMG_SetRotationBuffer(nullptr, 0); }
};

// A 1000 ppi image is reduced into the rotation buffer: a quarter of its pixels.
TEST_F(RotationBuffer, A1000PpiRequestNeedsABigEnoughBuffer) {
    // Half of each side of 400 x 300: 200 x 150 = 30000 bytes, exactly enough.
    std::vector<unsigned char> rotation(200 * 150);
    Request r;
    r.options = QVFINIMG_OPT_1000DPI;
    EXPECT_EQ(r.run(), QVFINIMG_INSUFFICIENT_MEMORY);  // none set up

    // One byte short, 29999. Registration accepts it; only the request that needs the space
    // reports the shortage.
    ASSERT_EQ(QVFINIMG_SetRotationBuffer(rotation.data(), static_cast<int>(rotation.size()) - 1), QVFINIMG_OK);
    EXPECT_EQ(r.run(), QVFINIMG_INSUFFICIENT_MEMORY);

    ASSERT_EQ(QVFINIMG_SetRotationBuffer(rotation.data(), static_cast<int>(rotation.size())), QVFINIMG_OK);
    EXPECT_EQ(r.run(), QVFINIMG_OK);

    ASSERT_EQ(QVFINIMG_SetRotationBuffer(nullptr, 0), QVFINIMG_OK);
    EXPECT_EQ(r.run(), QVFINIMG_INSUFFICIENT_MEMORY);  // released again
}

TEST_F(RotationBuffer, BadSetUpKeepsThePreviousBuffer) {
    std::vector<unsigned char> rotation(static_cast<size_t>(QVFINIMG_RotationBufferSize(400, 300)));
    ASSERT_EQ(QVFINIMG_SetRotationBuffer(rotation.data(), static_cast<int>(rotation.size())), QVFINIMG_OK);
    // Null is accepted only together with size 0, which means release.
    EXPECT_EQ(QVFINIMG_SetRotationBuffer(nullptr, 100), QVFINIMG_PARAMETER_ERROR);
    EXPECT_EQ(QVFINIMG_SetRotationBuffer(rotation.data(), -1), QVFINIMG_PARAMETER_ERROR);
    Request r;
    r.options = QVFINIMG_OPT_1000DPI;
    // Succeeds only if the first buffer is still registered; with none, this request returns
    // QVFINIMG_INSUFFICIENT_MEMORY.
    EXPECT_EQ(r.run(), QVFINIMG_OK);
}

TEST_F(RotationBuffer, PlainRequestsDoNotNeedIt) {
    Request r;
    EXPECT_EQ(r.run(), QVFINIMG_OK);
}

}  // namespace
