#pragma once
// Language files: "QORVGUI" + abbreviation + ".sib" beside the library, one per
// language, carrying one complete translation table per window class.
//
// Layout (every line ended by CR LF, fields closed by 0x01 like table entries):
//   QORVGUI language file                     header text
//   Format<01>1<01>                           layout version of this file
//   Table<01>TfrmCommonStrings<01>2405<01>    one per table: class and byte count,
//   <2405 bytes: the table's stored layout>   followed by exactly that many bytes
//   ...
//   End<01>4<01>1A2B3C4D<01>                  table count and CRC-32 (8 upper-case
//                                             hex digits) of every byte before it
// Nothing may follow the end line. A table's stored layout is the one of
// texts/TranslationTable.h, our qvTable section included; its class name must be
// the one of its Table line and it must carry at least two language columns.
// texts/README.md describes the format for translators and tools.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "texts/TranslationTable.h"

namespace qorv::texts {

inline constexpr std::string_view kLanguageFileHeader = "QORVGUI language file";
inline constexpr int kLanguageFileFormat = 1;
// Far above any real language file (the four built-in tables take about 30 kB);
// a larger file is refused before it is read.
inline constexpr std::size_t kLanguageFileMaxBytes = 16u << 20;

struct LanguageFileContent {
    std::vector<TranslationTable> tables;
    std::string error;  // empty on success; the reason, in the words of the last-error text

    bool ok() const { return error.empty(); }
    // The table of that window class, or null.
    const TranslationTable* find(std::string_view className) const;
};

// Reads a language file from its bytes. Never reads past the end: every count is
// checked against what is left.
LanguageFileContent parseLanguageFile(std::string_view bytes);
LanguageFileContent parseLanguageFile(std::span<const std::uint8_t> bytes);

// Opens and reads the file; a file that cannot be opened or read gives the
// system's reason ("No such file or directory").
LanguageFileContent readLanguageFile(const std::string& path);

// The bytes of a language file holding `tables` in their order. Every table needs
// its class name.
std::string writeLanguageFile(const std::vector<TranslationTable>& tables);

}  // namespace qorv::texts
