#pragma once
// Files carried inside the library (translation tables, window layouts, glyphs,
// cursors, pictures). They are embedded at build time with qorv_add_resources()
// and found by their path below resources/, for example "forms/TfrmAcquisition.form".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::res {

using Bytes = std::span<const std::uint8_t>;

// The bytes of an embedded file, or nothing when no such file was embedded.
std::optional<Bytes> find(std::string_view path);

// Names of all embedded files below a folder ("forms/"), sorted.
std::vector<std::string> list(std::string_view folder);

// Registers one embedded file; the generated sources create one per file.
struct Registrar {
    Registrar(const char* path, const unsigned char* data, std::size_t size);
};

}  // namespace qorv::res
