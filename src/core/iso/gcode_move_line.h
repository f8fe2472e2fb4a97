// The line shape CAM post-processors write for almost every move, read in one scan.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/iso/gcode_reader.h"

namespace vektrum::inline core::iso {

// The line shape CAM post-processors write for almost every move: "[N…] [G0|G1] [X…] [Y…]
// [Z…] [F…]" in that order, upper case, words apart by at most one blank, plain decimals (at
// most seven digits before the point and seven after it), ended by CR LF or LF. Such a line
// holds the words ReadGcodeLine finds in it, read here in one scan.
struct GcodeMoveLine {
    int motion = -1;    // 0 or 1 for G0 or G1 on the line
    unsigned axes = 0;  // bit a: axis a (X, Y, Z) given
    bool hasFeed = false;
    GcodeNumber axis[3];  // X, Y, Z where given
    GcodeNumber feed;     // F where given
    // Where the words stand in the line: the offsets of the letters G, X, Y, Z and F where given.
    std::uint8_t motionAt = 0;
    std::uint8_t axisAt[3] = {0, 0, 0};
    std::uint8_t feedAt = 0;
};

// How many bytes from a line's start ReadGcodeMoveLine may read. Lines of more than 63 bytes
// are left to the full reader.
inline constexpr std::size_t kGcodeMoveLineReach = 128;

// Eight bytes at a time: the length of a run of digits and its value without a loop over the
// digits, so that numbers of every length take the same steps.
namespace gcode_move_line {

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

constexpr std::uint64_t kPow10Int[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The value of the eight digit values (0-9) in the bytes of `v`, the first in the lowest byte.
inline std::uint64_t EightDigitsValue(std::uint64_t v) {
    v = v * 10 + (v >> 8);  // pairs of digits
    constexpr std::uint64_t kLow = 0x000000FF000000FF;
    return (((v & kLow) * (100 + (1000000ULL << 32))) + (((v >> 16) & kLow) * (1 + (10000ULL << 32)))) >> 32;
}

// The value of the first `n` (0-8) bytes of `w`, all digits.
inline std::uint64_t DigitsValue(std::uint64_t w, unsigned n) {
    // The digits moved to the top, zeros below them; what follows them (and a borrow it may
    // cause) leaves at the top. Two shifts, as one of 64 bits is not defined.
    const std::uint64_t v = w - kEachByte * '0';
    return EightDigitsValue((v << (4 * (8 - n))) << (4 * (8 - n)));
}

// The place of the lowest bit set in `x`, which is not 0: without the test for 0 that
// std::countr_zero needs where the processor's own count does not give 64 for it.
inline unsigned LowestBit(std::uint64_t x) {
#if defined(__GNUC__)
    return static_cast<unsigned>(__builtin_ctzll(x));
#else
    return static_cast<unsigned>(std::countr_zero(x));
#endif
}

inline unsigned DigitValue(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// Where the words of a line start, where its numbers' digits and points stand and where it
// ends, found for the bytes of a window up to its first line feed at once (a few bytes after
// it too; none later): the words and their numbers are then read each from its own start, not
// one after the other.
inline constexpr unsigned kWindow = 64;
struct LineMasks {
    std::uint64_t letters = 0;    // bit i: byte i is a capital letter
    std::uint64_t nonDigits = 0;  // bit i: byte i is no digit
    std::uint64_t points = 0;     // bit i: byte i is a point
    std::uint64_t lineFeeds = 0;  // bit i: byte i is a line feed
};

// The masks eight bytes at a time, in plain integers, up to the word that holds the first line
// feed: the bits after it stay clear.
inline LineMasks MasksPlain(const char* p) {
    constexpr std::uint64_t kHigh = kEachByte * 0x80, kLow7 = kEachByte * 0x7F;
    constexpr std::uint64_t kGather = 0x0102040810204080;  // the high bits of the bytes into one byte
    // The high bit of each zero byte of x.
    auto zeros = [](std::uint64_t x) { return ~(((x & kLow7) + kLow7) | x) & kHigh; };
    auto gather = [](std::uint64_t high) { return ((high >> 7) * kGather) >> 56; };
    LineMasks m;
    for (unsigned k = 0; k < kWindow / 8 && m.lineFeeds == 0; ++k) {
        const std::uint64_t w = Load8(p + 8 * k);
        // For a byte below 0x80: at least 'A', and at most 'Z' (no borrow crosses a byte).
        const std::uint64_t fromA = ((w | kHigh) - kEachByte * 'A') & kHigh;
        const std::uint64_t toZ = (kEachByte * (0x80 + 'Z') - (w & kLow7)) & kHigh;
        m.letters |= gather(fromA & toZ & ~w) << (8 * k);
        m.nonDigits |= gather(NonDigits(w)) << (8 * k);
        m.points |= gather(zeros(w ^ (kEachByte * '.'))) << (8 * k);
        m.lineFeeds |= gather(zeros(w ^ (kEachByte * '\n'))) << (8 * k);
    }
    return m;
}

#if defined(__SSE2__)
// The same sixteen bytes at a time, up to the sixteen that hold the first line feed.
inline LineMasks MasksSse2(const char* p) {
    // A range of bytes moved to the bottom of the signed bytes, so that one comparison tells
    // whether a byte is in it: 'A'-'Z' to -128..-103, '0'-'9' to -128..-119. Every other byte
    // lands above them.
    const __m128i toLetters = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m128i toDigits = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m128i afterLetters = _mm_set1_epi8(-128 + 26), lastDigit = _mm_set1_epi8(-128 + 9);
    const __m128i point = _mm_set1_epi8('.'), lf = _mm_set1_epi8('\n');
    auto bits = [](__m128i b) { return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(b))}; };
    LineMasks m;
    for (unsigned k = 0; k < kWindow / 16 && m.lineFeeds == 0; ++k) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i letters = _mm_cmplt_epi8(_mm_add_epi8(c, toLetters), afterLetters);
        const __m128i nonDigits = _mm_cmpgt_epi8(_mm_add_epi8(c, toDigits), lastDigit);
        m.letters |= bits(letters) << (16 * k);
        m.nonDigits |= bits(nonDigits) << (16 * k);
        m.points |= bits(_mm_cmpeq_epi8(c, point)) << (16 * k);
        m.lineFeeds |= bits(_mm_cmpeq_epi8(c, lf)) << (16 * k);
    }
    return m;
}
#else
inline LineMasks MasksSse2(const char* p) { return MasksPlain(p); }
#endif

// A plain decimal from byte `at` of the line at `p`, whose masks are `m` and whose line feed
// stands after `at`: optional sign, at most seven digits, optional point and at most seven
// digits, at least one digit in all. Gives the offset of the byte after it, or 0.
inline unsigned ReadPlainNumber(const char* p, unsigned at, const LineMasks& m, GcodeNumber& n) {
    const bool negative = p[at] == '-';
    at += negative || p[at] == '+';  // still before the line feed, which is no sign
    // The line feed, no digit, ends every run of digits in time.
    const std::uint64_t other = m.nonDigits >> at;
    const unsigned whole = LowestBit(other);
    if (whole > 7) return 0;
    // With a point, the next byte that is no digit ends the number.
    const unsigned point = (m.points >> (at + whole)) & 1;
    const unsigned end = LowestBit(other & (other - point));  // the line feed stays in it
    const unsigned count = end - point, decimals = count - whole;
    if (count == 0 || decimals > 7) return 0;
    const std::uint64_t w = Load8(p + at);
    std::uint64_t value;
    if (end <= 8) [[likely]] {
        // In one word: the point taken out and the decimals moved down over it (without one
        // the digits stay as they are).
        const std::uint64_t low = (std::uint64_t{1} << (8 * whole)) - 1;
        value = DigitsValue((w & low) | ((w >> 8) & ~low), count);
    } else {
        value =
            DigitsValue(w, whole) * kPow10Int[decimals] + DigitsValue(Load8(p + at + whole + 1), decimals);
    }
    const auto v = static_cast<std::int64_t>(value);
    n.mantissa = negative ? -v : v;
    n.decimals = static_cast<std::uint8_t>(decimals);
    return at + end;
}

}  // namespace gcode_move_line

// Reads a line of the shape above starting at `p` into `out`; gives the byte after its line
// feed, or nullptr when the line has any other shape (then ReadGcodeLine reads it). Reads at
// most kGcodeMoveLineReach bytes from `p`, which must all be readable. Inline: it runs once
// for almost every line of a program.
template <bool kPlain = false>
inline const char* ReadGcodeMoveLine(const char* p, GcodeMoveLine& out) {
    using namespace gcode_move_line;
    if constexpr (std::endian::native != std::endian::little) return nullptr;
    const LineMasks masks = kPlain ? MasksPlain(p) : MasksSse2(p);
    if (masks.lineFeeds == 0) return nullptr;  // longer than the window
    const auto lf = static_cast<unsigned>(std::countr_zero(masks.lineFeeds));
    std::uint64_t letters = masks.letters & ((std::uint64_t{1} << lf) - 1);
    out.motion = -1;
    out.axes = 0;
    out.hasFeed = false;
    const char* end = p;  // where the words so far end
    int last = -1;        // the last word's place in the order N, G, X, Y, Z, F
    while (letters) {
        const char* const w = p + LowestBit(letters);
        letters &= letters - 1;
        // Between two words nothing or one blank; the same before the first.
        if (w != end && (w != end + 1 || *end != ' ')) return nullptr;
        int place;
        switch (*w) {
            case 'N': {
                const unsigned at = static_cast<unsigned>(w - p) + 1;
                const unsigned n = LowestBit(masks.nonDigits >> at);
                if (n == 0 || n > 7 || ((masks.points >> (at + n)) & 1)) return nullptr;
                place = 0;
                end = w + 1 + n;
                break;
            }
            case 'G': {
                // G0, G1, G00, G01, and no other digit or point after them.
                const unsigned a = DigitValue(w[1]), b = DigitValue(w[2]);
                const unsigned len = a <= 1 && b >= 10                            ? 2
                                     : a == 0 && b <= 1 && DigitValue(w[3]) >= 10 ? 3
                                                                                  : 0;
                if (len == 0 || w[len] == '.') return nullptr;
                out.motion = static_cast<int>(len == 2 ? a : b);
                out.motionAt = static_cast<std::uint8_t>(w - p);
                place = 1;
                end = w + len;
                break;
            }
            case 'X':
            case 'Y':
            case 'Z': {
                const unsigned a = static_cast<unsigned>(*w - 'X');
                const unsigned after =
                    ReadPlainNumber(p, static_cast<unsigned>(w - p) + 1, masks, out.axis[a]);
                if (after == 0) return nullptr;
                end = p + after;
                out.axes |= 1u << a;
                out.axisAt[a] = static_cast<std::uint8_t>(w - p);
                place = 2 + static_cast<int>(a);
                break;
            }
            case 'F': {
                const unsigned after = ReadPlainNumber(p, static_cast<unsigned>(w - p) + 1, masks, out.feed);
                if (after == 0) return nullptr;
                end = p + after;
                out.hasFeed = true;
                out.feedAt = static_cast<std::uint8_t>(w - p);
                place = 5;
                break;
            }
            default:
                return nullptr;
        }
        if (place <= last) return nullptr;
        last = place;
    }
    // Before the line feed: nothing, a blank, a carriage return, or both.
    const char* const nl = p + lf;
    end += *end == ' ' && end < nl;
    end += *end == '\r' && end < nl;
    return end == nl ? nl + 1 : nullptr;
}

}  // namespace vektrum::inline core::iso
