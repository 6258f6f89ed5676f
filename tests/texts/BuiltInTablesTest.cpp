// The embedded tables as stored: layout, section order and the catalogue texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "resources/Resources.h"
#include "texts/Translation.h"
#include "TextsTestSupport.h"

namespace qorv::texts {
namespace {

// Checks the four embedded text tables at two levels. The raw bytes, fetched by path, are searched
// for section headings, line ends, single-byte characters and stored line breaks; the parsed
// tables, reached through table(), are checked for entry counts, hints, fonts, sizes and
// exclusions. One test parses the raw bytes itself and compares the class name with that of the
// loaded table, which ties the two levels together. The expected texts and counts are exact, so a
// change to a .sil file usually needs a matching change here.
const char* const kFiles[] = {"texts/TfrmCommonStrings.sil", "texts/TfrmAcquisition.sil",
                              "texts/TfrmUnavailabilityReason.sil", "texts/TfrmZoom.sil"};

std::string bytesOf(const char* path) {
    // A path that is not embedded gives an empty string, which callers see as a failed expectation
    // and not as a crash.
    auto b = res::find(path);
    if (!b) return {};
    return std::string(reinterpret_cast<const char*>(b->data()), b->size());
}

// Returns the lines without their CR LF. Text after the last CR LF is dropped: "a", CR LF, "b"
// gives only "a". That is why the section test also checks that the file ends with a line break.
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t start = 0, end;
    while ((end = bytes.find("\r\n", start)) != std::string::npos) {
        out.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

TEST(BuiltInTables, EveryFileHasTheElevenSectionsInOrderAndCrLfLines) {
    const std::vector<std::string> expected = {
        "stCaptions", "stHints", "stDisplayLabels", "stFonts", "stMultiLines", "stDlgsCaptions",
        "stStrings", "stOtherStrings", "stLocales", "stCollections", "stCharSets"};
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        const std::string bytes = bytesOf(file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes.ends_with("\r\n"));
        // A single LF without its CR, or the reverse, makes the two counts differ.
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
        std::vector<std::string> sections;
        // A heading is a line that starts with "st" and has no \x01, the byte that separates the
        // fields of an entry. Without the second condition an entry whose key starts with "st"
        // would pass as a heading.
        for (const auto& l : lines(bytes))
            if (l.find('\x01') == std::string::npos && l.starts_with("st")) sections.push_back(l);
        // Comparing whole vectors catches a missing, repeated or swapped heading alike.
        EXPECT_EQ(sections, expected);
        // Nothing may stand before the first heading, not even a byte order mark.
        EXPECT_TRUE(bytes.starts_with("stCaptions\r\n"));
    }
}

TEST(BuiltInTables, AllFourParseWithTheirClassNamesAndTwoLanguages) {
    const std::pair<TableId, const char*> cases[] = {{TableId::Common, "TfrmCommonStrings"},
                                                     {TableId::Acquisition, "TfrmAcquisition"},
                                                     {TableId::Unavailability, "TfrmUnavailabilityReason"},
                                                     {TableId::Zoom, "TfrmZoom"}};
    for (const auto& [id, name] : cases) {
        SCOPED_TRACE(name);
        // The table id serves as index into kFiles, so that array must keep the order of the
        // TableId values. Swapping two paths makes the class name check below fail.
        const auto parsed = parseTable(bytesOf(kFiles[static_cast<int>(id)]));
        // This has to be an ASSERT, since the lines after it dereference the table.
        ASSERT_TRUE(parsed.table) << parsed.error;
        EXPECT_EQ(parsed.table->className, name);
        EXPECT_EQ(parsed.table->languageNames, (std::vector<std::string>{"English", "Void"}));
        EXPECT_EQ(table(id).className, name);
    }
}

TEST(BuiltInTables, StoredBytesUseWindows1252AndStoredLineBreaks) {
    const std::string acq = bytesOf("texts/TfrmAcquisition.sil");
    // "It’s ... ‘nail to nail’ manner." and "(mm²)" as single bytes.
    EXPECT_NE(acq.find("It\x92s important to roll a finger widely, ideally in a \x91nail to nail\x92 manner."),
              std::string::npos);
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and the A of "Artefacts" is one.
    EXPECT_NE(acq.find("lblArtefacts\x01" "Artefacts area (mm\xB2)\x01\x01\r\n"), std::string::npos);
    // Line breaks inside a text are stored in two ways, and both keep the entry on one line of the
    // file. Here it is the byte pair 19 1A; in IDS_67 below it is a backslash followed by the
    // letter n.
    EXPECT_NE(acq.find("IDS_63\x01Left-right hand mix-up detected.\x19\x1aSegmentation failed.\x01\x01\r\n"),
              std::string::npos);
    EXPECT_NE(acq.find("IDS_67\x01" "Ambiguous slap detected.\\nSegmentation failed.\x01\x01\r\n"),
              std::string::npos);
    // The version is an ordinary entry with "1" in the first language column and nothing in the
    // second.
    EXPECT_NE(bytesOf("texts/TfrmCommonStrings.sil").find("IDS_VERSION\x01" "1\x01\x01\r\n"), std::string::npos);
}

TEST(BuiltInTables, EntryCountsPerSection) {
    struct Row {
        TableId id;
        Section section;
        std::size_t count;
    };
    // Adding or removing an entry in one of these sections means changing its count here.
    const Row rows[] = {
        {TableId::Acquisition, Section::stCaptions, 27},  {TableId::Acquisition, Section::stMultiLines, 6},
        {TableId::Acquisition, Section::stStrings, 70},   {TableId::Acquisition, Section::stOtherStrings, 14},
        {TableId::Acquisition, Section::stDlgsCaptions, 0},
        {TableId::Common, Section::stDlgsCaptions, 15},   {TableId::Common, Section::stStrings, 61},
        {TableId::Common, Section::stHints, 1},           {TableId::Common, Section::stFonts, 1},
        {TableId::Common, Section::stCharSets, 1},        {TableId::Common, Section::stOtherStrings, 1},
        {TableId::Unavailability, Section::stCaptions, 4}, {TableId::Unavailability, Section::stFonts, 5},
        {TableId::Zoom, Section::stCaptions, 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(tableClassName(r.id)) + " " + std::string(sectionName(r.section)));
        EXPECT_EQ(table(r.id).entries(r.section).size(), r.count);
    }
    // These three sections have no entries in any table, though their headings must still be in
    // every file.
    for (TableId id : {TableId::Common, TableId::Acquisition, TableId::Unavailability, TableId::Zoom})
        for (Section s : {Section::stDisplayLabels, Section::stLocales, Section::stCollections})
            EXPECT_TRUE(table(id).entries(s).empty());
}

TEST(BuiltInTables, AcquisitionHintsAreEmptyExceptTheFiveImageButtons) {
    std::map<std::string, std::string> nonEmpty;
    // An element without a hint still has an entry with an empty text, so only the filled ones are
    // collected. The empty entries must stay, because the last test looks elements up in this
    // section.
    for (const auto& e : table(TableId::Acquisition).entries(Section::stHints))
        if (!e.texts[0].empty()) nonEmpty[e.key] = e.texts[0];
    const std::map<std::string, std::string> expected = {{"cmdStop", "Stop Acquisition"},
                                                         {"cmdNext", "Accept Image"},
                                                         {"cmdRepeat", "Repeat Acquisition"},
                                                         {"cmdSkip", "Skip Image"},
                                                         {"cmdStopSeq", "Break sequence"}};
    EXPECT_EQ(nonEmpty, expected);
}

TEST(BuiltInTables, SecondLanguageIsVoidExceptFontsAndCharacterSets) {
    for (TableId id : {TableId::Common, TableId::Acquisition, TableId::Unavailability, TableId::Zoom}) {
        const auto& t = table(id);
        // Walking the sections by number relies on the Section values running from 0 without gaps
        // up to kSectionCount.
        for (std::size_t s = 0; s < kSectionCount; ++s) {
            const auto section = static_cast<Section>(s);
            // Fonts and character sets may carry real values for the second language, such as
            // "Arial" for TfrmZoom, so they are left out of the check.
            if (section == Section::stFonts || section == Section::stCharSets) continue;
            for (const auto& e : t.entries(section)) EXPECT_EQ(e.texts[1], "") << t.className << " " << e.key;
        }
        for (const auto& x : t.extended) EXPECT_EQ(x.values[1], "") << x.identifier;
    }
}

TEST(BuiltInTables, FontsAndCharacterSets) {
    const auto& a = table(TableId::Acquisition);
    // text() counts languages from 1, unlike the texts array, where the first language is at index
    // 0.
    EXPECT_EQ(a.text(Section::stFonts, "lblStartTime", 1), "Tahoma");
    EXPECT_EQ(a.text(Section::stFonts, "lblMessage", 1), "Arial");
    EXPECT_EQ(a.text(Section::stFonts, "lblMessage", 2), "");
    EXPECT_EQ(a.text(Section::stCharSets, "lstDiag", 1), "DEFAULT_CHARSET");
    EXPECT_EQ(a.text(Section::stCharSets, "lblArtefactSize", 2), "DEFAULT_CHARSET");
    EXPECT_EQ(a.text(Section::stCharSets, "TfrmAcquisition", 1), "ANSI_CHARSET");
    // Every font entry needs a character set entry under the same key; the reverse is not required
    // here.
    for (const auto& e : a.entries(Section::stFonts)) EXPECT_NE(a.find(Section::stCharSets, e.key), nullptr) << e.key;
    const auto& z = table(TableId::Zoom);
    EXPECT_EQ(z.text(Section::stFonts, "TfrmZoom", 2), "Arial");
    EXPECT_EQ(z.text(Section::stCharSets, "TfrmZoom", 2), "ANSI_CHARSET");
    const auto& u = table(TableId::Unavailability);
    // The two languages differ on purpose in the expectations: ANSI_CHARSET in the first column,
    // DEFAULT_CHARSET in the second.
    for (const char* key : {"TfrmUnavailabilityReason", "lblFinger0", "lblFinger3"}) {
        EXPECT_EQ(u.text(Section::stFonts, key, 1), "Arial") << key;
        EXPECT_EQ(u.text(Section::stCharSets, key, 1), "ANSI_CHARSET") << key;
        EXPECT_EQ(u.text(Section::stCharSets, key, 2), "DEFAULT_CHARSET") << key;
    }
}

TEST(BuiltInTables, ExtendedFontSizesAndExclusions) {
    // Looks up the first language's value, which is text and not a number. The word "absent" tells
    // a missing identifier apart from one whose value is empty.
    auto sizeOf = [](TableId id, std::string_view identifier) -> std::string {
        for (const auto& x : table(id).extended)
            if (x.identifier == identifier) return x.values[0];
        return "absent";
    };
    EXPECT_EQ(sizeOf(TableId::Acquisition, "TfrmAcquisition.Font.Size"), "8");
    EXPECT_EQ(sizeOf(TableId::Acquisition, "lblPersonID.Font.Size"), "12");
    EXPECT_EQ(sizeOf(TableId::Acquisition, "lblItem.Font.Size"), "11");
    EXPECT_EQ(sizeOf(TableId::Zoom, "TfrmZoom.Font.Size"), "8");
    EXPECT_TRUE(table(TableId::Unavailability).extended.empty());

    struct Row {
        TableId id;
        const char* element;
        const char* property;
        bool excluded;
    };
    // An exclusion holds for one property of one element, not for the element as a whole: the
    // caption of cmdStopSeq is excluded while its hint is not. It also differs by table, as the
    // window's own caption is excluded for TfrmAcquisition but not for TfrmZoom.
    const Row rows[] = {
        {TableId::Acquisition, "TfrmAcquisition", "Caption", true},
        {TableId::Acquisition, "lblMessage", "Caption", true},
        {TableId::Acquisition, "lblFindSegmShadow3", "Caption", true},
        {TableId::Acquisition, "panImage", "Caption", true},
        {TableId::Acquisition, "cmdStopSeq", "Caption", true},
        {TableId::Acquisition, "cmdStopSeq", "Hint", false},
        {TableId::Acquisition, "grpMessage", "Caption", false},
        {TableId::Acquisition, "lblIAFIS1", "Caption", false},
        {TableId::Unavailability, "lblFinger2", "Caption", true},
        {TableId::Unavailability, "panButtons", "Caption", true},
        {TableId::Unavailability, "Label5", "Caption", false},
        {TableId::Zoom, "imgZoom", "Hint", true},
        {TableId::Zoom, "Panel1", "Caption", true},
        {TableId::Zoom, "TfrmZoom", "Caption", false},
        {TableId::Common, "TfrmCommonStrings", "Caption", true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(table(r.id).isExcluded(r.element, r.property), r.excluded) << r.element << "." << r.property;
}

// Every key a caption, hint, font or character-set entry names must be an element
// with a hint entry (or the window), so that one list names the window's elements.
TEST(BuiltInTables, EveryNamedElementIsListedInTheHints) {
    // The common table is not part of this check; it has just one hint entry.
    for (TableId id : {TableId::Acquisition, TableId::Unavailability, TableId::Zoom}) {
        const auto& t = table(id);
        for (Section s : {Section::stCaptions, Section::stFonts, Section::stCharSets})
            for (const auto& e : t.entries(s)) EXPECT_NE(t.find(Section::stHints, e.key), nullptr) << e.key;
        // Keys in these sections can carry a suffix after a dot, and the part before it names the
        // element, so "lstDiag.Items" would be looked up as "lstDiag". Without a dot, find returns
        // npos and substr keeps the whole key.
        for (Section s : {Section::stMultiLines, Section::stOtherStrings})
            for (const auto& e : t.entries(s))
                EXPECT_NE(t.find(Section::stHints, e.key.substr(0, e.key.find('.'))), nullptr) << e.key;
    }
}

}  // namespace
}  // namespace qorv::texts
