/*
 * Maps text offsets to block indices and back through the layout LayoutOf gives, which each call
 * works out again from the text.
 */
#include "core/listings/block_map.h"

#include <algorithm>

#include "core/formats/code_file.h"

namespace vektrum::inline core::inline listings {

std::optional<std::size_t> BlockAtOffset(std::string_view text, std::size_t offset) {
    const BlockLayout layout = LayoutOf(text);
    if (!layout.hasLead || offset < layout.first) return std::nullopt;
    // Blocks take equal steps from layout.first, so one division finds the block: offset first + 2
    // × kBlockLineLength + 5 gives block 2.
    const std::size_t block = (offset - layout.first) / kBlockLineLength;
    if (block >= layout.count) return std::nullopt;
    return block;
}

std::size_t BlockStartOffset(std::string_view text, std::size_t block) {
    const BlockLayout layout = LayoutOf(text);
    // Clamped so the result never goes past text.size(), even for a block beyond the last.
    return std::min(text.size(), layout.BlockStart(block));
}

}  // namespace vektrum::inline core::inline listings
