#pragma once
// The language in force: the Windows language identifier the library shows its
// texts in, the language list, and the application of a language to every
// translation table registered with the dispatcher.
//
// The identifier is 1033 (the built-in English) at load and -1 after a selection
// whose file was not found. Applying it reads the language file again each time,
// because a newly created window starts from its built-in table.
#include <functional>
#include <string>

#include "texts/Qvlanguage.h"
#include "texts/TranslationTable.h"

namespace qorv::texts {

class WindowRegistration;

// Where a failed application is reported: the session's last-error record.
// Without a reporter failures are only returned.
using LanguageReporter = std::function<void(int code, std::u16string text)>;
void setLanguageReporter(LanguageReporter reporter);

// Rebuilds the language list from the files of `directory` (the folder of the
// library's own module file; tests use a folder of their own).
void setLanguageDirectory(std::string directory);
const TQVLangList& langList();

// LanguageId.
int languageId();
void setLanguageId(int id);

// Puts LanguageId in force. 1033: slot 1 of every table. Any other: the file of
// its abbreviation is read, its common table's IDS_VERSION must be 1, then every
// registered table takes the file's table of its window class (the built-in one when
// the file has none), the windows show its first column and then slot 2 is put in
// force. Last, the common text cache is refilled. 0, or 1 after reporting code 3;
// a failure leaves tables, slot and cache as they were.
//
// Called by a window's creation (`created`), the file is read and checked the same
// way but only the new window's table is replaced and shown: the windows already
// open show the language in force, with the texts their work put over the design
// ones since, and those must not fall back to the design texts.
int applyLanguage(const WindowRegistration* created = nullptr);

// IDS_VERSION of a language file's common table, looked up in the slot in force
// with the fallback to the first column: true when it is the whole number 1.
bool hasCurrentVersion(const TranslationTable& common);

}  // namespace qorv::texts
