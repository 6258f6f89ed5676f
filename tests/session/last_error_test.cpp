// The last-error record: the scanner-status mapping row by row, and what the
// three last-error exports hand out.
#include "tests/session/SessionFixture.h"

namespace qorv::testing {
namespace {

// One scanner status with the code and text it must produce. The driver detail matters only for
// status 1.
struct ScannerRow {
    int status;
    uint32_t driverDetail;
    int code;
    int commonId;        // -1: text built below
    std::string suffix;  // what follows the common text before " ("
};

class ScannerErrorMapping : public SessionTest, public ::testing::WithParamInterface<ScannerRow> {};

// Builds the expected text from the common text, the row's suffix and the operation name in
// brackets, so it does not depend on the wording of the common texts.
TEST_P(ScannerErrorMapping, CodeAndTextWithOperationName) {
    const ScannerRow& row = GetParam();
    scanner.driverDetail = row.driverDetail;
    dm().reportScannerError("QORVAPI_GetImageSize", row.status);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), row.code);
    EXPECT_EQ(lastError(), commonUtf8(row.commonId) + row.suffix + " (QORVAPI_GetImageSize)");
}

// Status 1 depends on the driver detail: one value has its own text and code 100, others give 101
// with the detail in eight hex digits. 2 to 9 become 100 plus the status, so 5 gives 105. 30 to 39
// share code 200 and differ only in text. The rest give 255 with the status in hex; 10, 29 and 40
// test the edges of those ranges, and -1 prints as FFFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, ScannerErrorMapping,
    ::testing::Values(ScannerRow{1, 0xE0001005u, 100, 42, ""}, ScannerRow{1, 0x12AB, 101, 0, " 0x000012AB"},
                      ScannerRow{2, 0, 102, 1, ""}, ScannerRow{3, 0, 103, 2, ""}, ScannerRow{4, 0, 104, 3, ""},
                      ScannerRow{5, 0, 105, 4, ""}, ScannerRow{6, 0, 106, 5, ""}, ScannerRow{7, 0, 107, 6, ""},
                      ScannerRow{8, 0, 108, 7, ""}, ScannerRow{9, 0, 109, 71, ""}, ScannerRow{30, 0, 200, 72, ""},
                      ScannerRow{31, 0, 200, 73, ""}, ScannerRow{32, 0, 200, 74, ""}, ScannerRow{33, 0, 200, 75, ""},
                      ScannerRow{34, 0, 200, 76, ""}, ScannerRow{35, 0, 200, 77, ""}, ScannerRow{36, 0, 200, 78, ""},
                      ScannerRow{37, 0, 200, 79, ""}, ScannerRow{38, 0, 200, 80, ""}, ScannerRow{39, 0, 200, 81, ""},
                      ScannerRow{0x1234, 0, 255, 8, "00001234"}, ScannerRow{10, 0, 255, 8, "0000000A"},
                      ScannerRow{29, 0, 255, 8, "0000001D"}, ScannerRow{40, 0, 255, 8, "00000028"},
                      ScannerRow{-1, 0, 255, 8, "FFFFFFFF"}));

// The detail is fetched only for status 1, and again for each report, so a changed value appears
// in the next text.
TEST_F(SessionTest, DriverDetailIsAskedAtTheMomentOfReporting) {
    scanner.driverDetail = 0xE0001005u;
    dm().reportScannerError("QORVAPI_GetCurrentDevice", 2);
    EXPECT_EQ(scanner.count("QORVAPI_GetDriverDetail"), 0);
    dm().reportScannerError("QORVAPI_GetCurrentDevice", 1);
    EXPECT_EQ(scanner.count("QORVAPI_GetDriverDetail"), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 100);
    scanner.driverDetail = 0xDEADBEEF;
    dm().reportScannerError("QORVAPI_GetCurrentDevice", 1);
    EXPECT_EQ(lastError(), commonUtf8(0) + " 0xDEADBEEF (QORVAPI_GetCurrentDevice)");
}

// Before the first failure the two text exports differ: the 8-bit one returns an empty string, the
// wide one a null pointer.
TEST_F(SessionTest, RecordIsEmptyAfterLoad) {
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 0);
    ASSERT_NE(QORVGUI_GetLastError(), nullptr);
    EXPECT_STREQ(QORVGUI_GetLastError(), "");
    EXPECT_EQ(QORVGUI_GetLastErrorW(), nullptr);
}

// Neither a successful setter nor a successful getter clears the record, so a caller has to look
// at the result of the call first and at the record only after a failure.
TEST_F(SessionTest, SuccessfulCallsKeepTheLastFailure) {
    ASSERT_EQ(QORVGUI_SetContrastThresholds(1, 100, 99), 1);
    ASSERT_EQ(QORVGUI_SetContrastThresholds(1, 10, 20), 0);
    int32_t a = 0, b = 0;
    ASSERT_EQ(QORVGUI_GetArtefactsThresholds(&a, &b), 0);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 4);
    EXPECT_EQ(lastError(), paramText("Threshold2"));
    ASSERT_NE(QORVGUI_GetLastErrorW(), nullptr);
    EXPECT_EQ(std::u16string(QORVGUI_GetLastErrorW()), texts::fromUtf8(paramText("Threshold2")));
}

TEST_F(SessionTest, EightBitTextIsUtf8WithQuestionMarksForWhatCannotConvert) {
    // The lone 0xD800 is half of a surrogate pair and has no UTF-8 form, so it becomes one
    // question mark, while the characters around it convert normally.
    dm().report(3, std::u16string(u"Gr\u00fc\u00dfe ") + char16_t(0xD800) + u" \u20ac");
    EXPECT_EQ(lastError(), "Gr\xC3\xBC\xC3\x9F" "e ? \xE2\x82\xAC");
    // Rebuilt on each call from the wide text.
    dm().report(3, u"second");
    EXPECT_EQ(lastError(), "second");
}

struct Utf8Row {
    const char* bytes;
    std::u16string wide;
};

// Each byte that cannot be decoded gives its own question mark, so a bad three-byte sequence gives
// three. A broken lead byte does not swallow what follows: in the fourth-to-last row the bracket
// survives.
TEST_F(SessionTest, EightBitInputIsReadAsUtf8) {
    const Utf8Row rows[] = {
        {"J\xC3\xB6rg \xE2\x82\xAC", u"J\u00f6rg \u20ac"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},      // four bytes: a surrogate pair
        {"a\xFF" "b", u"a?b"},                      // no lead byte
        {"\xC3", u"?"},                              // cut off at the end
        {"\xC3(", u"?("},                            // continuation missing
        {"\xE0\x80\x80", u"???"},                     // overlong
        {"\xED\xA0\x80", u"???"},                     // an encoded surrogate
        {"\xF4\x90\x80\x80", u"????"},                 // past U+10FFFF
    };
    for (const auto& r : rows) {
        ASSERT_EQ(QORVGUI_SetProductName(r.bytes), 0);
        EXPECT_EQ(dm().productName, r.wide) << r.bytes;
    }
}

}  // namespace
}  // namespace qorv::testing
