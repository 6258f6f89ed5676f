#include "texts/LanguageInForce.h"

#include <charconv>
#include <optional>

#include "texts/Commonstringsform.h"
#include "texts/Encoding.h"
#include "texts/LanguageFile.h"
#include "texts/Translation.h"

namespace qorv::texts {
namespace {

struct State {
    int languageId = TQVLangList::kDefaultLanguage;
    std::optional<TQVLangList> list;
    LanguageReporter reporter;
};

State& state() {
    static State s;
    return s;
}

int fail(std::string text) {
    if (state().reporter) state().reporter(3, fromUtf8(text));
    return 1;
}

constexpr TableId kTables[] = {TableId::Common, TableId::Acquisition, TableId::Unavailability, TableId::Zoom};

}  // namespace

void setLanguageReporter(LanguageReporter reporter) { state().reporter = std::move(reporter); }

void setLanguageDirectory(std::string directory) { state().list.emplace(std::move(directory)); }

const TQVLangList& langList() {
    auto& list = state().list;
    if (!list) list.emplace(std::string());
    return *list;
}

int languageId() { return state().languageId; }
void setLanguageId(int id) { state().languageId = id; }

bool hasCurrentVersion(const TranslationTable& common) {
    const std::string text = lookupAnsi(common, "IDS_VERSION");
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value == 1;
}

int applyLanguage(const WindowRegistration* created) {
    if (languageId() == TQVLangList::kDefaultLanguage) {
        // The built-in English is in force and the new window already shows it.
        if (created) return 0;
        setActiveLanguage(1);
        refreshTextCache();
        return 0;
    }
    const std::string path = langList().fileOf(languageId());
    const LanguageFileContent file = readLanguageFile(path);
    if (!file.ok()) return fail("Error loading language file " + path + " : " + file.error);
    const TranslationTable* common = file.find(tableClassName(TableId::Common));
    if (!common || !hasCurrentVersion(*common))
        return fail("Error loading language file " + path + " : Incorrect file version.");

    if (created) {
        const TableId id = created->tableId();
        if (const TranslationTable* t = file.find(tableClassName(id))) replaceTable(id, *t);
        else restoreBuiltInTable(id);
        created->show(1);
        created->show(activeLanguage());
        return 0;
    }

    for (TableId id : kTables) {
        if (!isRegistered(id)) continue;
        // A table the file lacks starts again from the built-in content, so that no
        // text of an earlier language stays behind.
        if (const TranslationTable* t = file.find(tableClassName(id))) replaceTable(id, *t);
        else restoreBuiltInTable(id);
    }
    // The windows take the new tables' first column before their language, so
    // that a text the file leaves empty shows in English rather than in the
    // language the window showed before.
    setActiveLanguage(1);
    setActiveLanguage(2);
    refreshTextCache();
    return 0;
}

}  // namespace qorv::texts
