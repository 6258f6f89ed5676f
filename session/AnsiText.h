#pragma once
// The 8-bit side of the boundary: texts are UTF-8, the multibyte encoding of
// Linux. What cannot be converted (an unpaired surrogate, a malformed byte
// sequence) becomes '?'.
#include <string>
#include <string_view>

namespace qorv {

std::string ansiFromWide(std::u16string_view text);
std::u16string wideFromAnsi(std::string_view text);
// Up to the terminating null; null gives an empty text.
std::u16string wideFromAnsi(const char* text);
std::u16string wideFromNullTerminated(const char16_t* text);

}  // namespace qorv
