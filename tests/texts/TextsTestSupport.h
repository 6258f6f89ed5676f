#pragma once
#include <string>
#include <string_view>

#include "texts/Encoding.h"
#include "texts/Translation.h"

namespace qorv::texts::test {

inline std::string u8(const std::u16string& s) { return toUtf8(s); }

// Puts every table back to its built-in content and language 1 after a test that
// replaced tables or switched languages.
struct RestoreTexts {
    ~RestoreTexts() {
        for (TableId id : {TableId::Common, TableId::Acquisition, TableId::Unavailability, TableId::Zoom})
            restoreBuiltInTable(id);
        setActiveLanguage(1);
    }
};

}  // namespace qorv::texts::test
