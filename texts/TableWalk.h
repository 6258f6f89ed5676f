#pragma once
// The walk that puts a table's texts on a window, apart from any window type so
// that it can be checked on its own.
#include <functional>
#include <string>
#include <string_view>

#include "texts/TranslationTable.h"

namespace qorv::texts {

// Receives one property value: element name (the table's class name stands for the
// window itself), property ("Caption", "Hint", "Font.Name", "Font.Charset",
// "Font.Size", "Items", "Lines" or a stored property name) and the text. Returns
// false when the window has no such element or property; the walk goes on.
using TextSink =
    std::function<bool(std::string_view element, std::string_view property, const std::u16string& value)>;

// Sends every non-empty text of language `slot` from stCaptions, stHints, stFonts,
// stCharSets, stMultiLines, stOtherStrings and the extended entries to `sink`,
// except excluded properties. Texts are converted with the character set of the
// element (its stCharSets entry), else of the window.
void walkTable(const TranslationTable& table, int slot, const TextSink& sink);

// Code page that texts of language `slot` in `table` are written in: the stCharSets
// entry of `key`, else of the table's class name, else Windows-1252.
int codePageOf(const TranslationTable& table, std::string_view key, int slot);

}  // namespace qorv::texts
