#pragma once
// The compiled-in locale rows (generated at build time from texts/data/windows-locales.tsv).
#include <cstddef>

namespace qorv::texts::detail {

struct LocaleRow {
    int lcid;
    const char8_t* language;
    const char8_t* country;
    const char* abbreviation;
};

extern const LocaleRow kLocaleRows[];
extern const std::size_t kLocaleRowCount;

}  // namespace qorv::texts::detail
