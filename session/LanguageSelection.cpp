#include "session/LanguageSelection.h"

#include <string>

#include "session/DataModuleMain.h"
#include "texts/Commonstringsform.h"
#include "texts/LanguageInForce.h"
#include "texts/Translation.h"

#include "objects/Codes.h"

namespace qorv {

namespace {

constexpr int kDefaultLanguage = texts::TQVLangList::kDefaultLanguage;

}  // namespace

int currentLanguageId() { return texts::languageId(); }

int resolveLanguage(int id) { return texts::langList().resolveLanguage(id); }

int selectLanguage(TDataModuleMain& dm, int32_t languageId) {
    if (!texts::langList().isKnownLanguage(languageId)) {
        dm.report(err::languageId, u"Invalid language ID specified.");
        return 1;
    }
    if (languageId == kDefaultLanguage) {
        texts::setLanguageId(kDefaultLanguage);
        return applyLanguage(dm);
    }
    texts::setLanguageId(resolveLanguage(languageId));
    if (texts::languageId() == -1) {
        dm.report(err::languageFile, u"File for the specified language not found.");
        return 1;
    }
    return applyLanguage(dm);
}

int applyLanguage(TDataModuleMain& dm) {
    // The reporter may belong to an earlier module (tests reset the module).
    texts::setLanguageReporter([&dm](int code, std::u16string text) { dm.report(code, std::move(text)); });
    return texts::applyLanguage();
}

void loadLanguages(TDataModuleMain& dm, const std::string& directory) {
    texts::setLanguageDirectory(directory);
    texts::setLanguageReporter([&dm](int code, std::u16string text) { dm.report(code, std::move(text)); });
    texts::setLanguageId(kDefaultLanguage);
    // Runs at load, possibly before the embedded tables are registered: the
    // tables and the text cache fill themselves on first use, so only what an
    // earlier module left (a file's common table, slot 2) is put back.
    texts::restoreBuiltInTable(texts::TableId::Common);
    if (texts::activeLanguage() != 1) texts::setActiveLanguage(1);
}

void unloadLanguages() { texts::setLanguageReporter(nullptr); }

}  // namespace qorv
