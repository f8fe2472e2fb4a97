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

// A plain decimal of more than seven characters after its sign at `p`: `whole` digits (at most
// seven), a point and at most seven decimals. Gives the byte after it, or nullptr.
inline const char* ReadLongPlainNumber(const char* p, unsigned whole, bool negative, GcodeNumber& n) {
    if (p[whole] != '.') return nullptr;
    const std::uint64_t f = Load8(p + whole + 1);
    const unsigned decimals = DigitRun(f);
    if (decimals == 8) return nullptr;
    const auto m = static_cast<std::int64_t>(DigitsValue(Load8(p), whole) * kPow10Int[decimals] +
                                             DigitsValue(f, decimals));
    n.mantissa = negative ? -m : m;
    n.decimals = static_cast<std::uint8_t>(decimals);
    return p + whole + 1 + decimals;
}

// A plain decimal at `p`: optional sign, at most seven digits, optional point and at most
// seven digits, at least one digit in all. Gives the byte after it, or nullptr.
inline const char* ReadPlainNumber(const char* p, GcodeNumber& n) {
    const bool negative = *p == '-';
    p += negative || *p == '+';
    const std::uint64_t w = Load8(p);
    const std::uint64_t other = NonDigits(w);
    const auto whole = static_cast<unsigned>(std::countr_zero(other)) / 8;
    if (whole == 8) [[unlikely]]
        return nullptr;
    // With a point, the next byte that is no digit ends the number; the point is taken out
    // and the decimals moved down over it (without one the word stays as it is where it
    // counts).
    const unsigned point = ((w >> (8 * whole)) & 0xFF) == '.';
    const auto end = static_cast<unsigned>(std::countr_zero(other & (other - point))) / 8;
    const std::uint64_t low = (std::uint64_t{1} << (8 * whole)) - 1;
    const std::uint64_t digits = (w & low) | ((w >> 8) & ~low);
    const unsigned count = end - point;
    if (end == 8) [[unlikely]]
        return ReadLongPlainNumber(p, whole, negative, n);
    if (count == 0) return nullptr;
    const auto m = static_cast<std::int64_t>(DigitsValue(digits, count));
    n.mantissa = negative ? -m : m;
    n.decimals = static_cast<std::uint8_t>(count - whole);
    return p + end;
}

inline unsigned DigitValue(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0'; }

// Where the words of a line start and where it ends, found for a whole window of bytes at
// once: the words are then read each from its own start, not one after the other.
inline constexpr unsigned kWindow = 64;
struct LineMasks {
    std::uint64_t letters = 0;    // bit i: byte i is a capital letter
    std::uint64_t lineFeeds = 0;  // bit i: byte i is a line feed
};

// The masks eight bytes at a time, in plain integers.
inline LineMasks MasksPlain(const char* p) {
    constexpr std::uint64_t kHigh = kEachByte * 0x80, kLow7 = kEachByte * 0x7F;
    constexpr std::uint64_t kGather = 0x0102040810204080;  // the high bits of the bytes into one byte
    LineMasks m;
    for (unsigned k = 0; k < kWindow / 8; ++k) {
        const std::uint64_t w = Load8(p + 8 * k);
        // For a byte below 0x80: at least 'A', and at most 'Z' (no borrow crosses a byte).
        const std::uint64_t fromA = ((w | kHigh) - kEachByte * 'A') & kHigh;
        const std::uint64_t toZ = (kEachByte * (0x80 + 'Z') - (w & kLow7)) & kHigh;
        const std::uint64_t letters = fromA & toZ & ~w;
        const std::uint64_t x = w ^ (kEachByte * '\n');
        const std::uint64_t lineFeeds = ~(((x & kLow7) + kLow7) | x) & kHigh;  // zero bytes of x
        m.letters |= (((letters >> 7) * kGather) >> 56) << (8 * k);
        m.lineFeeds |= (((lineFeeds >> 7) * kGather) >> 56) << (8 * k);
    }
    return m;
}

#if defined(__SSE2__)
// The same sixteen bytes at a time.
inline LineMasks MasksSse2(const char* p) {
    const __m128i beforeA = _mm_set1_epi8('A' - 1), afterZ = _mm_set1_epi8('Z' + 1), lf = _mm_set1_epi8('\n');
    LineMasks m;
    for (unsigned k = 0; k < kWindow / 16; ++k) {
        // Bytes from 0x80 up compare as negative: never letters.
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(c, beforeA), _mm_cmplt_epi8(c, afterZ));
        m.letters |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(letters))} << (16 * k);
        m.lineFeeds |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, lf)))}
                       << (16 * k);
    }
    return m;
}
inline constexpr bool kHasSse2 = true;
#else
inline LineMasks MasksSse2(const char* p) { return MasksPlain(p); }
inline constexpr bool kHasSse2 = false;
#endif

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
        const char* const w = p + std::countr_zero(letters);
        letters &= letters - 1;
        // Between two words nothing or one blank; the same before the first.
        if (w != end && (w != end + 1 || *end != ' ')) return nullptr;
        int place;
        switch (*w) {
            case 'N': {
                const unsigned n = DigitRun(Load8(w + 1));
                if (n == 0 || n == 8 || w[1 + n] == '.') return nullptr;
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
                place = 1;
                end = w + len;
                break;
            }
            case 'X':
            case 'Y':
            case 'Z': {
                const unsigned a = static_cast<unsigned>(*w - 'X');
                end = ReadPlainNumber(w + 1, out.axis[a]);
                if (!end) return nullptr;
                out.axes |= 1u << a;
                place = 2 + static_cast<int>(a);
                break;
            }
            case 'F':
                end = ReadPlainNumber(w + 1, out.feed);
                if (!end) return nullptr;
                out.hasFeed = true;
                place = 5;
                break;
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
