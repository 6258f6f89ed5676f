// The language list of a folder, and which language file serves an identifier.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "texts/Qvlanguage.h"

namespace qorv::texts {
namespace {

// Each test gets its own new folder holding only the files it creates through touch, so the
// entries a TQVLangList finds there are exactly what the test put in. The folder path ends in '/',
// which lets both touch and the expectations append a bare file name.
class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/qorv-langlist-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // A name ending in '/' is made a folder.
    void touch(const std::string& name) {
        if (name.ends_with('/')) std::filesystem::create_directory(dir + name);
        else std::ofstream(dir + name) << "x";
    }

    std::string dir;
};

// Only QORVGUI + three-letter abbreviation + .sib counts, and the abbreviation must belong to a
// real locale. QQQ is unknown, ZZZ is the placeholder, DE and DEUX have the wrong length. The
// prefix is matched by case, the abbreviation is not: QORVGUIita.sib is listed under its own
// spelling with abbreviation ITA.
TEST_F(LanguageFolder, ListsEntryZeroThenTheFilesOfKnownAbbreviations) {
    for (const char* f : {"QORVGUIDEU.sib", "QORVGUIita.sib", "QORVGUIQQQ.sib", "QORVGUIZZZ.sib", "QORVGUIDE.sib",
                          "QORVGUIDEUX.sib", "QORVGUIFRA.txt", "OTHERFRA.sib", "qorvguiFRA.sib"})
        touch(f);
    std::filesystem::create_directory(dir + "QORVGUIFRA.sib");  // not a normal file
    const TQVLangList list(dir);
    EXPECT_EQ(list.directory(), dir);
    EXPECT_EQ(list.prefix(), "QORVGUI");
    EXPECT_EQ(list.defaultLanguage(), 1033);
    const auto& e = list.entries();
    // Folder iteration promises no order, so the indexed checks below also pin the order of the
    // entries: DEU before ita, after entry zero.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].fileName, "0");
    EXPECT_EQ(e[0].name, "English (United States)");
    EXPECT_EQ(e[0].abbreviation, "ENU");
    EXPECT_EQ(e[0].lcid, 1033);
    EXPECT_EQ(e[1].fileName, "QORVGUIDEU.sib");
    EXPECT_EQ(e[1].name, "German (Germany)");
    EXPECT_EQ(e[1].abbreviation, "DEU");
    EXPECT_EQ(e[1].lcid, 1031);
    EXPECT_EQ(e[2].fileName, "QORVGUIita.sib");
    EXPECT_EQ(e[2].abbreviation, "ITA");
    EXPECT_EQ(e[2].lcid, 1040);
}

// The path goes in without a final '/', and the list adds it.
TEST_F(LanguageFolder, AFolderThatCannotBeReadListsTheDefaultOnly) {
    const TQVLangList list(dir + "missing");
    EXPECT_EQ(list.directory(), dir + "missing/");
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries()[0].lcid, 1033);
}

// The folder is empty here: fileOf builds a path and does not ask whether the file exists. An
// unknown identifier has an empty abbreviation, which leaves just prefix and extension.
TEST_F(LanguageFolder, FileNamesFollowTheAbbreviation) {
    const TQVLangList list(dir);
    EXPECT_EQ(list.fileOf(1031), dir + "QORVGUIDEU.sib");
    EXPECT_EQ(list.fileOf(2064), dir + "QORVGUIITS.sib");
    EXPECT_EQ(list.fileOf(-1), dir + "QORVGUI.sib");
}

struct ResolveCase {
    const char* name;
    std::vector<const char*> files;
    int id;
    // -1 means that no language serves the identifier.
    int expected;
};

// LanguageFolder already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class Resolve : public LanguageFolder, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(Resolve, GivesTheLanguageWhoseFileServes) {
    for (const char* f : GetParam().files) touch(f);
    EXPECT_EQ(TQVLangList(dir).resolveLanguage(GetParam().id), GetParam().expected);
}

const std::vector<const char*> kShipped = {"QORVGUIDEU.sib", "QORVGUIFRA.sib", "QORVGUIITA.sib"};

// Windows identifiers keep the primary language in the low ten bits: 2055 is 0x0807 and 1031 is
// 0x0407, so both are language 7, German. The order shown is own file, then the primary language's
// file, then -1. English needs no file, yet an ENG file still wins for 2057.
INSTANTIATE_TEST_SUITE_P(
    Cases, Resolve,
    ::testing::Values(
        ResolveCase{"OwnFile", kShipped, 1031, 1031},
        ResolveCase{"SwissGermanToGerman", kShipped, 2055, 1031},
        ResolveCase{"AustrianToGerman", kShipped, 3079, 1031},
        ResolveCase{"SwissItalianToItalian", {"QORVGUIITA.sib"}, 2064, 1040},
        ResolveCase{"CanadianFrenchToFrench", kShipped, 3084, 1036},
        ResolveCase{"OwnFileBeforePrimary", {"QORVGUIDEU.sib", "QORVGUIDES.sib"}, 2055, 2055},
        ResolveCase{"EnglishWithoutFile", {}, 1033, 1033},
        ResolveCase{"BritishEnglishIsBuiltIn", {}, 2057, 1033},
        ResolveCase{"AustralianEnglishIsBuiltIn", kShipped, 3081, 1033},
        ResolveCase{"BritishEnglishWithOwnFile", {"QORVGUIENG.sib"}, 2057, 2057},
        ResolveCase{"NoFileNoPrimary", {"QORVGUIDEU.sib"}, 1036, -1},
        ResolveCase{"VariantWithoutPrimaryFile", {"QORVGUIDEU.sib"}, 4108, -1},
        ResolveCase{"PlaceholderAbbreviation", {"QORVGUIZZZ.sib"}, 1075, -1},
        ResolveCase{"FolderIsNoFile", {"QORVGUIITA.sib/"}, 1040, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qorv::texts
