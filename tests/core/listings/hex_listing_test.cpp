#include "core/listings/hex_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "block_lines.h"
#include "core/formats/code_file.h"
#include "core/formats/pieces.h"

using namespace vektrum;

namespace {

const std::string kHeader(kHeaderLine);
// X -1234, Y +0000, Z +0567, first sign digit 1, f 090, p 3, k 9, end mark A.
const std::string kThreeAxisA = "1       -1234   +0000   +0567                   1    090   3   9   A\r\n";
const std::string kLead = "         0000  10   \r\n";

std::string Padded(std::string s) {
    s.resize(110, ' ');
    return s + "\r\n";
}

std::string Joined(const HexListing& h) {
    std::string all;
    for (std::size_t i = 0; i < h.lineCount(); ++i) all += h.line(i);
    return all;
}

// The bytes the listing shows, read back from its cells: the lead line's "10", then each
// block line's cells after its number and offset. What the code file writer writes.
std::string CellBytes(std::string_view listing) {
    std::string bytes;
    std::size_t at = 0;
    while (at < listing.size()) {
        const std::size_t end = listing.find('\n', at);
        const std::string_view line = listing.substr(at, end - at);
        at = end == std::string_view::npos ? listing.size() : end + 1;
        std::size_t field = 0;
        for (std::size_t p = 0; p < line.size();) {
            p = line.find_first_not_of(" \r", p);
            if (p == std::string_view::npos) break;
            const std::size_t q = std::min(line.find_first_of(" \r", p), line.size());
            if (field++ >= 1 && q - p == 2)  // the number and the offset come first
                bytes += static_cast<char>(std::stoi(std::string(line.substr(p, 2)), nullptr, 16));
            p = q;
        }
    }
    return bytes;
}

TEST(HexListing, BlockLineLayoutForEachAxisSet) {
    const std::string text = kHeader + kThreeAxisA;
    const struct {
        const char* name;
        AxisSet axes;
        std::string line;
    } cases[] = {
        {"three_axes", AxisSet::Three,
         "0000001  0001  01 02 03 04  00 00 00 00  00 05 06 07  01   00 09 00  03  09  11 "},
        // The blank A, B and second sign columns of a three-axis line show as F0.
        {"four_axes", AxisSet::Four,
         "0000001  0001  01 02 03 04  00 00 00 00  00 05 06 07  F0 F0 F0 F0  01  F0  00 09 00  03  09  11 "},
        {"five_axes", AxisSet::Five,
         "0000001  0001  01 02 03 04  00 00 00 00  00 05 06 07  F0 F0 F0 F0  F0 F0 F0 F0  01  F0  00 09 00  "
         "03  "
         "09  11 "},
    };
    for (const auto& c : cases) {
        const HexListing h(text, c.axes);
        ASSERT_EQ(h.lineCount(), 2u) << c.name;
        EXPECT_EQ(h.line(0), kLead) << c.name;
        EXPECT_EQ(h.line(1), Padded(c.line)) << c.name;
        EXPECT_EQ(h.text(), kLead + Padded(c.line)) << c.name;
    }
}

TEST(HexListing, OffsetsAndBlockNumbers) {
    // The number column is read from the text; the offset column counts frame lengths.
    std::string text = kHeader + kThreeAxisA;
    std::string second = kThreeAxisA;
    second.replace(0, 8, "12      ");
    text += second;
    const struct {
        const char* name;
        AxisSet axes;
        const char* second;
    } cases[] = {
        {"three_axes", AxisSet::Three, "0000012  0014  "},
        {"four_axes", AxisSet::Four, "0000012  0019  "},
        {"five_axes", AxisSet::Five, "0000012  001D  "},
    };
    for (const auto& c : cases) {
        const HexListing h(text, c.axes);
        ASSERT_EQ(h.lineCount(), 3u) << c.name;
        EXPECT_EQ(h.line(1).substr(0, 15), "0000001  0001  ") << c.name;
        EXPECT_EQ(h.line(2).substr(0, 15), c.second) << c.name;
        EXPECT_EQ(h.line(2).size(), 112u) << c.name;
        // The listing shows exactly the bytes the code file writer writes.
        const std::string file = WriteCodeFile(text, c.axes);
        EXPECT_EQ(CellBytes(h.text()), file) << c.name;
        EXPECT_EQ(h.text(), Joined(h)) << c.name;
    }
}

TEST(HexListing, ReadBlockNumber) {
    const struct {
        const char* name;
        std::string text;
        std::uint32_t number;
    } cases[] = {
        {"left_aligned", "12      +0000", 12},
        {"leading_blanks", "   7    +0000", 7},
        {"stops_at_non_digit", "12ab    +0000", 12},
        {"no_digits", "abc     +0000", 0},
        {"sign_is_not_a_digit", "+5      +0000", 0},
        {"only_eight_columns", "123456789", 12345678},
        {"eight_digits", "99999999+0000", 99999999},
        {"leading_zeros", "0000012 +0000", 12},
        {"digits_then_tab", "305\t    +0000", 305},
        {"digits_then_byte_ff", "12\xFF     +0000", 12},
        {"digits_then_byte_fa", "1234567\xFA+0000", 1234567},
        {"blank_then_eight_digits", " 12345678", 1234567},
        {"cut_short", "42", 42},
        {"nothing_left", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadBlockNumber(c.text, 0), c.number) << c.name;
}

// A text large enough to be cut into pieces (over 8 MB), ending in a step cut short. Its
// number columns take every form in turn; the other columns hold digits, blanks and bytes of
// any value.
std::string LargeText(std::size_t blocks) {
    std::string text = kHeader;
    text.reserve(text.size() + blocks * kBlockLineLength);
    std::uint32_t r = 12345;
    auto next = [&r] { return r = r * 1103515245u + 12345u, r >> 8; };
    for (std::size_t i = 0; i < blocks; ++i) {
        std::string line = kThreeAxisA;
        std::string number;
        switch (i % 6) {
            case 0:
                number = std::to_string(i + 1);
                break;
            case 1:
                number = std::to_string(10'000'000 + i);
                break;
            case 2:
                number = "   " + std::to_string(i % 1000);
                break;
            case 3:
                number = std::to_string(i % 100) + static_cast<char>(next());
                break;
            case 4:
                number = "00000000";
                break;
            default:
                number = "x" + std::to_string(i);
                break;
        }
        line.replace(0, 8, (number + "        ").substr(0, 8));
        for (std::size_t c = 8; c < 68; ++c) {
            const std::uint32_t v = next();
            line[c] = v % 4 == 0   ? static_cast<char>(v >> 8)
                      : v % 4 == 1 ? ' '
                                   : static_cast<char>('0' + (v >> 8) % 10);
        }
        text += line;
    }
    return text + "77      +12";
}

TEST(HexListing, PiecesAndOneThreadListTheSame) {
    const std::string text = LargeText(125'000);
    const struct {
        const char* name;
        AxisSet axes;
    } cases[] = {
        {"three_axes", AxisSet::Three},
        {"four_axes", AxisSet::Four},
        // Offsets of six hex digits: lines with eight-digit numbers come out one longer.
        {"five_axes_lines_of_two_lengths", AxisSet::Five},
    };
    for (const auto& c : cases) {
        detail::SetMaxPieces(1);
        const HexListing one(text, c.axes);
        const TextBuffer oneText = one.text();
        detail::SetMaxPieces(0);
        const HexListing pieces(text, c.axes);
        EXPECT_EQ(CellBytes(oneText), WriteCodeFile(text, c.axes)) << c.name;
        EXPECT_EQ(pieces.text(), oneText) << c.name;
        // The whole text, written in bulk, against the lines formatted one by one.
        EXPECT_EQ(oneText, Joined(pieces)) << c.name;
    }
}

TEST(HexListing, FinalIncompleteLineListedInFull) {
    // The text stops inside the X digits: missing cells are 00 and the end cell 10.
    const std::string text = kHeader + "2       +0012";
    const HexListing h(text, AxisSet::Three);
    ASSERT_EQ(h.lineCount(), 2u);
    EXPECT_EQ(h.line(1),
              Padded("0000002  0001  00 00 01 02  00 00 00 00  00 00 00 00  00   00 00 00  00  00  10 "));
}

TEST(HexListing, TextsWithoutBlocks) {
    const struct {
        const char* name;
        std::string text;
        std::size_t lines;
    } cases[] = {
        {"empty", "", 0},
        {"no_line_end", "no line end", 0},
        {"header_only", kHeader, 1},
        // One more CR LF after the last block is a block step of its own (a frame of zeros).
        {"extra_line_end", kHeader + kThreeAxisA + "\r\n", 3},
    };
    for (const auto& c : cases) {
        const HexListing h(c.text, AxisSet::Four);
        EXPECT_EQ(h.lineCount(), c.lines) << c.name;
        EXPECT_EQ(h.text(), Joined(h)) << c.name;
        EXPECT_EQ(h.line(c.lines), "") << c.name;  // out of range
    }
    EXPECT_EQ(HexListing(kHeader, AxisSet::Three).text(), kLead);
}

// One listing formed again over texts that grow, shrink, lose their line ends and change
// axes, as the page does after edits: each time what a listing built anew lists.
TEST(HexListing, RebuildListsWhatANewListingLists) {
    const std::string many = LargeText(3000);
    const struct {
        const char* name;
        std::string text;
        AxisSet axes;
    } steps[] = {
        {"first", kHeader + kThreeAxisA, AxisSet::Three},
        {"grown_past_its_room", many, AxisSet::Three},
        {"one_block_inserted", many + kThreeAxisA, AxisSet::Three},
        {"other_axes", many, AxisSet::Five},
        {"shrunk", kHeader + kThreeAxisA + kThreeAxisA, AxisSet::Four},
        {"no_line_end", "no line end", AxisSet::Four},
        {"grown_again", many + many.substr(kHeader.size()), AxisSet::Three},
    };
    HexListing h;
    for (const auto& s : steps) {
        h.Rebuild(s.text, s.axes);
        const HexListing fresh(s.text, s.axes);
        EXPECT_EQ(h.lineCount(), fresh.lineCount()) << s.name;
        EXPECT_EQ(h.text(), fresh.text()) << s.name;
        EXPECT_EQ(h.widestLine(), fresh.widestLine()) << s.name;
    }
    HexListing moved = std::move(h);
    h.Rebuild(many, AxisSet::Four);  // a listing moved from forms its lines anew
    EXPECT_EQ(h.text(), HexListing(many, AxisSet::Four).text());
}

TEST(HexListing, WideLinesKeepEveryCell) {
    // Five axes, an offset of six hex digits and an eight-digit block number make the line
    // longer than 110 characters: only the blank after the end cell goes, never a cell.
    constexpr std::size_t kBlocks = 37451;  // the last frame lies at 0x100019
    std::string text = kHeader;
    text.reserve(text.size() + kBlocks * kBlockLineLength);
    for (std::size_t i = 0; i + 1 < kBlocks; ++i)
        text += test::Block({.number = std::to_string(i + 1), .a = "+0000", .b = "+0000", .signs = "00"});
    text += test::Block({.number = "99999999", .a = "+0000", .b = "+0000", .signs = "00", .end = "A"});
    const HexListing h(text, AxisSet::Five);
    ASSERT_EQ(h.lineCount(), kBlocks + 1);
    const std::string line = h.line(kBlocks);
    EXPECT_EQ(line.substr(0, 18), "99999999  100019  ");
    EXPECT_EQ(line.size(), 111u + 2);
    EXPECT_EQ(line.substr(line.size() - 6), "  11\r\n");
    // An ordinary line of the same listing keeps the fixed width.
    EXPECT_EQ(h.line(2).size(), 112u);
    const TextBuffer all = h.text();
    EXPECT_EQ(all.view().substr(all.size() - line.size()), line);
    EXPECT_EQ(h.widestLine(), 111u);  // the view's scroll range reaches the last cell
    // The eight-digit number on the first block instead: the widest line is the last one.
    text.replace(kHeader.size(), 8, "99999999");
    text.replace(text.size() - kBlockLineLength, 8, "12345   ");
    const HexListing first(text, AxisSet::Five);
    std::size_t widest = 0;
    for (std::size_t i = 0; i < first.lineCount(); ++i) widest = std::max(widest, first.line(i).size() - 2);
    EXPECT_EQ(first.widestLine(), widest);
    EXPECT_EQ(first.widestLine(), first.line(kBlocks).size() - 2);
}

TEST(HexListing, OffsetsOfSevenHexDigits) {
    // Five axes past 0xFFFFFF: seven offset digits, the line one character longer; with an
    // eight-digit number two.
    constexpr std::size_t kBlocks = 600'000;  // block 599187 is the first at 0x1000015
    std::string text = kHeader;
    text.reserve(text.size() + kBlocks * kBlockLineLength);
    for (std::size_t i = 0; i < kBlocks; ++i) text += kThreeAxisA;
    text.replace(text.size() - kBlockLineLength, 8, "99999999");
    const HexListing h(text, AxisSet::Five);
    const TextBuffer whole = h.text();
    const std::string_view all = whole;
    EXPECT_EQ(h.line(599'187).size(), 112u);
    EXPECT_EQ(h.line(599'188).substr(0, 18), "0000001  1000015  ");
    EXPECT_EQ(h.line(599'188).size(), 113u);
    EXPECT_EQ(h.line(kBlocks).substr(0, 19), "99999999  10058E5  ");
    EXPECT_EQ(h.line(kBlocks).size(), 114u);
    // The whole text ends with the same lines.
    std::string last;
    for (std::size_t i = 599'180; i <= kBlocks; ++i) last += h.line(i);
    ASSERT_GE(all.size(), last.size());
    EXPECT_EQ(all.substr(all.size() - last.size()), last);
}

}  // namespace
