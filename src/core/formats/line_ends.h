// The search for line ends in a program text, where lines are short (70 characters): inline and
// 16 bytes at a time with wide compares (SSE2), rather than a library call per line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vektrum::inline core::inline formats::detail {

// The first LF at or after `from` in d[0, n), n when none. `wide` as WideCompares() gives it;
// without it the C library searches.
inline std::size_t NextLf(const char* d, std::size_t from, std::size_t n, [[maybe_unused]] bool wide) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; wide && from + 16 <= n; from += 16) {
        const int mask = _mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + from)), lf));
        if (mask != 0) return from + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    if (from >= n) return n;
    const void* p = std::memchr(d + from, '\n', n - from);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - d) : n;
}

}  // namespace vektrum::inline core::inline formats::detail
