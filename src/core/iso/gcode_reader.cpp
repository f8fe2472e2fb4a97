#include "core/iso/gcode_reader.h"

#include <array>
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

}  // namespace vektrum::inline core::iso
