#pragma once
// Character sets of translation tables and the conversions their texts need:
// the table escapes, and single-byte (or double-byte) code pages to UTF-16.
#include <optional>
#include <string>
#include <string_view>

#include "platform/unicode/Unicode.h"

namespace qorv::texts {

// Windows code page of a character-set name as the tables store it
// ("ANSI_CHARSET", "RUSSIAN_CHARSET"; the "_CHARSET" suffix and case are optional).
// DEFAULT_CHARSET is the system's ANSI code page, which is 1252 here.
// Nothing for a name that is no character set.
std::optional<int> codePageOfCharset(std::string_view name);

// Bytes in code page `codePage` to UTF-16. A byte (or sequence) the code page does
// not define becomes U+FFFD; an unsupported code page decodes as Windows-1252.
std::u16string decodeCodePage(std::string_view bytes, int codePage);

// The table escapes: \" \' \? \\ give the character, \a \b \f \n \r \t \v the
// control character, \ and 1-3 octal digits or \x and 1-2 hex digits the byte of
// that value; any other backslash stays as it is (with the character after it).
std::string interpretEscapes(std::string_view text);

// UTF-16 to UTF-8 and back, for tests and tools; what cannot be converted
// becomes U+FFFD.
inline std::string toUtf8(std::u16string_view text) {
    return unicode::utf8FromUtf16(text, unicode::kReplacementCharacter);
}
inline std::u16string fromUtf8(std::string_view text) {
    return unicode::utf16FromUtf8(text, unicode::kReplacementCharacter);
}

}  // namespace qorv::texts
