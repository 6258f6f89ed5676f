#pragma once
// One translation table: the content of a window's translation component, with its
// stored text layout (the table's TranslationData) and the reader that validates it.
//
// Stored layout: lines ended by CR LF. A line holding only a section name starts
// that section; the eleven sections appear in the fixed order below, all of them.
// Each other line is an entry: key, then per language the delimiter 0x01 and that
// language's text, then one more 0x01. CR and LF inside a text are stored as 0x19
// and 0x1A. Texts are single-byte characters in the entry's character set.
//
// After the eleven sections our files carry three sections of their own, in order,
// each optional when empty but never out of order:
//   qvTable     ClassName<01>TfrmZoom<01>            the owner window class
//               Languages<01>English<01>Void<01>      one name per language
//   qvExtended  <identifier><01><value type><01><value 1><01><value 2><01>
//               e.g. lblItem.Font.Size<01>Integer<01>11<01><01>
//   qvExcluded  <element>.<property>                  one excluded property a line
// A table without qvTable has two languages ("English", "Void") and no class name.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::texts {

enum class Section {
    stCaptions,
    stHints,
    stDisplayLabels,
    stFonts,
    stMultiLines,
    stDlgsCaptions,
    stStrings,
    stOtherStrings,
    stLocales,
    stCollections,
    stCharSets,
};
inline constexpr std::size_t kSectionCount = 11;

// "stCaptions" ... "stCharSets".
std::string_view sectionName(Section s);

inline constexpr char kLanguageDelimiter = '\x01';

struct TableEntry {
    std::string key;
    std::vector<std::string> texts;  // one per language, CR and LF restored
};

struct ExtendedEntry {
    std::string identifier;          // "lblItem.Font.Size"
    std::string valueType;           // "Integer"
    std::vector<std::string> values; // one per language
};

class TranslationTable {
public:
    std::string className;
    std::vector<std::string> languageNames{"English", "Void"};
    std::array<std::vector<TableEntry>, kSectionCount> sections;
    std::vector<ExtendedEntry> extended;
    std::vector<std::string> excluded;  // "lblItem.Caption"

    std::size_t languageCount() const { return languageNames.size(); }
    const std::vector<TableEntry>& entries(Section s) const {
        return sections[static_cast<std::size_t>(s)];
    }
    // First entry with that key, or null.
    const TableEntry* find(Section s, std::string_view key) const;
    // Text of language `slot` (1-based) of the entry; empty when absent.
    std::string text(Section s, std::string_view key, int slot) const;
    bool isExcluded(std::string_view element, std::string_view property) const;

    // The stored layout of this table, our trailing sections included.
    std::string serialize() const;
};

// Reading a stored table: the table, or the reason it was refused, naming the line.
struct ParseResult {
    std::optional<TranslationTable> table;
    std::string error;  // empty on success
};
ParseResult parseTable(std::span<const std::uint8_t> bytes);
ParseResult parseTable(std::string_view bytes);

}  // namespace qorv::texts
