#include "core/iso/gcode_reader.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

namespace vektrum::inline core::iso {
namespace {

constexpr int kMaxIntegerDigits = 11;
constexpr int kMaxDecimals = 7;  // further decimals are below a nanometre and dropped

constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// What a byte can start, by one look-up.
enum CharClass : std::uint8_t {
    kOther,
    kBlank,    // ' ', tab, CR, form feed, vertical tab
    kComment,  // "(" or ";"
    kLetter,   // A-Z, a-z
    kDigit,
};
constexpr std::array<std::uint8_t, 256> kClass = [] {
    std::array<std::uint8_t, 256> t{};
    for (const unsigned char c : {' ', '\t', '\r', '\f', '\v'}) t[c] = kBlank;
    t['('] = t[';'] = kComment;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[static_cast<std::size_t>(c)] = t[static_cast<std::size_t>(c + 32)] = kLetter;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = kDigit;
    return t;
}();

inline std::uint8_t ClassOf(char c) { return kClass[static_cast<unsigned char>(c)]; }
inline unsigned DigitOf(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// Skips blanks and comments from `p`; stops at `end` or the next other byte. A comment "(" runs
// to its ")" (unclosed: to the end), ";" to the end.
const char* SkipBlanksAndComments(const char* p, const char* end) {
    while (p < end) {
        const std::uint8_t k = ClassOf(*p);
        if (k == kBlank) {
            ++p;
        } else if (k == kComment) {
            if (*p == ';') return end;
            const void* close = std::memchr(p + 1, ')', static_cast<std::size_t>(end - p - 1));
            p = close ? static_cast<const char*>(close) + 1 : end;
        } else {
            break;
        }
    }
    return p;
}

// The same, with the common case (no blank, or single spaces) inline. Here and below the byte at
// `end` stops every loop by itself (see ReadGcodeLine).
inline const char* SkipBlanks(const char* p, const char* end) {
    while (*p == ' ') ++p;
    if (ClassOf(*p) == kBlank || ClassOf(*p) == kComment) return SkipBlanksAndComments(p, end);
    return p;
}

// A number at `p`: optional sign, digits, optional point and digits, blanks allowed after the
// sign. On success moves `p` past it; on NumberTooLong sets `p` to the first digit too many.
GcodeSyntax ReadNumber(const char*& p, const char* end, GcodeNumber& n) {
    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        q = SkipBlanks(q + 1, end);
    }
    const char* const first = q;
    while (*q == '0') ++q;  // leading zeros are not significant
    const char* const significant = q;
    std::int64_t m = 0;
    for (unsigned d; (d = DigitOf(*q)) < 10; ++q) {
        if (q - significant == kMaxIntegerDigits) {
            p = q;
            return GcodeSyntax::NumberTooLong;
        }
        m = m * 10 + d;
    }
    std::ptrdiff_t digits = q - first;
    int decimals = 0;
    if (*q == '.') {
        const char* const fraction = ++q;
        for (unsigned d; (d = DigitOf(*q)) < 10; ++q) {
            if (decimals == kMaxDecimals) continue;
            m = m * 10 + d;
            ++decimals;
        }
        digits += q - fraction;
    }
    if (digits == 0) return GcodeSyntax::NoNumber;
    n.mantissa = negative ? -m : m;
    n.decimals = static_cast<std::uint8_t>(decimals);
    p = q;
    return GcodeSyntax::Ok;
}

// The common line shape, eight bytes at a time: the length of a run of digits and its value
// without a loop over the digits, so that numbers of every length take the same steps.
inline std::uint64_t Load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

constexpr std::uint64_t kEachByte = 0x0101010101010101;

// The high bit of each byte of `w` that is not a digit.
inline std::uint64_t NonDigits(std::uint64_t w) {
    const std::uint64_t x = w ^ (kEachByte * '0');  // a digit becomes 0-9
    // Zero for a digit: high nibble 0 and low nibble + 6 below 16; no carry crosses a byte.
    const std::uint64_t t = (((x & (kEachByte * 0x0F)) + kEachByte * 6) | x) & (kEachByte * 0xF0);
    return (((t & (kEachByte * 0x7F)) + kEachByte * 0x7F) | t) & (kEachByte * 0x80);
}

// How many of the eight bytes of `w` (the first in its lowest byte) are digits before the
// first other byte: 0-8.
inline unsigned DigitRun(std::uint64_t w) {
    return static_cast<unsigned>(std::countr_zero(NonDigits(w))) / 8;
}

constexpr std::uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The value of the first `n` (0-8) bytes of `w`, all digits.
inline std::uint64_t DigitsValue(std::uint64_t w, unsigned n) {
    // The digits moved to the top, zeros below them; what follows them (and a borrow it may
    // cause) leaves at the top. Two shifts, as one of 64 bits is not defined.
    std::uint64_t v = w - kEachByte * '0';
    v = (v << (4 * (8 - n))) << (4 * (8 - n));
    v = v * 10 + (v >> 8);  // pairs of digits
    constexpr std::uint64_t kLow = 0x000000FF000000FF;
    return (((v & kLow) * (100 + (1000000ULL << 32))) + (((v >> 16) & kLow) * (1 + (10000ULL << 32)))) >> 32;
}

// A plain decimal at `p`: optional sign, at most seven digits, optional point and at most
// seven digits, at least one digit in all. Gives the byte after it, or nullptr.
inline const char* ReadPlainNumber(const char* p, GcodeNumber& n) {
    const bool negative = *p == '-';
    p += negative || *p == '+';
    std::uint64_t w = Load8(p);
    const std::uint64_t other = NonDigits(w);
    const auto whole = static_cast<unsigned>(std::countr_zero(other)) / 8;
    if (whole == 8) [[unlikely]]
        return nullptr;
    unsigned end = whole;  // where the number ends
    if (((w >> (8 * whole)) & 0xFF) == '.') {
        // Whole part and decimals in one word: the point taken out, the decimals moved down
        // over it.
        end = static_cast<unsigned>(std::countr_zero(other & (other - 1))) / 8;
        const std::uint64_t low = (std::uint64_t{1} << (8 * whole)) - 1;
        w = (w & low) | ((w >> 8) & ~low);
        if (end == 8) [[unlikely]] {
            // Longer than a word: the decimals from a word of their own.
            const std::uint64_t f = Load8(p + whole + 1);
            const unsigned decimals = DigitRun(f);
            if (decimals == 8) return nullptr;
            const std::uint64_t m = DigitsValue(w, whole) * kPow10Int[decimals] + DigitsValue(f, decimals);
            const auto sm = static_cast<std::int64_t>(m);
            n.mantissa = negative ? -sm : sm;
            n.decimals = static_cast<std::uint8_t>(decimals);
            return p + whole + 1 + decimals;
        }
    }
    const unsigned digits = end - (end != whole);
    if (digits == 0) return nullptr;
    const auto m = static_cast<std::int64_t>(DigitsValue(w, digits));
    n.mantissa = negative ? -m : m;
    n.decimals = static_cast<std::uint8_t>(digits - whole);
    return p + end;
}

}  // namespace

double GcodeNumber::ToDouble() const { return static_cast<double>(mantissa) / kPow10[decimals]; }

GcodeSyntax ReadGcodeLine(std::string_view line, GcodeLine& out, std::size_t& at) {
    out.count = 0;
    out.kind = GcodeLineKind::Empty;
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = SkipBlanks(begin, end);
    if (p == end) return GcodeSyntax::Ok;
    if (*p == '%') {
        out.kind = GcodeLineKind::Percent;
        return GcodeSyntax::Ok;
    }
    if (*p == '/') {
        out.kind = GcodeLineKind::BlockDelete;
        return GcodeSyntax::Ok;
    }
    out.kind = GcodeLineKind::Words;
    bool programNumber = false;  // an "O…" word has been read
    while ((p = SkipBlanks(p, end)) < end) {
        at = static_cast<std::size_t>(p - begin);
        const char c = *p;
        if (ClassOf(c) != kLetter) {
            if (c == '#') return GcodeSyntax::Variable;
            if (c == '[') return GcodeSyntax::Expression;
            return GcodeSyntax::BadCharacter;
        }
        if (programNumber) return GcodeSyntax::Subprogram;
        const char letter = static_cast<char>(c & ~0x20);  // upper case
        const char* q = p + 1;
        if (ClassOf(*q) != kDigit) {
            q = SkipBlanks(q, end);
            if (*q == '#' || *q == '[') {
                at = static_cast<std::size_t>(q - begin);
                return *q == '#' ? GcodeSyntax::Variable : GcodeSyntax::Expression;
            }
        }
        GcodeNumber n;
        const GcodeSyntax s = ReadNumber(q, end, n);
        if (s != GcodeSyntax::Ok) {
            if (s == GcodeSyntax::NumberTooLong) at = static_cast<std::size_t>(q - begin);
            return letter == 'O' && s == GcodeSyntax::NoNumber ? GcodeSyntax::Subprogram : s;
        }
        p = q;
        if (letter == 'N') continue;  // line number
        if (letter == 'O') programNumber = true;
        if (out.count == kMaxGcodeWords) return GcodeSyntax::TooManyWords;
        out.words[out.count++] = {letter, n};
    }
    if (programNumber && out.count > 1) {
        at = 0;
        return GcodeSyntax::Subprogram;
    }
    return GcodeSyntax::Ok;
}

std::string GcodeSyntaxText(GcodeSyntax s, std::string_view line, std::size_t at) {
    std::string ch;
    if (at < line.size()) {
        const auto c = static_cast<unsigned char>(line[at]);
        if (c > 0x20 && c < 0x7F) {
            ch = std::string("«") + static_cast<char>(c) + "»";
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "0x%02X", c);
            ch = buf;
        }
    }
    switch (s) {
        case GcodeSyntax::Ok:
            return {};
        case GcodeSyntax::Variable:
            return "переменные (#) не поддерживаются";
        case GcodeSyntax::Expression:
            return "выражения ([…]) не поддерживаются";
        case GcodeSyntax::NoNumber:
            return "после буквы " + ch + " нет числа";
        case GcodeSyntax::BadCharacter:
            return "недопустимый символ " + ch;
        case GcodeSyntax::NumberTooLong:
            return "слишком длинное число";
        case GcodeSyntax::Subprogram:
            return "подпрограммы (O…) не поддерживаются";
        case GcodeSyntax::TooManyWords:
            return "слишком много слов в строке";
    }
    return {};
}

const char* ReadGcodeMoveLine(const char* p, GcodeMoveLine& out) {
    if constexpr (std::endian::native != std::endian::little) return nullptr;
    out.motion = -1;
    out.axes = 0;
    out.hasFeed = false;
    if (*p == 'N') {
        const unsigned n = DigitRun(Load8(p + 1));
        if (n == 0 || n == 8 || p[1 + n] == '.') return nullptr;
        p += 1 + n;
        p += *p == ' ';
    }
    if (*p == 'G') {
        // G0, G1, G00, G01, and no other digit or point after them.
        const unsigned a = DigitOf(p[1]), b = DigitOf(p[2]);
        const unsigned len = a <= 1 && b >= 10 ? 2 : a == 0 && b <= 1 && DigitOf(p[3]) >= 10 ? 3 : 0;
        if (len == 0 || p[len] == '.') return nullptr;
        out.motion = static_cast<int>(len == 2 ? a : b);
        p += len;
        p += *p == ' ';
    }
    for (unsigned a = 0; a < 3; ++a) {
        if (*p != "XYZ"[a]) continue;
        p = ReadPlainNumber(p + 1, out.axis[a]);
        if (!p) return nullptr;
        out.axes |= 1u << a;
        p += *p == ' ';
    }
    if (*p == 'F') {
        p = ReadPlainNumber(p + 1, out.feed);
        if (!p) return nullptr;
        out.hasFeed = true;
        p += *p == ' ';
    }
    p += *p == '\r';
    return *p == '\n' ? p + 1 : nullptr;
}

}  // namespace vektrum::inline core::iso
