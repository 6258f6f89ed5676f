// The shipped language files through the C API of the built library: the files
// the build puts beside it switch the last-error texts; variants resolve to their
// primary language or to the built-in English; a file of the wrong version is
// refused and the language in force stays.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qorvgui.h"

namespace {

const std::string kLibraryDir = std::filesystem::path(QORV_TEST_LIBRARY_PATH).parent_path().string() + "/";

// The text a failing contrast call reports: common IDS_62 in the language in force.
std::string parameterError() {
    EXPECT_EQ(QORVGUI_SetContrastThresholds(1, 100, 99), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 4);
    return QORVGUI_GetLastError();
}

struct Shipped {
    int32_t id;
    const char* text;
};

TEST(ShippedLanguages, EachLanguageAndItsVariantsSwitchTheLastErrorTexts) {
    const Shipped rows[] = {
        {1031, "Fehler: Ungültiger Parameter <Threshold2>"},
        {2055, "Fehler: Ungültiger Parameter <Threshold2>"},   // German, Switzerland
        {1036, "Erreur : paramètre non valide <Threshold2>"},
        {3084, "Erreur : paramètre non valide <Threshold2>"},  // French, Canada
        {1040, "Errore: parametro non valido <Threshold2>"},
        {2064, "Errore: parametro non valido <Threshold2>"},   // Italian, Switzerland
        {2057, "Error: Invalid parameter <Threshold2>"},       // English, United Kingdom
        {1033, "Error: Invalid parameter <Threshold2>"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        ASSERT_EQ(QORVGUI_SetLanguage(r.id), 0) << QORVGUI_GetLastError();
        EXPECT_EQ(parameterError(), r.text);
    }
    // The wide text is the same in UTF-16.
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    parameterError();
    EXPECT_EQ(std::u16string(QORVGUI_GetLastErrorW()), u"Fehler: Ungültiger Parameter <Threshold2>");
}

TEST(ShippedLanguages, NoLocaleAnswersCodeTwoAndNoFileCodeThree) {
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    EXPECT_EQ(QORVGUI_SetLanguage(4242), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 2);
    EXPECT_STREQ(QORVGUI_GetLastError(), "Invalid language ID specified.");
    EXPECT_EQ(QORVGUI_SetLanguage(1049), 1);  // Russian: no file
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 3);
    EXPECT_STREQ(QORVGUI_GetLastError(), "File for the specified language not found.");
    EXPECT_EQ(parameterError(), "Fehler: Ungültiger Parameter <Threshold2>");
}

// The German file with IDS_VERSION "2" in its second column and a checksum that
// matches again, so that only the version is wrong.
std::string germanOfVersionTwo() {
    std::ifstream in(kLibraryDir + "QORVGUIDEU.sib", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    const std::string from = "IDS_VERSION\x01" "1\x01" "1\x01";
    const auto at = bytes.find(from);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return {};
    bytes[at + from.size() - 2] = '2';
    const auto end = bytes.rfind("End\x01");
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(end));
    const auto count = bytes.find('\x01', end + 4);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08lX", crc);
    return bytes.substr(0, count + 1) + hex + "\x01\r\n";
}

TEST(ShippedLanguages, AFileOfAnotherVersionIsRefusedAndGermanStays) {
    // German, Austria has no file of its own; a copy under its abbreviation is
    // what the library then reads.
    const std::string copy = kLibraryDir + "QORVGUIDEA.sib";
    std::ofstream(copy, std::ios::binary) << germanOfVersionTwo();
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    EXPECT_EQ(QORVGUI_SetLanguage(3079), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 3);
    const std::string text = QORVGUI_GetLastError();
    std::filesystem::remove(copy);
    EXPECT_EQ(text, "Error loading language file " + copy + " : Incorrect file version.");
    EXPECT_EQ(parameterError(), "Fehler: Ungültiger Parameter <Threshold2>");
}

}  // namespace
