// What only the shared library itself carries: its version record and the
// load and unload hooks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "session/DataModuleMain.h"

#ifndef QORVGUI_FILE_VERSION
#error "QORVGUI_FILE_VERSION must come from the build"
#endif

namespace {

struct Entry {
    std::string_view key;
    std::string_view value;
};

// 0409 (English, United States), code page 04E4 (Windows-1252).
constexpr char kTranslation[] = {'\x09', '\x04', '\xE4', '\x04'};
constexpr std::string_view kVersion{QORVGUI_FILE_VERSION "\0", sizeof(QORVGUI_FILE_VERSION)};

constexpr Entry kEntries[] = {
    {"\\VarFileInfo\\Translation", std::string_view(kTranslation, sizeof kTranslation)},
    {"\\StringFileInfo\\040904E4\\CompanyName", std::string_view("QORV\0", 5)},
    {"\\StringFileInfo\\040904E4\\FileDescription", std::string_view("Fingerprint acquisition library\0", 32)},
    {"\\StringFileInfo\\040904E4\\FileVersion", kVersion},
    {"\\StringFileInfo\\040904E4\\ProductName", std::string_view("QORVGUI\0", 8)},
    {"\\StringFileInfo\\040904E4\\ProductVersion", kVersion},
};

constexpr std::size_t recordSize() {
    std::size_t n = 0;
    for (const Entry& e : kEntries) n += 4 + e.key.size() + e.value.size();
    return n;
}

constexpr auto buildRecord() {
    std::array<std::uint8_t, recordSize()> out{};
    std::size_t at = 0;
    const auto put = [&](std::string_view s) {
        out[at++] = static_cast<std::uint8_t>(s.size() & 0xFF);
        out[at++] = static_cast<std::uint8_t>(s.size() >> 8);
        for (char c : s) out[at++] = static_cast<std::uint8_t>(c);
    };
    for (const Entry& e : kEntries) {
        put(e.key);
        put(e.value);
    }
    return out;
}

}  // namespace

extern "C" {
__attribute__((section(".qorvgui_version"), used)) const std::array<std::uint8_t, recordSize()>
    qorvgui_version_record = buildRecord();
}

namespace {

// Loading creates the data module (settings at their defaults, version text,
// language 1033); nothing here touches the display.
__attribute__((constructor)) void libraryLoaded() {
    try {
        qorv::dataModule();
    } catch (...) {
        // The module is created again on first use.
    }
}

// No unload hook: the library is linked with -z nodelete, so it stays mapped to
// the process's end (Qt keeps our event filter and the QApplication we may have
// made, whose arguments live here). At the end Qt's statics are destroyed before
// any library's destructor would run, so the windows are left as they are; the
// scanner of a session left open is released from an exit handler.

}  // namespace
