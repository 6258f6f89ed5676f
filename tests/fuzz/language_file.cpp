// The language-file reader. Inputs are read twice: as they are, and with the end
// line's checksum made right, so that the fuzzer reaches the tables behind it.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "texts/LanguageFile.h"

namespace {

void check(std::string_view bytes) {
    const auto content = qorv::texts::parseLanguageFile(bytes);
    if (content.ok()) {
        for (const auto& t : content.tables)
            if (content.find(t.className) == nullptr) std::abort();
    }
}

// The file with the CRC-32 of everything before its last "End" line put into it.
std::string withRightChecksum(std::string_view bytes) {
    const std::size_t at = bytes.rfind("\r\nEnd\x01");
    if (at == std::string_view::npos) return {};
    const std::size_t lineStart = at + 2;
    const std::size_t countEnd = bytes.find('\x01', lineStart + 4);
    if (countEnd == std::string_view::npos) return {};
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(lineStart));
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08lX", crc & 0xFFFFFFFFul);
    std::string out(bytes.substr(0, countEnd + 1));
    out += hex;
    out += "\x01\r\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    const std::string fixed = withRightChecksum(bytes);
    if (!fixed.empty()) check(fixed);
    return 0;
}
