#include "texts/Translation.h"

#include <algorithm>
#include <array>
#include <vector>

#include "resources/Resources.h"
#include "texts/Commonstringsform.h"
#include "texts/Encoding.h"
#include "texts/TableWalk.h"

namespace qorv::texts {
namespace {

constexpr std::array<std::string_view, 4> kClassNames = {
    "TfrmCommonStrings", "TfrmAcquisition", "TfrmUnavailabilityReason", "TfrmZoom"};

std::size_t indexOf(TableId id) { return static_cast<std::size_t>(id); }

// The embedded table of a window class. The build checks these files, so a failure
// here means a broken build; the table is then empty and every lookup gives "".
TranslationTable builtIn(TableId id) {
    const std::string name(kClassNames[indexOf(id)]);
    TranslationTable empty;
    empty.className = name;
    const auto bytes = res::find("texts/" + name + ".sil");
    if (!bytes) return empty;
    auto parsed = parseTable(*bytes);
    if (!parsed.table) return empty;
    if (parsed.table->className.empty()) parsed.table->className = name;
    return std::move(*parsed.table);
}

struct Dispatcher {
    std::array<std::optional<TranslationTable>, 4> tables;
    int active = 1;
    std::vector<WindowRegistration*> windows;

    TranslationTable& get(TableId id) {
        auto& t = tables[indexOf(id)];
        if (!t) t = builtIn(id);
        return *t;
    }
};

Dispatcher& dispatcher() {
    static Dispatcher d;
    return d;
}

// Text of `key` in `section` in the active language, else language 1, with the
// slot it came from (its bytes are in that language's character set).
std::pair<std::string, int> activeText(const TranslationTable& t, Section section, std::string_view key) {
    const int slot = dispatcher().active;
    std::string text = t.text(section, key, slot);
    if (!text.empty() || slot == 1) return {std::move(text), slot};
    return {t.text(section, key, 1), 1};
}

std::u16string wide(const TranslationTable& t, Section section, std::string_view key) {
    auto [raw, slot] = activeText(t, section, key);
    return decodeCodePage(interpretEscapes(raw), codePageOf(t, t.className, slot));
}

}  // namespace

std::string_view tableClassName(TableId id) { return kClassNames[indexOf(id)]; }

const TranslationTable& table(TableId id) { return dispatcher().get(id); }

void replaceTable(TableId id, TranslationTable content) {
    if (content.className.empty()) content.className = std::string(tableClassName(id));
    dispatcher().tables[indexOf(id)] = std::move(content);
}

// Parsed again on the next use.
void restoreBuiltInTable(TableId id) { dispatcher().tables[indexOf(id)].reset(); }

std::u16string lookup(TableId id, std::string_view key) { return wide(table(id), Section::stStrings, key); }

std::string lookupAnsi(TableId id, std::string_view key) { return lookupAnsi(table(id), key); }

std::string lookupAnsi(const TranslationTable& t, std::string_view key) {
    return interpretEscapes(activeText(t, Section::stStrings, key).first);
}

std::u16string common(int n) { return lookup(TableId::Common, "IDS_" + std::to_string(n)); }
std::u16string acq(int n) { return lookup(TableId::Acquisition, "IDS_" + std::to_string(n)); }

std::u16string dialogCaption(std::string_view key) {
    return wide(table(TableId::Common), Section::stDlgsCaptions, key);
}

int activeLanguage() { return dispatcher().active; }

void setActiveLanguage(int slot) {
    if (slot != 1 && slot != 2) return;
    auto& d = dispatcher();
    d.active = slot;
    // A window may close while its texts are applied; walk a copy and skip the gone.
    const auto windows = d.windows;
    for (WindowRegistration* w : windows)
        if (std::find(d.windows.begin(), d.windows.end(), w) != d.windows.end())
            w->reapply();
    refreshTextCache();
}

WindowRegistration::~WindowRegistration() {
    std::erase(dispatcher().windows, this);
    if (!isRegistered(id_)) restoreBuiltInTable(id_);
}

namespace detail {
void registerWindow(WindowRegistration* w) { dispatcher().windows.push_back(w); }
}  // namespace detail

bool isRegistered(TableId id) {
    if (id == TableId::Common) return true;
    const auto& w = dispatcher().windows;
    return std::any_of(w.begin(), w.end(), [id](const WindowRegistration* r) { return r->tableId() == id; });
}

}  // namespace qorv::texts
