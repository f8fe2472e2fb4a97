// The words of one line of G-code as CAM post-processors write it: upper or lower case, with
// or without blanks, line numbers, comments "(…)" and "; …". Only the line's syntax is
// checked here; what the words mean is the converter's business.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vektrum::inline core::iso {

// A decimal number exactly as written: mantissa x 10^-decimals.
struct GcodeNumber {
    std::int64_t mantissa = 0;
    std::uint8_t decimals = 0;

    double ToDouble() const;
    // The number as a code of G or M: tenths (G1 -> 10, G54.1 -> 541); -1 when it has more
    // than one decimal or is negative.
    std::int32_t CodeTenths() const {
        if (mantissa < 0 || decimals > 1 || mantissa > 100000) return -1;
        return static_cast<std::int32_t>(decimals == 0 ? mantissa * 10 : mantissa);
    }
};

struct GcodeWord {
    char letter = 0;  // upper case
    GcodeNumber value;
};

// What a line holds after its comments are taken out.
enum class GcodeLineKind {
    Empty,        // blanks and comments only
    Percent,      // a tape mark "%"
    BlockDelete,  // starts with "/": skipped, as with the block-delete switch on
    Words,
};

inline constexpr std::size_t kMaxGcodeWords = 40;

struct GcodeLine {
    GcodeLineKind kind = GcodeLineKind::Empty;
    std::array<GcodeWord, kMaxGcodeWords> words;
    std::size_t count = 0;  // words in use; line numbers N… are not among them
};

enum class GcodeSyntax {
    Ok,
    Variable,       // "#…": variables
    Expression,     // "[…]": expressions
    NoNumber,       // a letter without a number after it
    BadCharacter,   // a byte that starts no word
    NumberTooLong,  // more than 11 digits before the point
    Subprogram,     // "O…" followed by more words: a subprogram's start, end or call
    TooManyWords,   // more than kMaxGcodeWords words on one line
};

// Splits `line` (without its line feed; a carriage return is taken as a blank) into words.
// On a syntax fault returns it and sets `at` to the offending byte's offset in the line.
// The byte just after `line` must be readable and be its line feed or a NUL (as at the end of
// a std::string): the reader stops on it instead of checking the end at every byte.
GcodeSyntax ReadGcodeLine(std::string_view line, GcodeLine& out, std::size_t& at);

// The text of a syntax fault for the user (UTF-8), naming the offending character.
std::string GcodeSyntaxText(GcodeSyntax s, std::string_view line, std::size_t at);

}  // namespace vektrum::inline core::iso
