#pragma once
// What translators need around the language files: the messages of the built-in
// tables as a POT, a language file built from a PO, and the checks a PO must pass.
//
// One message per table entry with an English text. Its msgctxt is
// "<window class>|<section>|<key>" ("TfrmAcquisition|stCaptions|grpMessage"); its
// msgid is the English text in UTF-8 with the stored CR LF written as "\n" and
// the tables' own backslash escapes kept as they are.
#include <string>
#include <vector>

#include "texts/TranslationTable.h"
#include "tools/qorvgui-lang/Po.h"

namespace qorv::lang {

struct Message {
    std::string context;
    std::string className;
    texts::Section section{};
    bool extended = false;  // a qvExtended entry (a font size), not a section's
    std::string key;
    std::string english;  // UTF-8, line breaks as "\n"
    std::string comment;  // for the translator: the element and where the text appears
    bool cFormat = false;
};

// The four built-in tables, in the order of the language file.
std::vector<texts::TranslationTable> builtInTables();

// Every message of `tables`, table by table in the stored order.
std::vector<Message> messagesOf(const std::vector<texts::TranslationTable>& tables);

// The POT of the built-in tables (no creation date, so that it is reproducible).
std::vector<PoEntry> potEntries();
std::string potHeader();

// A problem of a PO: the message's context (or the file) and what is wrong.
struct Problem {
    std::string where;
    std::string what;
};

// Every key present and translated, the English unchanged, placeholders (%s, %d),
// escape sequences and accelerators kept, accelerators unique within a window,
// IDS_VERSION "1", every text writable in its character set.
std::vector<Problem> checkPo(const PoFile& po);

struct BuildResult {
    std::string bytes;  // the language file
    std::vector<Problem> problems;  // texts that could not be written; no file then
};

// The language file of `po`: the built-in tables with the translations as their
// second column named `languageName`. Untranslated texts stay empty there, so the
// library shows the English.
BuildResult buildLanguageFile(const PoFile& po, const std::string& languageName);

}  // namespace qorv::lang
