#include "core/listings/block_map.h"

#include <algorithm>

#include "core/formats/code_file.h"

namespace vektrum::inline core::inline listings {

std::optional<std::size_t> BlockAtOffset(std::string_view text, std::size_t offset) {
    const BlockLayout layout = LayoutOf(text);
    if (!layout.hasLead || offset < layout.first) return std::nullopt;
    const std::size_t block = (offset - layout.first) / kBlockLineLength;
    if (block >= layout.count) return std::nullopt;
    return block;
}

std::size_t BlockStartOffset(std::string_view text, std::size_t block) {
    const BlockLayout layout = LayoutOf(text);
    return std::min(text.size(), layout.BlockStart(block));
}

DncBlockMap::DncBlockMap(const DncCode& code) : records_(code.recordCount()) {
    for (std::size_t r = 0; r < records_; ++r)
        if (code.records[r * kDncRecordSize + 8] == 0) starts_.push_back(static_cast<std::uint32_t>(r));
}

RecordRange DncBlockMap::RecordsOf(std::size_t block) const {
    if (block >= starts_.size()) return {};
    const std::size_t end = block + 1 < starts_.size() ? starts_[block + 1] : records_;
    return {starts_[block], end - starts_[block]};
}

std::optional<std::size_t> DncBlockMap::BlockOfRecord(std::size_t record) const {
    if (record >= records_) return std::nullopt;
    const auto it = std::upper_bound(starts_.begin(), starts_.end(), record);
    return static_cast<std::size_t>(it - starts_.begin()) - 1;
}

}  // namespace vektrum::core::listings
