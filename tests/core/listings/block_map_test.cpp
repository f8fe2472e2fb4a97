/*
 * Tests how text offsets map to blocks, and blocks to hex listing lines, over four-axis programs
 * built from block fields. It also tests how DNC records map to their blocks, including a code
 * that stops at the product limit.
 */
#include "core/listings/block_map.h"

#include <gtest/gtest.h>

#include "block_lines.h"
#include "core/listings/dnc_code.h"

using namespace vektrum;
using test::BlockFields;

namespace {

// A program of four-axis blocks (A +0000, both sign digits 0 unless given).
std::string Program(std::initializer_list<BlockFields> blocks) {
    // Blocks are numbered from 1, a blank A reads +0000, and a single sign digit "0" is widened to
    // "00".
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
    // Header offsets, and the offset at the text's end, lie in no block. Offset 69 into the second
    // block line still maps to block 1.
    EXPECT_EQ(BlockAtOffset(text, 3), std::nullopt);  // the header
    EXPECT_EQ(BlockAtOffset(text, first), 0u);
    EXPECT_EQ(BlockAtOffset(text, first + kBlockLineLength + 69), 1u);
    EXPECT_EQ(BlockAtOffset(text, text.size()), std::nullopt);
    EXPECT_EQ(BlockStartOffset(text, 1), first + kBlockLineLength);
    EXPECT_EQ(BlockOfHexLine(HexLineOfBlock(1)), 1u);
    EXPECT_EQ(BlockOfHexLine(0), std::nullopt);  // the lead line
}

TEST(BlockMap, DncRecordsOfEachBlock) {
    // p = 0, 2, 1: records 0 | 1 2 3 | 4 5.
    const DncCode code =
        BuildDncCode(Program({{.p = "0"}, {.p = "2"}, {.p = "1"}}), AxisSet::Four, AxisChoice(), nullptr);
    EXPECT_EQ(code.blockCount(), 3u);
    EXPECT_EQ(code.FirstRecordOf(1), 1u);
    EXPECT_EQ(code.RecordCountOf(1), 3u);
    EXPECT_EQ(code.FirstRecordOf(2), 4u);
    EXPECT_EQ(code.RecordCountOf(2), 2u);
    EXPECT_EQ(code.BlockOfRecord(3), 1u);
    EXPECT_EQ(code.BlockOfRecord(5), 2u);
    EXPECT_EQ(code.recordCount(), 6u);  // no record 6
}

// The second block stops the code at the product limit, so only block 0 and its two records (p =
// 1) are listed.
TEST(BlockMap, CodeStoppedAtTheLimitListsTheEarlierBlocksOnly) {
    const DncCode code = BuildDncCode(Program({{.p = "1"}, {.x = "+0100", .f = "030"}, {}}), AxisSet::Four,
                                      AxisChoice(), nullptr);
    ASSERT_EQ(code.status, DncStatus::ProductLimit);
    EXPECT_EQ(code.blockCount(), 1u);
    EXPECT_EQ(code.FirstRecordOf(0), 0u);
    EXPECT_EQ(code.RecordCountOf(0), 2u);
    EXPECT_EQ(code.FirstRecordOf(1), 2u);  // past the listed blocks: the record count
}

}  // namespace
