#pragma once
// Reading and writing gettext PO files through gettext's own library.
#include <string>
#include <vector>

namespace qorv::lang {

struct PoEntry {
    std::string context;  // msgctxt
    std::string msgid;
    std::string msgstr;
    std::string comment;  // extracted comment (#.)
    bool fuzzy = false;
    bool cFormat = false;
};

struct PoFile {
    std::string header;  // msgstr of the header entry
    std::vector<PoEntry> entries;  // obsolete entries left out
    std::vector<std::string> errors;  // what gettext's reader reported
};

// Reads `path`. Syntax errors are collected in `errors`; a file gettext cannot
// read at all gives no entries and its reason.
PoFile readPo(const std::string& path);

// Writes `entries` with `header` as the header entry; false when the file cannot
// be written.
bool writePo(const std::string& path, const std::string& header, const std::vector<PoEntry>& entries);

// A field of a PO header ("Language"), empty when absent.
std::string headerField(const std::string& header, const std::string& field);

}  // namespace qorv::lang
