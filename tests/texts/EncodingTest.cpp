// Table escapes and code-page conversion.
#include <gtest/gtest.h>

#include "texts/Encoding.h"

namespace qorv::texts {
namespace {

// A row's `stored` text goes through interpretEscapes and the result must equal `expected` byte
// for byte. `name` becomes the suffix of the test's name, so gtest needs it to be unique and made
// of letters, digits or underscores.
struct EscapeCase {
    const char* name;
    std::string stored;
    // A std::string rather than a C string, because the nul row expects a zero byte followed by z;
    // that row passes the length 2 so the zero does not end the text.
    std::string expected;
};

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

// Octal escapes take up to three digits and keep the low byte: \1012 gives A and then 2, and \777
// is 0x1FF, which gives 0xFF. Hex escapes take up to two digits, so \x414 gives A4. An escape that
// is unknown or has no digits stays as written, backslash included, and the scan goes on after it.
TEST_P(Escapes, Interpret) { EXPECT_EQ(interpretEscapes(GetParam().stored), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Table, Escapes,
    ::testing::Values(
        EscapeCase{"quote", R"(a\"b)", "a\"b"}, EscapeCase{"apostrophe", R"(\')", "'"},
        EscapeCase{"question", R"(\?)", "?"}, EscapeCase{"backslash", R"(\\n)", "\\n"},
        EscapeCase{"controls", R"(\a\b\f\n\r\t\v)", "\a\b\f\n\r\t\v"},
        EscapeCase{"octalOne", R"(\7x)", "\x07x"}, EscapeCase{"octalThree", R"(\101B)", "AB"},
        EscapeCase{"octalStopsAtThree", R"(\1012)", "A2"}, EscapeCase{"octalLowByte", R"(\777)", "\xFF"},
        EscapeCase{"octalStopsAtEight", R"(\18)", "\x01" "8"}, EscapeCase{"nul", std::string("\\0z"), std::string("\0z", 2)},
        EscapeCase{"hexOne", R"(\x9g)", "\x09g"}, EscapeCase{"hexTwo", R"(\x41)", "A"},
        EscapeCase{"hexStopsAtTwo", R"(\x414)", "A4"}, EscapeCase{"hexUpper", R"(\xAf)", "\xAF"},
        EscapeCase{"hexWithoutDigit", R"(\xg)", R"(\xg)"}, EscapeCase{"hexAtEnd", R"(a\x)", R"(a\x)"},
        EscapeCase{"unknownKeepsBoth", R"(\q\N)", R"(\q\N)"}, EscapeCase{"trailingBackslash", R"(end\)", R"(end\)"},
        EscapeCase{"unknownThenEscape", R"(\z\n)", "\\z\n"}, EscapeCase{"plain", "100% <%s>", "100% <%s>"}),
    [](const auto& info) { return info.param.name; });

TEST(CodePages, Windows1252HighBytes) {
    // 0xB2 and 0xE9 map to the code point of the same value; the other four bytes lie in 0x80 to
    // 0x9F, where Windows-1252 has characters of its own.
    EXPECT_EQ(decodeCodePage("\x92\x91\xB2\x80\x9F\xE9", 1252), u"\u2019\u2018\u00B2\u20AC\u0178\u00E9");
    // Bytes Windows-1252 leaves undefined keep their value.
    EXPECT_EQ(decodeCodePage("\x81\x8D\x8F\x90\x9D", 1252), u"\u0081\u008D\u008F\u0090\u009D");
    // Both sides give the length 3. Without it each literal would end at its zero byte and the
    // check would only compare "a" with "a".
    EXPECT_EQ(decodeCodePage(std::string("a\0b", 3), 1252), std::u16string(u"a\0b", 3));
}

TEST(CodePages, CharacterSetNames) {
    // The last two rows show that case does not matter and that the _CHARSET ending may be left
    // out.
    const std::pair<const char*, int> rows[] = {
        {"ANSI_CHARSET", 1252},  {"DEFAULT_CHARSET", 1252},  {"EASTEUROPE_CHARSET", 1250},
        {"RUSSIAN_CHARSET", 1251}, {"GREEK_CHARSET", 1253},  {"TURKISH_CHARSET", 1254},
        {"HEBREW_CHARSET", 1255}, {"ARABIC_CHARSET", 1256},  {"BALTIC_CHARSET", 1257},
        {"SHIFTJIS_CHARSET", 932}, {"GB2312_CHARSET", 936},  {"HANGEUL_CHARSET", 949},
        {"CHINESEBIG5_CHARSET", 950}, {"THAI_CHARSET", 874}, {"russian", 1251},
        {"Baltic_Charset", 1257}};
    for (const auto& [name, page] : rows) EXPECT_EQ(codePageOfCharset(name), page) << name;
    // A name must match as a whole: the bare ending and a name with an extra letter give no page,
    // not a default one.
    for (const char* bad : {"", "_CHARSET", "KLINGON_CHARSET", "ANSI_CHARSETX"})
        EXPECT_EQ(codePageOfCharset(bad), std::nullopt) << bad;
}

TEST(CodePages, SingleAndDoubleByteConversions) {
    struct Row {
        int page;
        std::string bytes;
        std::u16string text;
    };
    // Pages 932, 936, 949 and 950 use two bytes for these characters, so the four bytes of the
    // first 932 row become two characters.
    const Row rows[] = {
        {1250, "\x8A\xB9\xE8", u"\u0160\u0105\u010D"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
        {1253, "\xC1\xE8", u"\u0391\u03B8"},
        {1254, "\xD0\xFE", u"\u011E\u015F"},
        {1255, "\xF9", u"\u05E9"},
        {1256, "\xC7", u"\u0627"},
        {1257, "\xC0\xE8", u"\u0104\u010D"},
        {874, "\xA1", u"\u0E01"},
        {932, "\x82\xA0\x93\xFA", u"\u3042\u65E5"},
        {936, "\xC4\xE3", u"\u4F60"},
        {949, "\xC7\xD1", u"\uD55C"},
        {950, "\xA4\xA4", u"\u4E2D"},
        {932, "ab\x82", u"ab\uFFFD"},  // lead byte without its trail byte
    };
    for (const auto& r : rows) EXPECT_EQ(decodeCodePage(r.bytes, r.page), r.text) << r.page;
}

TEST(CodePages, UnsupportedPageReadsAsWindows1252) {
    // 0x92 tells the fallback apart from a plain byte copy, which would give U+0092.
    EXPECT_EQ(decodeCodePage("\x92", 99999), u"\u2019");
}

TEST(Utf8, RoundTripAndReplacement) {
    // One character for each UTF-8 length from one to four bytes. The last is a surrogate pair, so
    // five UTF-16 units become ten bytes.
    const std::u16string text = u"A\u00E9\u2019\U0001F600";
    EXPECT_EQ(toUtf8(text), "A\xC3\xA9\xE2\x80\x99\xF0\x9F\x98\x80");
    EXPECT_EQ(fromUtf8(toUtf8(text)), text);
    // Half a surrogate pair has no UTF-8 form and becomes U+FFFD.
    EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // The literal is split because the hex escape would otherwise take the b as another digit. The
    // final 0xC3 announces a second byte that never comes.
    EXPECT_EQ(fromUtf8("a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
    EXPECT_EQ(fromUtf8("\xC0\x80"), u"\uFFFD\uFFFD");  // overlong
}

}  // namespace
}  // namespace qorv::texts
