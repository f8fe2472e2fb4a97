// Which block a place in the program text, a line of the code listing or a record of the DNC
// code belongs to, and back: the links between the pages. Blocks are counted from 0 here, in
// the 70-character steps after the header's LF that the code image and the DNC code walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/listings/dnc_code.h"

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

// The DNC code: block b has records [first, first + count); a block after the one where the
// code stopped at the limit 2000 has none.
struct RecordRange {
    std::size_t first = 0;
    std::size_t count = 0;
    bool operator==(const RecordRange&) const = default;
};

class DncBlockMap {
public:
    DncBlockMap() = default;
    // One pass over the records: a block's first record is the one with repetition index 0.
    explicit DncBlockMap(const DncCode& code);

    std::size_t listedBlocks() const { return starts_.size(); }
    RecordRange RecordsOf(std::size_t block) const;
    std::optional<std::size_t> BlockOfRecord(std::size_t record) const;

private:
    std::vector<std::uint32_t> starts_;  // first record of each listed block
    std::size_t records_ = 0;
};

}  // namespace vektrum::core::listings
