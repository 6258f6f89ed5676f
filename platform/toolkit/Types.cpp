/*
 * Converts colours and cues to and from text. Both colour directions search one table, so a name
 * written by one is read back as the same colour, system identity included; unlisted colours
 * travel as six hex digits. Colour lookup ignores case, cue lookup does not.
 */
#include "platform/toolkit/Types.h"

#include <cctype>
#include <cstdio>

namespace qorv::tk {

namespace {
struct Named {
    std::string_view name;
    Color color;
};
constexpr Named namedColors[] = {
    {"black", colors::black},   {"white", colors::white},   {"red", colors::red},       {"lime", colors::lime},
    {"green", colors::green},   {"yellow", colors::yellow}, {"blue", colors::blue},     {"navy", colors::navy},
    {"aqua", colors::aqua},     {"fuchsia", colors::fuchsia}, {"silver", colors::silver}, {"gray", colors::gray},
    {"maroon", colors::maroon}, {"olive", colors::olive},   {"teal", colors::teal},     {"purple", colors::purple},
    {"window", colors::window}, {"btnface", colors::buttonFace}, {"windowtext", colors::windowText},
};

std::string lower(std::string_view s) {
    std::string out;
    for (char c : s) out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

std::optional<Color> Color::fromName(std::string_view name) {
    std::string n = lower(name);
    // "clLime" arrives here as "cllime" and becomes "lime"; a bare "cl" stays whole and matches
    // nothing.
    if (n.size() > 2 && n.compare(0, 2, "cl") == 0) n = n.substr(2);
    if (n == "buttonface") n = "btnface";
    for (const auto& c : namedColors)
        if (c.name == n) return c.color;
    if (n.size() == 7 && n[0] == '#') {
        unsigned v = 0;
        for (std::size_t i = 1; i < 7; ++i) {
            const char h = n[i];
            if (!std::isxdigit(static_cast<unsigned char>(h))) return std::nullopt;
            // The text is already lower case, so subtracting 'a' suffices: 'f' gives 15. "#102030"
            // builds 0x102030, split below into 0x10, 0x20 and 0x30.
            v = v * 16 + unsigned(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : h - 'a' + 10);
        }
        return Color::rgb(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
    }
    return std::nullopt;
}

std::string Color::name() const {
    // Equality includes the system identity, so plain F0F0F0 becomes "#f0f0f0", not "btnface".
    for (const auto& c : namedColors)
        if (c.color == *this) return std::string(c.name);
    // Exactly '#', six digits and the terminating null.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", unsigned(rgb_ & 0xFFFFFF));
    return buf;
}

std::string_view cueName(Cue c) {
    switch (c) {
    case Cue::Tick: return "tick";
    case Cue::Exclamation: return "exclamation";
    case Cue::Cross: return "cross";
    case Cue::None: break;
    }
    return "none";
}

std::optional<Cue> cueFromName(std::string_view name) {
    // Searching through cueName() keeps both directions in step; a new cue must join this list.
    for (Cue c : {Cue::None, Cue::Tick, Cue::Exclamation, Cue::Cross})
        if (cueName(c) == name) return c;
    return std::nullopt;
}

}  // namespace qorv::tk
