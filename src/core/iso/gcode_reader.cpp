#include "core/iso/gcode_reader.h"

#include <cstdio>

namespace vektrum::iso {
namespace {

constexpr int kMaxIntegerDigits = 11;
constexpr int kMaxDecimals = 7;  // further decimals are below a nanometre and dropped

constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Skips blanks and comments from `i`; stops at the end of the line or the next other byte.
std::size_t SkipBlanksAndComments(std::string_view line, std::size_t i) {
    while (i < line.size()) {
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '(') {
            const std::size_t close = line.find(')', i + 1);
            i = close == std::string_view::npos ? line.size() : close + 1;  // unclosed: to the end
        } else if (c == ';') {
            return line.size();
        } else {
            break;
        }
    }
    return i;
}

// The same, with the common case (no blank, or single spaces) inline.
inline std::size_t SkipBlanks(std::string_view line, std::size_t i) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && (line[i] == '(' || line[i] == ';' || IsBlank(line[i])))
        return SkipBlanksAndComments(line, i);
    return i;
}

// A number at `i`: optional sign, digits, optional point and digits, blanks allowed after the
// sign. On success moves `i` past it.
GcodeSyntax ReadNumber(std::string_view line, std::size_t& i, GcodeNumber& n) {
    std::size_t p = i;
    bool negative = false;
    if (p < line.size() && (line[p] == '+' || line[p] == '-')) {
        negative = line[p] == '-';
        p = SkipBlanks(line, p + 1);
    }
    std::int64_t m = 0;
    int digits = 0, significant = 0, decimals = 0;
    for (; p < line.size() && IsDigit(line[p]); ++p, ++digits) {
        if (m == 0 && line[p] == '0') continue;
        if (++significant > kMaxIntegerDigits) {
            i = p;
            return GcodeSyntax::NumberTooLong;
        }
        m = m * 10 + (line[p] - '0');
    }
    if (p < line.size() && line[p] == '.') {
        for (++p; p < line.size() && IsDigit(line[p]); ++p, ++digits) {
            if (decimals == kMaxDecimals) continue;
            m = m * 10 + (line[p] - '0');
            ++decimals;
        }
    }
    if (digits == 0) return GcodeSyntax::NoNumber;
    n.mantissa = negative ? -m : m;
    n.decimals = static_cast<std::uint8_t>(decimals);
    i = p;
    return GcodeSyntax::Ok;
}

}  // namespace

double GcodeNumber::ToDouble() const { return static_cast<double>(mantissa) / kPow10[decimals]; }

std::int32_t GcodeNumber::CodeTenths() const {
    if (mantissa < 0 || decimals > 1 || mantissa > 100000) return -1;
    return static_cast<std::int32_t>(decimals == 0 ? mantissa * 10 : mantissa);
}

GcodeSyntax ReadGcodeLine(std::string_view line, GcodeLine& out, std::size_t& at) {
    out.count = 0;
    out.kind = GcodeLineKind::Empty;
    std::size_t i = SkipBlanks(line, 0);
    if (i == line.size()) return GcodeSyntax::Ok;
    if (line[i] == '%') {
        out.kind = GcodeLineKind::Percent;
        return GcodeSyntax::Ok;
    }
    if (line[i] == '/') {
        out.kind = GcodeLineKind::BlockDelete;
        return GcodeSyntax::Ok;
    }
    out.kind = GcodeLineKind::Words;
    bool programNumber = false;  // an "O…" word has been read
    while ((i = SkipBlanks(line, i)) < line.size()) {
        at = i;
        const char c = line[i];
        if (c == '#') return GcodeSyntax::Variable;
        if (c == '[') return GcodeSyntax::Expression;
        if (!IsLetter(c)) return GcodeSyntax::BadCharacter;
        if (programNumber) return GcodeSyntax::Subprogram;
        const char letter = Upper(c);
        std::size_t p = SkipBlanks(line, i + 1);
        if (p < line.size() && (line[p] == '#' || line[p] == '[')) {
            at = p;
            return line[p] == '#' ? GcodeSyntax::Variable : GcodeSyntax::Expression;
        }
        GcodeNumber n;
        const GcodeSyntax s = ReadNumber(line, p, n);
        if (s != GcodeSyntax::Ok) {
            if (s == GcodeSyntax::NumberTooLong) at = p;
            return letter == 'O' && s == GcodeSyntax::NoNumber ? GcodeSyntax::Subprogram : s;
        }
        i = p;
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

}  // namespace vektrum::iso
