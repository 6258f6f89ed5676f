#pragma once
// Text lookup in the library's translation tables, and the dispatcher that holds
// the language in force for all of them.
//
// Every user-visible text is looked up at the moment of use, so a language change
// shows at the next lookup. The two message tables (common and acquisition) use the
// same IDS_<n> keys for unrelated texts: a lookup always names its table.
#include <functional>
#include <string>
#include <string_view>

#include "texts/TranslationTable.h"

namespace qorv::tk {
class Form;
}

namespace qorv::texts {

// The four built-in tables, one per window class.
enum class TableId { Common, Acquisition, Unavailability, Zoom };

// Window class that owns a table ("TfrmCommonStrings", "TfrmAcquisition",
// "TfrmUnavailabilityReason", "TfrmZoom").
std::string_view tableClassName(TableId id);

// The table as it is now: the built-in content, or what a language file put in.
const TranslationTable& table(TableId id);

// Puts a whole table in place of the current one (a language file's table of the
// same window class); restoreBuiltInTable() brings back the embedded content.
void replaceTable(TableId id, TranslationTable content);
void restoreBuiltInTable(TableId id);

// Message text of `key` in the table's stStrings section, in the active language,
// falling back to language 1 when that text is empty; escapes interpreted, bytes
// converted from the text's character set. An unknown key gives an empty text.
std::u16string lookup(TableId id, std::string_view key);

// The same text as single-byte characters in the code page of its character set.
std::string lookupAnsi(TableId id, std::string_view key);

// The single-byte lookup in a table that is not (yet) one of the library's, such as
// a language file's, with the slot in force and its fallback.
std::string lookupAnsi(const TranslationTable& t, std::string_view key);

// lookup(Common, "IDS_<n>") and lookup(Acquisition, "IDS_<n>").
std::u16string common(int n);
std::u16string acq(int n);

// Message-box title or button label from the common table's stDlgsCaptions
// ("Warning", "Yes", "No To All" ...), with the fallback to language 1.
std::u16string dialogCaption(std::string_view key);

// --- the dispatcher ------------------------------------------------------------

// Language slot in force for every table: 1 (the built-in "English") or 2 (the
// second column, "Void" in the built-in tables, a language file's language).
int activeLanguage();

// Switches every table to `slot` and re-applies the texts of every registered
// window. Any slot other than 1 or 2 is ignored.
void setActiveLanguage(int slot);

// Sets the texts of `form` from the table in the active language: stCaptions,
// stHints, stFonts, stCharSets, stMultiLines, stOtherStrings and the extended
// entries, skipping excluded properties, elements the form lacks and empty texts.
void applyLanguage(TableId id, qorv::tk::Form& form);

// A window that holds this registration gets its texts re-applied whenever the
// dispatcher's language changes. Registering is the creation of the window's
// table: its texts are applied, then the language in force is applied again
// (texts/LanguageInForce.h), which reads a selected language file into the new
// table; a failure there is reported and leaves the texts as they are. When the
// last window of a table goes, the table returns to its built-in content, as the
// next window of that class starts from it.
class WindowRegistration {
public:
    WindowRegistration(TableId id, qorv::tk::Form& form);
    ~WindowRegistration();
    WindowRegistration(const WindowRegistration&) = delete;
    WindowRegistration& operator=(const WindowRegistration&) = delete;

    TableId tableId() const { return id_; }
    qorv::tk::Form& form() const { return form_; }
    // Puts the active language's texts on the window again.
    void reapply() const { reapply_(activeLanguage()); }
    // Puts the texts of one slot (1 or 2) on the window.
    void show(int slot) const { reapply_(slot); }

private:
    TableId id_;
    qorv::tk::Form& form_;
    std::function<void(int slot)> reapply_;
};

// True while a window of that table is registered (the common table counts as
// always registered: its carrier lives as long as the library).
bool isRegistered(TableId id);

}  // namespace qorv::texts
