#pragma once
// Windows language identifiers (LCIDs) with their English language and country
// names and three-letter abbreviations. Linux has no such enumeration, so the
// table is compiled in from texts/data/windows-locales.tsv.
//
// The language list (TQVLangList) describes the language files found beside the
// library; language selection uses its entry 0 and the locale table.
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// One language of the list: a language file, or entry 0, the built-in English.
struct tLangItem {
    std::string fileName;      // "QORVGUIDEU.sib"; "0" for entry 0
    std::string name;          // "German (Germany)"
    std::string abbreviation;  // "DEU"
    int lcid = 0;
};

class TQVLangList {
public:
    static constexpr std::string_view kPrefix = "QORVGUI";
    static constexpr std::string_view kExtension = ".sib";
    static constexpr int kDefaultLanguage = 1033;

    // Lists the language files of `directory` (the folder of the library's own
    // module file): prefix + three characters + ".sib", regular files only, those
    // whose three characters are the abbreviation of a known locale (any case).
    // Entry 0 is the default language. An unreadable directory lists entry 0 only.
    explicit TQVLangList(std::string directory);

    // The folder, ending with '/' (empty when the library's folder is unknown:
    // file names are then relative to the working folder).
    const std::string& directory() const { return directory_; }
    std::string_view prefix() const { return kPrefix; }
    int defaultLanguage() const { return kDefaultLanguage; }
    const std::vector<tLangItem>& entries() const { return entries_; }

    bool isKnownLanguage(int id) const { return isKnownLanguageId(id); }
    std::string abbreviationOf(int id) const { return std::string(texts::abbreviationOf(id)); }
    std::string nameOf(int id) const { return texts::nameOf(id); }
    int languageOfAbbreviation(std::string_view abbr) const { return texts::languageOfAbbreviation(abbr); }

    // directory + "QORVGUI" + abbreviationOf(id) + ".sib"; for an identifier
    // without abbreviation (-1) that is directory + "QORVGUI.sib".
    std::string fileOf(int id) const;

    // The language whose file will serve `id`: id itself when its file exists;
    // else its primary language with the default sublanguage, which is the
    // built-in English for every English variant or needs its own file; else -1.
    int resolveLanguage(int id) const;

private:
    bool hasFile(int id) const;

    std::string directory_;
    std::vector<tLangItem> entries_;
};

}  // namespace qorv::texts
