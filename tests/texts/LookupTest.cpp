// Message lookup, dialog captions, language slots and the common text cache.
#include <gtest/gtest.h>

#include "texts/Commonstringsform.h"
#include "texts/Translation.h"
#include "TextsTestSupport.h"

namespace qorv::texts {
namespace {

using test::u8;

// One lookup and the text it must give. The key is only unique together with the table: IDS_64 is
// "Amputated" in Common and a segmentation message in Acquisition.
struct LookupCase {
    TableId table;
    const char* key;
    const char* expected;  // UTF-8
};

class Lookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(Lookup, GivesTheCatalogueText) {
    const auto& c = GetParam();
    EXPECT_EQ(u8(lookup(c.table, c.key)), c.expected);
}

// The cases pin texts exactly as callers receive them: line breaks stay as stored, CR LF in one
// message and a lone LF in another, and '%s' and '&' come through for the caller to handle. A key
// without a text, such as IDS_999, gives an empty string and no error.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, Lookup,
    ::testing::Values(
        LookupCase{TableId::Common, "IDS_VERSION", "1"},
        LookupCase{TableId::Common, "IDS_64", "Amputated"},
        LookupCase{TableId::Acquisition, "IDS_64",
                   "Possible incomplete slap detected.\r\nVerify that segmentation result is correct."},
        LookupCase{TableId::Acquisition, "IDS_67", "Ambiguous slap detected.\nSegmentation failed."},
        LookupCase{TableId::Acquisition, "IDS_63", "Left-right hand mix-up detected.\r\nSegmentation failed."},
        LookupCase{TableId::Common, "IDS_22", ""},
        LookupCase{TableId::Acquisition, "IDS_22", "No segments defined!"},
        LookupCase{TableId::Acquisition, "IDS_999", ""},
        LookupCase{TableId::Common, "IDS_8", "Unknown error:"},
        LookupCase{TableId::Common, "IDS_62", "Error: Invalid parameter <%s>"},
        LookupCase{TableId::Common, "IDS_70", "Writer's palm"},
        LookupCase{TableId::Common, "IDS_42", "Driver is busy. Another device currently uses USB device driver"},
        LookupCase{TableId::Acquisition, "IDS_38",
                   "A finger has been rolled too narrowly.\r\n"
                   "It\u2019s important to roll a finger widely, ideally in a \u2018nail to nail\u2019 manner."},
        LookupCase{TableId::Acquisition, "IDS_36",
                   "A finger has been rolled improperly.\r\n"
                   "It is important to roll a finger only in the chosen direction (to the left or to the right), \r\n"
                   "avoiding even the most short rolling to the opposite direction passing from flat to roll phase. \r\n"
                   "Otherwise, visible \"seams\" in the final composite image will appear."},
        LookupCase{TableId::Acquisition, "IDS_47",
                   "Segment bounding boxes go significantly outside the image. \r\n"
                   "Please, repeat the acquisition repositioning the fingers."},
        LookupCase{TableId::Acquisition, "IDS_7",
                   "Low frame rate\r\nThe possible reasons of low frame rate are:\r\n- insufficient CPU resources\r\n"
                   "- insufficient USB resources\r\nRefer to the manual for further details."},
        LookupCase{TableId::Acquisition, "IDS_54", "&Cancel"},
        LookupCase{TableId::Acquisition, "IDS_20", "- Undefined -"},
        LookupCase{TableId::Acquisition, "IDS_45", "FRAME RATE TOO SLOW FOR ROLLED FINGERPRINT IMAGE COMPOSITION"},
        LookupCase{TableId::Unavailability, "IDS_0", ""}));

// lookupAnsi stops before the conversion to Unicode. Byte 0x92 is the right single quote in
// Windows-1252, so IDS_38 still holds that byte here, while lookup gives U+2019 for it. Escapes
// are already resolved in both forms: IDS_67 has a real line feed.
TEST(Lookup, AnsiFormKeepsTheStoredBytesWithEscapesInterpreted) {
    EXPECT_EQ(lookupAnsi(TableId::Common, "IDS_VERSION"), "1");
    EXPECT_EQ(lookupAnsi(TableId::Acquisition, "IDS_67"), "Ambiguous slap detected.\nSegmentation failed.");
    EXPECT_NE(lookupAnsi(TableId::Acquisition, "IDS_38").find("It\x92s"), std::string::npos);
    EXPECT_EQ(lookupAnsi(TableId::Common, "IDS_22"), "");
}

// common(n) and acq(n) stand for lookup with the key "IDS_n" in their own table.
TEST(Lookup, NumberedShortcutsNameTheirTable) {
    EXPECT_EQ(u8(common(64)), "Amputated");
    EXPECT_EQ(u8(acq(56)), "Available");
    EXPECT_EQ(u8(common(28)), "Error : session not open");
}

// Keys are matched in full, spaces included ("No To All"), and they differ from the texts, which
// carry the '&' of the shortcut key. An unknown caption gives an empty string.
TEST(Lookup, DialogCaptions) {
    const std::pair<const char*, const char*> rows[] = {
        {"Warning", "Warning"}, {"Error", "Error"},         {"Information", "Information"},
        {"Confirm", "Confirm"}, {"Yes", "&Yes"},            {"No", "&No"},
        {"OK", "OK"},           {"Cancel", "Cancel"},       {"Abort", "&Abort"},
        {"Retry", "&Retry"},    {"Ignore", "&Ignore"},      {"All", "&All"},
        {"No To All", "N&o to All"}, {"Yes To All", "Yes to &All"}, {"Help", "&Help"},
        {"Maybe", ""}};
    for (const auto& [key, text] : rows) EXPECT_EQ(u8(dialogCaption(key)), text) << key;
    // Captions are not messages: stStrings has no "Yes".
    EXPECT_EQ(u8(lookup(TableId::Common, "Yes")), "");
}

// A table as a language file gives it: English in column 1, the language in 2.
TranslationTable withSecondLanguage() {
    // This is a copy, so the table in use stays as it is until a test hands the result to
    // replaceTable.
    TranslationTable t = table(TableId::Common);
    auto& strings = t.sections[static_cast<std::size_t>(Section::stStrings)];
    for (auto& e : strings) {
        // Columns are counted from 1 but texts from 0, so texts[1] is the text of slot 2.
        if (e.key == "IDS_64") e.texts[1] = "Amputato";
        if (e.key == "IDS_16") e.texts[1] = "Pollice";
    }
    // IDS_900 has a text only in slot 2 and IDS_901 has none at all, which lets the tests tell the
    // two directions of the fallback apart.
    strings.push_back({"IDS_900", {"", "solo seconda"}});
    strings.push_back({"IDS_901", {"", ""}});
    for (auto& e : t.sections[static_cast<std::size_t>(Section::stDlgsCaptions)])
        if (e.key == "Yes") e.texts[1] = "&S\xEC";
    return t;
}

// Tables and the active slot are shared by all lookups in the process, so every test that changes
// them holds a RestoreTexts from its first line. The fallback works entry by entry: in slot 2,
// common(64) gives the Italian text while common(65) still gives the English one.
TEST(LanguageSlots, SecondSlotFallsBackToTheFirstWhereItsTextIsEmpty) {
    test::RestoreTexts restore;
    replaceTable(TableId::Common, withSecondLanguage());
    setActiveLanguage(2);
    EXPECT_EQ(activeLanguage(), 2);
    EXPECT_EQ(u8(common(64)), "Amputato");
    EXPECT_EQ(u8(common(65)), "Bandaged/unprintable");  // empty in slot 2
    EXPECT_EQ(u8(lookup(TableId::Common, "IDS_900")), "solo seconda");
    EXPECT_EQ(u8(lookup(TableId::Common, "IDS_901")), "");
    EXPECT_EQ(u8(dialogCaption("Yes")), "&S\u00EC");
    EXPECT_EQ(u8(dialogCaption("No")), "&No");
    // Other tables keep their built-in content: slot 2 is empty, English shows.
    EXPECT_EQ(u8(acq(53)), "Acquisition successful");

    setActiveLanguage(1);
    EXPECT_EQ(u8(common(64)), "Amputated");
    // The fallback goes one way only. Slot 1 is empty for this key, and the text in slot 2 is not
    // used in its place.
    EXPECT_EQ(u8(lookup(TableId::Common, "IDS_900")), "");
}

TEST(LanguageSlots, OnlySlotsOneAndTwoExist) {
    test::RestoreTexts restore;
    // Starting from 2 shows that a bad slot is ignored; had the test started from 1, a reset to
    // the first slot would look the same.
    setActiveLanguage(2);
    for (int bad : {0, 3, -1}) {
        setActiveLanguage(bad);
        EXPECT_EQ(activeLanguage(), 2) << bad;
    }
}

TEST(LanguageSlots, SecondLanguageTextsUseTheSecondLanguagesCharacterSet) {
    test::RestoreTexts restore;
    TranslationTable t = withSecondLanguage();
    for (auto& e : t.sections[static_cast<std::size_t>(Section::stCharSets)])
        if (e.key == "TfrmCommonStrings") e.texts[1] = "RUSSIAN_CHARSET";
    for (auto& e : t.sections[static_cast<std::size_t>(Section::stStrings)])
        if (e.key == "IDS_64") e.texts[1] = "\xC0\xEC\xEF\xF3\xF2\xE8\xF0\xEE\xE2\xE0\xED";
    replaceTable(TableId::Common, t);
    setActiveLanguage(2);
    EXPECT_EQ(u8(common(64)), "Ампутирован");
    // A text taken from column 1 is read in column 1's character set.
    EXPECT_EQ(u8(common(65)), "Bandaged/unprintable");
    // The ANSI form follows the active slot too, but hands back the bytes unconverted.
    EXPECT_EQ(lookupAnsi(TableId::Common, "IDS_64"), "\xC0\xEC\xEF\xF3\xF2\xE8\xF0\xEE\xE2\xE0\xED");
}

TEST(TextCache, HoldsTheTwentySixNamesAndFollowsTheLanguage) {
    test::RestoreTexts restore;
    const TextCache& c = textCache();
    // The rows hold pointers into the cache object, so the loop below reads the fields themselves
    // and not copies made here.
    const std::pair<const std::u16string*, const char*> rows[] = {
        {&c.txtFlatFourFingers, "Flat Four fingers"}, {&c.txtFlatTwoThumbs, "Flat Two Thumbs"},
        {&c.txtFlatFingerprint, "Flat fingerprint"},  {&c.txtRolledFingerprint, "Rolled fingerprint"},
        {&c.txtRolledThumb, "Rolled thumb"},          {&c.txtRolledIndex, "Rolled index"},
        {&c.txtRolledMiddle, "Rolled middle"},        {&c.txtRolledRing, "Rolled ring"},
        {&c.txtRolledLittle, "Rolled little"},        {&c.txtFlatThumb, "Flat thumb"},
        {&c.txtFlatIndex, "Flat index"},              {&c.txtFlatMiddle, "Flat middle"},
        {&c.txtFlatRing, "Flat ring"},                {&c.txtFlatLittle, "Flat little"},
        {&c.txtRight, "Right"},                       {&c.txtLeft, "Left"},
        {&c.txtThumb, "Thumb"},                       {&c.txtIndex, "Index"},
        {&c.txtMiddle, "Middle"},                     {&c.txtRing, "Ring"},
        {&c.txtLittle, "Little"},                     {&c.txtUpperPalm, "Upper palm"},
        {&c.txtLowerPalm, "Lower palm"},              {&c.txtWritersPalm, "Writer's palm"},
        {&c.txtFlatTwoFingers, "Flat Two Fingers"},   {&c.txtFlatTwoIndexes, "Flat Two Indexes"},
    };
    // Every field is a std::u16string, so the sizes agree only when there are as many rows as
    // fields. A field added to TextCache without a row here stops the build.
    static_assert(std::size(rows) * sizeof(std::u16string) == sizeof(TextCache));
    for (const auto& [field, text] : rows) EXPECT_EQ(u8(*field), text);

    // The cache is a copy: replacing the table changes it only when it is refilled.
    replaceTable(TableId::Common, withSecondLanguage());
    EXPECT_EQ(u8(c.txtThumb), "Thumb");
    // Changing the language refills the cache. Thumb now comes from slot 2 of IDS_16, while Index
    // has no second text and falls back to English, just as a direct lookup would.
    setActiveLanguage(2);
    EXPECT_EQ(u8(textCache().txtThumb), "Pollice");
    EXPECT_EQ(u8(textCache().txtIndex), "Index");
    setActiveLanguage(1);
    EXPECT_EQ(u8(textCache().txtThumb), "Thumb");
}

TEST(TextCache, CarrierReachesTheCommonTable) {
    TfrmCommonStrings carrier;
    EXPECT_EQ(TfrmCommonStrings::className(), "TfrmCommonStrings");
    EXPECT_EQ(carrier.strings().className, "TfrmCommonStrings");
    // Addresses are compared, so the carrier must hand out the shared table and not an equal copy.
    EXPECT_EQ(&carrier.strings(), &table(TableId::Common));
}

}  // namespace
}  // namespace qorv::texts
