#include "texts/Qvlanguage.h"

#include <algorithm>
#include <cctype>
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
        std::stable_sort(v.begin(), v.end(), [](const LocaleInfo& a, const LocaleInfo& b) { return a.lcid < b.lcid; });
        return v;
    }();
    return rows;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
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
    if (equalIgnoringCase(abbr, kNoAbbreviation)) return -1;
    for (const auto& l : table())
        if (equalIgnoringCase(l.abbreviation, abbr)) return l.lcid;
    return -1;
}

}  // namespace qorv::texts
