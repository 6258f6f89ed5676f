// Reading the stored layout: a good table, its round trip, and one message per
// kind of damage. Language files reuse this reader, so damage must be refused
// with a message and never crash.
#include <gtest/gtest.h>

#include <random>

#include "texts/Translation.h"
#include "texts/TranslationTable.h"

namespace qorv::texts {
namespace {

// The order is part of the format: the reader expects every one of these sections, each name on
// its own line, in exactly this sequence.
const std::string kSections[] = {"stCaptions", "stHints", "stDisplayLabels", "stFonts",
                                  "stMultiLines", "stDlgsCaptions", "stStrings", "stOtherStrings",
                                  "stLocales", "stCollections", "stCharSets"};

// A small table; `strings` are the lines of stStrings, `tail` follows stCharSets.
std::string makeTable(const std::string& strings, const std::string& tail = "") {
    std::string out;
    for (const auto& s : kSections) {
        out += s + "\r\n";
        // Two texts, "Zoom" and an empty one. The empty text counts, which matters when a table
        // names only one language.
        if (s == "stCaptions") out += "TfrmZoom\x01Zoom\x01\x01\r\n";
        if (s == "stStrings") out += strings;
    }
    return out + tail;
}

TEST(TableReader, ReadsEntriesLanguagesAndOwnSections) {
    // Bytes 0x19 0x1A inside a text stand for CR LF, since a real line break would end the entry.
    // Literals are split after "\x01" where the next character is a hexadecimal digit: in "\x01"
    // "English" the E would otherwise join the escape.
    const std::string bytes = makeTable(
        "IDS_1\x01One\x19\x1aTwo\x01Uno\x01\r\n"
        "IDS_2\x01\x01\x01\r\n"
        "IDS_3\x01Short\r\n",
        "qvTable\r\nClassName\x01TfrmZoom\x01\r\nLanguages\x01" "English\x01Italiano\x01\r\n"
        "qvExtended\r\nTfrmZoom.Font.Size\x01Integer\x01" "8\x01" "9\x01\r\n"
        "qvExcluded\r\nPanel1.Caption\r\n");
    const auto r = parseTable(bytes);
    ASSERT_TRUE(r.table) << r.error;
    const auto& t = *r.table;
    EXPECT_EQ(t.className, "TfrmZoom");
    EXPECT_EQ(t.languageNames, (std::vector<std::string>{"English", "Italiano"}));
    EXPECT_EQ(t.text(Section::stStrings, "IDS_1", 1), "One\r\nTwo");
    EXPECT_EQ(t.text(Section::stStrings, "IDS_1", 2), "Uno");
    EXPECT_EQ(t.text(Section::stStrings, "IDS_2", 1), "");
    EXPECT_EQ(t.text(Section::stStrings, "IDS_3", 1), "Short");  // text to the line end
    EXPECT_EQ(t.text(Section::stStrings, "IDS_3", 2), "");
    // Languages are counted from 1, and a column past the last gives an empty text, not an error.
    EXPECT_EQ(t.text(Section::stStrings, "IDS_1", 3), "");
    EXPECT_EQ(t.text(Section::stCaptions, "TfrmZoom", 1), "Zoom");
    ASSERT_EQ(t.extended.size(), 1u);
    EXPECT_EQ(t.extended[0].valueType, "Integer");
    EXPECT_EQ(t.extended[0].values, (std::vector<std::string>{"8", "9"}));
    EXPECT_EQ(t.excluded, (std::vector<std::string>{"Panel1.Caption"}));
    EXPECT_TRUE(t.isExcluded("Panel1", "Caption"));
    EXPECT_FALSE(t.isExcluded("Panel1", "Hint"));
    // Gluing "Panel" and "1.Caption" together would give the stored key, so the comparison must
    // put its own dot between element and property.
    EXPECT_FALSE(t.isExcluded("Panel", "1.Caption"));
}

// The count of two does not depend on the qvTable section; it holds for a file that has only the
// standard sections.
TEST(TableReader, WithoutOwnSectionsTheTableHasTwoUnnamedLanguages) {
    const auto r = parseTable(makeTable("IDS_1\x01" "a\x01" "b\x01\r\n"));
    ASSERT_TRUE(r.table) << r.error;
    EXPECT_EQ(r.table->className, "");
    EXPECT_EQ(r.table->languageCount(), 2u);
}

// The second serialisation must equal the first byte for byte, so reading loses nothing that
// writing puts out. The text comparison covers what equal bytes alone would not show: that a
// looked-up text is the same as well.
TEST(TableReader, BuiltInTablesSurviveARoundTrip) {
    for (TableId id : {TableId::Common, TableId::Acquisition, TableId::Unavailability, TableId::Zoom}) {
        const std::string once = table(id).serialize();
        const auto again = parseTable(once);
        ASSERT_TRUE(again.table) << again.error;
        EXPECT_EQ(again.table->serialize(), once);
        EXPECT_EQ(again.table->text(Section::stStrings, "IDS_63", 1), table(id).text(Section::stStrings, "IDS_63", 1));
    }
}

struct DamageCase {
    const char* name;
    // A std::string and not a char pointer, because one case holds a NUL byte. That case passes
    // its length of 12 explicitly, as the constructor would otherwise stop at the NUL.
    std::string bytes;
    const char* message;
};

class Damaged : public ::testing::TestWithParam<DamageCase> {};

// Damage must give no table at all, not a partly filled one, and the exact message.
TEST_P(Damaged, IsRefusedWithItsMessage) {
    const auto r = parseTable(GetParam().bytes);
    EXPECT_FALSE(r.table);
    EXPECT_EQ(r.error, GetParam().message);
}

// Takes out the name and its CR LF, so no empty line is left behind to be reported instead of the
// missing section. The name must be one that makeTable writes, since erase throws when find gives
// npos.
std::string without(const std::string& section) {
    std::string t = makeTable("");
    const auto at = t.find(section + "\r\n");
    return t.erase(at, section.size() + 2);
}

// Exchanges two neighbouring section names. "stFonts" with CR LF is 9 bytes and "stMultiLines"
// with CR LF is 14; after the first replacement there are two stMultiLines, so the second search
// starts at a + 14, behind the one just written.
std::string swapped() {
    std::string t = makeTable("");
    const auto a = t.find("stFonts\r\n");
    t.replace(a, 9, "stMultiLines\r\n");
    const auto b = t.find("stMultiLines\r\n", a + 14);
    t.replace(b, 14, "stFonts\r\n");
    return t;
}

// `languages` names on the Languages line and `entries` one-text entries.
std::string manyLanguages(int languages, int entries) {
    std::string strings, names = "qvTable\r\nLanguages\x01";
    for (int i = 0; i < entries; ++i) strings += "IDS_" + std::to_string(i) + "\x01x\r\n";
    for (int i = 0; i < languages; ++i) names += "L" + std::to_string(i) + "\x01";
    return makeTable(strings, names + "\r\n");
}

// The counterpart of the languagesOutgrowTheFile case: 20 entries with 40 texts each are 800
// texts, and every one has its delimiter in the file, so the limit must not refuse them. Text 40
// of the last entry shows that the columns were filled to the end.
TEST(TableReader, ManyLanguagesFitWhenTheEntriesCarryTheirTexts) {
    // A sound file with many languages writes a delimiter per text.
    std::string strings, names = "qvTable\r\nLanguages\x01";
    for (int i = 0; i < 40; ++i) names += "L" + std::to_string(i) + "\x01";
    for (int e = 0; e < 20; ++e) {
        strings += "IDS_" + std::to_string(e);
        for (int i = 0; i < 40; ++i) strings += "\x01t";
        strings += "\x01\r\n";
    }
    const auto r = parseTable(makeTable(strings, names + "\r\n"));
    ASSERT_TRUE(r.table) << r.error;
    EXPECT_EQ(r.table->languageCount(), 40u);
    EXPECT_EQ(r.table->text(Section::stStrings, "IDS_19", 40), "t");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Damaged,
    ::testing::Values(
        DamageCase{"empty", "", "the table is empty"},
        DamageCase{"noCrLfAtEnd", makeTable("").substr(0, makeTable("").size() - 2), "line 12 is not ended by CR LF"},
        DamageCase{"loneLf", "stCaptions\n", "line 1 has a lone LF (lines end with CR LF)"},
        DamageCase{"loneCr", makeTable("IDS_1\x01x\rx\x01\x01\r\n"), "line 9 has a lone CR (lines end with CR LF)"},
        DamageCase{"nul", makeTable(std::string("IDS_1\x01x\0\x01\x01\r\n", 12)), "line 9 holds a NUL byte"},
        DamageCase{"wrongFirstLine", "Hello\r\n" + makeTable(""), "line 1: expected section stCaptions, found 'Hello'"},
        DamageCase{"missingSection", without("stLocales"),
                   "line 10: section stCollections out of order, expected stLocales"},
        DamageCase{"missingLastSection", without("stCharSets"), "section stCharSets is missing"},
        DamageCase{"sectionsSwapped", swapped(), "line 5: section stMultiLines out of order, expected stFonts"},
        DamageCase{"sectionTwice", makeTable("stHints\r\n"), "line 9: section stHints out of order, expected stOtherStrings"},
        DamageCase{"emptyLine", makeTable("\r\n"), "line 9: empty line"},
        DamageCase{"noTexts", makeTable("IDS_1\r\n"), "line 9: 'IDS_1' in stStrings is neither a section name nor an entry"},
        DamageCase{"noKey", makeTable("\x01x\x01\x01\r\n"), "line 9: entry without a key in stStrings"},
        DamageCase{"duplicateKey", makeTable("IDS_1\x01" "a\x01\x01\r\nIDS_1\x01" "b\x01\x01\r\n"),
                   "line 10: duplicate key 'IDS_1' in stStrings"},
        DamageCase{"tooManyTexts", makeTable("IDS_1\x01" "a\x01" "b\x01" "c\x01\r\n"),
                   "line 9: 'IDS_1' in stStrings has 3 texts for 2 languages"},
        DamageCase{"ownSectionTooEarly", "stCaptions\r\nqvExcluded\r\n", "line 2: section qvExcluded before section stHints"},
        DamageCase{"ownSectionsOutOfOrder", makeTable("", "qvExcluded\r\nA.B\r\nqvTable\r\n"),
                   "line 15: section qvTable out of order"},
        DamageCase{"unknownTableProperty", makeTable("", "qvTable\r\nColour\x01red\x01\r\n"),
                   "line 14: unknown table property 'Colour'"},
        DamageCase{"noLanguages", makeTable("", "qvTable\r\nLanguages\x01\r\n"), "line 14: Languages names no language"},
        DamageCase{"emptyLanguageName", makeTable("", "qvTable\r\nLanguages\x01" "English\x01\x01" "Void\x01\r\n"),
                   "line 14: Languages has an empty language name"},
        DamageCase{"emptyClassName", makeTable("", "qvTable\r\nClassName\x01\x01\r\n"),
                   "line 14: ClassName needs exactly one class name"},
        DamageCase{"moreTextsThanNamedLanguages",
                   makeTable("IDS_1\x01" "a\x01" "b\x01\r\n", "qvTable\r\nLanguages\x01" "English\x01\r\n"),
                   "line 2: 'TfrmZoom' in stCaptions has 2 texts for 1 languages"},
        DamageCase{"extendedWithoutType", makeTable("", "qvExtended\r\nX.Font.Size\x01\x01" "8\x01\r\n"),
                   "line 14: extended entry 'X.Font.Size' has no value type"},
        DamageCase{"extendedTooManyValues", makeTable("", "qvExtended\r\nX.Font.Size\x01Integer\x01" "1\x01" "2\x01" "3\x01\r\n"),
                   "line 14: extended entry 'X.Font.Size' has 3 values for 2 languages"},
        DamageCase{"excludedWithTexts", makeTable("", "qvExcluded\r\nA.B\x01x\x01\r\n"),
                   "line 14: an excluded property is a key without texts"},
        // The message must not look past the last section name.
        DamageCase{"standardSectionAfterTheLast", makeTable("", "stHints\r\n"),
                   "line 13: section stHints after the last section stCharSets"},
        DamageCase{"standardSectionAfterOwnSections", makeTable("", "qvTable\r\nstCharSets\r\n"),
                   "line 14: section stCharSets after the last section stCharSets"},
        // 600 language names over 50 short entries would pad to 30000 texts.
        DamageCase{"languagesOutgrowTheFile", manyLanguages(600, 50),
                   "line 19: the entries would hold more texts for 600 languages than a file of 3560 bytes carries"},
        DamageCase{"excludedWithoutProperty", makeTable("", "qvExcluded\r\nPanel1\r\n"),
                   "line 14: excluded property 'Panel1' is not element.property"}),
    [](const auto& info) { return info.param.name; });

// Property: whatever bytes come in, the reader answers with a table or a message.
TEST(TableReader, RandomDamageNeverCrashesAndAlwaysExplains) {
    const std::string good = table(TableId::Zoom).serialize();
    // The seed is fixed and the output of mt19937 is set by the C++ standard, so a failing round
    // can be repeated.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        // Erasing may empty the string; the check keeps the remainder below from dividing by zero.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0: bytes[at] = static_cast<char>(rng() % 256); break;
                // The count of 1 to 8 may reach past the end; erase then stops at the last byte.
                case 1: bytes.erase(at, 1 + rng() % 8); break;
                // Inserts one of the bytes with a meaning in the format, which reaches the line
                // and entry rules far more often than a random byte would.
                default: bytes.insert(at, 1, "\x01\r\n\x19\x1a"[rng() % 5]); break;
            }
        }
        const auto r = parseTable(bytes);
        // Exactly one of the two must hold: a table with no error, or an error with no table. Some
        // edits leave the file valid, so a table is a proper answer too.
        EXPECT_NE(r.table.has_value(), !r.error.empty());
    }
}

}  // namespace
}  // namespace qorv::texts
