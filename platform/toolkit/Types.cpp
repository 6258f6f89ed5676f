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
    if (n.size() > 2 && n.compare(0, 2, "cl") == 0) n = n.substr(2);
    if (n == "buttonface") n = "btnface";
    for (const auto& c : namedColors)
        if (c.name == n) return c.color;
    if (n.size() == 7 && n[0] == '#') {
        unsigned v = 0;
        for (std::size_t i = 1; i < 7; ++i) {
            const char h = n[i];
            if (!std::isxdigit(static_cast<unsigned char>(h))) return std::nullopt;
            v = v * 16 + unsigned(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : h - 'a' + 10);
        }
        return Color::rgb(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
    }
    return std::nullopt;
}

std::string Color::name() const {
    for (const auto& c : namedColors)
        if (c.color == *this) return std::string(c.name);
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", unsigned(rgb_ & 0xFFFFFF));
    return buf;
}

std::u16string fromUtf8(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned cp = 0;
        int extra = 0;
        if (c < 0x80) cp = c;
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out += u'?'; ++i; continue; }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            if (i + std::size_t(k) >= s.size() || (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
        }
        if (bad) {
            // A broken sequence becomes one '?' and reading goes on after its lead byte.
            out += u'?';
            ++i;
            continue;
        }
        i += std::size_t(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            out += '?';
            continue;
        }
        if (cp < 0x80) out += char(cp);
        else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace qorv::tk
