// Block lines formed eight bytes at a time: a line's characters as 64-bit words whose low byte
// is the first character, and the store that puts such a word in place in any byte order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vektrum::inline core::inline formats::detail {

// Eight characters as a word, the first in the low byte.
constexpr std::uint64_t Word(const char (&s)[9]) {
    std::uint64_t w = 0;
    for (std::size_t i = 0; i < 8; ++i) w |= std::uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
    return w;
}

// Stores a word at p, its low byte first.
inline void Store64(void* p, std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof v);
    } else {
        for (int i = 0; i < 8; ++i) static_cast<char*>(p)[i] = static_cast<char>(v >> (8 * i));
    }
}

}  // namespace vektrum::inline core::inline formats::detail
