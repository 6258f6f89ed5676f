/*
 * Converts between the library's UTF-16 texts and its callers' 8-bit UTF-8 texts; the pointer
 * versions test for null before reading a length, so null gives an empty text.
 */
#include "session/AnsiText.h"

#include <cstring>

#include "platform/unicode/Unicode.h"

namespace qorv {

std::string ansiFromWide(std::u16string_view s) { return unicode::utf8FromUtf16(s, unicode::kQuestionMark); }

std::u16string wideFromAnsi(std::string_view s) { return unicode::utf16FromUtf8(s, unicode::kQuestionMark); }

std::u16string wideFromAnsi(const char* text) {
    return text ? wideFromAnsi(std::string_view(text, std::strlen(text))) : std::u16string();
}

std::u16string wideFromNullTerminated(const char16_t* text) {
    if (!text) return {};
    return std::u16string(text);
}

}  // namespace qorv
