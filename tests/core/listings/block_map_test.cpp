#include "core/listings/block_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "block_lines.h"

using namespace vektrum;
using test::BlockFields;

namespace {

// A program of four-axis blocks (A +0000, both sign digits 0 unless given).
std::string Program(std::initializer_list<BlockFields> blocks) {
    std::string t(kHeaderLine);
    unsigned n = 1;
    for (BlockFields b : blocks) {
        b.number = std::to_string(n++);
        if (!*b.a) b.a = "+0000";
        if (std::string_view(b.signs) == "0") b.signs = "00";
        t += test::Block(b);
    }
    return t;
}

TEST(BlockMap, TextOffsetsAndCodeListingLines) {
    const std::string text = Program({{}, {}});
    const std::size_t first = kHeaderLine.size();
    EXPECT_EQ(BlockAtOffset(text, 3), std::nullopt);  // the header
    EXPECT_EQ(BlockAtOffset(text, first), 0u);
    EXPECT_EQ(BlockAtOffset(text, first + kBlockLineLength + 69), 1u);
    EXPECT_EQ(BlockAtOffset(text, text.size()), std::nullopt);
    EXPECT_EQ(BlockStartOffset(text, 1), first + kBlockLineLength);
    EXPECT_EQ(BlockOfHexLine(HexLineOfBlock(1)), 1u);
    EXPECT_EQ(BlockOfHexLine(0), std::nullopt);  // the lead line
}

// The map of a text's DNC code, made from its records and from the code kept by block.
struct NamedMap {
    const char* name;
    DncBlockMap map;
};
std::vector<NamedMap> DncMaps(const std::string& text) {
    return {{"from_records", DncBlockMap(BuildDncCode(text, AxisSet::Four, AxisChoice(), nullptr))},
            {"by_block", DncBlockMap(BuildDncBlockCode(text, AxisSet::Four, AxisChoice(), nullptr))}};
}

TEST(BlockMap, DncRecordsOfEachBlock) {
    // p = 0, 2, 1: records 0 | 1 2 3 | 4 5.
    for (const auto& [name, map] : DncMaps(Program({{.p = "0"}, {.p = "2"}, {.p = "1"}}))) {
        EXPECT_EQ(map.listedBlocks(), 3u) << name;
        EXPECT_EQ(map.RecordsOf(1), (RecordRange{1, 3})) << name;
        EXPECT_EQ(map.RecordsOf(2), (RecordRange{4, 2})) << name;
        EXPECT_EQ(map.BlockOfRecord(3), 1u) << name;
        EXPECT_EQ(map.BlockOfRecord(5), 2u) << name;
        EXPECT_EQ(map.BlockOfRecord(6), std::nullopt) << name;
    }
}

TEST(BlockMap, CodeStoppedAtTheLimitListsTheEarlierBlocksOnly) {
    const std::string text = Program({{.p = "1"}, {.x = "+0100", .f = "030"}, {}});
    ASSERT_EQ(BuildDncCode(text, AxisSet::Four, AxisChoice(), nullptr).status, DncStatus::ProductLimit);
    for (const auto& [name, map] : DncMaps(text)) {
        EXPECT_EQ(map.listedBlocks(), 1u) << name;
        EXPECT_EQ(map.RecordsOf(0), (RecordRange{0, 2})) << name;
        EXPECT_EQ(map.RecordsOf(1), RecordRange{}) << name;
    }
}

}  // namespace
