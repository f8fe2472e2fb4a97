/*
 * Converts between feed values and four-character feed words, whose second character is an
 * exponent digit scaling the two digits after it.
 */
#include "core/iso/feed_word.h"

namespace vektrum::inline core::iso {

std::optional<std::uint32_t> DecodeFeedWord(std::string_view word) {
    if (word.size() < 2) return std::nullopt;
    const std::string_view digits = word.substr(2);
    if (word[1] == '0') {
        if (digits == "00") return 0u;
        return std::nullopt;
    }
    const std::int32_t d = CoordValue(digits);  // the standard decimal conversion
    if (d < 0) return std::nullopt;
    const auto v = static_cast<std::uint32_t>(d);
    switch (word[1]) {
        // Significant digits "25" give 2 here, 25 with exponent 4 and 2500 with exponent 6.
        case '3': return v / 10;
        case '4': return v;
        case '5': return v * 10;
        case '6': return v * 100;
        case '7': return v * 1000;
        default: return std::nullopt;
    }
}

Field<4> EncodeFeedWord(std::uint32_t v) {
    if (v > 99999) v = 99999;
    // The exponent follows the digit count and the two leading digits are kept: v = 1234 gives
    // 612, written "0612", which decodes to 1200.
    const std::uint32_t c = v < 10      ? 300 + 10 * v
                            : v < 100   ? 400 + v
                            : v < 1000  ? 500 + v / 10
                            : v < 10000 ? 600 + v / 100
                                        : 700 + v / 1000;
    const char buf[4] = {'0', static_cast<char>('0' + c / 100), static_cast<char>('0' + c / 10 % 10),
                         static_cast<char>('0' + c % 10)};
    Field<4> f;
    f.assign(std::string_view(buf, 4));
    return f;
}

}  // namespace vektrum::core::iso
