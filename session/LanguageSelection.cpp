#include "session/LanguageSelection.h"

#include "session/DataModuleMain.h"
#include "texts/Commonstringsform.h"
#include "texts/Qvlanguage.h"
#include "texts/Translation.h"

namespace qorv {

namespace {

constexpr int kDefaultLanguage = 1033;
int gLanguageId = kDefaultLanguage;

}  // namespace

int currentLanguageId() { return gLanguageId; }

int resolveLanguage(int id) {
    // Language files are not read yet: only the built-in English can serve, and
    // it serves every English variant.
    const int primary = (id & 0x3FF) | 0x400;
    if (id == kDefaultLanguage || primary == kDefaultLanguage) return kDefaultLanguage;
    return -1;
}

int selectLanguage(TDataModuleMain& dm, int32_t languageId) {
    if (!texts::isKnownLanguageId(languageId)) {
        dm.report(2, u"Invalid language ID specified.");
        return 1;
    }
    if (languageId == kDefaultLanguage) {
        gLanguageId = kDefaultLanguage;
        return applyLanguage(dm);
    }
    gLanguageId = resolveLanguage(languageId);
    if (gLanguageId == -1) {
        dm.report(3, u"File for the specified language not found.");
        return 1;
    }
    return applyLanguage(dm);
}

int applyLanguage(TDataModuleMain& dm) {
    if (gLanguageId != kDefaultLanguage) {
        dm.report(3, u"File for the specified language not found.");
        return 1;
    }
    texts::setActiveLanguage(1);
    texts::refreshTextCache();
    return 0;
}

void resetLanguageSelection() {
    gLanguageId = kDefaultLanguage;
    // Runs at load, possibly before the embedded tables are registered: the
    // tables and the text cache fill themselves on first use, so only a slot
    // left by an earlier module is put back.
    if (texts::activeLanguage() != 1) {
        texts::setActiveLanguage(1);
        texts::refreshTextCache();
    }
}

}  // namespace qorv
