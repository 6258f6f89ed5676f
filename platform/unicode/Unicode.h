#pragma once
// The one UTF-8 <-> UTF-16 codec of the system, and the one integer formatter.
// Below everything else, so the toolkit, the texts and the boundary all share
// it. What a text cannot carry over (a malformed or overlong byte sequence, an
// encoded surrogate, a value past U+10FFFF, an unpaired surrogate) becomes the
// caller's replacement character, one per offending byte or unit.
#include <cstdint>
#include <string>
#include <string_view>

namespace qorv::unicode {

// The boundary's 8-bit texts follow the ANSI habit of '?'; tables and tools use
// U+FFFD.
inline constexpr char16_t kQuestionMark = u'?';
inline constexpr char16_t kReplacementCharacter = u'\uFFFD';

std::u16string utf16FromUtf8(std::string_view text, char16_t replacement);
// `replacement` must not itself be a surrogate.
std::string utf8FromUtf16(std::u16string_view text, char16_t replacement);

// Base-10 digits with a leading '-' for negative values, no grouping.
std::u16string decimal(std::int64_t value);

}  // namespace qorv::unicode
