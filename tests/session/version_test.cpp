// The version record: read back from the built library by path, and the steps
// that leave the version empty.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "session/Version.h"

namespace qorv::testing {
namespace {

TEST(Version, TheLibraryCarriesItsFileVersion) {
    TVersion v;
    v.read(QORV_TEST_LIBRARY_PATH);
    EXPECT_EQ(v.translationKey(), "040904E4");
    EXPECT_EQ(v.fileVersion(), QORV_TEST_PROJECT_VERSION);
    EXPECT_FALSE(v.fileName().empty());
}

TEST(Version, FileWithoutRecordGivesEmptyValues) {
    TVersion v;
    v.read(QORV_TEST_NO_RECORD_PATH);
    EXPECT_EQ(versionInfoSize(QORV_TEST_NO_RECORD_PATH), 0u);
    EXPECT_TRUE(v.fileVersion().empty());
    v.read("/nonexistent/libqorvgui.so");
    EXPECT_TRUE(v.fileVersion().empty());
}

TEST(Version, EmptyTranslationTableLeavesTheVersionEmpty) {
    TVersion v;
    v.read(QORV_TEST_EMPTY_TRANSLATION_PATH);
    EXPECT_GT(versionInfoSize(QORV_TEST_EMPTY_TRANSLATION_PATH), 0u);
    EXPECT_TRUE(v.translationKey().empty());
    EXPECT_TRUE(v.fileVersion().empty());
}

TEST(Version, ValueLookedUpUnderTheTranslationKey) {
    // Another language's value is not the file version of 0407/04B0.
    const auto block = makeVersionRecord({{"\\VarFileInfo\\Translation", std::string("\x07\x04\xB0\x04", 4)},
                                          {"\\StringFileInfo\\040904E4\\FileVersion", std::string("9.9", 4)},
                                          {"\\StringFileInfo\\040704B0\\FileVersion", std::string("2.0.1", 6)}});
    EXPECT_EQ(queryVersionValue(block, "\\StringFileInfo\\040704B0\\FileVersion").value(),
              std::string_view("2.0.1", 6));
    EXPECT_FALSE(queryVersionValue(block, "\\StringFileInfo\\040704B0\\ProductName"));
    // A record cut short is read as far as it is whole.
    auto cut = block;
    cut.resize(cut.size() - 3);
    EXPECT_FALSE(queryVersionValue(cut, "\\StringFileInfo\\040704B0\\FileVersion"));
    EXPECT_TRUE(queryVersionValue(cut, "\\VarFileInfo\\Translation"));
}

TEST(Version, DamagedFileIsNoRecord) {
    const std::string path = ::testing::TempDir() + "/qorv_damaged.so";
    {
        std::ifstream in(QORV_TEST_LIBRARY_PATH, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(bytes.size(), 64u);
        // Section header table pointed past the end of the file.
        bytes[0x28] = '\xFF';
        bytes[0x29] = '\xFF';
        bytes[0x2A] = '\xFF';
        bytes[0x2B] = '\x7F';
        std::ofstream(path, std::ios::binary) << bytes;
    }
    TVersion v;
    v.read(path);
    EXPECT_TRUE(v.fileVersion().empty());
    std::remove(path.c_str());
}

}  // namespace
}  // namespace qorv::testing
