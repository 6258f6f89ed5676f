// The translation-table reader: built-in tables and every language file's tables
// go through it. A table it accepts must survive its own round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "texts/TranslationTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto r = qorv::texts::parseTable(bytes);
    if (r.table.has_value() == !r.error.empty()) std::abort();
    if (r.table) {
        const auto again = qorv::texts::parseTable(r.table->serialize());
        if (!again.table) std::abort();
    }
    return 0;
}
