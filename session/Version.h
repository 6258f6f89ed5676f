#pragma once
// The library's version record and its reader.
//
// Linux has no version resource, so the shared object carries its own record in
// the ELF section ".qorvgui_version" with the same content: a translation table
// and string values addressed by the resource paths ("\VarFileInfo\Translation",
// "\StringFileInfo\040904E4\FileVersion"). The record is a sequence of entries,
// each a little-endian uint16 path length, the path, a uint16 value length and
// the value bytes (strings with their terminating null).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv {

inline constexpr std::string_view kVersionSection = ".qorvgui_version";

// Size of the record in the file (0 when the file has none or cannot be read).
uint32_t versionInfoSize(const std::string& path);
// The record's bytes; false when they cannot be read.
bool readVersionInfo(const std::string& path, std::vector<uint8_t>& block);
// The value stored under `path`, or nothing.
std::optional<std::string_view> queryVersionValue(const std::vector<uint8_t>& block, std::string_view path);

// Builds a record (for the library's own section and for tests).
std::vector<uint8_t> makeVersionRecord(const std::vector<std::pair<std::string, std::string>>& entries);

class TVersion {
public:
    // Reads the record of a file. Every field stays empty where the file has no
    // record, no translation or no value.
    void read(const std::string& fileName);

    const std::u16string& fileName() const { return fileName_; }
    const std::string& fileVersion() const { return fileVersion_; }
    const std::string& translationKey() const { return translationKey_; }

private:
    std::u16string fileName_;
    std::string translationKey_;
    std::string fileVersion_;
};

}  // namespace qorv
