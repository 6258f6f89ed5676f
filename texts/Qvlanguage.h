#pragma once
// Windows language identifiers (LCIDs) with their English language and country
// names and three-letter abbreviations. Linux has no such enumeration, so the
// table is compiled in from texts/data/windows-locales.tsv.
#include <span>
#include <string>
#include <string_view>

namespace qorv::texts {

struct LocaleInfo {
    int lcid;
    std::string_view language;      // English language name, UTF-8
    std::string_view country;       // English country name, UTF-8
    std::string_view abbreviation;  // "ENU"; "ZZZ" where Windows gives none
};

// Every locale in ascending identifier order.
std::span<const LocaleInfo> locales();

bool isKnownLanguageId(int lcid);
// The locale of that identifier, or null.
const LocaleInfo* findLocale(int lcid);

// "English (United States)"; empty for an unknown identifier.
std::string nameOf(int lcid);
// "ENU"; empty for an unknown identifier. May be the placeholder "ZZZ".
std::string_view abbreviationOf(int lcid);
// False for unknown identifiers and for the "ZZZ" placeholder: such a locale never
// resolves to a language file.
bool hasFileAbbreviation(int lcid);
// Identifier of the first locale whose abbreviation equals `abbr` ignoring case,
// or -1 (also for "ZZZ").
int languageOfAbbreviation(std::string_view abbr);

}  // namespace qorv::texts
