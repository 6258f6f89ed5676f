// The translators' tool: the POT it exports, the checks a PO must pass (one row
// per kind of fault), and the language file it builds from a PO.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "texts/Encoding.h"
#include "texts/LanguageFile.h"
#include "tools/qorvgui-lang/LangKit.h"

namespace qorv::lang {
namespace {

using texts::Section;

// Returns a pointer into the caller's vector, or null when no entry has the context. It is valid
// only until the vector is changed or destroyed.
const PoEntry* findEntry(const std::vector<PoEntry>& entries, const std::string& context) {
    for (const auto& e : entries)
        if (e.context == context) return &e;
    return nullptr;
}

TEST(Pot, OneMessagePerEntryWithAnEnglishText) {
    const auto pot = potEntries();
    int captions = 0, hints = 0, fonts = 0, strings = 0, charsets = 0, extended = 0;
    for (const auto& e : pot) {
        // A context reads class|section|key, for example TfrmAcquisition|stStrings|IDS_63. The
        // counts below cover the acquisition window alone.
        if (!e.context.starts_with("TfrmAcquisition|")) continue;
        // The comparison adds 1 when it holds and 0 otherwise. The bars on both sides make sure
        // that a whole section name matches and not a part of a key.
        captions += e.context.find("|stCaptions|") != std::string::npos;
        hints += e.context.find("|stHints|") != std::string::npos;
        fonts += e.context.find("|stFonts|") != std::string::npos;
        strings += e.context.find("|stStrings|") != std::string::npos;
        charsets += e.context.find("|stCharSets|") != std::string::npos;
        extended += e.context.find("|qvExtended|") != std::string::npos;
    }
    EXPECT_EQ(captions, 27);
    EXPECT_EQ(hints, 5);  // the other hints are empty
    // Every font and character-set entry names one.
    const auto tables = builtInTables();
    // The size and the class name are fatal checks because tables[1] is used by position below.
    ASSERT_EQ(tables.size(), 4u);
    ASSERT_EQ(tables[1].className, "TfrmAcquisition");
    EXPECT_EQ(fonts, int(tables[1].entries(Section::stFonts).size()));
    // Keeps the comparison above from passing when both the table and the export hold next to
    // nothing.
    EXPECT_GT(fonts, 50);
    EXPECT_EQ(strings, 70);
    EXPECT_EQ(charsets, int(tables[1].entries(Section::stCharSets).size()));
    EXPECT_EQ(extended, 3);
    for (const auto& e : pot) {
        // These rules hold for the entries of all tables: an English text to translate, a note for
        // the translator, and no translation yet. An empty English text yields no entry at all.
        EXPECT_FALSE(e.msgid.empty()) << e.context;
        EXPECT_FALSE(e.comment.empty()) << e.context;
        EXPECT_TRUE(e.msgstr.empty()) << e.context;
    }
}

TEST(Pot, TextsAreUtf8WithLineBreaksAndEscapesAsTheTranslatorSeesThem) {
    const auto pot = potEntries();
    const PoEntry* mixUp = findEntry(pot, "TfrmAcquisition|stStrings|IDS_63");
    ASSERT_NE(mixUp, nullptr);
    // This text holds a real line break, while IDS_67 below holds a backslash followed by n. The
    // two must stay distinct, because the application interprets the second form itself.
    EXPECT_EQ(mixUp->msgid, "Left-right hand mix-up detected.\nSegmentation failed.");
    const PoEntry* ambiguous = findEntry(pot, "TfrmAcquisition|stStrings|IDS_67");
    ASSERT_NE(ambiguous, nullptr);
    EXPECT_EQ(ambiguous->msgid, "Ambiguous slap detected.\\nSegmentation failed.");
    const PoEntry* area = findEntry(pot, "TfrmAcquisition|stCaptions|lblArtefacts");
    ASSERT_NE(area, nullptr);
    // The table's text leaves its code page here: the superscript two is one byte in Windows-1252
    // and two bytes in the UTF-8 of the PO.
    EXPECT_EQ(area->msgid, "Artefacts area (mm\u00B2)");
    const PoEntry* param = findEntry(pot, "TfrmCommonStrings|stStrings|IDS_62");
    ASSERT_NE(param, nullptr);
    // The English text contains %s, so the entry is marked as a C format and its comment mentions
    // the placeholder.
    EXPECT_TRUE(param->cFormat);
    EXPECT_NE(param->comment.find("%s"), std::string::npos);
    const PoEntry* caption = findEntry(pot, "TfrmAcquisition|stCaptions|grpMessage");
    ASSERT_NE(caption, nullptr);
    // The comment is put together from the section, the kind of control, its key and the window.
    EXPECT_EQ(caption->comment, "Caption of the group box grpMessage of the acquisition window.");
    EXPECT_NE(findEntry(pot, "TfrmCommonStrings|stDlgsCaptions|No To All"), nullptr);
    // Keys of the extended section carry the property path after the element's name.
    EXPECT_NE(findEntry(pot, "TfrmAcquisition|qvExtended|lblItem.Font.Size"), nullptr);
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qorv-po-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Writes the entries through gettext's writer and reads them back.
    PoFile roundTrip(const std::vector<PoEntry>& entries) {
        const std::string path = dir + "/x.po";
        // EXPECT and not ASSERT, because a fatal gtest check can only be used in a function that
        // returns void.
        EXPECT_TRUE(writePo(path, potHeader(), entries));
        return readPo(path);
    }
    std::string dir;
};

// Every message "translated" by its English text: a complete, valid PO.
std::vector<PoEntry> identityTranslation() {
    auto entries = potEntries();
    // Placeholders, escapes and accelerators agree with the English by construction, so whatever a
    // test changes afterwards is the only fault in the PO.
    for (auto& e : entries) e.msgstr = e.msgid;
    return entries;
}

void setMsgstr(std::vector<PoEntry>& entries, const std::string& context, const std::string& text) {
    // Changes nothing when no entry has the context, so the context must be spelled exactly as
    // potEntries writes it.
    for (auto& e : entries)
        if (e.context == context) e.msgstr = text;
}

// A row starts from the complete identity translation, and `change` edits it in memory before it
// is written to disk. Problems are matched by the exact context and by a part of their text.
struct CheckCase {
    const char* name;
    std::function<void(std::vector<PoEntry>&)> change;
    const char* where;  // the context named by the problem; "" for none
    const char* what;   // part of the problem; "" when the PO must pass
};

// TempDir is already a gtest fixture, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class Check : public TempDir, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Check, FindsTheFault) {
    const auto& c = GetParam();
    auto entries = identityTranslation();
    c.change(entries);
    // The entries pass through a real file first, so checkPo sees them as readPo delivers them,
    // with flags and escapes decoded.
    const auto problems = checkPo(roundTrip(entries));
    // Wrapped in a std::string because comparing two const char pointers would compare addresses
    // and not texts.
    if (std::string(c.what).empty()) {
        // Lists each unexpected problem, so a failing row shows at once what was wrongly reported.
        for (const auto& p : problems) ADD_FAILURE() << p.where << ": " << p.what;
        return;
    }
    bool found = false;
    // One matching problem is enough: a single change may cause others too, and their order does
    // not matter.
    for (const auto& p : problems) found |= p.where == c.where && p.what.find(c.what) != std::string::npos;
    EXPECT_TRUE(found) << "no problem '" << c.what << "' at " << c.where;
}

// The English is "Error: Invalid parameter <%s>", which has a placeholder to lose or change. Being
// at namespace scope, both constants can be used by the lambdas below without a capture.
const char* kParam = "TfrmCommonStrings|stStrings|IDS_62";
// The English is "&Close", with exactly one accelerator. A doubled ampersand, as in the A&&B row,
// counts as a plain character and not as an accelerator.
const char* kClose = "TfrmZoom|stCaptions|cmdClose";

INSTANTIATE_TEST_SUITE_P(
    Faults, Check,
    ::testing::Values(
        CheckCase{"CompleteTranslationPasses", [](auto&) {}, "", ""},
        CheckCase{"PlainAmpersandPasses", [](auto& e) { setMsgstr(e, "TfrmAcquisition|stCaptions|grpDiag", "A&&B"); },
                  "", ""},
        CheckCase{"OtherCharacterSetPasses",
                  [](auto& e) {
                      // The character set has to change together with the caption, since Cyrillic
                      // has no bytes in code page 1252. The last row changes a caption to Greek
                      // without this step and is refused.
                      setMsgstr(e, "TfrmZoom|stCharSets|TfrmZoom", "RUSSIAN_CHARSET");
                      setMsgstr(e, "TfrmZoom|stCaptions|TfrmZoom", "\u0423\u0432\u0435\u043B\u0438\u0447\u0435\u043D\u0438\u0435");
                  },
                  "", ""},
        CheckCase{"Missing",
                  [](auto& e) { std::erase_if(e, [](const PoEntry& x) { return x.context == kParam; }); }, kParam,
                  "is missing"},
        CheckCase{"Untranslated", [](auto& e) { setMsgstr(e, kParam, ""); }, kParam, "is not translated"},
        CheckCase{"Fuzzy",
                  [](auto& e) {
                      // The translation itself stays valid, so the flag alone has to make the
                      // entry fail.
                      for (auto& x : e)
                          if (x.context == kParam) x.fuzzy = true;
                  },
                  kParam, "fuzzy"},
        CheckCase{"EnglishChanged",
                  [](auto& e) {
                      // Stands for a PO made from another English text: the context still exists,
                      // but its msgid differs from the table's, which has <%s>.
                      for (auto& x : e)
                          if (x.context == kParam) x.msgid = "Error: Invalid parameter %s";
                  },
                  kParam, "has changed"},
        CheckCase{"PlaceholderLost", [](auto& e) { setMsgstr(e, kParam, "Fehler: Parameter"); }, kParam,
                  "placeholders"},
        CheckCase{"PlaceholderChanged", [](auto& e) { setMsgstr(e, kParam, "Fehler: Parameter <%d>"); }, kParam,
                  "placeholders"},
        CheckCase{"EscapeLost",
                  [](auto& e) { setMsgstr(e, "TfrmAcquisition|stStrings|IDS_67", "Mehrdeutig.\nFehlgeschlagen."); },
                  "TfrmAcquisition|stStrings|IDS_67", "escape sequences"},
        CheckCase{"AcceleratorLost", [](auto& e) { setMsgstr(e, kClose, "Schlie\u00DFen"); }, kClose,
                  "exactly one accelerator"},
        CheckCase{"AcceleratorAdded", [](auto& e) { setMsgstr(e, "TfrmZoom|stCaptions|TfrmZoom", "&Zoom"); },
                  "TfrmZoom|stCaptions|TfrmZoom", "where the English has none"},
        CheckCase{"AcceleratorTwiceInAWindow",
                  [](auto& e) {
                      // The letters J and j differ in case on purpose: accelerators clash
                      // regardless of case. The problem is reported at the second entry and names
                      // the first.
                      setMsgstr(e, "TfrmCommonStrings|stDlgsCaptions|Yes", "&Ja");
                      setMsgstr(e, "TfrmCommonStrings|stDlgsCaptions|No", "&jein");
                  },
                  "TfrmCommonStrings|stDlgsCaptions|No", "has the accelerator 'j' of TfrmCommonStrings|stDlgsCaptions|Yes"},
        CheckCase{"Version", [](auto& e) { setMsgstr(e, "TfrmCommonStrings|stStrings|IDS_VERSION", "2"); },
                  "TfrmCommonStrings|stStrings|IDS_VERSION", "must be 1"},
        CheckCase{"UnknownText",
                  [](auto& e) { e.push_back({"TfrmZoom|stCaptions|cmdOpen", "Open", "Offnen", "", false, false}); },
                  "TfrmZoom|stCaptions|cmdOpen", "is no text of the tables"},
        CheckCase{"UnknownCharacterSet",
                  [](auto& e) { setMsgstr(e, "TfrmZoom|stCharSets|TfrmZoom", "KLINGON_CHARSET"); },
                  "TfrmZoom|stCharSets|TfrmZoom", "names no character set"},
        CheckCase{"FontSizeNotANumber",
                  [](auto& e) { setMsgstr(e, "TfrmZoom|qvExtended|TfrmZoom.Font.Size", "eight"); },
                  "TfrmZoom|qvExtended|TfrmZoom.Font.Size", "whole number"},
        CheckCase{"CharacterOutsideTheCodePage",
                  [](auto& e) { setMsgstr(e, "TfrmZoom|stCaptions|TfrmZoom", "\u0396\u03BF\u03C5\u03BC"); },
                  "TfrmZoom|stCaptions|TfrmZoom", "code page 1252"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempDir, ASyntaxErrorOfThePoIsReported) {
    const std::string path = dir + "/bad.po";
    // The closing quote of msgstr is left out. The temporary stream is closed at the end of the
    // statement, so the file is complete before it is read.
    std::ofstream(path) << "msgid \"a\"\nmsgstr \"b\n";
    // Syntax errors do not stop the program: readPo collects them in `errors`, and checkPo passes
    // them on as problems that name the file.
    const PoFile po = readPo(path);
    ASSERT_FALSE(po.errors.empty());
    const auto problems = checkPo(po);
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems[0].what.find("bad.po:"), std::string::npos) << problems[0].what;
}

TEST_F(TempDir, TheBuiltFileCarriesTheTranslationsAsItsSecondColumn) {
    auto entries = identityTranslation();
    setMsgstr(entries, kParam, "Fehler: Ung\u00FCltiger Parameter <%s>");
    setMsgstr(entries, "TfrmAcquisition|stStrings|IDS_63", "Verwechslung.\nFehlgeschlagen.");
    setMsgstr(entries, "TfrmAcquisition|stStrings|IDS_67", "Mehrdeutig.\\nFehlgeschlagen.");
    // checkPo reports an untranslated entry, yet the build accepts it and writes an empty text in
    // the second column.
    setMsgstr(entries, "TfrmAcquisition|stStrings|IDS_74", "");  // untranslated
    // The character set is given per element, so the form's entry does not cover cmdClose, which
    // needs the next line before its caption can be Cyrillic.
    setMsgstr(entries, "TfrmZoom|stCharSets|TfrmZoom", "RUSSIAN_CHARSET");
    setMsgstr(entries, "TfrmZoom|stCharSets|cmdClose", "RUSSIAN_CHARSET");
    setMsgstr(entries, kClose, "&\u0417\u0430\u043A\u0440\u044B\u0442\u044C");
    const BuildResult built = buildLanguageFile(roundTrip(entries), "German");
    // The message is only evaluated when the check fails, so problems[0] is not touched while the
    // list is empty.
    ASSERT_TRUE(built.problems.empty()) << built.problems[0].where << ": " << built.problems[0].what;
    const auto file = texts::parseLanguageFile(built.bytes);
    ASSERT_TRUE(file.ok()) << file.error;
    ASSERT_EQ(file.tables.size(), 4u);
    const auto* common = file.find("TfrmCommonStrings");
    const auto* acquisition = file.find("TfrmAcquisition");
    const auto* zoom = file.find("TfrmZoom");
    ASSERT_TRUE(common && acquisition && zoom && file.find("TfrmUnavailabilityReason"));
    // Column numbers in text() start at 1: English is 1 and the name given to buildLanguageFile is
    // 2.
    EXPECT_EQ(common->languageNames, (std::vector<std::string>{"English", "German"}));
    // The two UTF-8 bytes of the u with umlaut become the single byte 0xFC of code page 1252.
    EXPECT_EQ(common->text(Section::stStrings, "IDS_62", 2), "Fehler: Ung\xFCltiger Parameter <%s>");
    EXPECT_EQ(common->text(Section::stStrings, "IDS_62", 1), "Error: Invalid parameter <%s>");
    // The PO's line feed becomes a carriage return and line feed in the file, while the backslash
    // and n of IDS_67 pass through unchanged.
    EXPECT_EQ(acquisition->text(Section::stStrings, "IDS_63", 2), "Verwechslung.\r\nFehlgeschlagen.");
    EXPECT_EQ(acquisition->text(Section::stStrings, "IDS_67", 2), "Mehrdeutig.\\nFehlgeschlagen.");
    EXPECT_EQ(acquisition->text(Section::stStrings, "IDS_74", 2), "");
    // The excluded properties and font sizes travel with the tables.
    EXPECT_TRUE(acquisition->isExcluded("lblMessage", "Caption"));
    ASSERT_EQ(acquisition->extended.size(), 3u);
    // values[1] is the second column, as with texts[1]; this entry's msgstr was its English msgid.
    EXPECT_EQ(acquisition->extended[1].values[1], "12");
    // Texts of an element whose character set is Russian are Windows-1251 bytes.
    EXPECT_EQ(zoom->text(Section::stCaptions, "cmdClose", 2), "&\xC7\xE0\xEA\xF0\xFB\xF2\xFC");
}

}  // namespace
}  // namespace qorv::lang
