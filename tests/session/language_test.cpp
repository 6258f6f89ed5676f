// Language selection through QORVGUI_SetLanguage: the identifier's file, its
// primary language and the built-in English; the version check; every failure
// leaving the language in force as it was; the application at window creation.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "windows/Acquisitionform.h"
#include "session/LanguageSelection.h"
#include "objects/ObjectCatalogue.h"
#include "tests/session/SessionFixture.h"
#include "texts/Commonstringsform.h"
#include "texts/LanguageFile.h"
#include "texts/LanguageInForce.h"

namespace qorv::testing {
namespace {

using texts::Section;
using texts::TableId;

// Second-column texts of a small language: (table, section, key) -> Windows-1252 text.
using Texts = std::map<std::tuple<TableId, Section, std::string>, std::string>;

// Keys that are not listed keep an empty second column in the file, which makes the first column
// answer for them. The last literal is split because a hex escape takes every hex digit that
// follows, and the e of "en" would be read as part of it.
const Texts kGerman = {
    {{TableId::Common, Section::stStrings, "IDS_VERSION"}, "1"},
    {{TableId::Common, Section::stStrings, "IDS_16"}, "Daumen"},
    {{TableId::Common, Section::stStrings, "IDS_20"}, "Rechts"},
    {{TableId::Common, Section::stStrings, "IDS_55"}, "Flacher Daumen"},
    {{TableId::Common, Section::stStrings, "IDS_62"}, "Fehler: Ung\xFCltiger Parameter <%s>"},
    {{TableId::Acquisition, Section::stCaptions, "grpMessage"}, "Meldungen"},
    {{TableId::Acquisition, Section::stStrings, "IDS_74"}, "Vorschau"},
    {{TableId::Zoom, Section::stCaptions, "cmdClose"}, "&Schlie\xDF" "en"},
};
// Deliberately shorter than the German set: without IDS_74 of its own, it lets a test see the
// first column answer while Italian is in force.
const Texts kItalian = {
    {{TableId::Common, Section::stStrings, "IDS_VERSION"}, "1"},
    {{TableId::Common, Section::stStrings, "IDS_16"}, "Pollice"},
    {{TableId::Acquisition, Section::stCaptions, "grpMessage"}, "Messaggi"},
};

// Common has to stay first. Tests that take a parsed file apart rely on it, using tables[0] or
// cutting the list down to one table.
constexpr TableId kAll[] = {TableId::Common, TableId::Acquisition, TableId::Unavailability, TableId::Zoom};

// Builds a complete language file from the built-in tables: each is copied, its second language is
// named, and the given texts go into column 1 of the matching entries. Column 0 keeps the built-in
// texts.
std::string fileBytes(const Texts& texts) {
    std::vector<texts::TranslationTable> tables;
    for (TableId id : kAll) {
        texts::TranslationTable t = texts::table(id);
        t.languageNames[1] = "Second";
        for (const auto& [where, text] : texts) {
            const auto& [table, section, key] = where;
            if (table != id) continue;
            auto& entries = t.sections[static_cast<std::size_t>(section)];
            auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.key == key; });
            // A key the built-in table lacks is added with an empty first column, so there is
            // nothing to fall back on for it.
            if (it == entries.end()) entries.push_back({key, {"", text}});
            else it->texts[1] = text;
        }
        tables.push_back(std::move(t));
    }
    return texts::writeLanguageFile(tables);
}

// Gives each test a private, initially empty language directory, so the only files found are those
// the test writes.
class LanguageTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qorv-lang-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        dataModule();
        texts::setLanguageDirectory(dir);
    }
    // The session is taken down first, while its language files still exist; the directory goes
    // afterwards.
    void TearDown() override {
        SessionTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file. The bytes are therefore complete on disk before the directory is set again.
    void write(const std::string& abbreviation, const std::string& bytes) {
        std::ofstream(dir + "QORVGUI" + abbreviation + ".sib", std::ios::binary) << bytes;
        texts::setLanguageDirectory(dir);
    }
    void writeGermanAndItalian() {
        write("DEU", fileBytes(kGerman));
        write("ITA", fileBytes(kItalian));
    }
    // Reads the cached copy of the text, while commonText asks by number. Tests compare both, so
    // that a cache which no longer agrees with its table is noticed.
    static std::string thumb() { return texts::toUtf8(texts::textCache().txtThumb); }
    static std::string commonText(int n) { return commonUtf8(n); }

    std::string dir;
};

// One call of QORVGUI_SetLanguage and the state expected after it. The identifier in force may
// differ from the one asked for: 2055 ends as 1031.
struct SelectCase {
    const char* name;
    int id;
    int result;
    int code;            // -1: the record stays untouched
    const char* text;
    int languageAfter;
    int slotAfter;
    const char* thumbAfter;
};

class Selection : public LanguageTest, public ::testing::WithParamInterface<SelectCase> {};

// Both language files exist in each case. The record is marked beforehand, so a successful
// selection can be shown to leave it alone rather than merely to leave it empty.
TEST_P(Selection, ResolvesAndPutsTheLanguageInForce) {
    const auto& c = GetParam();
    writeGermanAndItalian();
    markRecord();
    EXPECT_EQ(QORVGUI_SetLanguage(c.id), c.result);
    if (c.code < 0) {
        EXPECT_TRUE(recordUntouched());
    } else {
        EXPECT_EQ(QORVGUI_GetLastErrorCode(), c.code);
        EXPECT_EQ(lastError(), c.text);
    }
    EXPECT_EQ(currentLanguageId(), c.languageAfter);
    EXPECT_EQ(texts::activeLanguage(), c.slotAfter);
    EXPECT_EQ(thumb(), c.thumbAfter);
}

// The low ten bits of a Windows language identifier hold the primary language. 2055 is 0x0807 and
// 1031 is 0x0407, both with primary 7, so Swiss German takes the German file; 2064 (0x0810)
// reaches 1040 (0x0410) the same way. An unknown identifier keeps 1033, but a known one without a
// file leaves -1, with the old texts still in use.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, Selection,
    ::testing::Values(
        SelectCase{"English", 1033, 0, -1, "", 1033, 1, "Thumb"},
        SelectCase{"BritishEnglishIsTheBuiltIn", 2057, 0, -1, "", 1033, 1, "Thumb"},
        SelectCase{"German", 1031, 0, -1, "", 1031, 2, "Daumen"},
        SelectCase{"SwissGermanTakesTheGermanFile", 2055, 0, -1, "", 1031, 2, "Daumen"},
        SelectCase{"SwissItalianTakesTheItalianFile", 2064, 0, -1, "", 1040, 2, "Pollice"},
        SelectCase{"NoLocale", 12345, 1, 2, "Invalid language ID specified.", 1033, 1, "Thumb"},
        SelectCase{"NoFile", 1036, 1, 3, "File for the specified language not found.", -1, 1, "Thumb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageTest, TheLastErrorTextsAndObjectNamesFollowTheLanguage) {
    writeGermanAndItalian();
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    // 99 is below the first threshold of 100, so the call fails and names Threshold2. The German
    // IDS_62 has its %s replaced by that name.
    EXPECT_EQ(QORVGUI_SetContrastThresholds(1, 100, 99), 1);
    EXPECT_EQ(lastError(), "Fehler: Ungültiger Parameter <Threshold2>");
    EXPECT_EQ(texts::toUtf8(displayName(1)), "Flacher Daumen - Rechts");
    // A text the file leaves empty falls back to the file's first column.
    EXPECT_EQ(texts::toUtf8(displayName(21)), "Flat Two Thumbs");
    // English is slot 1, the first column, so the German file's texts drop out without another
    // file being needed.
    ASSERT_EQ(QORVGUI_SetLanguage(1033), 0);
    EXPECT_EQ(texts::activeLanguage(), 1);
    EXPECT_EQ(texts::toUtf8(displayName(1)), "Flat thumb - Right");
    // An earlier failure's text is not rewritten by the change.
    EXPECT_EQ(lastError(), "Fehler: Ungültiger Parameter <Threshold2>");
}

// The version is read in the slot in force before anything is replaced.
struct VersionCase {
    // A pair of version texts, the slot that reads them, and whether the file is then accepted.
    const char* name;
    std::string english;  // first column of IDS_VERSION in the file
    std::string second;   // second column
    bool germanInForce;   // the slot in force is 2 (German) rather than 1
    bool accepted;
};

class LanguageFileVersion : public LanguageTest, public ::testing::WithParamInterface<VersionCase> {};

// Starts from German or English, writes an Italian file with the case's version texts and selects
// it. A refusal must leave slot, cached text and table text exactly as they were.
TEST_P(LanguageFileVersion, IsCheckedBeforeAnythingIsReplaced) {
    const auto& c = GetParam();
    write("DEU", fileBytes(kGerman));
    if (c.germanInForce) {
        ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    }
    // Taken before the attempt, because the expected text depends on the case: "Daumen" with
    // German in force, otherwise the English one.
    const std::string thumbBefore = thumb();
    const int slotBefore = texts::activeLanguage();

    Texts italian = kItalian;
    // Changes a copy; kItalian is shared by the other tests.
    italian[{TableId::Common, Section::stStrings, "IDS_VERSION"}] = c.second;
    std::string bytes = fileBytes(italian);
    // The first column is the built-in "1"; a case that changes it rewrites the file.
    if (c.english != "1") {
        // fileBytes sets only the second column, so the first is changed by parsing the finished
        // file and writing it again. Writing through writeLanguageFile also keeps the file's
        // checksum right, so the version alone decides the outcome.
        std::vector<texts::TranslationTable> tables = texts::parseLanguageFile(bytes).tables;
        for (auto& e : tables[0].sections[static_cast<std::size_t>(Section::stStrings)])
            if (e.key == "IDS_VERSION") e.texts[0] = c.english;
        bytes = texts::writeLanguageFile(tables);
    }
    write("ITA", bytes);
    const int result = QORVGUI_SetLanguage(1040);
    if (c.accepted) {
        EXPECT_EQ(result, 0) << lastError();
        EXPECT_EQ(thumb(), "Pollice");
        EXPECT_EQ(texts::activeLanguage(), 2);
        return;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 3);
    // The message carries the full path and the reason, and the record's code is 3, the same as
    // for a missing file.
    EXPECT_EQ(lastError(), "Error loading language file " + dir + "QORVGUIITA.sib : Incorrect file version.");
    EXPECT_EQ(thumb(), thumbBefore);
    EXPECT_EQ(texts::activeLanguage(), slotBefore);
    EXPECT_EQ(commonText(16), thumbBefore);
}

// With German in force the second column is read, with English the first, so the pair "1", "2" is
// refused in one and accepted in the other. The text must be a number equal to 1: "01" passes,
// while "1a" and " 1" do not. An empty second column takes the first, and two empty ones are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, LanguageFileVersion,
    ::testing::Values(VersionCase{"One", "1", "1", true, true},
                      VersionCase{"Two", "1", "2", true, false},
                      VersionCase{"Letters", "1", "abc", true, false},
                      VersionCase{"OneAndMore", "1", "1a", true, false},
                      VersionCase{"Blank", "1", " 1", true, false},
                      VersionCase{"LeadingZero", "1", "01", true, true},
                      // An empty second column falls back to the first.
                      VersionCase{"EmptyFallsBack", "1", "", true, true},
                      VersionCase{"EmptyBoth", "", "", true, false},
                      VersionCase{"FirstColumnInEnglish", "1", "2", false, true},
                      VersionCase{"FirstColumnTwoInEnglish", "2", "1", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageTest, ADamagedFileIsRefusedWithItsReasonAndChangesNothing) {
    writeGermanAndItalian();
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    std::string bytes = fileBytes(kItalian);
    // Changes one letter after the checksum was written. The length and structure stay valid, so
    // only the checksum can reveal it.
    bytes[bytes.find("Pollice")] = 'p';
    write("ITA", bytes);
    EXPECT_EQ(QORVGUI_SetLanguage(1040), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 3);
    EXPECT_EQ(lastError(), "Error loading language file " + dir +
                               "QORVGUIITA.sib : the file is damaged (its checksum does not match its content)");
    EXPECT_EQ(thumb(), "Daumen");
    EXPECT_EQ(texts::activeLanguage(), 2);
    EXPECT_EQ(commonText(16), "Daumen");
}

TEST_F(LanguageTest, AnUnknownIdentifierLeavesTheLanguageInForce) {
    writeGermanAndItalian();
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    // Unlike a known language without a file, an unknown identifier leaves even the current
    // identifier at 1031 instead of setting it to -1.
    EXPECT_EQ(QORVGUI_SetLanguage(0x7FFF), 1);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 2);
    EXPECT_EQ(currentLanguageId(), 1031);
    EXPECT_EQ(thumb(), "Daumen");
}

// Covers both ways texts reach a window: at its creation from the language already in force, and
// by a later selection while it is open.
TEST_F(LanguageTest, TheWindowShowsTheLanguageInForceFromItsCreation) {
    writeGermanAndItalian();
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    ASSERT_EQ(startSession(), 0) << lastError();
    auto& w = *dm().acquisitionWindow;
    EXPECT_EQ(texts::toUtf8(w.get<tk::GroupBox>("grpMessage").caption()), "Meldungen");
    EXPECT_EQ(texts::toUtf8(texts::acq(74)), "Vorschau");
    // No restart in between: the selection itself rewrites the captions of the open window.
    ASSERT_EQ(QORVGUI_SetLanguage(1040), 0);
    EXPECT_EQ(texts::toUtf8(w.get<tk::GroupBox>("grpMessage").caption()), "Messaggi");
    // Italian's file has no IDS_74 of its own: the first column answers.
    EXPECT_EQ(texts::toUtf8(texts::acq(74)), "Preview");
    ASSERT_EQ(QORVGUI_SetLanguage(1033), 0);
    EXPECT_EQ(texts::toUtf8(w.get<tk::GroupBox>("grpMessage").caption()), "Messages");
    // Stopping destroys the window, and its table goes back to the built-in one, whose second
    // language is named "Void".
    ASSERT_EQ(QORVGUI_StopAcquisitionSession(), 0);
    // The next window starts from the built-in table.
    EXPECT_EQ(texts::table(TableId::Acquisition).languageNames[1], "Void");
}

// Registering a second window must translate that window only. If it translated all of them again,
// captions set at run time in the first window would be lost.
TEST_F(LanguageTest, AWindowOpenedLaterTakesTheLanguageAndLeavesTheOpenWindowsTextsAlone) {
    writeGermanAndItalian();
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    ASSERT_EQ(startSession(), 0) << lastError();
    auto& w = *dm().acquisitionWindow;
    // What the request wrote over a design text while it ran.
    w.get<tk::GroupBox>("grpScannedObject").setCaption(u"Rechter Zeigefinger");
    // Caption and hint are both overwritten, since a translation could reset either one.
    w.get<tk::ImageButton>("cmdStopSeq").setHint(u"Abbrechen");

    tk::Form zoom("TfrmZoom");
    zoom.adopt(std::make_unique<tk::Button>("cmdClose"), &zoom).setCaption(u"design");
    {
        // The registration translates the form as it is constructed, replacing "design". The block
        // ends it while the form still exists, before the next language is chosen.
        texts::WindowRegistration registration(TableId::Zoom, zoom);
        EXPECT_EQ(texts::toUtf8(zoom.element("cmdClose")->caption()), "&Schlie\xC3\x9F" "en");
        EXPECT_EQ(texts::toUtf8(w.get<tk::GroupBox>("grpScannedObject").caption()), "Rechter Zeigefinger");
        EXPECT_EQ(texts::toUtf8(w.get<tk::ImageButton>("cmdStopSeq").hint()), "Abbrechen");
        EXPECT_EQ(texts::toUtf8(w.get<tk::GroupBox>("grpMessage").caption()), "Meldungen");
    }
    // A language chosen afterwards still reaches every window.
    ASSERT_EQ(QORVGUI_SetLanguage(1040), 0);
    EXPECT_EQ(texts::toUtf8(w.get<tk::GroupBox>("grpMessage").caption()), "Messaggi");
}

TEST_F(LanguageTest, AWindowWhoseTableTheFileLacksShowsItsBuiltInTexts) {
    writeGermanAndItalian();
    ASSERT_EQ(QORVGUI_SetLanguage(1040), 0);
    ASSERT_EQ(startSession(), 0) << lastError();
    auto& w = *dm().acquisitionWindow;
    ASSERT_EQ(texts::toUtf8(w.get<tk::GroupBox>("grpMessage").caption()), "Messaggi");
    // A German file with the common table only: no Italian stays in the window.
    std::vector<texts::TranslationTable> tables = texts::parseLanguageFile(fileBytes(kGerman)).tables;
    // Keeps only the first table, which is Common because of the order in kAll. The selection
    // still succeeds with the three window tables absent.
    tables.resize(1);
    write("DEU", texts::writeLanguageFile(tables));
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0) << lastError();
    EXPECT_EQ(thumb(), "Daumen");
    // The window goes back to its built-in text and does not keep "Messaggi" from the language
    // before.
    EXPECT_EQ(texts::toUtf8(w.get<tk::GroupBox>("grpMessage").caption()), "Messages");
    EXPECT_EQ(texts::toUtf8(texts::acq(74)), "Preview");
}

TEST_F(LanguageTest, AFileGoneBeforeTheWindowIsCreatedIsReportedAndTheStartGoesOn) {
    writeGermanAndItalian();
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    // Removed after the selection succeeded, so the common texts are already loaded, and only the
    // new window still needs the file.
    std::filesystem::remove(dir + "QORVGUIDEU.sib");
    // The start succeeds although an error is recorded, so a caller that checks only the result
    // does not learn of the missing file.
    ASSERT_EQ(startSession(), 0);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 3);
    EXPECT_EQ(lastError(), "Error loading language file " + dir + "QORVGUIDEU.sib : No such file or directory");
    // The common table keeps German; the new window has only its built-in table,
    // whose empty second column falls back to English.
    EXPECT_EQ(thumb(), "Daumen");
    EXPECT_EQ(texts::toUtf8(dm().acquisitionWindow->get<tk::GroupBox>("grpMessage").caption()), "Messages");
}

TEST_F(LanguageTest, AfterASelectionWithoutFileAWindowTriesTheFileWithoutAbbreviation) {
    writeGermanAndItalian();
    ASSERT_EQ(QORVGUI_SetLanguage(1031), 0);
    // This failure changes the current identifier to -1 but not the texts: German remains in slot
    // 2.
    ASSERT_EQ(QORVGUI_SetLanguage(1036), 1);
    EXPECT_EQ(currentLanguageId(), -1);
    markRecord();
    ASSERT_EQ(startSession(), 0);
    EXPECT_EQ(QORVGUI_GetLastErrorCode(), 3);
    // With the identifier at -1 there is no abbreviation to add, so the name tried is plain
    // "QORVGUI.sib". The start goes on all the same.
    EXPECT_EQ(lastError(), "Error loading language file " + dir + "QORVGUI.sib : No such file or directory");
    EXPECT_EQ(thumb(), "Daumen");
    EXPECT_EQ(texts::activeLanguage(), 2);
}

}  // namespace
}  // namespace qorv::testing
