// Putting a table's texts on a window: which properties are set, with what.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

#include "texts/Encoding.h"
#include "texts/TableWalk.h"
#include "texts/Translation.h"

namespace qorv::texts {
namespace {

using Applied = std::tuple<std::string, std::string, std::string>;  // element, property, UTF-8 text

// A window with a fixed set of elements, recording what it was given.
struct Recorder {
    // Elements outside this set are refused, the way a window answers for a control it does not
    // have.
    std::set<std::string> elements;
    std::vector<Applied> applied;
    TextSink sink() {
        // The function captures this, so the Recorder must outlive the sink. The element and
        // property arrive as views and are copied before they are stored.
        return [this](std::string_view element, std::string_view property, const std::u16string& value) {
            if (!elements.contains(std::string(element))) return false;
            applied.emplace_back(std::string(element), std::string(property), toUtf8(value));
            return true;
        };
    }
};

TranslationTable smallTable() {
    TranslationTable t;
    t.className = "TfrmTest";
    // Fills both columns for every entry; an empty l2 means a text missing in language 2, not a
    // missing column.
    auto add = [&](Section s, std::string key, std::string l1, std::string l2 = "") {
        t.sections[static_cast<std::size_t>(s)].push_back({std::move(key), {std::move(l1), std::move(l2)}});
    };
    add(Section::stCaptions, "TfrmTest", "Window", "Finestra");
    add(Section::stCaptions, "lblA", "A", "");
    add(Section::stCaptions, "lblExcluded", "must not show", "nemmeno");
    add(Section::stCaptions, "lblRussian", "x", "\xC4\xE0");
    // The literal is split because B is a hexadecimal digit and would join the escape. The
    // backslash and n are two characters that must reach the window unchanged: unlike lookup, the
    // walk does not interpret escapes.
    add(Section::stHints, "cmdB", "Hint \x92" "B\\n", "");
    add(Section::stFonts, "lblA", "Arial", "");
    add(Section::stCharSets, "lblA", "ANSI_CHARSET", "DEFAULT_CHARSET");
    add(Section::stCharSets, "lblRussian", "ANSI_CHARSET", "RUSSIAN_CHARSET");
    add(Section::stMultiLines, "lstC.Items", "one\r\ntwo", "");
    add(Section::stOtherStrings, "lblA.About", "about", "");
    // Without a dot the key cannot be divided into element and property, as "lstC.Items" is into
    // lstC and Items.
    add(Section::stOtherStrings, "NoDot", "ignored", "");
    add(Section::stStrings, "IDS_1", "never applied", "");
    add(Section::stDlgsCaptions, "Yes", "never applied", "");
    // The element ends at the first dot, so the property here is "Font.Size".
    t.extended.push_back({"lblA.Font.Size", "Integer", {"12", ""}});
    t.extended.push_back({"TfrmTest.Font.Size", "Integer", {"8", "9"}});
    t.excluded = {"lblExcluded.Caption"};
    return t;
}

TEST(TableWalk, FirstLanguageSetsEveryWindowPropertyButExcludedAndMessageEntries) {
    Recorder r;
    r.elements = {"TfrmTest", "lblA", "lblExcluded", "lblRussian", "cmdB", "lstC"};
    walkTable(smallTable(), 1, r.sink());
    // The comparison includes the order: captions, hints, font names, character sets, lists, other
    // strings, and extended properties last. This is not the order of the sections in a file.
    const std::vector<Applied> expected = {
        {"TfrmTest", "Caption", "Window"},  {"lblA", "Caption", "A"},
        {"lblRussian", "Caption", "x"},     {"cmdB", "Hint", "Hint \u2019B\\n"},
        {"lblA", "Font.Name", "Arial"},     {"lblA", "Font.Charset", "ANSI_CHARSET"},
        {"lblRussian", "Font.Charset", "ANSI_CHARSET"},
        {"lstC", "Items", "one\r\ntwo"},    {"lblA", "About", "about"},
        {"lblA", "Font.Size", "12"},        {"TfrmTest", "Font.Size", "8"},
    };
    EXPECT_EQ(r.applied, expected);
}

// The walk has no fallback to language 1: lblA has no second caption, so its caption is not
// touched, whereas lookup would give the English text. The excluded caption stays out in this
// language too.
TEST(TableWalk, EmptyTextsInTheActiveLanguageLeaveThePropertyAlone) {
    Recorder r;
    r.elements = {"TfrmTest", "lblA", "lblExcluded", "lblRussian", "cmdB", "lstC"};
    walkTable(smallTable(), 2, r.sink());
    const std::vector<Applied> expected = {
        {"TfrmTest", "Caption", "Finestra"},
        {"lblRussian", "Caption", "Да"},  // converted with the element's own character set
        {"lblA", "Font.Charset", "DEFAULT_CHARSET"},
        {"lblRussian", "Font.Charset", "RUSSIAN_CHARSET"},
        {"TfrmTest", "Font.Size", "9"},
    };
    EXPECT_EQ(r.applied, expected);
}

TEST(TableWalk, ElementsTheWindowLacksAreSkipped) {
    Recorder r;
    r.elements = {"lblA"};
    walkTable(smallTable(), 1, r.sink());
    for (const auto& [element, property, text] : r.applied) EXPECT_EQ(element, "lblA");
    // The five are Caption, Font.Name, Font.Charset, About and Font.Size.
    EXPECT_EQ(r.applied.size(), 5u);
}

TEST(TableWalk, BuiltInAcquisitionTableKeepsRunTimeTexts) {
    Recorder r;
    // The hint keys serve as the list of elements this window has, so a text for any other element
    // is dropped by the recorder.
    for (const auto& e : table(TableId::Acquisition).entries(Section::stHints)) r.elements.insert(e.key);
    walkTable(table(TableId::Acquisition), 1, r.sink());
    std::set<std::string> captions;
    for (const auto& [element, property, text] : r.applied)
        if (property == "Caption") captions.insert(element);
    EXPECT_EQ(captions.size(), 27u);
    // These captions are written while the program runs, and the walk must not overwrite them.
    for (const char* runtime : {"TfrmAcquisition", "lblMessage", "lblItem", "lblPersonID", "lblSegmName1"})
        EXPECT_FALSE(captions.contains(runtime)) << runtime;
    EXPECT_TRUE(std::find(r.applied.begin(), r.applied.end(),
                          Applied{"lblStartMessage", "Caption", "Diagnostic in progress...\r\nDon't put finger(s)"}) !=
                r.applied.end());
    // lblItem does get its font size, so its missing caption above is due to the table and not to
    // the element being absent.
    EXPECT_TRUE(std::find(r.applied.begin(), r.applied.end(), Applied{"lblItem", "Font.Size", "11"}) != r.applied.end());
    EXPECT_TRUE(std::find(r.applied.begin(), r.applied.end(),
                          Applied{"lblArtefacts", "Caption", "Artefacts area (mm\u00B2)"}) != r.applied.end());
}

// An element's own character set comes first, then the one given for the window under the class
// name, then 1252. The column counts each time: lblRussian is 1251 in language 2 but 1252 in
// language 1.
TEST(TableWalk, CodePageOfAnEntry) {
    const TranslationTable t = smallTable();
    EXPECT_EQ(codePageOf(t, "lblRussian", 2), 1251);
    EXPECT_EQ(codePageOf(t, "lblRussian", 1), 1252);
    EXPECT_EQ(codePageOf(t, "cmdB", 2), 1252);  // neither it nor the window names a set
    TranslationTable greek = t;
    // With an entry for the window, cmdB takes the Greek code page 1253 in language 2, though it
    // still has no entry of its own.
    greek.sections[static_cast<std::size_t>(Section::stCharSets)].push_back({"TfrmTest", {"ANSI_CHARSET", "GREEK_CHARSET"}});
    EXPECT_EQ(codePageOf(greek, "cmdB", 2), 1253);
    EXPECT_EQ(codePageOf(greek, "cmdB", 1), 1252);
}

}  // namespace
}  // namespace qorv::texts
