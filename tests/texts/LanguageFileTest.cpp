// Language files: what the writer produces reads back as the same tables, and
// every kind of damage or truncation is refused with its reason, never read past.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "texts/LanguageFile.h"
#include "texts/Translation.h"

namespace qorv::texts {
namespace {

// The built-in zoom table with a second language.
TranslationTable italianZoom() {
    // Works on a copy, so the table the application uses keeps its texts. Captions other than the
    // two below keep the second column they had.
    TranslationTable t = table(TableId::Zoom);
    t.languageNames = {"English", "Italiano"};
    for (auto& e : t.sections[static_cast<std::size_t>(Section::stCaptions)]) {
        if (e.key == "TfrmZoom") e.texts[1] = "Ingrandimento";
        if (e.key == "cmdClose") e.texts[1] = "&Chiudi";
    }
    return t;
}

TEST(LanguageFile, TheFourTablesReadBackAsWritten) {
    std::vector<TranslationTable> tables;
    for (TableId id : {TableId::Common, TableId::Acquisition, TableId::Unavailability, TableId::Zoom}) {
        // A copy per table: its strings are changed here, and the changed copy is both what is
        // written and what the result is compared with.
        TranslationTable t = table(id);
        // A line break and a byte above 0x7F in the second column must survive.
        for (auto& e : t.sections[static_cast<std::size_t>(Section::stStrings)])
            e.texts[1] = "\xC4" + e.key + "\r\nzweite";
        // Moved because t is not used again; the comparison below reads it from the vector.
        tables.push_back(std::move(t));
    }
    const std::string bytes = writeLanguageFile(tables);
    const LanguageFileContent read = parseLanguageFile(bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    // Fatal, because the loop below indexes both lists in step. It also relies on the reader
    // keeping the order in which the tables were written.
    ASSERT_EQ(read.tables.size(), 4u);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(tables[i].className);
        EXPECT_EQ(read.tables[i].className, tables[i].className);
        EXPECT_EQ(read.tables[i].languageNames, tables[i].languageNames);
        // Comparing the serialized form covers the whole layout at once, so entries outside the
        // changed strings are checked too.
        EXPECT_EQ(read.tables[i].serialize(), tables[i].serialize());
    }
    ASSERT_NE(read.find("TfrmAcquisition"), nullptr);
    EXPECT_EQ(read.find("TfrmAcquisition")->text(Section::stStrings, "IDS_64", 2), "\xC4IDS_64\r\nzweite");
    // An unknown class name gives null and not an empty table, so callers must test the pointer
    // before they use it.
    EXPECT_EQ(read.find("TfrmNone"), nullptr);
}

TEST(LanguageFile, AFileWithoutTablesIsValid) {
    // Even without tables the writer produces some bytes, which is what sets this apart from the
    // Empty row below, where zero bytes are refused.
    const LanguageFileContent read = parseLanguageFile(writeLanguageFile({}));
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_TRUE(read.tables.empty());
}

// Replaces the first `from` in `s` by `to`; the test fails when there is none.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    // Only the first match is changed. For the class name followed by \x01 that is the table's
    // opening line, so text added there lands in front of the count: "99999" becomes the leading
    // digits of a much larger number.
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Without a match the text comes back unchanged, and the failed expectation above explains why
    // the row then finds no damage.
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

struct DamageCase {
    const char* name;
    // Receives the intact file and returns the bytes to parse. Some rows ignore the argument and
    // build their input from tables instead.
    std::function<std::string(const std::string& good)> damage;
    const char* reason;  // a part of the error text
};

class DamagedLanguageFile : public ::testing::TestWithParam<DamageCase> {};

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// The rows of the table below store only functions, so nothing is written before a test asks for
// it.
const std::string& goodFile() {
    static const std::string bytes = writeLanguageFile({italianZoom()});
    return bytes;
}

TEST_P(DamagedLanguageFile, IsRefusedWithItsReason) {
    const auto& c = GetParam();
    const LanguageFileContent read = parseLanguageFile(c.damage(goodFile()));
    EXPECT_FALSE(read.ok());
    // A refused file gives no tables at all, not even those read before the damage was found, so a
    // caller cannot end up with half a language.
    EXPECT_TRUE(read.tables.empty());
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
}

std::string rewriteEnd(const std::string& good, const std::string& endLine) {
    // Searches from the back, because the end line is the last one and the same characters might
    // occur earlier. The end line holds the number of tables and then the checksum, each closed by
    // \x01.
    return good.substr(0, good.rfind("End\x01")) + endLine;
}

// Each row expects the reason that fits its own damage. TextByteChanged swaps one letter for
// another, so lengths, counts and layout still hold and only the checksum can tell. The cuts show
// three stages: inside a table, before the end line, and within it.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, DamagedLanguageFile,
    ::testing::Values(
        DamageCase{"Empty", [](const std::string&) { return std::string(); }, "the file is empty"},
        DamageCase{"NoHeader", [](const std::string& g) { return replaced(g, "QORVGUI language", "QORVGUI lingua"); },
                   "not a language file"},
        DamageCase{"TableLayoutInstead", [](const std::string&) { return table(TableId::Zoom).serialize(); },
                   "not a language file"},
        DamageCase{"OtherFormat", [](const std::string& g) { return replaced(g, "Format\x01" "1", "Format\x01" "2"); },
                   "format 2 is not supported"},
        DamageCase{"MalformedFormatLine", [](const std::string& g) { return replaced(g, "Format\x01", "Format "); },
                   "format line is malformed"},
        DamageCase{"CountNoNumber", [](const std::string& g) { return replaced(g, "TfrmZoom\x01", "TfrmZoom\x01x"); },
                   "is no number"},
        DamageCase{"CountTooLarge",
                   [](const std::string& g) { return replaced(g, "TfrmZoom\x01", "TfrmZoom\x01" "99999"); },
                   "truncated inside table TfrmZoom"},
        DamageCase{"CountOfTenDigits",
                   [](const std::string& g) { return replaced(g, "TfrmZoom\x01", "TfrmZoom\x01" "1000000000"); },
                   "is no number"},
        DamageCase{"CutInsideATable", [](const std::string& g) { return g.substr(0, g.size() / 2); },
                   "truncated inside table TfrmZoom"},
        DamageCase{"CutBeforeTheEndLine", [](const std::string& g) { return g.substr(0, g.rfind("End\x01")); },
                   "truncated before its end line"},
        DamageCase{"CutInsideTheEndLine", [](const std::string& g) { return g.substr(0, g.size() - 3); },
                   "truncated before its end line"},
        DamageCase{"TableRenamed",
                   [](const std::string& g) { return replaced(g, "Table\x01TfrmZoom", "Table\x01TfrmZoon"); },
                   "table TfrmZoon carries the class name 'TfrmZoom'"},
        DamageCase{"TableTwice",
                   [](const std::string&) { return writeLanguageFile({italianZoom(), italianZoom()}); },
                   "table TfrmZoom appears twice"},
        DamageCase{"OneLanguage",
                   [](const std::string&) {
                       TranslationTable t = italianZoom();
                       // Names, texts and extended values must shrink together. If one kept two
                       // columns, the table would contradict itself and the row would no longer
                       // test a consistent file with a single language.
                       t.languageNames = {"English"};
                       for (auto& s : t.sections)
                           for (auto& e : s) e.texts.resize(1);
                       for (auto& x : t.extended) x.values.resize(1);
                       return writeLanguageFile({t});
                   },
                   "one language column"},
        DamageCase{"BrokenTableLayout",
                   [](const std::string& g) { return replaced(g, "stHints\r\n", "stFonts\r\n"); },
                   "table TfrmZoom, line"},
        DamageCase{"UnknownLine", [](const std::string& g) { return replaced(g, "Table\x01", "Tabel\x01"); },
                   "expected a Table or End line"},
        DamageCase{"TextByteChanged", [](const std::string& g) { return replaced(g, "Ingrandimento", "Ingrandimentx"); },
                   "damaged (its checksum"},
        DamageCase{"ChecksumNotHex", [](const std::string& g) { return rewriteEnd(g, "End\x01" "1\x01zz\x01\r\n"); },
                   "not 8 hexadecimal digits"},
        DamageCase{"EndCountsMore", [](const std::string& g) { return rewriteEnd(g, "End\x01" "2\x01" "00000000\x01\r\n"); },
                   "counts 2 tables, 1 were read"},
        DamageCase{"BytesAfterTheEnd", [](const std::string& g) { return g + "x"; }, "1 bytes follow the end line"},
        DamageCase{"LineAfterTheEnd", [](const std::string& g) { return g + "Table\x01\r\n"; },
                   "bytes follow the end line"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the cut, a shortened file is refused; nothing is read past its end
// (the sanitizer build would catch it).
TEST(LanguageFile, EveryShortenedFileIsRefused) {
    const std::string& good = goodFile();
    // Starts at zero bytes and stops one short of the full length, since the complete file is
    // valid. Even a file that lacks just its last byte must be refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const LanguageFileContent read = parseLanguageFile(std::string_view(good).substr(0, n));
        // Fatal, so the loop stops at the first accepted length instead of reporting thousands of
        // failures.
        ASSERT_FALSE(read.ok()) << "accepted the first " << n << " bytes";
        ASSERT_FALSE(read.error.empty());
    }
}

class LanguageFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp puts the generated name in place of the X characters.
        // Each test gets a new, empty directory.
        char pattern[] = "/tmp/qorv-langfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(LanguageFileOnDisk, ReadsAWrittenFile) {
    const std::string path = dir + "/QORVGUIITA.sib";
    // Binary mode keeps the \r\n line ends and the other bytes exactly as written. The temporary
    // stream closes at the end of the statement, before the file is read.
    std::ofstream(path, std::ios::binary) << goodFile();
    const LanguageFileContent read = readLanguageFile(path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.find("TfrmZoom")->text(Section::stCaptions, "cmdClose", 2), "&Chiudi");
}

TEST_F(LanguageFileOnDisk, AMissingFileOrAFolderGivesTheSystemsReason) {
    // Nothing has been written to the new directory, so the file cannot exist. The expected text
    // is the system's English message for that error.
    EXPECT_EQ(readLanguageFile(dir + "/QORVGUIITA.sib").error, "No such file or directory");
    // On Linux a directory can be opened for reading and fails only when it is read, so this case
    // covers an error that comes later than a missing file.
    std::filesystem::create_directory(dir + "/QORVGUI.sib");
    EXPECT_EQ(readLanguageFile(dir + "/QORVGUI.sib").error, "Is a directory");
}

}  // namespace
}  // namespace qorv::texts
