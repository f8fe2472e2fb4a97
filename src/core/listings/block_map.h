// Which block a place in the program text or a line of the code listing belongs to, and back:
// the links between the pages (the DNC code knows its own: DncCode). Blocks are counted from 0
// here, in the 70-character steps after the header's LF that the code image and the DNC code
// walk.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vektrum::inline core::inline listings {

// The block whose step holds text offset `offset`; nullopt in the header line or past the
// last block.
std::optional<std::size_t> BlockAtOffset(std::string_view text, std::size_t offset);
// The text offset where block `block` starts (the start of its line).
std::size_t BlockStartOffset(std::string_view text, std::size_t block);

// The code listing: line 0 is the lead line, line b + 1 lists block b.
constexpr std::size_t HexLineOfBlock(std::size_t block) { return block + 1; }
constexpr std::optional<std::size_t> BlockOfHexLine(std::size_t line) {
    return line == 0 ? std::nullopt : std::optional<std::size_t>(line - 1);
}

}  // namespace vektrum::inline core::inline listings
