// Small formatting helpers shared by the two listings: fixed-width decimal and hexadecimal
// fields written straight into a character buffer (the printf formats "%7.7u", "%4.4X", "%2.2X").
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/formats/line_sink.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
using detail::PrefaultPages;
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

inline void PutHexByte(char* out, std::uint8_t b) {
    out[0] = kHexPairs.pairs[b][0];
    out[1] = kHexPairs.pairs[b][1];
}

// Writes v (below 10^7) as exactly seven decimal digits.
inline void PutDecimal7(char* out, std::uint32_t v) {
    for (int i = 6; i >= 0; --i) {
        out[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

// Writes v (below 0x10000) as exactly four upper-case hex digits.
inline void PutHex4(char* out, std::uint32_t v) {
    PutHexByte(out, static_cast<std::uint8_t>(v >> 8));
    PutHexByte(out + 2, static_cast<std::uint8_t>(v));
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

// Copies n bytes of lines formed in a small buffer into a large fresh output. With `stream`
// (SSE2 only; detail::WideCompares() gives it) the output is written past the cache, so that
// its fresh lines are not read from memory first only to be overwritten; EndCopies must
// follow the last copy of a thread before another thread reads what it wrote.
inline void CopyOut(char* out, const char* from, std::size_t n, [[maybe_unused]] bool stream) {
#if defined(__SSE2__)
    if (stream) {
        const std::size_t lead = std::min(n, (16 - reinterpret_cast<std::uintptr_t>(out) % 16) % 16);
        std::memcpy(out, from, lead);
        out += lead;
        from += lead;
        n -= lead;
        for (; n >= 64; n -= 64, out += 64, from += 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 48), d);
        }
        for (; n >= 16; n -= 16, out += 16, from += 16)
            _mm_stream_si128(reinterpret_cast<__m128i*>(out),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    }
#endif
    std::memcpy(out, from, n);
}

inline void EndCopies([[maybe_unused]] bool stream) {
#if defined(__SSE2__)
    if (stream) _mm_sfence();
#endif
}

}  // namespace vektrum::inline core::inline listings::listing
