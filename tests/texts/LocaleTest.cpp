// The compiled-in Windows locale table.
#include <gtest/gtest.h>

#include "texts/Qvlanguage.h"

namespace qorv::texts {
namespace {

// The strict comparison rules out duplicates as well as disorder. Starting at 1 keeps i - 1 in
// range.
TEST(Locales, TableIsCompleteAndOrdered) {
    const auto all = locales();
    ASSERT_EQ(all.size(), 262u);
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].lcid, all[i].lcid);
}

// 0x0409 is 1033 again (4 * 256 + 9), written in hexadecimal. Venda shows that a locale can be
// known and named and still not be fileable, because its abbreviation is the placeholder ZZZ.
TEST(Locales, KnownIdentifiers) {
    struct Row {
        int lcid;
        const char* name;
        const char* abbreviation;
        bool fileable;
    };
    const Row rows[] = {
        {1033, "English (United States)", "ENU", true},
        {0x0409, "English (United States)", "ENU", true},
        {2057, "English (United Kingdom)", "ENG", true},
        {1040, "Italian (Italy)", "ITA", true},
        {2064, "Italian (Switzerland)", "ITS", true},
        {1044, "Norwegian Bokm\u00E5l (Norway)", "NOR", true},
        {1075, "Venda (South Africa)", "ZZZ", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.lcid);
        EXPECT_TRUE(isKnownLanguageId(r.lcid));
        // Fatal, so a missing row ends the test here; the trace above names the identifier that
        // failed.
        ASSERT_NE(findLocale(r.lcid), nullptr);
        EXPECT_EQ(nameOf(r.lcid), r.name);
        EXPECT_EQ(abbreviationOf(r.lcid), r.abbreviation);
        EXPECT_EQ(hasFileAbbreviation(r.lcid), r.fileable);
    }
    EXPECT_EQ(findLocale(1033)->language, "English");
    EXPECT_EQ(findLocale(1033)->country, "United States");
}

// An unknown identifier gives a null locale but empty texts, so callers of nameOf and
// abbreviationOf get a value to compare in either case. 0x0400 equals 1024, and 0x7FFFFFFF is the
// largest 32-bit int.
TEST(Locales, UnknownIdentifiers) {
    for (int id : {0, -1, 1024, 0x0400, 9999, 0x7FFFFFFF}) {
        EXPECT_FALSE(isKnownLanguageId(id)) << id;
        EXPECT_EQ(findLocale(id), nullptr);
        EXPECT_EQ(nameOf(id), "");
        EXPECT_EQ(abbreviationOf(id), "");
        EXPECT_FALSE(hasFileAbbreviation(id));
    }
}

// Letter case is ignored, but the whole abbreviation has to match, so ENUX is not cut down to ENU.
// ZZZ gives -1 although locale 1075 carries it: the way from identifier to abbreviation cannot
// always be reversed.
TEST(Locales, LanguageOfAbbreviation) {
    EXPECT_EQ(languageOfAbbreviation("ENU"), 1033);
    EXPECT_EQ(languageOfAbbreviation("enu"), 1033);
    EXPECT_EQ(languageOfAbbreviation("Ita"), 1040);
    EXPECT_EQ(languageOfAbbreviation("ZZZ"), -1);
    EXPECT_EQ(languageOfAbbreviation("zzz"), -1);
    EXPECT_EQ(languageOfAbbreviation("QQQ"), -1);
    EXPECT_EQ(languageOfAbbreviation(""), -1);
    EXPECT_EQ(languageOfAbbreviation("ENUX"), -1);
}

}  // namespace
}  // namespace qorv::texts
