/*
 * Turns the bytes of legacy code pages into UTF-16 and resolves C-style escapes in byte strings. A
 * charset name is first mapped to a code page number, which then selects the decoder: a built-in
 * table for 1252 and plain ASCII, iconv for the rest. Converters are kept per thread and reused,
 * so each decoding starts by resetting the one it gets. Input that cannot be converted does not
 * stop the decoding: it yields replacement characters, or the whole text is read as 1252 if no
 * converter can be opened.
 */
#include "texts/Encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cctype>
#include <map>
#include <memory>

namespace qorv::texts {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';
constexpr int kAnsiCodePage = 1252;

// 0x80..0x9F of Windows-1252; the five bytes Windows leaves undefined map to the
// C1 control of the same value, as MultiByteToWideChar does.
constexpr std::array<char16_t, 32> kCp1252High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

// Outside 0x80..0x9F a byte equals its code point: 0xE9 becomes U+00E9, while 0x80 goes through
// the table and becomes U+20AC.
std::u16string decode1252(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes)
        out.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char16_t(c));
    return out;
}

// unique_ptr does not call its deleter for null, so an entry that records a failed open is never
// passed to iconv_close.
struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// One converter per code page and thread; opening one costs more than a lookup.
iconv_t converterFor(int codePage) {
    // A converter carries shift state between calls, so threads must not share one.
    thread_local std::map<int, IconvHandle> converters;
    auto it = converters.find(codePage);
    if (it == converters.end()) {
        const std::string from = "CP" + std::to_string(codePage);
        iconv_t cd = iconv_open("UTF-16LE", from.c_str());
        // iconv_open reports failure as -1. It is stored as null, so an unsupported code page is
        // remembered and not opened again on each call; the return turns null back into -1.
        IconvHandle handle(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
        it = converters.emplace(codePage, std::move(handle)).first;
    }
    return it->second ? static_cast<iconv_t>(it->second.get()) : reinterpret_cast<iconv_t>(-1);
}

std::u16string decodeIconv(iconv_t cd, std::string_view bytes) {
    std::u16string out;
    // Clears any state left by the previous text decoded with this converter.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in(bytes);
    char* src = in.data();
    size_t srcLeft = in.size();
    std::array<char, 512> buffer;
    auto flush = [&](char* end) {
        // The output is UTF-16LE, so the low byte comes first: AC 20 gives U+20AC.
        for (char* p = buffer.data(); p + 1 < end; p += 2)
            out.push_back(char16_t(static_cast<unsigned char>(p[0]) |
                                   (static_cast<unsigned char>(p[1]) << 8)));
    };
    while (srcLeft > 0) {
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        flush(dst);
        if (r != static_cast<size_t>(-1)) continue;
        // The buffer is full, but src and srcLeft have already moved past what was converted, so
        // the next round continues from there with an empty buffer.
        if (errno == E2BIG) continue;
        // A byte the code page does not define, or a lead byte without its trail.
        out.push_back(kReplacement);
        // Skipping exactly one byte guarantees progress, so the loop ends even if every byte is
        // bad.
        ++src;
        --srcLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    // With no input, iconv writes out whatever it still holds, such as a character kept back
    // because the next one might have combined with it.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    flush(dst);
    return out;
}

bool isOctal(char c) { return c >= '0' && c <= '7'; }
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<int> codePageOfCharset(std::string_view name) {
    std::string n;
    for (char c : name) n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    constexpr std::string_view suffix = "_CHARSET";
    // "russian_charset" is upper-cased, cut to "RUSSIAN" and found as 1251. A name without the
    // suffix is looked up as it is, and an unknown one gives nullopt.
    if (n.size() > suffix.size() && n.ends_with(suffix)) n.resize(n.size() - suffix.size());
    static const std::map<std::string, int, std::less<>> pages = {
        {"ANSI", 1252},       {"DEFAULT", kAnsiCodePage}, {"EASTEUROPE", 1250},
        {"RUSSIAN", 1251},    {"GREEK", 1253},            {"TURKISH", 1254},
        {"HEBREW", 1255},     {"ARABIC", 1256},           {"BALTIC", 1257},
        {"VIETNAMESE", 1258}, {"SHIFTJIS", 932},          {"GB2312", 936},
        {"HANGEUL", 949},     {"HANGUL", 949},            {"CHINESEBIG5", 950},
        {"JOHAB", 1361},      {"THAI", 874},              {"OEM", 437},
    };
    auto it = pages.find(n);
    if (it == pages.end()) return std::nullopt;
    return it->second;
}

std::u16string decodeCodePage(std::string_view bytes, int codePage) {
    // Pure ASCII takes the short way whatever the code page, without opening a converter.
    if (codePage == 1252 || std::all_of(bytes.begin(), bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        }))
        return decode1252(bytes);
    iconv_t cd = converterFor(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) return decode1252(bytes);
    return decodeIconv(cd, bytes);
}

std::string interpretEscapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        const char c = s[i + 1];
        switch (c) {
            case '"': case '\'': case '?': case '\\': out.push_back(c); ++i; continue;
            case 'a': out.push_back('\a'); ++i; continue;
            case 'b': out.push_back('\b'); ++i; continue;
            case 'f': out.push_back('\f'); ++i; continue;
            case 'n': out.push_back('\n'); ++i; continue;
            case 'r': out.push_back('\r'); ++i; continue;
            case 't': out.push_back('\t'); ++i; continue;
            case 'v': out.push_back('\v'); ++i; continue;
            default: break;
        }
        if (isOctal(c)) {
            int value = 0;
            std::size_t j = i + 1;
            // At most three digits are read: \101 is 65, "A". Three digits can reach 511, hence
            // the mask to one byte.
            for (int n = 0; n < 3 && j < s.size() && isOctal(s[j]); ++n, ++j)
                value = value * 8 + (s[j] - '0');
            out.push_back(static_cast<char>(value & 0xFF));
            // The loop's own increment then lands on the first character after the escape.
            i = j - 1;
            continue;
        }
        // Takes one or two hex digits, so \x414 gives "A" followed by a plain "4". Without any
        // digit the backslash stays in the text.
        if (c == 'x' && i + 2 < s.size() && hexValue(s[i + 2]) >= 0) {
            int value = hexValue(s[i + 2]);
            std::size_t j = i + 3;
            if (j < s.size() && hexValue(s[j]) >= 0) value = value * 16 + hexValue(s[j++]);
            out.push_back(static_cast<char>(value));
            i = j - 1;
            continue;
        }
        // Not an escape: the backslash stays, the next character is read normally.
        out.push_back('\\');
    }
    return out;
}

}  // namespace qorv::texts
