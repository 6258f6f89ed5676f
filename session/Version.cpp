/*
 * Reads version strings from a record embedded in a named section of an ELF file. TVersion::read
 * drives the work: it finds the section through the ELF headers, loads it into a block, looks up
 * the translation, and uses that to build the key of the file version. The record is a plain run
 * of key and value pairs, each string preceded by its length as 16 bits, low byte first;
 * makeVersionRecord writes the layout that queryVersionValue walks.
 */
#include "session/Version.h"

#include <elf.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "session/AnsiText.h"

namespace qorv {

namespace {

struct SectionSpan {
    uint64_t offset = 0;
    uint64_t size = 0;
};

// Works for both ELF classes through the header types. Offsets and sizes come from the file, so
// they are checked against its real size before anything is allocated or read from them.
template <class Ehdr, class Shdr>
std::optional<SectionSpan> findSection(std::ifstream& in, uint64_t fileSize) {
    Ehdr eh{};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(&eh), sizeof eh)) return std::nullopt;
    if (eh.e_shentsize != sizeof(Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum) return std::nullopt;
    // Compares with the room left after the offset, since adding offset and size could wrap. In a
    // 1000-byte file with the table at 900, two 64-byte headers need 128 bytes but have 100, so
    // the file is rejected.
    if (eh.e_shoff > fileSize || uint64_t(eh.e_shnum) * sizeof(Shdr) > fileSize - eh.e_shoff) return std::nullopt;
    std::vector<Shdr> sections(eh.e_shnum);
    in.seekg(static_cast<std::streamoff>(eh.e_shoff));
    if (!in.read(reinterpret_cast<char*>(sections.data()), std::streamsize(sections.size() * sizeof(Shdr))))
        return std::nullopt;
    const Shdr& names = sections[eh.e_shstrndx];
    if (names.sh_offset > fileSize || names.sh_size > fileSize - names.sh_offset) return std::nullopt;
    std::string strtab(names.sh_size, '\0');
    in.seekg(static_cast<std::streamoff>(names.sh_offset));
    if (!in.read(strtab.data(), std::streamsize(strtab.size()))) return std::nullopt;
    for (const Shdr& s : sections) {
        // A name offset past the table is skipped. A last name lacking its null still ends at the
        // string's own terminator.
        if (s.sh_name >= strtab.size()) continue;
        if (std::string_view(strtab.c_str() + s.sh_name) != kVersionSection) continue;
        // A NOBITS section occupies no bytes in the file, so there is nothing to read.
        if (s.sh_type == SHT_NOBITS || s.sh_offset > fileSize || s.sh_size > fileSize - s.sh_offset)
            return std::nullopt;
        return SectionSpan{s.sh_offset, s.sh_size};
    }
    return std::nullopt;
}

std::optional<SectionSpan> locate(std::ifstream& in) {
    in.seekg(0, std::ios::end);
    const auto end = in.tellg();
    if (end <= 0) return std::nullopt;
    const auto fileSize = static_cast<uint64_t>(end);
    unsigned char ident[EI_NIDENT] = {};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(ident), sizeof ident)) return std::nullopt;
    // Little-endian files only: the headers are read straight into structs with no byte swapping.
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS64) return findSection<Elf64_Ehdr, Elf64_Shdr>(in, fileSize);
    if (ident[EI_CLASS] == ELFCLASS32) return findSection<Elf32_Ehdr, Elf32_Shdr>(in, fileSize);
    return std::nullopt;
}

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

uint32_t versionInfoSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    const auto span = locate(in);
    // The size is returned in 32 bits; a larger section counts as none, like a missing one.
    if (!span || span->size > 0xFFFFFFFFu) return 0;
    return static_cast<uint32_t>(span->size);
}

bool readVersionInfo(const std::string& path, std::vector<uint8_t>& block) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const auto span = locate(in);
    if (!span) return false;
    block.assign(span->size, 0);
    in.clear();
    in.seekg(static_cast<std::streamoff>(span->offset));
    return static_cast<bool>(in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size())));
}

std::optional<std::string_view> queryVersionValue(const std::vector<uint8_t>& block, std::string_view path) {
    size_t at = 0;
    // For key "A" and value "xy" the bytes are 01 00 41 02 00 78 79, and the position goes 0, 2,
    // 3, 5, 7. A truncated pair ends the search.
    while (at + 2 <= block.size()) {
        const size_t keyLen = le16(&block[at]);
        at += 2;
        // The extra 2 covers the value's length field, which is read right after the key.
        if (at + keyLen + 2 > block.size()) break;
        const std::string_view key(reinterpret_cast<const char*>(&block[at]), keyLen);
        at += keyLen;
        const size_t valueLen = le16(&block[at]);
        at += 2;
        if (at + valueLen > block.size()) break;
        // The first match wins. The view points into the block, which must outlive it.
        if (key == path) return std::string_view(reinterpret_cast<const char*>(&block[at]), valueLen);
        at += valueLen;
    }
    return std::nullopt;
}

// Lengths take 16 bits, so a key or value may be at most 65535 bytes.
std::vector<uint8_t> makeVersionRecord(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<uint8_t> out;
    const auto put = [&](const std::string& s) {
        out.push_back(static_cast<uint8_t>(s.size() & 0xFF));
        out.push_back(static_cast<uint8_t>(s.size() >> 8));
        out.insert(out.end(), s.begin(), s.end());
    };
    for (const auto& [key, value] : entries) {
        put(key);
        put(value);
    }
    return out;
}

// Any early return leaves the file version as it was, though the file name is already set.
void TVersion::read(const std::string& fileName) {
    fileName_ = wideFromAnsi(fileName);
    if (versionInfoSize(fileName) == 0) return;
    std::vector<uint8_t> block;
    if (!readVersionInfo(fileName, block)) return;
    const auto translation = queryVersionValue(block, "\\VarFileInfo\\Translation");
    if (!translation || translation->size() <= 3) return;
    const auto* t = reinterpret_cast<const uint8_t*>(translation->data());
    // The bytes 09 04 E4 04 read as 0409 and 04E4, giving the key "040904E4".
    const uint32_t key = (uint32_t(le16(t)) << 16) | le16(t + 2);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", key);
    translationKey_ = hex;
    const auto value = queryVersionValue(block, "\\StringFileInfo\\" + translationKey_ + "\\FileVersion");
    if (!value) return;
    // String values carry their terminating null.
    std::string_view v = *value;
    if (const auto nul = v.find('\0'); nul != std::string_view::npos) v = v.substr(0, nul);
    fileVersion_ = std::string(v);
}

}  // namespace qorv
