// Small formatting helpers shared by the two listings: fixed-width decimal and hexadecimal
// fields written straight into a character buffer (the printf formats "%7.7u", "%4.4X", "%2.2X").
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/formats/line_sink.h"

namespace vektrum::inline core::inline listings::listing {

// Two upper-case hex digits for every byte value.
struct HexPairs {
    char pairs[256][2];
    constexpr HexPairs() : pairs{} {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            pairs[b][0] = digits[b >> 4];
            pairs[b][1] = digits[b & 15];
        }
    }
};
inline constexpr HexPairs kHexPairs{};

using detail::AdviseHugePages;
using detail::ReserveLarge;

// Two decimal digits for 0..99.
struct TwoDigits {
    char pairs[100][2];
    constexpr TwoDigits() : pairs{} {
        for (int v = 0; v < 100; ++v) {
            pairs[v][0] = static_cast<char>('0' + v / 10);
            pairs[v][1] = static_cast<char>('0' + v % 10);
        }
    }
};
inline constexpr TwoDigits kTwoDigits{};

// Writes v (below 10^7) as exactly seven decimal digits.
inline void PutDecimal7(char* out, std::uint32_t v) {
    for (int i = 6; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

// Writes v in decimal with at least `minDigits` digits (leading zeros); returns the count.
inline std::size_t PutDecimal(char* out, std::uint64_t v, std::size_t minDigits) {
    char tmp[24];
    std::size_t n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (n < minDigits) tmp[n++] = '0';
    for (std::size_t i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

// Writes v in upper-case hex with at least `minDigits` digits (leading zeros); returns the count.
inline std::size_t PutHex(char* out, std::uint64_t v, std::size_t minDigits) {
    constexpr char digits[] = "0123456789ABCDEF";
    char tmp[24];
    std::size_t n = 0;
    do {
        tmp[n++] = digits[v & 15];
        v >>= 4;
    } while (v != 0);
    while (n < minDigits) tmp[n++] = '0';
    for (std::size_t i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return n;
}

}  // namespace vektrum::inline core::inline listings::listing
