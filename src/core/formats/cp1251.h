// Windows-1251, the program's one character set, to and from Unicode: one table for the whole
// program (the display, the clipboard, printing, the command line and the ISO import's texts).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vektrum {

// The characters of bytes 0x80-0xFF; U+FFFD for 0x98, which has none.
extern const std::array<char16_t, 128> kCp1251High;

inline char16_t Cp1251ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char16_t{byte} : kCp1251High[byte - 0x80];
}

// The byte of a character; nullopt when Windows-1251 has none.
std::optional<char> UnicodeToCp1251(char32_t codePoint);

std::string Cp1251ToUtf8(std::string_view bytes);
// Characters outside Windows-1251 and malformed UTF-8 become `replacement`.
std::string Utf8ToCp1251(std::string_view utf8, char replacement = '?');

}  // namespace vektrum
