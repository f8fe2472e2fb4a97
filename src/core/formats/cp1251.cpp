/*
 * Converts between Windows-1251 bytes and Unicode. Bytes below 0x80 stand for themselves, higher
 * bytes go through the 128-entry table, and the way back uses an index from code point to byte
 * built from that table on first use. Utf8ToCp1251 decodes one code point at a time and gives one
 * byte for each, while Cp1251ToUtf8 encodes each byte's character as UTF-8.
 */
#include "core/formats/cp1251.h"

#include <cstdint>
#include <vector>

namespace vektrum {

// Entry i is the character of byte 0x80 + i; the U+FFFD entry marks the byte without one and is
// left out of the reverse index.
const std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

namespace {

// The table read backwards: the byte of every character up to the highest in the table, 0 for
// none.
const std::vector<unsigned char>& Reverse() {
    // Built once, on the first call, by the initialisation of a function-local static.
    static const std::vector<unsigned char> table = [] {
        char16_t top = 0;
        for (char16_t c : kCp1251High)
            if (c != 0xFFFD && c > top) top = c;
        // Zero can mean "no byte" because every stored byte is 0x80 + i, so at least 0x80.
        std::vector<unsigned char> t(std::size_t{top} + 1, 0);
        for (std::size_t i = 0; i < kCp1251High.size(); ++i)
            if (kCp1251High[i] != 0xFFFD) t[kCp1251High[i]] = static_cast<unsigned char>(0x80 + i);
        return t;
    }();
    return table;
}

// Writes at most three bytes, so it covers code points below 0x10000, which is where every table
// character lies; for example U+0410 gives 0xD0 0x90.
void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point starting at `i` (advanced past it); nullopt for a malformed sequence, of which
// one byte is consumed.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& i) {
    // The caller must keep i below s.size(); the loop in Utf8ToCp1251 does.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // Too few bytes left fails with only the lead consumed, so the bytes after it are read again
    // as leads.
    if (s.size() - i < static_cast<std::size_t>(more)) return std::nullopt;
    for (int k = 0; k < more; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and
    // surrogates.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += static_cast<std::size_t>(more);
    return cp;
}

}  // namespace

std::optional<char> UnicodeToCp1251(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<char>(codePoint);
    const auto& reverse = Reverse();
    if (codePoint >= reverse.size() || reverse[codePoint] == 0) return std::nullopt;
    return static_cast<char>(reverse[codePoint]);
}

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // Cyrillic takes two bytes per character; the few three-byte characters may grow the string
    // past this.
    out.reserve(bytes.size() * 2);
    for (const char b : bytes) AppendUtf8(Cp1251ToUnicode(static_cast<unsigned char>(b)), out);
    return out;
}

std::string Utf8ToCp1251(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto cp = NextCodePoint(utf8, i);
        // A malformed sequence consumes one byte and yields one replacement, so a run of stray
        // continuation bytes gives one replacement each.
        out += cp ? UnicodeToCp1251(*cp).value_or(replacement) : replacement;
    }
    return out;
}

}  // namespace vektrum
