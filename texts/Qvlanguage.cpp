/*
 * Answers questions about Windows language identifiers from a compiled-in table and finds the
 * language files in a folder. The locale list is built and sorted once, on first use, and the
 * lookups by identifier go through findLocale. TQVLangList scans its folder once, in the
 * constructor, whereas resolveLanguage looks at the disk on each call, so its answer can differ
 * from the entries listed.
 */
#include "texts/Qvlanguage.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "texts/LocaleRows.h"

namespace qorv::texts {
namespace {

constexpr std::string_view kNoAbbreviation = "ZZZ";

std::string_view view(const char8_t* s) { return reinterpret_cast<const char*>(s); }

const std::vector<LocaleInfo>& table() {
    static const std::vector<LocaleInfo> rows = [] {
        std::vector<LocaleInfo> v;
        v.reserve(detail::kLocaleRowCount);
        for (std::size_t i = 0; i < detail::kLocaleRowCount; ++i) {
            const auto& r = detail::kLocaleRows[i];
            v.push_back({r.lcid, view(r.language), view(r.country), r.abbreviation});
        }
        // findLocale's binary search needs this order. The stable sort keeps rows with equal
        // identifiers in their compiled order, so the first of them is found.
        std::stable_sort(v.begin(), v.end(), [](const LocaleInfo& a, const LocaleInfo& b) { return a.lcid < b.lcid; });
        return v;
    }();
    return rows;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    // The casts matter because toupper is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::span<const LocaleInfo> locales() { return table(); }

const LocaleInfo* findLocale(int lcid) {
    const auto& t = table();
    auto it = std::lower_bound(t.begin(), t.end(), lcid, [](const LocaleInfo& l, int id) { return l.lcid < id; });
    return it != t.end() && it->lcid == lcid ? &*it : nullptr;
}

bool isKnownLanguageId(int lcid) { return findLocale(lcid) != nullptr; }

std::string nameOf(int lcid) {
    const LocaleInfo* l = findLocale(lcid);
    if (!l) return {};
    return std::string(l->language) + " (" + std::string(l->country) + ")";
}

std::string_view abbreviationOf(int lcid) {
    const LocaleInfo* l = findLocale(lcid);
    return l ? l->abbreviation : std::string_view{};
}

bool hasFileAbbreviation(int lcid) {
    const LocaleInfo* l = findLocale(lcid);
    return l && l->abbreviation != kNoAbbreviation;
}

int languageOfAbbreviation(std::string_view abbr) {
    // Several locales may carry the placeholder, so a search would name an arbitrary one of them.
    if (equalIgnoringCase(abbr, kNoAbbreviation)) return -1;
    for (const auto& l : table())
        if (equalIgnoringCase(l.abbreviation, abbr)) return l.lcid;
    return -1;
}

// --- the language list ---------------------------------------------------------

TQVLangList::TQVLangList(std::string directory) : directory_(std::move(directory)) {
    if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
    // Must stay the first entry: resolveLanguage takes the built-in language from the front of the
    // list.
    entries_.push_back({"0", texts::nameOf(kDefaultLanguage), std::string(texts::abbreviationOf(kDefaultLanguage)),
                        kDefaultLanguage});

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(directory_.empty() ? fs::path(".") : fs::path(directory_), ec);
    std::vector<tLangItem> found;
    // The error-code forms do not throw on a file system error; one that occurs midway ends the
    // scan and keeps the files found so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string file = it->path().filename().string();
        // 7 + 3 + 4 = 14 characters, as in "QORVGUIDEU.sib"; with the length fixed, the three
        // after the prefix are the abbreviation.
        const std::size_t length = kPrefix.size() + 3 + kExtension.size();
        if (file.size() != length || !file.starts_with(kPrefix) || !file.ends_with(kExtension)) continue;
        const int lcid = texts::languageOfAbbreviation(std::string_view(file).substr(kPrefix.size(), 3));
        if (lcid == -1) continue;
        found.push_back({file, texts::nameOf(lcid), std::string(texts::abbreviationOf(lcid)), lcid});
    }
    // The folder's own order is arbitrary; a listing is easier to read sorted.
    std::sort(found.begin(), found.end(), [](const tLangItem& a, const tLangItem& b) { return a.fileName < b.fileName; });
    entries_.insert(entries_.end(), found.begin(), found.end());
}

std::string TQVLangList::fileOf(int id) const {
    return directory_ + std::string(kPrefix) + abbreviationOf(id) + std::string(kExtension);
}

bool TQVLangList::hasFile(int id) const {
    // Locales that Windows gives no abbreviation of share the placeholder: no file
    // can be theirs.
    if (!hasFileAbbreviation(id)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(fileOf(id), ec);
}

int TQVLangList::resolveLanguage(int id) const {
    if (hasFile(id)) return id;
    // The low ten bits hold the primary language, and 0x400 sets the default sublanguage. For 2055
    // (0x807) this gives 0x407, which is 1031.
    const int primary = (id & 0x3FF) | 0x400;
    // The built-in language needs no file, so it is accepted before the disk is asked.
    if (primary == entries_.front().lcid) return primary;
    return hasFile(primary) ? primary : -1;
}

}  // namespace qorv::texts
